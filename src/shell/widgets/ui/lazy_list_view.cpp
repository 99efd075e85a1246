/*
 * Shows a long list while keeping widgets only for rows near the visible area, plus a row that
 * holds the focus or was asked for by scrollToRow(). The list is as tall as all its rows together,
 * so a surrounding scroll area can scroll it; rows not yet measured count with an estimate.
 * Scrolls, resizes and model changes lead to layoutRows(), whose passes bind, measure and place
 * the rows. Before heights change, an anchor notes the first row in view by key, and the pass
 * scrolls back to it afterwards.
 */
#include "shell/widgets/ui/lazy_list_view.h"

#include "shell/widgets/lazy_list_model.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

namespace {

// The widgets of `row` that Tab stops at, in the order they were made (the
// row itself first when it takes the focus).
std::vector<QWidget*> tabStopsOf(QWidget* row) {
  std::vector<QWidget*> stops;
  if (row->focusPolicy() & Qt::TabFocus) stops.push_back(row);
  const QList<QWidget*> inside = row->findChildren<QWidget*>();
  for (QWidget* widget : inside) {
    // A widget whose focus goes to another (a spin box's field) is reached
    // through that one.
    if (widget->isWindow() || widget->focusProxy() || !(widget->focusPolicy() & Qt::TabFocus))
      continue;
    stops.push_back(widget);
  }
  return stops;
}

}  // namespace

LazyListView::LazyListView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("lazyList"));
  // Minimum makes the hinted height a floor, so the list is never squeezed below the height of its
  // rows and the scroll area has to scroll.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

LazyListView::~LazyListView() {
  for (const QPointer<QWidget>& ancestor : watched_) {
    if (ancestor) ancestor->removeEventFilter(this);
  }
}

// Throws away the old widgets, pooled ones too, since the new factory may make another kind. They
// go by deleteLater(), so a call from within a row's own signal does not pull that row away. The
// binder is called without a check, so a model with rows needs one.
void LazyListView::setModel(LazyListModel* model, RowFactory factory, RowBinder binder) {
  if (model_) disconnect(model_, nullptr, this, nullptr);
  for (auto& [index, row] : bound_) {
    row->hide();
    row->deleteLater();
  }
  for (QWidget* row : pool_) row->deleteLater();
  bound_.clear();
  boundKeys_.clear();
  pool_.clear();
  model_ = model;
  factory_ = std::move(factory);
  binder_ = std::move(binder);
  if (model_) {
    connect(model_, &LazyListModel::rowsReplaced, this, &LazyListView::onRowsReplaced);
    connect(model_, &LazyListModel::rowsChanged, this, &LazyListView::onRowsChanged);
    connect(model_, &QObject::destroyed, this, [this] { reset(); });
  }
  reset();
}

int LazyListView::rowCount() const {
  return model_ ? model_->rowCount() : 0;
}

// Starts afresh: widgets return to the pool, heights become -1 (not measured) and no anchor is
// kept, unlike in onRowsReplaced(). A current key the model no longer has is cleared and reported.
void LazyListView::reset() {
  for (auto& [index, row] : bound_) release(row);
  bound_.clear();
  heights_.assign(static_cast<std::size_t>(rowCount()), -1);
  offsetsDirty_ = true;
  if (!currentKey_.isEmpty() && (!model_ || model_->rowOfKey(currentKey_) < 0)) {
    currentKey_.clear();
    Q_EMIT currentChanged(QString());
  }
  updateGeometry();
  layoutRows();
}

void LazyListView::setPadding(const QMargins& padding) {
  padding_ = padding;
  offsetsDirty_ = true;
  updateGeometry();
  layoutRows();
}

void LazyListView::setSpacing(int spacing) {
  spacing_ = std::max(0, spacing);
  offsetsDirty_ = true;
  updateGeometry();
  layoutRows();
}

// The given height serves only until a row is measured: ensureOffsets() then puts the average in
// its place, at once if some rows are measured already.
void LazyListView::setEstimatedRowHeight(int height) {
  estimate_ = std::max(1, height);
  estimateMeasured_ = false;
  offsetsDirty_ = true;
  updateGeometry();
}

void LazyListView::rebindAll() {
  if (!model_) return;
  // Taken before the offsets are marked dirty, as anchorInView() gives nothing after that.
  const std::optional<Anchor> anchor = anchorInView();
  for (auto& [index, row] : bound_) {
    binder_(row, index);
    heights_[static_cast<std::size_t>(index)] = measure(row);
  }
  offsetsDirty_ = true;
  tabOrderDirty_ = true;
  layoutRows(anchor);
}

// A row without a widget is skipped here, so that it keeps its measured height; onRowsChanged()
// would forget it.
void LazyListView::rebindRow(int index) {
  const auto found = bound_.find(index);
  if (found == bound_.end()) return;
  onRowsChanged({index});
}

void LazyListView::setCurrentKey(const QString& key) {
  if (key == currentKey_) return;
  // Looked up before the key changes, so that both the row that loses the mark and the one that
  // gains it are bound again. The key is set before that, because a binder that asks isCurrent()
  // must get the new answer. A key the model lacks is still stored and reported.
  const int before = currentIndex();
  currentKey_ = key;
  const int now = currentIndex();
  QList<int> rows;
  if (before >= 0) rows.push_back(before);
  if (now >= 0 && now != before) rows.push_back(now);
  std::sort(rows.begin(), rows.end());
  if (!rows.isEmpty()) onRowsChanged(rows);
  Q_EMIT currentChanged(currentKey_);
}

// Found by key each time, so the current row follows its item when the model reorders.
int LazyListView::currentIndex() const {
  if (currentKey_.isEmpty() || !model_) return -1;
  return model_->rowOfKey(currentKey_);
}

bool LazyListView::isCurrent(int index) const {
  return index >= 0 && index == currentIndex();
}

QWidget* LazyListView::rowWidget(int index) const {
  const auto found = bound_.find(index);
  return found == bound_.end() ? nullptr : found->second;
}

std::vector<QWidget*> LazyListView::rowWidgets() const {
  std::vector<QWidget*> rows;
  rows.reserve(bound_.size());
  for (const auto& [index, row] : bound_) rows.push_back(row);
  return rows;
}

int LazyListView::rowOf(const QWidget* widget) const {
  for (const auto& [index, row] : bound_) {
    if (row == widget || row->isAncestorOf(widget)) return index;
  }
  return -1;
}

// In the list's coordinates, from the tops last computed; it does not refresh them, so
// scrollToRow() calls ensureOffsets() first.
QRect LazyListView::rowRect(int index) const {
  if (index < 0 || index >= static_cast<int>(tops_.size())) return {};
  return QRect(padding_.left(), tops_[static_cast<std::size_t>(index)], rowWidth(),
               heightOf(index));
}

QWidget* LazyListView::scrollToRow(int index) {
  if (index < 0 || index >= rowCount()) return nullptr;
  ensureOffsets();
  // Twice: building the rows around the target may measure them anew.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const QRect row = rowRect(index);
    const QRect area = visibleArea();
    if (row.top() < area.top()) {
      scrollBy(row.top() - area.top());
    } else if (row.bottom() > area.bottom()) {
      // The smaller distance wins, so a row taller than the view shows its top. With a row from
      // 100 to 499 and a view from 0 to 299, the distances are 200 and 100: it scrolls by 100.
      scrollBy(std::min(row.bottom() - area.bottom(), row.top() - area.top()));
    }
    layoutRows();
  }
  // Where the view is empty or cannot scroll that far, the row is built all the same, so the
  // caller gets a widget for a valid index.
  if (!rowWidget(index)) {
    bind(index);
    placeRows();
  }
  return rowWidget(index);
}

// Clips the list to each ancestor up to the window, in the list's own coordinates. A list at y
// -500 in a viewport 300 high has an offset of -500, so the viewport covers 500 to 799.
QRect LazyListView::visibleArea() const {
  QRect area = rect();
  QPoint offset;
  const QWidget* widget = this;
  while (!widget->isWindow() && widget->parentWidget()) {
    offset += widget->pos();
    widget = widget->parentWidget();
    area &= QRect(-offset, widget->size());
  }
  return area;
}

QSize LazyListView::sizeHint() const {
  return minimumSizeHint();
}

QSize LazyListView::minimumSizeHint() const {
  // Offsets are worked out lazily, even when a layout asks for the size through this const method.
  const_cast<LazyListView*>(this)->ensureOffsets();
  return QSize(padding_.left() + minRowWidth_ + padding_.right(), total_);
}

bool LazyListView::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) watchAncestors();
  return QWidget::event(event);
}

// Moves, resizes and reparenting of any ancestor can change what is visible. A list nested deeper
// in a scrolled page is not moved itself when the page scrolls; it learns of it here.
bool LazyListView::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ParentChange: watchAncestors(); [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show: layoutRows(); break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

void LazyListView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutRows();
}

// A scroll area scrolls by moving its widget, so for a list set directly in one this is where
// scrolling arrives.
void LazyListView::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  layoutRows();
}

void LazyListView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  watchAncestors();
  layoutRows();
}

void LazyListView::watchAncestors() {
  std::vector<QPointer<QWidget>> now;
  for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
    now.emplace_back(ancestor);
  }
  // An unchanged chain keeps its filters.
  if (now == watched_) return;
  for (const QPointer<QWidget>& ancestor : watched_) {
    if (ancestor) ancestor->removeEventFilter(this);
  }
  watched_ = std::move(now);
  for (const QPointer<QWidget>& ancestor : watched_) ancestor->installEventFilter(this);
}

void LazyListView::onRowsReplaced() {
  // The model has already changed, but boundKeys_ and tops_ still describe the old rows, which is
  // just what the anchor needs.
  const std::optional<Anchor> anchor = anchorInView();
  const int count = rowCount();
  // Measured heights and bound widgets stay with their keys.
  std::vector<int> heights(static_cast<std::size_t>(count), -1);
  std::map<int, QWidget*> kept;
  for (auto& [index, row] : bound_) {
    // A widget follows its key: if the item of row 1 is now row 3, so is its widget. Widgets whose
    // key is gone, or whose new row is already taken, go to the pool.
    const int now = model_->rowOfKey(boundKeys_[row]);
    if (now >= 0 && !kept.count(now)) {
      kept[now] = row;
      heights[static_cast<std::size_t>(now)] = heights_[static_cast<std::size_t>(index)];
    } else {
      release(row);
    }
  }
  heights_ = std::move(heights);
  bound_ = std::move(kept);
  // Bound again even under the same key, since the item's content or its index may have changed.
  for (auto& [index, row] : bound_) {
    binder_(row, index);
    boundKeys_[row] = model_->rowKey(index);
    heights_[static_cast<std::size_t>(index)] = measure(row);
  }
  offsetsDirty_ = true;
  tabOrderDirty_ = true;
  if (!currentKey_.isEmpty() && model_->rowOfKey(currentKey_) < 0) {
    currentKey_.clear();
    Q_EMIT currentChanged(QString());
  }
  updateGeometry();
  layoutRows(anchor);
}

void LazyListView::onRowsChanged(const QList<int>& rows) {
  if (!model_) return;
  const std::optional<Anchor> anchor = anchorInView();
  // Tells whether a known height changed; if not, the offsets stay valid and no new geometry is
  // asked for.
  bool moved = false;
  for (const int index : rows) {
    const auto found = bound_.find(index);
    if (found == bound_.end()) {
      // Not built: measured again when it is.
      if (index >= 0 && index < static_cast<int>(heights_.size())) {
        moved = moved || heights_[static_cast<std::size_t>(index)] >= 0;
        heights_[static_cast<std::size_t>(index)] = -1;
      }
      continue;
    }
    binder_(found->second, index);
    const int height = measure(found->second);
    moved = moved || height != heights_[static_cast<std::size_t>(index)];
    heights_[static_cast<std::size_t>(index)] = height;
  }
  if (moved) {
    offsetsDirty_ = true;
    updateGeometry();
  }
  tabOrderDirty_ = true;
  layoutRows(anchor);
}

// Names the first built row that reaches below the view's top, with its distance from that top: a
// row at 480, 50 high, under a view top of 500 gives -20. At the very top there is no anchor, so
// rows added above come into view. Dirty offsets give none either, because tops_ is out of date.
std::optional<LazyListView::Anchor> LazyListView::anchorInView() const {
  if (!model_ || bound_.empty() || offsetsDirty_) return std::nullopt;
  const QRect area = visibleArea();
  if (area.isEmpty() || area.top() <= 0) return std::nullopt;
  for (const auto& [index, row] : bound_) {
    const int top = tops_[static_cast<std::size_t>(index)];
    if (top + heightOf(index) > area.top()) {
      const auto key = boundKeys_.find(row);
      if (key == boundKeys_.end()) return std::nullopt;
      return Anchor{key->second, top - area.top()};
    }
  }
  return std::nullopt;
}

// Placing rows and scrolling send events that lead back here. Such a nested call only asks for
// another pass; the limit of four keeps rows that never settle from looping for ever.
void LazyListView::layoutRows(std::optional<Anchor> anchor) {
  if (inLayout_) {
    layoutAgain_ = true;
    return;
  }
  QScopedValueRollback<bool> guard(inLayout_, true);
  for (int pass = 0; pass < 4; ++pass) {
    layoutAgain_ = false;
    layoutPass(anchor);
    if (!layoutAgain_) break;
  }
}

void LazyListView::layoutPass(std::optional<Anchor>& anchor) {
  const int count = rowCount();
  if (static_cast<int>(heights_.size()) != count) {
    heights_.assign(static_cast<std::size_t>(count), -1);
    offsetsDirty_ = true;
  }
  const int width = rowWidth();
  if (!model_ || width <= 0) return;
  if (width != measuredWidth_) {
    // Heights depend on the width: every row is measured again when built.
    measuredWidth_ = width;
    std::fill(heights_.begin(), heights_.end(), -1);
    for (auto& [index, row] : bound_) heights_[static_cast<std::size_t>(index)] = measure(row);
    offsetsDirty_ = true;
    updateGeometry();
  }
  // Rows above the view that change height (measured for the first time
  // when scrolling up after a jump) must not move the rows in view.
  if (!anchor && !offsetsDirty_) anchor = anchorInView();
  const QRect area = visibleArea();
  int first = 0;
  int last = -1;
  // Rows that leave the view are bound to the rows that enter it, without
  // being hidden and shown again; those left over go to the pool.
  std::vector<QWidget*> spare;
  const auto releaseOutside = [&] {
    for (auto it = bound_.begin(); it != bound_.end();) {
      // The focused row stays built however far it scrolls away, since hiding it would take the
      // focus from it.
      if ((it->first < first || it->first > last) && !holdsFocus(it->second)) {
        boundKeys_.erase(it->second);
        spare.push_back(it->second);
        it = bound_.erase(it);
        tabOrderDirty_ = true;
      } else {
        ++it;
      }
    }
  };
  if (!area.isEmpty() && count > 0) {
    // Rows are built beyond the view on both sides: a view 600 high gets 300 above and below, or
    // kMinOverscan if that is more.
    const int margin = std::max(kMinOverscan, area.height() / 2);
    // Building rows measures them, which moves the rows after them: a few
    // rounds settle the range.
    for (int round = 0; round < 4; ++round) {
      // rowAt() searches tops_, which the heights measured in the round before may have shifted.
      ensureOffsets();
      first = rowAt(area.top() - margin);
      last = rowAt(area.bottom() + margin);
      releaseOutside();
      bool measuredNew = false;
      for (int index = first; index <= last; ++index) {
        if (bound_.count(index)) continue;
        QWidget* reused = nullptr;
        if (!spare.empty()) {
          reused = spare.back();
          spare.pop_back();
        }
        bind(index, reused);
        measuredNew = true;
      }
      // Nothing new was measured, so the range is settled.
      if (!measuredNew) break;
    }
  } else {
    // Nothing is in view: with first 0 and last -1 every row counts as outside, and only the
    // focused one stays.
    releaseOutside();
  }
  for (QWidget* row : spare) release(row);
  ensureOffsets();
  placeRows();
  if (tabOrderDirty_) orderTabStops();
  if (height() != total_) updateGeometry();
  if (!anchor) return;
  const int index = model_->rowOfKey(anchor->key);
  const Anchor wanted = *anchor;
  // Used up here, so that a further pass does not apply the same anchor twice.
  anchor.reset();
  if (index < 0) return;
  // How far the anchor row strayed. If it is now at 620 under a view top of 500 and should be at
  // -20, the shift is 140: the view top becomes 640 and the row is 20 above it again.
  const int shift = tops_[static_cast<std::size_t>(index)] - visibleArea().top() - wanted.offset;
  if (shift == 0) return;
  // The scroll bar still has the range of the old height and would cut the new value off, so the
  // new height goes through first.
  settleGeometry();
  scrollBy(shift);
  layoutAgain_ = true;
}

void LazyListView::ensureOffsets() {
  if (!offsetsDirty_) return;
  offsetsDirty_ = false;
  // The average is taken once, from the first measured rows; a moving estimate would shift all the
  // unmeasured rows each time.
  if (!estimateMeasured_) {
    long long sum = 0;
    int measured = 0;
    for (const int height : heights_) {
      if (height < 0) continue;
      sum += height;
      ++measured;
    }
    if (measured > 0) {
      estimate_ = static_cast<int>(sum / measured);
      estimateMeasured_ = true;
    }
  }
  tops_.resize(heights_.size());
  // With heights 40, unmeasured and 60, a first estimate of 50, padding 8 above and below and
  // spacing 10, the tops are 8, 58 and 118 and the total is 186: no spacing follows the last row.
  int y = padding_.top();
  for (std::size_t i = 0; i < heights_.size(); ++i) {
    tops_[i] = y;
    y += (heights_[i] >= 0 ? heights_[i] : estimate_) + spacing_;
  }
  if (!heights_.empty()) y -= spacing_;
  total_ = y + padding_.bottom();
}

int LazyListView::heightOf(int index) const {
  const int height = heights_[static_cast<std::size_t>(index)];
  return height >= 0 ? height : estimate_;
}

// The last row that starts at or above y. Anything above the first row gives 0, a gap gives the
// row before it and anything past the end gives the last row, so a non-empty list gets a valid
// index.
int LazyListView::rowAt(int y) const {
  if (tops_.empty()) return 0;
  const auto after = std::upper_bound(tops_.begin(), tops_.end(), y);
  if (after == tops_.begin()) return 0;
  return static_cast<int>(std::distance(tops_.begin(), after)) - 1;
}

int LazyListView::rowWidth() const {
  return width() - padding_.left() - padding_.right();
}

int LazyListView::measure(QWidget* row) const {
  const int width = rowWidth();
  int height = row->hasHeightForWidth() && width > 0 ? row->heightForWidth(width) : -1;
  if (height < 0) height = row->sizeHint().height();
  // The row's own limits win over its hint: a hint of 80 on a row fixed at 48 gives 48. The floor
  // of 1 below keeps the tops rising, as the search in rowAt() expects.
  height = std::clamp(height, row->minimumHeight(), row->maximumHeight());
  return std::max(1, height);
}

// Takes the given widget, else one from the pool, else a new one from the factory. The index must
// be in range and not yet bound: an earlier widget's entry in bound_ would be overwritten and that
// widget lost from view of the list. The caller places the row afterwards.
QWidget* LazyListView::bind(int index, QWidget* row) {
  if (!row) {
    if (!pool_.empty()) {
      row = pool_.back();
      pool_.pop_back();
    } else {
      row = factory_ ? factory_() : nullptr;
      if (!row) row = new QWidget;
      // Stays hidden until placeRows() has given it its place.
      row->hide();
      row->setParent(this);
    }
  }
  binder_(row, index);
  boundKeys_[row] = model_->rowKey(index);
  bound_[index] = row;
  const int least = row->minimumSizeHint().width();
  // Only ever raised here, so the list does not grow narrower again as wide rows scroll away.
  if (least > minRowWidth_) {
    minRowWidth_ = least;
    updateGeometry();
  }
  const int height = measure(row);
  int& known = heights_[static_cast<std::size_t>(index)];
  if (known != height) {
    known = height;
    offsetsDirty_ = true;
  }
  tabOrderDirty_ = true;
  return row;
}

// Leaves bound_ alone: the callers drop or replace the entry themselves.
void LazyListView::release(QWidget* row) {
  row->hide();
  boundKeys_.erase(row);
  pool_.push_back(row);
}

bool LazyListView::holdsFocus(const QWidget* row) const {
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == row || row->isAncestorOf(focus));
}

void LazyListView::placeRows() {
  const int width = rowWidth();
  for (auto& [index, row] : bound_) {
    const QRect place(padding_.left(), tops_[static_cast<std::size_t>(index)], width,
                      heightOf(index));
    if (row->geometry() != place) row->setGeometry(place);
    // isHidden() asks about the row itself; isVisible() would also be false whenever the list is
    // not on show.
    if (row->isHidden()) row->show();
  }
}

void LazyListView::orderTabStops() {
  tabOrderDirty_ = false;
  // The list stands in the focus chain where it was made; its rows follow it
  // in row order, wherever their widgets were made. setTabOrder moves only
  // widgets that take the focus, so the list takes it for the moment.
  const Qt::FocusPolicy own = focusPolicy();
  setFocusPolicy(Qt::TabFocus);
  QWidget* previous = this;
  for (auto& [index, row] : bound_) {
    for (QWidget* stop : tabStopsOf(row)) {
      QWidget::setTabOrder(previous, stop);
      previous = stop;
    }
  }
  setFocusPolicy(own);
}

// Carries a new height through at once instead of at the next turn of the event loop: pending
// layout requests are delivered, then the scroll area is told directly, so that it updates its
// range before scrollBy() runs.
void LazyListView::settleGeometry() {
  updateGeometry();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (QAbstractScrollArea* area = scrollingAncestor()) {
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(area, &request);
  }
}

void LazyListView::scrollBy(int dy) {
  if (dy == 0) return;
  if (QAbstractScrollArea* area = scrollingAncestor()) {
    QScrollBar* bar = area->verticalScrollBar();
    // The bar keeps the value within its range, so the view may move by less than dy.
    bar->setValue(bar->value() + dy);
  }
}

QAbstractScrollArea* LazyListView::scrollingAncestor() const {
  for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
    // The viewport test skips areas that hold the list in some other part, whose scroll bar would
    // not move it.
    if (area && area->viewport() == widget) return area;
  }
  return nullptr;
}

CardSlot::CardSlot(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
}

// The stamp stands for the content: the same one keeps the present card, another replaces it. If
// the builder returns null the slot stays empty, and the next call builds again even with the same
// stamp.
void CardSlot::show(std::size_t stamp, const CardBuilder& build) {
  if (card_ && stamp == stamp_) return;
  if (card_) {
    // Out of sight, and out of a search by name, until it goes.
    card_->hide();
    card_->setObjectName(QString());
    for (QObject* part : card_->findChildren<QObject*>()) part->setObjectName(QString());
    layout()->removeWidget(card_);
    // Deleted later, so that a rebuild started by the old card's own signal does not destroy it
    // while it is still running.
    card_->deleteLater();
  }
  stamp_ = stamp;
  card_ = build();
  if (card_) {
    card_->setParent(this);
    layout()->addWidget(card_);
    card_->show();
  }
}

// The scroll area takes ownership of the list and has no parent itself, so the caller must give it
// one or delete it. Being resizable, it fits the list to the viewport's width.
QScrollArea* lazyListPage(LazyListView* list, const QString& objectName) {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(objectName);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(list);
  return scroll;
}

std::vector<QWidget*> slotCards(const LazyListView& list) {
  std::vector<QWidget*> cards;
  for (QWidget* row : list.rowWidgets()) {
    // The cast is unchecked: use this only on lists whose factory makes a CardSlot for each row.
    // It sees the built rows alone, including those just outside the view, and skips empty slots.
    if (QWidget* card = static_cast<CardSlot*>(row)->card()) cards.push_back(card);
  }
  return cards;
}

}  // namespace hc
