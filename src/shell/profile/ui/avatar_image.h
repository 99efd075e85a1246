#pragma once
// A picture in a round or rounded frame: a local file, an image fetched from
// an address, or a fallback icon.
//
//   auto* avatar = new AvatarImage(85, AvatarImage::Shape::circle, u"person"_s, this);
//   avatar->showSource(user.profilePicture);  // a local path, an address, or none
//
// A text that names an existing local file shows that file. Any other text is
// fetched as an address (http or https only) through one shared network
// manager, with a ring drawn while it loads; fetched images are kept in
// memory for the rest of the session, so the same address is fetched once
// (showing the address that is loading again keeps its request). A
// failed fetch, an address of another scheme and an empty text show the
// fallback icon, or the fallback initial when one is set:
//
//   avatar->setFallbackInitial(u"M"_s);  // shown while loading and on failure
//
// A picture of its own width and height (a message's screenshot) is a
// rounded frame with a corner radius of its own, filled the same way:
//
//   auto* shot = new AvatarImage(QSize(220, 160), 12, u"image"_s, this);
//
// Main thread only.

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QNetworkReply;

namespace hc {

class AvatarImage : public QWidget {
  Q_OBJECT
 public:
  enum class Shape { circle, rounded };
  enum class Status { fallback, loading, shown };

  AvatarImage(int size, Shape shape, QString fallbackIcon, QWidget* parent = nullptr);
  // A rounded frame of `size` with corners of `cornerRadius`.
  AvatarImage(QSize size, int cornerRadius, QString fallbackIcon, QWidget* parent = nullptr);
  ~AvatarImage() override;

  // Shows `source` (see above); none shows the fallback.
  void showSource(const std::optional<QString>& source);
  // Shows a local file (the fallback when it cannot be read).
  void showFile(const QString& path);

  void setFallbackColours(QColor icon, QColor background);
  void setBorder(QColor colour, int width);
  // A letter (or any short text) drawn in place of the fallback icon and the
  // loading ring; empty: back to the icon.
  void setFallbackInitial(QString initial);
  const QString& fallbackInitial() const { return initial_; }

  Status status() const { return status_; }
  // What is shown: the local path or address, empty for the fallback.
  const QString& source() const { return source_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void fetch(const QString& address);

  QSize size_;
  Shape shape_;
  int cornerRadius_ = 10;
  QString fallbackIcon_;
  QColor iconColour_{Qt::white};
  QColor background_{255, 255, 255, 61};
  QColor border_;
  int borderWidth_ = 0;
  QString initial_;
  Status status_ = Status::fallback;
  QString source_;
  QPixmap image_;
  QPointer<QNetworkReply> reply_;
};

}  // namespace hc
