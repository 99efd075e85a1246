// The hooks every screen starts and refreshes through: the first-frame step
// and pull to refresh.

#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include "support/gate.h"
#include "widget_test_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class ScreenHooksTest : public test::WidgetTest {
 protected:
  // Handling one event can post another, as when a paint queues the first-frame step, so a single
  // pass may not be enough. The fixed number of passes also means that it can't wait forever.
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
};

// A label that counts its paints.
class CountingLabel : public QLabel {
 public:
  using QLabel::QLabel;
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* e) override {
    ++paints;
    QLabel::paintEvent(e);
  }
};

// A page that gets no paint of its own: an opaque child covers all of it.
class CoveredPage : public QWidget {
 public:
  CoveredPage() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    cover = new CountingLabel(u"content"_s, this);
    // Filling its whole background makes the label opaque, which is what keeps the page beneath
    // from being painted itself.
    cover->setAutoFillBackground(true);
    column->addWidget(cover);
  }
  // Owned by the page as its child, so the pointer is good only as long as the page lives.
  CountingLabel* cover;
};

TEST_F(ScreenHooksTest, FirstFrameStepRunsOnceAfterThePaintAndNeverForADeletedWidget) {
  auto page = std::make_unique<CoveredPage>();
  int steps = 0;
  // Starts at -1 to tell a step that never ran from one that ran before any paint, which would
  // leave 0.
  int paintsAtStep = -1;
  runAfterFirstFrame(page.get(), [&] {
    ++steps;
    paintsAtStep = page->cover->paints;
  });
  settle();
  EXPECT_EQ(steps, 0) << "not before it is shown";

  page->resize(300, 200);
  page->show();
  EXPECT_EQ(steps, 0) << "not inside show()";
  settle();
  EXPECT_EQ(steps, 1);
  EXPECT_GE(paintsAtStep, 1) << "after the frame was painted";
  // The update and the second show ask for further paints, none of which may start the step again.
  page->update();
  page->hide();
  page->show();
  settle();
  EXPECT_EQ(steps, 1) << "once only";

  // Deleted after its paint was seen but before the queued step ran.
  auto gone = std::make_unique<CoveredPage>();
  int goneSteps = 0;
  // Captures only the counter, since the page is gone by the time a wrongly run step would be
  // called.
  runAfterFirstFrame(gone.get(), [&goneSteps] { ++goneSteps; });
  gone->show();
  // repaint() paints at once, without the event loop, so the step can be queued but not yet run
  // when the page is deleted on the next line.
  gone->repaint();
  gone.reset();
  settle();
  EXPECT_EQ(goneSteps, 0);
}

// A screen with a text field above a scrolling area wrapped in PullToRefresh. Each test calls
// build() first with its own refresh coroutine; until then the pointers are null.
class PullFixture : public ScreenHooksTest {
 protected:
  void build(std::function<QCoro::Task<>()> refresh) {
    screen = std::make_unique<QWidget>();
    screen->resize(400, 300);
    auto* column = new QVBoxLayout(screen.get());
    field = new QLineEdit(screen.get());
    column->addWidget(field);
    area = new QScrollArea();
    auto* tall = new QWidget;
    // Much taller than the 300 pixel screen, so there is a range to scroll through.
    tall->setMinimumHeight(1200);
    area->setWidget(tall);
    pull = new PullToRefresh(area, std::move(refresh), screen.get());
    // The scope is the whole screen, so that F5 works even while the text field outside the pull
    // area has the focus.
    pull->setShortcutScope(screen.get());
    column->addWidget(pull, 1);
    showActive(*screen);
  }
  // Sends a plain mouse wheel step to the viewport. Positive angles turn upwards, and 120 is one
  // notch of a common wheel.
  void wheel(int angle) {
    const QPointF at(50, 50);
    QWheelEvent event(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(area->viewport(), &event);
  }
  QProgressBar* indicator() const {
    return pull->findChild<QProgressBar*>(u"pullToRefreshIndicator"_s);
  }

  // Owns the field and the pull widget through Qt's parent link.
  std::unique_ptr<QWidget> screen;
  QLineEdit* field = nullptr;
  QScrollArea* area = nullptr;
  PullToRefresh* pull = nullptr;
};

TEST_F(PullFixture, WheelTravelPastTheTopRefreshesAndTheBarShowsUntilTheLoadEnds) {
  int refreshes = 0;
  test::Gate gate;
  // A closed gate holds the refresh at its co_await, which keeps it running while the test looks
  // at the bar.
  gate.close();
  build([&]() -> QCoro::Task<> {
    ++refreshes;
    co_await gate.wait();
  });

  // Away from the top the same travel only scrolls.
  area->verticalScrollBar()->setValue(200);
  // 360 is exactly the travel that starts a refresh at the top, so here only the position prevents
  // it.
  wheel(360);
  EXPECT_EQ(refreshes, 0);

  area->verticalScrollBar()->setValue(0);
  wheel(240);
  wheel(-120);  // down again: the count starts over
  // The downward step may have scrolled the area, and upward travel counts only from the top.
  area->verticalScrollBar()->setValue(0);
  wheel(240);
  // Had the downward step merely been subtracted, 240 - 120 + 240 = 360 would have refreshed
  // already. The count restarted, so it stands at 240 and the next 120 completes it.
  EXPECT_EQ(refreshes, 0);
  wheel(120);
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(pull->isRefreshing());
  EXPECT_TRUE(indicator()->isVisible());

  wheel(720);
  QTest::keyClick(field, Qt::Key_F5);
  EXPECT_EQ(refreshes, 1) << "one refresh at a time";

  gate.open();
  settle();
  EXPECT_FALSE(pull->isRefreshing());
  EXPECT_FALSE(indicator()->isVisible());
}

TEST_F(PullFixture, F5AnywhereInTheScreenRefreshesAndAFailureStaysInside) {
  int refreshes = 0;
  build([&]() -> QCoro::Task<> {
    ++refreshes;
    throw std::runtime_error("load failed");
    // Never reached, but it makes the lambda a coroutine. Without it the exception would leave the
    // call itself instead of being carried by the task.
    co_return;
  });
  QTest::keyClick(field, Qt::Key_F5);
  settle();
  EXPECT_EQ(refreshes, 1);
  EXPECT_FALSE(pull->isRefreshing()) << "a failed refresh ends too";
  EXPECT_FALSE(indicator()->isVisible());
  // A second refresh shows that the failed one left nothing blocked, this time with the key sent
  // to the screen itself.
  QTest::keyClick(screen.get(), Qt::Key_F5);
  settle();
  EXPECT_EQ(refreshes, 2);
}

}  // namespace
}  // namespace hc
