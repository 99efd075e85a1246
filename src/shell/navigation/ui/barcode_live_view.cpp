/*
 * Stores the latest frame and paints it centred over black; setFrame() only schedules the repaint,
 * so frames arriving in between are skipped.
 */
#include "shell/navigation/ui/barcode_live_view.h"

#include <QPainter>

namespace hc {

BarcodeLiveView::BarcodeLiveView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("scanLiveView"));
}

void BarcodeLiveView::setFrame(const QImage& frame) {
  frame_ = frame;
  update();
}

void BarcodeLiveView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (frame_.isNull()) return;
  // A 1280x720 frame in a 400x400 widget grows to 711x400 and starts at x = -155, which crops both
  // sides.
  const QSize covered = frame_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
  const QRect target(QPoint((width() - covered.width()) / 2, (height() - covered.height()) / 2),
                     covered);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, frame_);
}

}  // namespace hc
