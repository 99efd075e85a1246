#pragma once
// The viewer's image stage: the current image of the study, fetched from its
// address (the shared memory cache, never the disk) and drawn fitted inside
// the stage through the window's colour matrix, turned by quarter turns and
// mirrored, inside a zoom (0.5 to 6, the wheel) and pan (dragging) that
// only the pan tool moves. The laser tool adds a trail point at the pointer
// on every press and drag; the trail fades on the viewer's frame ticker. In
// the lower right corner the overlay names the image and the window.
//
// While an image loads a light-blue spinner turns; an address that cannot
// be loaded shows a broken-image mark (object name "imagingStageBroken").

#include "features/imaging/ui/imaging_viewer_tools.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QNetworkReply;

namespace hc {

class ProgressSpinner;

class ImagingImageStage : public QWidget {
  Q_OBJECT
 public:
  enum class Status { empty, loading, shown, broken };

  explicit ImagingImageStage(QWidget* parent = nullptr);
  ~ImagingImageStage() override;

  // The image at `address` (empty: "No images available").
  void showAddress(const QString& address);
  // The image as given, as if fetched (screenshots and tests).
  void showImage(const QImage& image);
  void setWindow(const WindowSettings& window);
  void setOrientation(int quarterTurns, bool flip);
  void setTool(PacsTool tool);
  void setOverlay(int index, int count);

  Status status() const { return status_; }
  const QString& address() const { return address_; }
  double zoom() const { return zoom_; }
  QPointF panOffset() const { return pan_; }
  int quarterTurns() const { return quarterTurns_; }
  bool flipped() const { return flip_; }
  const WindowSettings& windowSettings() const { return window_; }
  QString overlayText() const;
  // The image as drawn before the turn, the mirror and the zoom.
  const QImage& filteredImage() const { return filtered_; }
  const std::vector<TrailPoint>& trail() const { return trail_; }
  // One display frame of the trail's fading.
  void decayTrail();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void refilter();
  void place();

  QString address_;
  QImage source_;
  QImage filtered_;
  Status status_ = Status::empty;
  WindowSettings window_;
  int quarterTurns_ = 0;
  bool flip_ = false;
  PacsTool tool_ = PacsTool::pan;
  int index_ = 0;
  int count_ = 0;
  double zoom_ = 1.0;
  QPointF pan_;
  QPointF dragFrom_;
  bool dragging_ = false;
  std::vector<TrailPoint> trail_;
  QPointer<QNetworkReply> reply_;
  ProgressSpinner* spinner_;
  QLabel* empty_;
  QLabel* broken_;
};

}  // namespace hc
