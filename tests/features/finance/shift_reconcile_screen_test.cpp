// Drawer balancing at the end of a shift, driven against the loopback server
// over a cashier-shift notifier of the test's own.

#include "features/finance/ui/shift_reconcile_screen.h"

#include "finance_screen_fixture.h"

#include "core/offline/write_report.h"
#include "features/finance/data/finance_records.h"
#include "features/finance/state/cashier_shifts_notifier.h"
#include "shell/widgets/ui/message_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

const QString kShiftPath = u"/api/hospital/cashier/shifts/"_s;

class ShiftReconcileScreenTest : public test::FinanceScreenFixture {
 protected:
  // The reconcile route is pushed so that leaving the screen can be seen as a change of the
  // router's location.
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    setLanguage("en");
    router.push(u"/finance/shifts/reconcile"_s);
  }
  // Widgets are destroyed, deferred deletes included, before the notifier they point at, and the
  // base fixture comes last.
  void TearDown() override {
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    flushDeletes();
    shifts.reset();
    FinanceScreenFixture::TearDown();
  }

  // The shift is loaded after the screen is shown, so the screen has to pick it up from the
  // notifier's state change. The final processEvents lets the widgets settle before they are read.
  ShiftReconcileScreen* showScreen(const ServerJson& shift) {
    server.on("GET", kShiftPath, Reply::success(shift));
    auto* screen = new ShiftReconcileScreen(router, shifts.get(), &window);
    screen->resize(520, 900);
    screen->show();
    test::await(shifts->loadActiveShift());
    QCoreApplication::processEvents();
    return screen;
  }
  static void typeCounted(ShiftReconcileScreen& screen, const QString& text) {
    // With everything selected, the first key replaces the old count instead of adding to it.
    screen.countedField()->selectAll();
    // keyClicks with an empty text would press no key and leave the old count standing, so the
    // selection is deleted instead.
    if (text.isEmpty()) {
      QTest::keyClick(screen.countedField(), Qt::Key_Delete);
    } else {
      QTest::keyClicks(screen.countedField(), text);
    }
  }

  std::unique_ptr<CashierShiftsNotifier> shifts =
      std::make_unique<CashierShiftsNotifier>(ledger, finance);
};

TEST_F(ShiftReconcileScreenTest, ThePanelFollowsTheCountAsItIsTyped) {
  ShiftReconcileScreen& screen =
      *showScreen({{"id", 101}, {"starting_cash", "5000.00"}, {"total_collected", 0}});
  EXPECT_FALSE(screen.showsProgress());
  EXPECT_EQ(screen.findChild<QLabel*>(u"shiftExpectedCash"_s)->text(), u"5000.00 YER"_s);
  EXPECT_EQ(screen.findChild<QLabel*>(u"shiftCollected"_s)->text(), u"+ 0.00 YER"_s);
  // An untouched count reads as balanced, unlike a field the user has emptied, which counts as 0
  // in the cases below.
  EXPECT_EQ(screen.varianceCase(), DrawerVariance::balanced);
  EXPECT_EQ(screen.varianceLabel()->text(), u"Drawer 100% Balanced"_s);
  EXPECT_EQ(screen.varianceAmount()->text(), u"0.00 YER"_s);

  // The verdict comes from the unrounded difference, not from the amount shown. 4999.995 is 0.005
  // short and balanced, 4999.99 is 0.01 short and a shortage, yet both print -0.01. "5,000.01" is
  // read without its comma and is 0.01 over; "abc" and an empty field count as 0 and give
  // -5000.00.
  const struct {
    const char* typed;
    DrawerVariance shown;
    const char* label;
    const char* amount;
  } cases[] = {
      {"5100", DrawerVariance::overage, "Cash Overage:", "100.00 YER"},
      {"", DrawerVariance::shortage, "Cash Shortage:", "-5000.00 YER"},
      {"4999.995", DrawerVariance::balanced, "Drawer 100% Balanced", "-0.01 YER"},
      {"4999.99", DrawerVariance::shortage, "Cash Shortage:", "-0.01 YER"},
      {"5,000.01", DrawerVariance::overage, "Cash Overage:", "0.01 YER"},
      {"abc", DrawerVariance::shortage, "Cash Shortage:", "-5000.00 YER"},
  };
  // The cases share one screen and run in order, so each also shows that the panel leaves the
  // previous verdict behind.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    typeCounted(screen, QString::fromUtf8(c.typed));
    EXPECT_EQ(screen.varianceCase(), c.shown);
    EXPECT_EQ(screen.varianceLabel()->text(), QString::fromUtf8(c.label));
    EXPECT_EQ(screen.varianceAmount()->text(), QString::fromUtf8(c.amount));
  }
}

TEST_F(ShiftReconcileScreenTest, ARefusalKeepsTheScreenAndAQueuedReconcileLeavesIt) {
  ShiftReconcileScreen& screen = *showScreen({{"id", 101}, {"starting_cash", "5000.00"}});
  const QString reconcilePath = u"/api/finance/shifts/101/reconcile/"_s;
  // The HTTP status is 200 and only the body says "error"; this must still be treated as a
  // refusal, with the server's message shown.
  server.on("POST", reconcilePath, Reply::json(200, {{"status", "error"}, {"message", "X"}}));
  typeCounted(screen, u"4800"_s);
  QTest::keyClicks(screen.notesField(), u"Two notes torn"_s);
  QTest::mouseClick(screen.reconcileButton(), Qt::LeftButton);
  // The click only starts the post, so the message is what tells that the outcome has arrived.
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"X"_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());
  const ServerJson sent = server.received("POST", reconcilePath).last().json();
  EXPECT_EQ(sent["notes"], "Two notes torn");
  EXPECT_EQ(screen.countedField()->text(), u"4800"_s);  // the fields stay for another try
  // The button has to come back after a refusal, since the second click below uses it.
  EXPECT_TRUE(screen.reconcileButton()->isEnabled());
  EXPECT_EQ(router.location(), u"/finance/shifts/reconcile"_s);

  // Offline the reconcile waits in the outbox: told as done, and the screen closes.
  messages->clear();
  offline = true;
  QTest::mouseClick(screen.reconcileButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->last().background, successMessageColor());
  // Exactly one write: the refused post was answered by the server and must not have been queued
  // as well.
  EXPECT_EQ(outbox->writes.size(), 1u);
  EXPECT_NE(router.location(), u"/finance/shifts/reconcile"_s);
  // The shift is let go locally at once, without waiting for the outbox to be sent.
  EXPECT_FALSE(shifts->state().activeShift);
}

TEST_F(ShiftReconcileScreenTest, AShiftOpenedOnThisDeviceWaitsForTheSync) {
  // A successful reply with null data means that no shift is open.
  ShiftReconcileScreen& screen = *showScreen(nullptr);
  EXPECT_FALSE(screen.reconcileButton()->isEnabled());  // no shift held
  EXPECT_FALSE(screen.pendingSyncHint()->isVisible());

  // The _is_offline mark tells a shift opened here, whose id the server does not know yet; a
  // reconcile posted under that id would have no shift to refer to.
  cache().put(finance_cache::activeShift,
              Json{{"id", 1767225600000}, {"starting_cash", 2000}, {"_is_offline", true}});
  // The connection is dropped rather than the device being set offline, and the load then falls
  // back to the cached shift.
  server.on("GET", kShiftPath, Reply::drop());
  test::await(shifts->loadActiveShift());
  QCoreApplication::processEvents();
  ASSERT_TRUE(shifts->state().activeShift);
  EXPECT_FALSE(screen.reconcileButton()->isEnabled());
  EXPECT_TRUE(screen.pendingSyncHint()->isVisible());
  // Called directly because a disabled button swallows clicks; the method has to refuse on its
  // own, neither posting nor queueing.
  screen.reconcile();
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("POST", u"/api/finance/shifts/1767225600000/reconcile/"_s).isEmpty());
  EXPECT_TRUE(outbox->writes.empty());
}

}  // namespace
}  // namespace hc
