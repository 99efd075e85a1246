/*
 * Builds list entries in batches inside a scroll area and fades the first ones in. updateItems()
 * drops the entries that changed and builds a first batch; scroll, range and resize events then
 * lead to buildEnoughForView(), which adds more near the end. Each entry sits in a wrapper, and
 * entries_ holds the wrappers in the same order as the column. One animation, whose value is the
 * elapsed milliseconds, drives all the entry effects; it is armed once and starts when the list is
 * visible with entries.
 */
#include "shell/widgets/ui/separated_list_view.h"

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace hc {

namespace {

// Draws an entry faded to `progress` and `slide` pixels below its place.
class EntryEffect : public QGraphicsEffect {
 public:
  using QGraphicsEffect::QGraphicsEffect;

  void setProgress(double progress) {
    if (progress == progress_) return;
    progress_ = progress;
    update();
  }

  // The effect may paint only inside this rectangle, so it reaches down by the full slide; without
  // that the lowered entry would be cut off.
  QRectF boundingRectFor(const QRectF& rect) const override {
    return rect.adjusted(0, 0, 0, SeparatedListView::kEntrySlide);
  }

 protected:
  void draw(QPainter* painter) override {
    // An entry whose turn has not come is invisible but keeps its place in the layout.
    if (progress_ <= 0.0) return;
    if (progress_ >= 1.0) {
      drawSource(painter);
      return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    painter->save();
    painter->setOpacity(progress_);
    // At progress 0.4 the entry is drawn 50 * 0.6 = 30 px below its place at 40 % opacity.
    painter->translate(0, SeparatedListView::kEntrySlide * (1.0 - progress_));
    painter->drawPixmap(offset, pixmap);
    painter->restore();
  }

 private:
  double progress_ = 0.0;
};

QEasingCurve standardEase() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
  return curve;
}

}  // namespace

SeparatedListView::SeparatedListView(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("separatedList"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  body_ = new QWidget(this);
  body_->setObjectName(QStringLiteral("separatedListBody"));
  body_->setAutoFillBackground(false);
  column_ = new QVBoxLayout(body_);
  column_->setContentsMargins(16, 16, 16, 16);
  column_->setSpacing(kGap);
  // The stretch stays last, since entries are inserted by index before it; it keeps a short list
  // at the top.
  column_->addStretch(1);
  setWidget(body_);
  // Both signals are needed: the value changes when the user scrolls, the range when a batch has
  // been laid out or the content shrinks, which may call for another batch.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildEnoughForView(); });
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { buildEnoughForView(); });
  entryAnimation_.setStartValue(0.0);
  connect(&entryAnimation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { onEntryProgress(value.toDouble()); });
  connect(&entryAnimation_, &QVariantAnimation::finished, this,
          [this] { onEntryProgress(entryAnimation_.endValue().toDouble()); });
}

void SeparatedListView::setItems(int itemCount, ItemBuilder builder) {
  updateItems(itemCount, std::move(builder), 0);
}

void SeparatedListView::updateItems(int itemCount, ItemBuilder builder, int unchanged) {
  itemCount_ = std::max(0, itemCount);
  // No more can be kept than is built and still wanted: with 30 built, 50 items and unchanged 40,
  // kept is 30.
  const int kept = std::clamp(unchanged, 0, std::min(builtCount(), itemCount_));
  // Some animated entries are about to go. Stopping early does not emit finished, so the final
  // step is applied by hand to take the effects off the entries that stay.
  if (kept < animatedCount_) {
    entryAnimation_.stop();
    onEntryProgress(entryAnimation_.endValue().toDouble());
    animatedCount_ = 0;
  }
  while (builtCount() > kept) {
    QWidget* entry = entries_.back();
    entries_.pop_back();
    column_->removeWidget(entry);
    // Hidden at once but deleted later, so an entry whose own signal led to this update is not
    // destroyed while its handler still runs.
    entry->hide();
    entry->deleteLater();
  }
  builder_ = std::move(builder);
  // From nothing kept and 100 items, 30 are built now. With 30 kept out of 60, none are built here
  // and scrolling brings the rest.
  const int first = scrollable_ ? std::min(itemCount_, std::max(kept, kBatch)) : itemCount_;
  buildMore(first - kept);
  // Covers a list that was shown empty and gets its first entries only now; showEvent() handles
  // the opposite order.
  if (animationArmed_ && isVisible() && itemCount_ > 0) startEntryAnimation();
  updateGeometry();
}

QWidget* SeparatedListView::itemWidget(int index) const {
  if (index < 0 || index >= builtCount()) return nullptr;
  // The wrapper's layout is among its children too, so the first child that is a widget is the
  // item. There is none if the builder returned null.
  const auto& children = entries_[static_cast<std::size_t>(index)]->children();
  for (QObject* child : children) {
    if (auto* w = qobject_cast<QWidget*>(child)) return w;
  }
  return nullptr;
}

void SeparatedListView::setPadding(const QMargins& padding) {
  column_->setContentsMargins(padding);
}

QMargins SeparatedListView::padding() const {
  return column_->contentsMargins();
}

void SeparatedListView::setScrollable(bool scrollable) {
  scrollable_ = scrollable;
  setVerticalScrollBarPolicy(scrollable ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // Batches are no longer added once scrolling is off, so the remaining entries must be built
  // here.
  if (!scrollable) buildMore(itemCount_ - builtCount());
  updateGeometry();
}

void SeparatedListView::setEntryAnimationEnabled(bool enabled) {
  animationEnabled_ = enabled;
  if (!enabled && entryAnimation_.state() == QAbstractAnimation::Running) {
    entryAnimation_.stop();
    onEntryProgress(entryAnimation_.endValue().toDouble());
  }
}

QSize SeparatedListView::sizeHint() const {
  if (scrollable_) return QScrollArea::sizeHint();
  return body_->sizeHint();
}

QSize SeparatedListView::minimumSizeHint() const {
  if (scrollable_) return QScrollArea::minimumSizeHint();
  // The full content height is also the minimum, so an outer layout cannot squeeze a list that has
  // no way to scroll.
  return QSize(QScrollArea::minimumSizeHint().width(), body_->sizeHint().height());
}

void SeparatedListView::buildMore(int count) {
  const int end = std::min(itemCount_, builtCount() + std::max(0, count));
  for (int index = builtCount(); index < end; ++index) {
    auto* wrapper = new QWidget(body_);
    wrapper->setObjectName(QStringLiteral("separatedListEntry"));
    auto* holder = new QVBoxLayout(wrapper);
    holder->setContentsMargins(0, 0, 0, 0);
    // A missing builder or a null item still gets a wrapper, which keeps entries_ and the column
    // positions in step with the item indexes.
    if (QWidget* item = builder_ ? builder_(index) : nullptr) holder->addWidget(item);
    column_->insertWidget(index, wrapper);
    entries_.push_back(wrapper);
  }
}

void SeparatedListView::buildEnoughForView() {
  // With a view 600 px high and a scroll maximum of 2000, building resumes from position 1400.
  if (!scrollable_ || builtCount() >= itemCount_) return;
  const QScrollBar* bar = verticalScrollBar();
  // Within one view of the end: build the next batch.
  if (bar->maximum() - bar->value() <= viewport()->height()) buildMore(kBatch);
}

void SeparatedListView::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  if (animationArmed_ && itemCount_ > 0) startEntryAnimation();
}

void SeparatedListView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  buildEnoughForView();
}

void SeparatedListView::wheelEvent(QWheelEvent* event) {
  if (!scrollable_) {
    event->ignore();  // the page around the list scrolls
    return;
  }
  QScrollArea::wheelEvent(event);
}

void SeparatedListView::startEntryAnimation() {
  // Disarmed even when animation is disabled, so enabling it later does not animate entries
  // already on screen.
  animationArmed_ = false;
  if (!animationEnabled_) return;
  animatedCount_ = builtCount();
  for (int i = 0; i < animatedCount_; ++i) {
    auto* effect = new EntryEffect(entries_[static_cast<std::size_t>(i)]);
    entries_[static_cast<std::size_t>(i)]->setGraphicsEffect(effect);
  }
  // Thirty entries: the last start is 9 * 60 = 540 ms and the total 915 ms. Three entries: 120 +
  // 375 = 495 ms.
  const int lastStart = std::min(animatedCount_ - 1, kMaxStaggered - 1) * kStaggerMs;
  const double total = lastStart + kEntryMs;
  entryAnimation_.setEndValue(total);
  entryAnimation_.setDuration(static_cast<int>(total));
  entryAnimation_.start();
}

void SeparatedListView::onEntryProgress(double elapsedMs) {
  static const QEasingCurve ease = standardEase();
  const bool done = elapsedMs >= entryAnimation_.endValue().toDouble();
  for (int i = 0; i < std::min(animatedCount_, builtCount()); ++i) {
    QWidget* entry = entries_[static_cast<std::size_t>(i)];
    if (done) {
      // Removing the effect deletes it, and the entry paints directly again.
      entry->setGraphicsEffect(nullptr);
      continue;
    }
    auto* effect = dynamic_cast<EntryEffect*>(entry->graphicsEffect());
    if (!effect) continue;
    const double start = std::min(i, kMaxStaggered - 1) * kStaggerMs;
    // Entry 2 starts at 120 ms, so at 300 ms it is at 180 / 375 = 0.48 before easing; the clamp
    // holds it at 0 before its start and at 1 after its end.
    const double linear = std::clamp((elapsedMs - start) / kEntryMs, 0.0, 1.0);
    effect->setProgress(ease.valueForProgress(linear));
  }
  if (done) animatedCount_ = 0;
}

}  // namespace hc
