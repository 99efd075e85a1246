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
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, text);
  colours.setColor(QPalette::Text, text);
  setPalette(colours);
  update();
}

void PillLabel::setRadius(std::optional<double> radius) {
  radius_ = radius;
  update();
}

void PillLabel::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = border_ ? borderWidth_ / 2 : 0.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const double radius = std::min(radius_.value_or(box.height() / 2), box.height() / 2);
    painter.setPen(border_ ? QPen(*border_, borderWidth_) : QPen(Qt::NoPen));
    painter.setBrush(fill_);
    painter.drawRoundedRect(box, radius, radius);
  }
  QLabel::paintEvent(event);
}

}  // namespace hc
