/*
 * Paints a label as text on a rounded fill, using two levels of stored pictures. The setters only
 * record the look and ask for a repaint; paintEvent builds a key from all that affects the picture
 * and draws again only when that key has changed. The fill and border come from the
 * application-wide QPixmapCache, shared by pills of equal size and look, while the finished
 * picture with its text stays in the label. Anything new that changes the drawing must therefore
 * go into the matching key, or old pictures will be shown.
 */
#include "shell/widgets/ui/pill_label.h"

#include <QPainter>
#include <QPixmapCache>

#include <algorithm>

namespace hc {

PillLabel::PillLabel(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
  setContentsMargins(10, 2, 10, 2);
  setColours(palette().color(QPalette::WindowText), Qt::transparent);
}

PillLabel::PillLabel(const QString& text, QWidget* parent) : PillLabel(parent) {
  setText(text);
}

void PillLabel::setColours(const QColor& text, const QColor& fill, std::optional<QColor> border,
                           double borderWidth) {
  // Binding a row again with the same colours costs no repaint.
  if (text == text_ && fill == fill_ && border == border_ && borderWidth == borderWidth_) return;
  text_ = text;
  fill_ = fill;
  border_ = border;
  borderWidth_ = borderWidth;
  update();
}

void PillLabel::setRadius(std::optional<double> radius) {
  // No value brings back the half-height corners. A radius that is too large is cut in paintEvent,
  // where the height is known.
  radius_ = radius;
  update();
}

void PillLabel::paintEvent(QPaintEvent*) {
  // The text in its own colour: a palette per pill would be changed, and
  // propagated, at every bind of a list row. An antialiased fill and a shaped
  // text cost far more than a copy: the background of each look is drawn once
  // for every pill, and each pill keeps its last picture until its text, look
  // or size changes.
  const qreal dpr = devicePixelRatioF();
  // Without a border the width is written as 0, so pills that differ only in an unused border
  // width share one picture. The radius -1 stands for half the height.
  const QString background = QStringLiteral("hcPill/%1x%2/%3/%4/%5/%6/%7")
                                 .arg(width())
                                 .arg(height())
                                 .arg(fill_.rgba())
                                 .arg(border_ ? border_->rgba() : 0u)
                                 .arg(border_ ? borderWidth_ : 0.0)
                                 .arg(radius_.value_or(-1.0))
                                 .arg(dpr);
  const QMargins margins = contentsMargins();
  // The text is appended after the last arg call, so a "%1" inside it is not taken for a
  // placeholder.
  const QString key = background +
                      QStringLiteral("/%1/%2/%3,%4,%5,%6/%7/%8/")
                          .arg(text_.rgba())
                          .arg(static_cast<int>(alignment()))
                          .arg(margins.left())
                          .arg(margins.top())
                          .arg(margins.right())
                          .arg(margins.bottom())
                          .arg(font().key())
                          .arg(static_cast<int>(layoutDirection())) +
                      text();
  if (key != lookKey_ || look_.isNull()) {
    QPixmap fill;
    if (!QPixmapCache::find(background, &fill)) {
      fill = QPixmap(size() * dpr);
      fill.setDevicePixelRatio(dpr);
      fill.fill(Qt::transparent);
      QPainter painter(&fill);
      painter.setRenderHint(QPainter::Antialiasing);
      // A pen is centred on its path, so the box shrinks by half the border: a width of 1 insets
      // it by 0.5 and the stroke stays inside the pixmap.
      const double inset = border_ ? borderWidth_ / 2 : 0.0;
      const QRectF box =
          QRectF(QPointF(0, 0), QSizeF(size())).adjusted(inset, inset, -inset, -inset);
      // A 44 by 44 badge without a border gets radius 22, a circle; asking for 30 gives 22 too.
      const double radius = std::min(radius_.value_or(box.height() / 2), box.height() / 2);
      painter.setPen(border_ ? QPen(*border_, borderWidth_) : QPen(Qt::NoPen));
      painter.setBrush(fill_);
      painter.drawRoundedRect(box, radius, radius);
      painter.end();
      QPixmapCache::insert(background, fill);
    }
    look_ = QPixmap(size() * dpr);
    look_.setDevicePixelRatio(dpr);
    look_.fill(Qt::transparent);
    QPainter painter(&look_);
    // A painter on a pixmap does not take over the label's direction or font, so both are set by
    // hand.
    painter.setLayoutDirection(layoutDirection());
    painter.drawPixmap(0, 0, fill);
    painter.setPen(text_);
    painter.setFont(font());
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());
    painter.end();
    lookKey_ = key;
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, look_);
}

}  // namespace hc
