// The lazily built list: only the rows in view exist however long the list,
// updates keep the reader's place (scroll position, current row, focused
// widget), and the rows' buttons work with the mouse and the keyboard in both
// directions.

#include "shell/widgets/ui/lazy_list_view.h"

#include "shell/widgets/lazy_list_model.h"
#include "widget_test_fixture.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <set>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

struct Visit {
  int id = 0;
  QString name;
  bool flagged = false;  // a flagged row shows a second line

  bool operator==(const Visit&) const = default;
};

std::vector<Visit> visits(int count, int firstId = 0) {
  std::vector<Visit> rows;
  for (int i = 0; i < count; ++i) rows.push_back({firstId + i, u"Patient %1"_s.arg(firstId + i)});
  return rows;
}

// A row: a name, an optional warning line and an "Open" button.
class VisitRow : public QWidget {
 public:
  VisitRow() {
    setObjectName(u"visitRow"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    name = new QLabel(this);
    column->addWidget(name);
    warning = new QLabel(u"Allergies"_s, this);
    column->addWidget(warning);
    open = new QPushButton(u"Open"_s, this);
    open->setObjectName(u"openButton"_s);
    open->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(open);
  }
  void bind(const Visit& visit, bool current) {
    id = visit.id;
    name->setText(visit.name + (current ? u" *"_s : QString()));
    warning->setVisible(visit.flagged);
  }

  int id = -1;
  QLabel* name;
  QLabel* warning;
  QPushButton* open;
};

class LazyListViewTest : public test::WidgetTest {
 protected:
  // The list in a page of its own, `height` tall, between two buttons.
  void build(std::vector<Visit> rows, int height = 400) {
    window = std::make_unique<QWidget>();
    window->resize(360, height);
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    before = new QPushButton(u"Before"_s, window.get());
    column->addWidget(before);
    list = new LazyListView;
    list->setPadding({8, 8, 8, 8});
    list->setModel(
        &model,
        [this] {
          auto* row = new VisitRow;
          ++made;
          QObject::connect(row->open, &QPushButton::clicked, row,
                           [this, row] { opened.push_back(row->id); });
          return row;
        },
        [this](QWidget* row, int index) {
          ++binds;
          static_cast<VisitRow*>(row)->bind(model.at(index), list->isCurrent(index));
        });
    page = lazyListPage(list, u"visitPage"_s);
    column->addWidget(page, 1);
    after = new QPushButton(u"After"_s, window.get());
    column->addWidget(after);
    model.setRows(std::move(rows));
    showActive(*window);
    QCoreApplication::processEvents();
  }
  QScrollBar* bar() const { return page->verticalScrollBar(); }
  VisitRow* row(int index) const { return static_cast<VisitRow*>(list->rowWidget(index)); }
  // The first row whose bottom is below the top of the view, and where its
  // top stands in the view.
  std::pair<int, int> firstInView() const {
    const QRect area = list->visibleArea();
    for (QWidget* widget : list->rowWidgets()) {
      if (widget->geometry().bottom() >= area.top())
        return {static_cast<VisitRow*>(widget)->id, widget->y() - area.top()};
    }
    return {-1, 0};
  }

  RowListModel<Visit> model{[](const Visit& visit) { return QString::number(visit.id); }};
  std::unique_ptr<QWidget> window;
  QPushButton* before = nullptr;
  QPushButton* after = nullptr;
  LazyListView* list = nullptr;
  QScrollArea* page = nullptr;
  int made = 0;
  int binds = 0;
  std::vector<int> opened;
};

TEST_F(LazyListViewTest, BuildsOnlyTheRowsInViewAndReusesThemToTheEnd) {
  build(visits(20'000));
  ASSERT_NE(row(0), nullptr);
  EXPECT_EQ(row(0)->name->text(), u"Patient 0"_s);
  EXPECT_LT(list->boundCount(), 30);
  // The list is as tall as every row.
  EXPECT_GT(bar()->maximum(), 20'000 * 40);

  // Page by page to the end: every row is shown on its way, from a pool that
  // stays small.
  std::set<int> seen;
  for (QWidget* widget : list->rowWidgets()) seen.insert(static_cast<VisitRow*>(widget)->id);
  for (int guard = 0; guard < 5'000 && bar()->value() < bar()->maximum(); ++guard) {
    bar()->setValue(bar()->value() + page->viewport()->height());
    for (QWidget* widget : list->rowWidgets()) seen.insert(static_cast<VisitRow*>(widget)->id);
  }
  EXPECT_EQ(bar()->value(), bar()->maximum());
  ASSERT_NE(row(19'999), nullptr);
  EXPECT_EQ(row(19'999)->name->text(), u"Patient 19999"_s);
  EXPECT_TRUE(row(19'999)->isVisible());
  EXPECT_EQ(seen.size(), 20'000u);
  EXPECT_LT(made, 40);
  EXPECT_LT(list->boundCount() + list->pooledCount(), 40);
  // The last row ends at the bottom of the page.
  EXPECT_EQ(list->rowRect(19'999).bottom() + 1 + list->padding().bottom(), list->height());
}

TEST_F(LazyListViewTest, APollThatChangesOneRowKeepsThePlaceTheCurrentRowAndTheOtherWidgets) {
  std::vector<Visit> rows = visits(500);
  build(rows);
  bar()->setValue(bar()->maximum() / 2);
  const auto [firstId, firstOffset] = firstInView();
  const int shown = firstId + 2;
  list->setCurrentKey(QString::number(shown));
  EXPECT_EQ(list->currentIndex(), shown);
  EXPECT_EQ(row(shown)->name->text(), u"Patient %1 *"_s.arg(shown));
  QWidget* shownWidget = row(shown);
  row(shown)->open->setFocus();
  const int value = bar()->value();
  const int bindsBefore = binds;

  // The same rows with one name changed.
  rows[static_cast<std::size_t>(shown)].name = u"Renamed"_s;
  model.setRows(rows);
  EXPECT_EQ(binds, bindsBefore + 1) << "only the changed row is bound again";
  EXPECT_EQ(row(shown), shownWidget);
  EXPECT_EQ(row(shown)->name->text(), u"Renamed *"_s);
  EXPECT_EQ(bar()->value(), value);
  EXPECT_EQ(list->currentKey(), QString::number(shown));
  EXPECT_EQ(QApplication::focusWidget(), row(shown)->open);

  // An unchanged poll touches nothing.
  model.setRows(rows);
  EXPECT_EQ(binds, bindsBefore + 1);
}

TEST_F(LazyListViewTest, RowsAddedOrGrownAboveTheViewDoNotMoveTheRowsInView) {
  std::vector<Visit> rows = visits(300, 1'000);
  build(rows);
  bar()->setValue(bar()->maximum() / 2);
  const std::pair<int, int> start = firstInView();
  list->setCurrentKey(QString::number(start.first + 1));

  // Forty new visits at the top, and the first row in view now flagged
  // (taller).
  std::vector<Visit> grown = visits(40, 0);
  grown.insert(grown.end(), rows.begin(), rows.end());
  model.setRows(grown);
  EXPECT_EQ(firstInView(), start);
  EXPECT_EQ(list->currentIndex(), start.first + 1 - 1'000 + 40);

  for (Visit& visit : grown) visit.flagged = visit.id < start.first;
  model.setRows(grown);
  EXPECT_EQ(firstInView(), start) << "rows above grew, the view stayed";

  // The current row's visit is gone: no row is current any more.
  QStringList changes;
  QObject::connect(list, &LazyListView::currentChanged, list,
                   [&changes](const QString& key) { changes << key; });
  std::erase_if(grown, [&](const Visit& visit) { return visit.id == start.first + 1; });
  model.setRows(grown);
  EXPECT_EQ(list->currentIndex(), -1);
  EXPECT_EQ(changes, QStringList{QString()});
}

TEST_F(LazyListViewTest, ATallRowMeasuredWhileScrollingUpDoesNotMoveTheView) {
  std::vector<Visit> rows = visits(2'000);
  for (Visit& visit : rows) visit.flagged = visit.id % 2 == 0;  // rows of two heights
  build(rows);
  bar()->setValue(bar()->maximum());  // a jump: the rows passed were never measured
  for (int step = 0; step < 20; ++step) {
    const std::pair<int, int> start = firstInView();
    bar()->setValue(bar()->value() - 30);
    const std::pair<int, int> now = firstInView();
    // Scrolled 30 px up: the same row 30 px lower, or the row above it.
    if (now.first == start.first) {
      EXPECT_EQ(now.second, start.second + 30) << "step " << step;
    } else {
      EXPECT_EQ(now.first, start.first - 1) << "step " << step;
    }
  }
}

TEST_F(LazyListViewTest, RowButtonsWorkByMouseAndKeyboardInBothDirections) {
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
    QApplication::setLayoutDirection(direction);
    opened.clear();
    made = 0;
    build(visits(1'000));
    // Scroll down and back so the pool's widgets stand in the chain in
    // another order than the rows.
    bar()->setValue(3'000);
    bar()->setValue(0);

    QTest::mouseClick(row(1)->open, Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<int>{1});

    // Tab from the button before the list walks the rows in order, scrolling
    // each focused row into view and building the rows below it.
    before->setFocus(Qt::TabFocusReason);
    for (int guard = 0; guard < 3 && list->rowOf(QApplication::focusWidget()) < 0; ++guard)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // the page itself first
    std::vector<int> focused{list->rowOf(QApplication::focusWidget())};
    for (int step = 1; step < 30; ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      const int index = list->rowOf(focus);
      ASSERT_GE(index, 0) << "step " << step;
      focused.push_back(index);
      EXPECT_TRUE(list->visibleArea().contains(QRect(focus->mapTo(list, QPoint()), focus->size())))
          << "row " << index;
    }
    for (int i = 0; i < 30; ++i) EXPECT_EQ(focused[static_cast<std::size_t>(i)], i);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(opened, (std::vector<int>{1, 29}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(list->rowOf(QApplication::focusWidget()), 28);

    // A focused row scrolled far away stays built and keeps the focus.
    QWidget* focus = QApplication::focusWidget();
    bar()->setValue(bar()->maximum());
    EXPECT_EQ(QApplication::focusWidget(), focus);
    EXPECT_EQ(list->rowOf(focus), 28);
    EXPECT_LT(made, 60);
  }
  QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(LazyListViewTest, NestedInAScrollingPageItBuildsWhatThePageShows) {
  QScrollArea outer;
  outer.resize(360, 500);
  outer.setWidgetResizable(true);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  auto* header = new QLabel(u"Header"_s);
  header->setFixedHeight(300);
  column->addWidget(header);
  list = new LazyListView;
  list->setModel(
      &model, [] { return new VisitRow; },
      [this](QWidget* row, int index) {
        static_cast<VisitRow*>(row)->bind(model.at(index), false);
      });
  column->addWidget(list);
  column->addStretch(1);
  outer.setWidget(content);
  model.setRows(visits(5'000));
  outer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&outer));
  QCoreApplication::processEvents();

  // Under the header: only the rows of the page's lower part and the margin.
  ASSERT_NE(list->rowWidget(0), nullptr);
  EXPECT_LT(list->boundCount(), 20);
  EXPECT_GT(outer.verticalScrollBar()->maximum(), 5'000 * 40);
  outer.setFocus();  // a row holding the focus would stay built
  outer.verticalScrollBar()->setValue(outer.verticalScrollBar()->maximum());
  ASSERT_NE(list->rowWidget(4'999), nullptr);
  EXPECT_EQ(list->rowWidget(0), nullptr);
  EXPECT_LT(list->boundCount(), 25);
}

TEST(CardSlotTest, KeepsTheCardOfItsStampAndHidesAReplacedOneFromSearchesUntilItGoes) {
  QWidget window;
  auto* slot = new CardSlot(&window);
  int built = 0;
  const auto card = [&built](const QString& text) {
    return [&built, text] {
      ++built;
      auto* label = new QLabel(text);
      label->setObjectName(u"visitCard"_s);
      auto* inner = new QPushButton(u"Open"_s, label);
      inner->setObjectName(u"openButton"_s);
      return label;
    };
  };
  slot->show(1, card(u"Amal"_s));
  QWidget* first = slot->card();
  slot->show(1, card(u"Amal again"_s));
  EXPECT_EQ(slot->card(), first) << "the same stamp keeps the card";
  EXPECT_EQ(built, 1);

  // The card held before may be the sender of the click that changed its
  // record: it goes later, out of sight and out of a search by name.
  QPointer<QWidget> old = first;
  slot->show(2, card(u"Badr"_s));
  ASSERT_NE(slot->card(), first);
  EXPECT_EQ(static_cast<QLabel*>(slot->card())->text(), u"Badr"_s);
  ASSERT_TRUE(old);
  EXPECT_TRUE(old->isHidden());
  EXPECT_EQ(window.findChildren<QLabel*>(u"visitCard"_s).size(), 1);
  EXPECT_EQ(window.findChildren<QPushButton*>(u"openButton"_s).size(), 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(old);
}

}  // namespace
}  // namespace hc
