/*
 * Paints a button wholly by itself, from a fill colour, the inherited icon and text, and the
 * current hover, press, focus and enabled states. The size hint and the painting measure the label
 * with the same font and the same 8 px gap, so a change to one has to be made in the other.
 */
#include "shell/widgets/ui/tinted_button.h"

#include <QPainter>

#include <algorithm>

namespace hc {

TintedButton::TintedButton(const QColor& fill, QWidget* parent) : QPushButton(parent), fill_(fill) {
  setCursor(Qt::PointingHandCursor);
  setAutoDefault(false);
  // Makes Qt repaint on enter and leave, which the hover shade in paintEvent() depends on.
  setAttribute(Qt::WA_Hover, true);
}

void TintedButton::setFill(const QColor& fill) {
  if (fill == fill_) return;
  fill_ = fill;
  update();
}

void TintedButton::setRadius(int radius) {
  radius_ = radius;
  update();
}

QSize TintedButton::sizeHint() const {
  const QFontMetrics metrics(font());
  const bool hasIcon = !icon().isNull();
  const int gap = hasIcon && !text().isEmpty() ? 8 : 0;
  const int width = (hasIcon ? iconSize().width() : 0) + gap + metrics.horizontalAdvance(text());
  const int height = std::max(hasIcon ? iconSize().height() : 0, metrics.height());
  // An 18 px icon with 60 px of text asks for 18 + 8 + 60 + 28 = 114 px of width.
  return {width + 2 * 14, height + 2 * 6};
}

QSize TintedButton::minimumSizeHint() const {
  return sizeHint();
}

void TintedButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool enabled = isEnabled();
  // Pressed is tested first, so it wins over hover.
  QColor background = isDown() ? fill_.darker(120) : underMouse() ? fill_.darker(110) : fill_;
  if (!enabled) background.setAlphaF(0.38);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(Qt::NoPen);
  painter.setBrush(background);
  painter.drawRoundedRect(box, radius_, radius_);
  if (hasFocus()) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 2.0));
    // The radius shrinks with the inset, 10 to 8, to keep the ring parallel to the edge.
    painter.drawRoundedRect(box.adjusted(2, 2, -2, -2), radius_ - 2, radius_ - 2);
  }

  // The icon and the text side by side, centred, the icon first in the
  // reading direction.
  QColor foreground(Qt::white);
  if (!enabled) foreground.setAlphaF(0.7);
  const QFontMetrics metrics(font());
  const QSize glyph = icon().isNull() ? QSize() : iconSize();
  const int gap = icon().isNull() || text().isEmpty() ? 0 : 8;
  const int textWidth = metrics.horizontalAdvance(text());
  const int total = glyph.width() + gap + textWidth;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  int x = (width() - total) / 2;
  QRect iconRect;
  QRect textRect;
  // With that label in a 120 px button x is 17: left to right the text starts at 43, right to left
  // the icon starts at 85.
  if (rtl) {
    textRect = QRect(x, 0, textWidth, height());
    iconRect =
        QRect(x + textWidth + gap, (height() - glyph.height()) / 2, glyph.width(), glyph.height());
  } else {
    iconRect = QRect(x, (height() - glyph.height()) / 2, glyph.width(), glyph.height());
    textRect = QRect(x + glyph.width() + gap, 0, textWidth, height());
  }
  if (!glyph.isEmpty()) {
    painter.setOpacity(enabled ? 1.0 : 0.7);
    icon().paint(&painter, iconRect);
    // The text colour carries its own 0.7 alpha when disabled; leaving the opacity on would fade
    // it to 0.49.
    painter.setOpacity(1.0);
  }
  painter.setPen(foreground);
  painter.setFont(font());
  painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace hc
