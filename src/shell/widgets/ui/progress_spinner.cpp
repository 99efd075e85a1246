/*
 * Draws three quarters of a ring and turns it with an endless animation. Each tick stores the
 * angle and asks for a repaint; the show and hide events start and stop the animation, so callers
 * only show or hide the widget.
 */
#include "shell/widgets/ui/progress_spinner.h"

#include <QPainter>

#include <algorithm>

namespace hc {

ProgressSpinner::ProgressSpinner(const QColor& color, int diameter, QWidget* parent)
    : QWidget(parent), color_(color), diameter_(diameter) {
  setFixedSize(diameter, diameter);
  // Clicks pass through to the widget beneath, such as the button it covers.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  turn_.setStartValue(0.0);
  turn_.setEndValue(360.0);
  turn_.setDuration(900);
  turn_.setLoopCount(-1);
  connect(&turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    angle_ = value.toDouble();
    update();
  });
}

QSize ProgressSpinner::sizeHint() const {
  return {diameter_, diameter_};
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A diameter of 18 gives 2, one of 40 gives 4.
  const double stroke = std::max(2.0, diameter_ / 10.0);
  painter.setPen(QPen(color_, stroke, Qt::SolidLine, Qt::RoundCap));
  const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
  painter.drawArc(ring, static_cast<int>(-angle_ * 16), 270 * 16);
}

void ProgressSpinner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  turn_.start();
}

void ProgressSpinner::hideEvent(QHideEvent* event) {
  turn_.stop();
  QWidget::hideEvent(event);
}

}  // namespace hc
