/*
 * Draws placeholder rows whose highlights move in step. One looping animation in the loader runs
 * from 0 to 1 and hands each value to the rows, which store it and repaint. Showing the loader
 * starts or resumes that animation and hiding it pauses it, so a hidden loader drives no repaints.
 */
#include "shell/widgets/ui/skeleton_list_loader.h"

#include "core/theme/app_theme.h"
#include "shell/widgets/ui/separated_list_view.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace hc {

SkeletonShimmer::SkeletonShimmer(int height, int radius, QWidget* parent)
    : QWidget(parent), height_(height), radius_(radius) {
  setObjectName(QStringLiteral("skeletonShimmer"));
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor SkeletonShimmer::baseColor() {
  return currentTheme().isDark() ? QColor(0x42, 0x42, 0x42) : QColor(0xE0, 0xE0, 0xE0);
}

QColor SkeletonShimmer::highlightColor() {
  return currentTheme().isDark() ? QColor(0x61, 0x61, 0x61) : QColor(0xF5, 0xF5, 0xF5);
}

void SkeletonShimmer::setPhase(double phase) {
  phase_ = phase;
  update();
}

QSize SkeletonShimmer::sizeHint() const {
  return QSize(200, height_);
}

void SkeletonShimmer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double w = width();
  // The gradient runs from the top-left corner to the middle of the right
  // edge and slides from one box width left of the box to one width right.
  const double dx = -w + 2 * w * phase_;
  // At width 200, phases 0, 0.5 and 1 give a dx of -200, 0 and 200. Past its ends the gradient
  // continues in the base colour, so a wide row is plain at both 0 and 1 and the loop's jump back
  // does not show.
  QLinearGradient gradient(QPointF(dx, 0), QPointF(dx + w, height() / 2.0));
  const QColor base = baseColor(), highlight = highlightColor();
  gradient.setColorAt(0.0, base);
  gradient.setColorAt(0.35, base);
  gradient.setColorAt(0.5, highlight);
  gradient.setColorAt(0.65, base);
  gradient.setColorAt(1.0, base);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), radius_, radius_);
  painter.fillPath(path, gradient);
}

SkeletonListLoader::SkeletonListLoader(int itemCount, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("skeletonListLoader"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  list_ = new SeparatedListView(this);
  list_->setEntryAnimationEnabled(false);
  list_->setItems(itemCount, [this](int) {
    auto* row = new SkeletonShimmer();
    // setPhase() and itemCount() go through rows_, so a row not recorded here would stay still.
    rows_.push_back(row);
    return row;
  });
  layout->addWidget(list_);
  sweep_.setStartValue(0.0);
  sweep_.setEndValue(1.0);
  sweep_.setDuration(kSweepMs);
  sweep_.setLoopCount(-1);
  connect(&sweep_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setPhase(value.toDouble()); });
}

void SkeletonListLoader::setAnimated(bool animated) {
  // Kept even while hidden, because showEvent() reads it to decide whether to sweep.
  animated_ = animated;
  if (!animated) {
    if (sweep_.state() == QAbstractAnimation::Running) sweep_.pause();
  } else if (isVisible()) {
    // resume() works only on a paused animation and the first run begins from stopped, so the
    // state picks the call.
    sweep_.state() == QAbstractAnimation::Paused ? sweep_.resume() : sweep_.start();
  }
}

// A phase set by hand lasts only while the sweep is paused or stopped; the next tick overwrites
// it.
void SkeletonListLoader::setPhase(double phase) {
  for (SkeletonShimmer* row : rows_) row->setPhase(phase);
}

void SkeletonListLoader::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!animated_) return;
  sweep_.state() == QAbstractAnimation::Paused ? sweep_.resume() : sweep_.start();
}

void SkeletonListLoader::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (sweep_.state() == QAbstractAnimation::Running) sweep_.pause();
}

}  // namespace hc
