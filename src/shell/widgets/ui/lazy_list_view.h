#pragma once
// A list that builds only the rows in view. LazyListView reads its rows from
// a LazyListModel (shell/widgets/lazy_list_model.h) and shows row widgets
// only for the rows inside the visible part of the page plus a margin of
// half a view above and below. Row widgets come from a small pool: a row
// that scrolls away goes back to it, and a row that scrolls in takes one and
// is bound to its record. However long the list, a few dozen row widgets
// exist.
//
//   rows_ = new RowListModel<PatientRecord>(patientKey, this);
//   list_ = new LazyListView;
//   list_->setModel(rows_, [this] { return makePatientCard(); },
//                   [this](QWidget* row, int index) {
//                     static_cast<PatientCard*>(row)->show(rows_->at(index),
//                     list_->isCurrent(index));
//                   });
//   page->addWidget(lazyListPage(list_, u"patientList"_s), 1);  // a scroll area of its own
//   column->addWidget(list_);                                  // or inside a scrolling page
//   ...
//   rows_->setRows(state.patients);                            // each render
//
// The factory makes a row widget once and connects its buttons to handlers
// that read the record the row shows now; the binder fills a row widget with
// the record at an index (texts, colours, what is shown or hidden) and is
// called again whenever the row shows another record or its record changed.
//
// The list is as tall as all its rows: rows never built count with the
// height of the rows measured first until they are built and measured. It
// finds the part of itself in view through its ancestors (a QScrollArea
// around it, or a scrolling page it is nested in) and follows their
// scrolling and resizing.
//
// Updates keep the reader's place:
//  - rows whose record changed are bound again in place (same widget, so a
//    focused button keeps the focus); nothing else is touched;
//  - after rows came, went or moved, the first row in view stays where it
//    was on the screen (by its key), and bound rows whose key is still there
//    keep their widgets;
//  - when a row above the view changes height, the page scrolls by as much,
//    so the rows in view do not move;
//  - the current row (setCurrentKey) follows its key; it is cleared
//    (currentChanged("")) when its key is gone.
//
// Keyboard: Tab and Shift+Tab go through the rows' focusable widgets in row
// order (the focus chain is kept in row order as rows are bound), a row that
// takes the focus is scrolled into view, and a row that holds the focus is
// kept while it is scrolled away. Right to left, rows lay out mirrored as any
// widget does.

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAbstractScrollArea;
class QScrollArea;

namespace hc {

class LazyListModel;

class LazyListView : public QWidget {
  Q_OBJECT
 public:
  using RowFactory = std::function<QWidget*()>;
  using RowBinder = std::function<void(QWidget* row, int index)>;

  // The least margin built above and below the view.
  static constexpr int kMinOverscan = 200;
  // The height counted for each row until a row has been measured.
  static constexpr int kDefaultEstimate = 72;

  explicit LazyListView(QWidget* parent = nullptr);
  ~LazyListView() override;

  // Shows `model`'s rows (the list does not own it).
  void setModel(LazyListModel* model, RowFactory factory, RowBinder binder);
  LazyListModel* model() const { return model_; }
  int rowCount() const;

  // Space around the rows (none by default) and between them (12).
  void setPadding(const QMargins& padding);
  QMargins padding() const { return padding_; }
  void setSpacing(int spacing);
  int spacing() const { return spacing_; }
  // The height counted for rows not yet measured, until the first rows are.
  void setEstimatedRowHeight(int height);

  // Binds every built row again (a language switch, a change the model does
  // not hold).
  void rebindAll();
  void rebindRow(int index);

  // The current (selected) row, by key; "" for none.
  void setCurrentKey(const QString& key);
  QString currentKey() const { return currentKey_; }
  // The current row's index; -1 for none.
  int currentIndex() const;
  bool isCurrent(int index) const;

  // Row widgets bound now, and the pool's spare ones.
  int boundCount() const { return static_cast<int>(bound_.size()); }
  int pooledCount() const { return static_cast<int>(pool_.size()); }
  // The widget showing row `index`, or nullptr when it is not built.
  QWidget* rowWidget(int index) const;
  // The bound row widgets in row order.
  std::vector<QWidget*> rowWidgets() const;
  // The row `widget` (a row widget or anything inside one) shows; -1 when
  // none.
  int rowOf(const QWidget* widget) const;
  // Row `index`'s place in the list.
  QRect rowRect(int index) const;
  // Scrolls the page so row `index` is in view and built; answers its widget
  // (nullptr for an index out of range).
  QWidget* scrollToRow(int index);

  // The part of the list in view (its own coordinates): clipped by every
  // ancestor up to the window.
  QRect visibleArea() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  // The current row changed to `key` ("" when there is none now).
  void currentChanged(const QString& key);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Anchor {
    QString key;
    int offset;  // the row's top less the view's top
  };

  void onRowsReplaced();
  void onRowsChanged(const QList<int>& rows);
  void reset();
  void layoutRows(std::optional<Anchor> anchor = std::nullopt);
  void layoutPass(std::optional<Anchor>& anchor);
  std::optional<Anchor> anchorInView() const;
  void ensureOffsets();
  int heightOf(int index) const;
  int rowAt(int y) const;
  int rowWidth() const;
  int measure(QWidget* row) const;
  QWidget* bind(int index, QWidget* row = nullptr);
  void release(QWidget* row);
  bool holdsFocus(const QWidget* row) const;
  void placeRows();
  void orderTabStops();
  void settleGeometry();
  void scrollBy(int dy);
  QAbstractScrollArea* scrollingAncestor() const;
  void watchAncestors();

  QPointer<LazyListModel> model_;
  RowFactory factory_;
  RowBinder binder_;
  QMargins padding_;
  int spacing_ = 12;
  int estimate_ = kDefaultEstimate;
  bool estimateMeasured_ = false;
  // Per row: the measured height, -1 while not measured; the top of each
  // row and the list's whole height, worked out again when offsetsDirty_.
  std::vector<int> heights_;
  std::vector<int> tops_;
  int total_ = 0;
  bool offsetsDirty_ = true;
  int measuredWidth_ = -1;
  // The widest minimum width of the rows built so far.
  int minRowWidth_ = 0;
  std::map<int, QWidget*> bound_;
  std::map<const QWidget*, QString> boundKeys_;
  std::vector<QWidget*> pool_;
  QString currentKey_;
  bool inLayout_ = false;
  bool layoutAgain_ = false;
  bool tabOrderDirty_ = false;
  std::vector<QPointer<QWidget>> watched_;
};

// A frameless scroll area (no horizontal bar) around `list`, named
// `objectName`: the page of a list that scrolls on its own.
QScrollArea* lazyListPage(LazyListView* list, const QString& objectName);

// The row widget of a list whose cards are built whole from their record
// (cards with many parts that show or hide by the record): the binder has it
// hold a card built for the record, and the pool keeps the slots.
//
//   list_->setModel(rows_, [] { return new CardSlot; }, [this](QWidget* row, int index) {
//     const Json& record = rows_->at(index);
//     static_cast<CardSlot*>(row)->show(cardStamp(record), [&] { return buildCard(record); });
//   });
//
// Only the slots in view hold cards, so however long the list, a few dozen
// cards exist. A slot bound again to what it shows (the same stamp: a hash of
// the record and of whatever else the card shows, such as the language)
// keeps its card; otherwise it gets a new card, and a button in the old one
// loses the focus.
class CardSlot : public QWidget {
  Q_OBJECT
 public:
  using CardBuilder = std::function<QWidget*()>;

  explicit CardSlot(QWidget* parent = nullptr);

  // Holds the card `build` makes unless the card held was built for `stamp`.
  // The card held before goes later: it may be the sender of the click that
  // changed its record.
  void show(std::size_t stamp, const CardBuilder& build);
  QWidget* card() const { return card_; }

 private:
  QPointer<QWidget> card_;
  std::size_t stamp_ = 0;
};

// The cards that the card slots of `list` hold now, in list order (the rows
// in view; a slot without a card is left out).
std::vector<QWidget*> slotCards(const LazyListView& list);

}  // namespace hc
