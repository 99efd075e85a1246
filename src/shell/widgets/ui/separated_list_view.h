#pragma once
// A vertical list with a 12 px gap between entries whose entries slide in one
// after another when the list first appears.
//
//   auto* list = new SeparatedListView(this);
//   list->setItems(int(rows.size()), [rows](int i) { return new PatientRow(rows[i]); });
//
// Entries are built as they are needed: the first ones at once, further ones
// as the user scrolls towards the end (all of them when the list does not
// scroll on its own). When the list is first shown with entries, each entry
// rises from 50 px below its place while fading in (375 ms, standard ease),
// each starting a little after the one above it; entries built later, by
// scrolling or by a new setItems(), appear without animation.
//
// The scroll bar (verticalScrollBar()) lets the caller follow or drive the
// scroll position.

#include <QElapsedTimer>
#include <QMargins>
#include <QPointer>
#include <QScrollArea>
#include <QVariantAnimation>

#include <functional>
#include <vector>

class QVBoxLayout;

namespace hc {

class SeparatedListView : public QScrollArea {
  Q_OBJECT
 public:
  using ItemBuilder = std::function<QWidget*(int index)>;

  static constexpr int kGap = 12;
  static constexpr int kEntryMs = 375;
  static constexpr int kEntrySlide = 50;
  // Delay between the starts of neighbouring entries; entries after the
  // tenth start with the tenth.
  static constexpr int kStaggerMs = 60;
  static constexpr int kMaxStaggered = 10;
  // Entries built at once and per step while scrolling.
  static constexpr int kBatch = 30;

  explicit SeparatedListView(QWidget* parent = nullptr);

  // Replaces the entries; `builder` makes entry `index` (the list owns it).
  void setItems(int itemCount, ItemBuilder builder);
  // As setItems, but the entries before `unchanged` stay as they are (a next
  // page appended below the rows shown keeps their widgets, their focus and
  // the scroll position); `builder` makes only the entries after them.
  void updateItems(int itemCount, ItemBuilder builder, int unchanged);
  int itemCount() const { return itemCount_; }
  // Entries built so far.
  int builtCount() const { return static_cast<int>(entries_.size()); }
  // Entry `index` when it has been built, else nullptr.
  QWidget* itemWidget(int index) const;

  // Space around the entries (16 on every side by default).
  void setPadding(const QMargins& padding);
  QMargins padding() const;

  // False: the list does not scroll on its own (nested in another scrolling
  // page); it builds every entry and asks for its full height.
  void setScrollable(bool scrollable);
  bool isScrollable() const { return scrollable_; }

  // False: entries never animate (placeholder lists).
  void setEntryAnimationEnabled(bool enabled);
  bool isAnimatingEntries() const { return entryAnimation_.state() == QAbstractAnimation::Running; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void buildMore(int count);
  void buildEnoughForView();
  void startEntryAnimation();
  void onEntryProgress(double elapsedMs);

  QWidget* body_;
  QVBoxLayout* column_;
  ItemBuilder builder_;
  int itemCount_ = 0;
  std::vector<QWidget*> entries_;  // wrappers holding the built entries
  bool scrollable_ = true;
  bool animationEnabled_ = true;
  bool animationArmed_ = true;
  QVariantAnimation entryAnimation_;
  int animatedCount_ = 0;
};

}  // namespace hc
