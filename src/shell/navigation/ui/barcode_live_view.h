#pragma once
// The live view of a barcode scanner's camera: the latest frame scaled to
// cover the whole widget (cropped, never stretched), black until the first
// frame arrives.
//
//   auto* view = new BarcodeLiveView(this);
//   connect(scanner, &BarcodeScanner::frameReady, view, &BarcodeLiveView::setFrame);

#include <QImage>
#include <QWidget>

namespace hc {

class BarcodeLiveView : public QWidget {
  Q_OBJECT
 public:
  explicit BarcodeLiveView(QWidget* parent = nullptr);

  void setFrame(const QImage& frame);
  const QImage& frame() const { return frame_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage frame_;
};

}  // namespace hc
