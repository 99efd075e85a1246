/*
 * Supplies the gradient, the priority colours and the painted band that the support screens are
 * drawn with.
 */
#include "features/support/ui/support_ui_parts.h"

#include <QPainter>
#include <QPainterPath>

namespace hc {

QLinearGradient supportGradient(QPointF from, QPointF to) {
  QLinearGradient gradient(from, to);
  gradient.setColorAt(0, support_colours::blue);
  gradient.setColorAt(1, support_colours::green);
  return gradient;
}

QColor supportPriorityColour(const QString& priority) {
  // "HIGH" and "high" both give orange; an empty priority falls through to green.
  const QString p = priority.toLower();
  if (p == u"urgent") return support_colours::red;
  if (p == u"high") return support_colours::orange;
  if (p == u"medium") return support_colours::blue;
  return support_colours::green;
}

SupportGradientBand::SupportGradientBand(int radius, QWidget* parent)
    : QWidget(parent), radius_(radius) {}

void SupportGradientBand::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The gradient is laid over the current rectangle at each paint, so it stretches with the
  // widget. Outside rounded corners nothing is painted.
  const QRectF r = rect();
  // Top left to bottom right in both languages.
  const QLinearGradient gradient = supportGradient(r.topLeft(), r.bottomRight());
  QPainterPath path;
  path.addRoundedRect(r, radius_, radius_);
  painter.fillPath(path, gradient);
}

}  // namespace hc
