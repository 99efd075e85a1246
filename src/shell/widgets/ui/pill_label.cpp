#include "shell/widgets/ui/pill_label.h"

#include <QPainter>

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
  if (text == text_ && fill == fill_ && border == border_ && borderWidth == borderWidth_) return;
  text_ = text;
  fill_ = fill;
  border_ = border;
  borderWidth_ = borderWidth;
  update();
}

void PillLabel::setRadius(std::optional<double> radius) {
  radius_ = radius;
  update();
}

void PillLabel::paintEvent(QPaintEvent*) {
  // The text in its own colour: a palette per pill would be changed, and
  // propagated, at every bind of a list row.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double inset = border_ ? borderWidth_ / 2 : 0.0;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  const double radius = std::min(radius_.value_or(box.height() / 2), box.height() / 2);
  painter.setPen(border_ ? QPen(*border_, borderWidth_) : QPen(Qt::NoPen));
  painter.setBrush(fill_);
  painter.drawRoundedRect(box, radius, radius);
  painter.setPen(text_);
  painter.setFont(font());
  painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());
}

}  // namespace hc
