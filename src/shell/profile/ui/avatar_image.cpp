/*
 * Draws one picture clipped to a circle or rounded frame, with an initial, a ring or an icon
 * standing in while there is none. A source is either read from disk at once or looked up in the
 * image cache and then fetched, and the outcome lands in the status, source and pixmap that
 * painting reads. At most one reply is tracked: a new source aborts the earlier one, and a late
 * result is dropped unless its address is still the one being loaded.
 */
#include "shell/profile/ui/avatar_image.h"

#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "shell/widgets/ui/network_image.h"

#include <QFileInfo>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <algorithm>

namespace hc {

// Delegates with the default radius of 10. A delegating constructor cannot initialise members as
// well, so the shape is set in the body, replacing the rounded one.
AvatarImage::AvatarImage(int size, Shape shape, QString fallbackIcon, QWidget* parent)
    : AvatarImage(QSize(size, size), 10, std::move(fallbackIcon), parent) {
  shape_ = shape;
}

AvatarImage::AvatarImage(QSize size, int cornerRadius, QString fallbackIcon, QWidget* parent)
    : QWidget(parent),
      size_(size),
      shape_(Shape::rounded),
      cornerRadius_(cornerRadius),
      fallbackIcon_(std::move(fallbackIcon)) {
  setFixedSize(size_);
}

AvatarImage::~AvatarImage() {
  if (reply_) reply_->abort();
}

QSize AvatarImage::sizeHint() const {
  return size_;
}

void AvatarImage::setFallbackColours(QColor icon, QColor background) {
  iconColour_ = icon;
  background_ = background;
  update();
}

void AvatarImage::setBorder(QColor colour, int width) {
  border_ = colour;
  borderWidth_ = width;
  update();
}

void AvatarImage::setFallbackInitial(QString initial) {
  initial_ = std::move(initial);
  update();
}

// Only a repeat during loading returns early. A repeated file path is read from disk again, which
// picks up a changed file, and an address that failed goes through fetch again.
void AvatarImage::showSource(const std::optional<QString>& source) {
  // Pages show their state again on every change: an address already on its
  // way keeps its request.
  if (source && *source == source_ && status_ == Status::loading) return;
  if (reply_) reply_->abort();
  if (!source || source->isEmpty()) {
    source_.clear();
    image_ = {};
    status_ = Status::fallback;
    update();
    return;
  }
  // Must come before the fetch: a path to an existing file would otherwise be treated as an
  // address. A directory does not count as a file.
  if (QFileInfo(*source).isFile()) {
    showFile(*source);
    return;
  }
  fetch(*source);
}

// Can be called directly, so it aborts a running fetch itself. Leaving the loading status also
// makes the callback in fetch ignore a result that still arrives.
void AvatarImage::showFile(const QString& path) {
  if (reply_) reply_->abort();
  source_ = path;
  image_ = QPixmap(path);
  status_ = image_.isNull() ? Status::fallback : Status::shown;
  update();
}

void AvatarImage::fetch(const QString& address) {
  source_ = address;
  image_ = {};
  if (const std::optional<QPixmap> cached = cachedNetworkImage(address)) {
    image_ = *cached;
    status_ = Status::shown;
    update();
    return;
  }
  status_ = Status::loading;
  QNetworkReply* reply = fetchNetworkImage(address, this, [this, address](const QPixmap& image) {
    // The widget may have moved on to another source since the request began; without this check
    // an old picture could replace the newer one.
    if (address != source_ || status_ != Status::loading) return;
    reply_ = nullptr;
    image_ = image;
    status_ = image.isNull() ? Status::fallback : Status::shown;
    update();
  });
  // No reply means no request is running, so the ring must not stay up waiting for a callback.
  if (!reply) status_ = Status::fallback;
  reply_ = reply;
  update();
}

void AvatarImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // A pen is centred on its path, so the frame is inset by half the border: with a width of 4 the
  // path lies 2 in and the stroke covers 0 to 4.
  const QRectF box = QRectF(rect()).adjusted(borderWidth_ / 2.0, borderWidth_ / 2.0,
                                             -borderWidth_ / 2.0, -borderWidth_ / 2.0);
  QPainterPath clip;
  if (shape_ == Shape::circle) {
    clip.addEllipse(box);
  } else {
    clip.addRoundedRect(box, cornerRadius_, cornerRadius_);
  }
  painter.save();
  painter.setClipPath(clip);
  if (status_ == Status::shown && !image_.isNull()) {
    // Cover: fill the frame, cutting what does not fit.
    const QSize scaled = image_.size().scaled(box.size().toSize(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center().x() - scaled.width() / 2.0,
                        box.center().y() - scaled.height() / 2.0, scaled.width(), scaled.height());
    painter.drawPixmap(target, image_, QRectF(image_.rect()));
  } else {
    painter.fillPath(clip, background_);
    // The initial is tested before the loading status, so it replaces the ring as well as the
    // icon.
    if (!initial_.isEmpty()) {
      QFont font = interfaceFont(qMax(8, qRound(box.height() * 0.45)), QFont::Bold);
      painter.setFont(font);
      painter.setPen(iconColour_);
      painter.drawText(box, Qt::AlignCenter, initial_);
    } else if (status_ == Status::loading) {
      painter.setPen(QPen(iconColour_, 2));
      const double r = std::min(box.width(), box.height()) / 5;
      // Qt counts arc angles in sixteenths of a degree, so this is a three-quarter ring.
      painter.drawArc(QRectF(box.center().x() - r, box.center().y() - r, 2 * r, 2 * r), 0,
                      270 * 16);
    } else {
      const int iconSize = qRound(std::min(box.width(), box.height()) * 0.56);
      const QPixmap icon =
          materialIconPixmap(fallbackIcon_, iconColour_, iconSize, devicePixelRatioF());
      painter.drawPixmap(
          QPointF(box.center().x() - iconSize / 2.0, box.center().y() - iconSize / 2.0), icon);
    }
  }
  // Drops the clip before the border is drawn; otherwise the outer half of the stroke would be cut
  // away.
  painter.restore();
  if (borderWidth_ > 0) {
    painter.setPen(QPen(border_, borderWidth_));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(clip);
  }
}

}  // namespace hc
