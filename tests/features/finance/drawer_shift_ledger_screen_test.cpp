// The cashier's drawer shift ledger and its closing sheet, driven against
// the loopback server over a finance notifier of the test's own.

#include "features/finance/ui/drawer_shift_ledger_screen.h"
#include "features/finance/ui/close_shift_sheet.h"

#include "finance_screen_fixture.h"

#include "features/finance/state/finance_notifier.h"
#include "shell/widgets/ui/message_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

const QString kShiftPath = u"/api/hospital/cashier/shifts/"_s;

class DrawerShiftLedgerScreenTest : public test::FinanceScreenFixture {
 protected:
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    setLanguage("en");
  }
  void TearDown() override {
    // The screens watch the notifier, so they are deleted first, together with anything still
    // waiting for a deferred delete, and only then is the notifier released.
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    flushDeletes();
    finances.reset();
    FinanceScreenFixture::TearDown();
  }

  // Scripts the shift, shows the screen and then loads to the end, so the screen gets its data
  // through the notifier's change while already visible. A null shift gives the form for opening
  // one.
  DrawerShiftLedgerScreen* showScreen(const ServerJson& shift) {
    server.on("GET", kShiftPath, Reply::success(shift));
    auto* screen = new DrawerShiftLedgerScreen(router, finances.get(), &window);
    screen->resize(520, 900);
    screen->show();
    test::await(finances->loadActiveShift());
    QCoreApplication::processEvents();
    return screen;
  }
  // The label has to exist: the result of findChild is used unchecked, so a wrong name crashes the
  // test instead of failing it.
  static QString shown(const DrawerShiftLedgerScreen& screen, const QString& name) {
    return screen.findChild<QLabel*>(name)->text();
  }

  std::unique_ptr<FinanceNotifier> finances = std::make_unique<FinanceNotifier>(finance);
};

TEST_F(DrawerShiftLedgerScreenTest, TheOpenShiftShowsItsFloatAsItCame) {
  // The float is shown as received: 5000 stays without decimals, "5000.00" keeps them, and a shift
  // without the field shows 0.00.
  const std::pair<ServerJson, const char*> floats[] = {
      {ServerJson{{"id", 101}, {"starting_cash", 5000}}, "5000 YER"},
      {ServerJson{{"id", 101}, {"starting_cash", "5000.00"}}, "5000.00 YER"},
      {ServerJson{{"id", 101}}, "0.00 YER"},
  };
  for (const auto& [shift, text] : floats) {
    SCOPED_TRACE(text);
    DrawerShiftLedgerScreen* screen = showScreen(shift);
    EXPECT_TRUE(screen->showsOpenShift());
    EXPECT_EQ(shown(*screen, u"shiftStartingFloat"_s), QString::fromUtf8(text));
    EXPECT_EQ(shown(*screen, u"shiftNumber"_s), u"#Shift 101"_s);
    EXPECT_EQ(shown(*screen, u"shiftCashier"_s), u"You"_s);
    // Removed before the next case, so that one screen at a time follows the shared notifier.
    delete screen;
  }
  setLanguage("ar");
  // An empty cashier name counts as no name and gives the same "You" as the missing one above,
  // here in Arabic.
  DrawerShiftLedgerScreen* screen =
      showScreen({{"id", 5}, {"opened_at", "2026-12-17T08:00:00Z"}, {"cashier_name", ""}});
  EXPECT_EQ(shown(*screen, u"shiftCashier"_s), u"أنت"_s);
  EXPECT_FALSE(shown(*screen, u"shiftOpenedAt"_s).contains(u'T'));  // local time, not the raw text
}

TEST_F(DrawerShiftLedgerScreenTest, QuickAmountsFillTheFloatAndGroupedDigitsOpen) {
  DrawerShiftLedgerScreen& screen = *showScreen(nullptr);
  EXPECT_FALSE(screen.showsOpenShift());
  EXPECT_EQ(screen.floatField()->text(), u"0"_s);
  QTest::mouseClick(static_cast<QPushButton*>(screen.quickAmount(5000)), Qt::LeftButton);
  EXPECT_EQ(screen.floatField()->text(), u"5000"_s);

  // The delay keeps the request under way long enough to see the busy button and to try a second
  // opening.
  server.on("POST", kShiftPath,
            Reply::success({{"id", 102}, {"starting_cash", "5000.00"}})
                .after(std::chrono::milliseconds(100)));
  screen.floatField()->setText(u"5,000"_s);
  QTest::mouseClick(screen.openButton(), Qt::LeftButton);
  EXPECT_TRUE(screen.openButton()->isBusy());
  screen.openShift();  // a second press while it runs
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_TRUE(screen.showsOpenShift());
  // One request for two calls shows that the second was ignored while the first was running. The
  // typed "5,000" arrives as 5000, without its separator.
  ASSERT_EQ(server.received("POST", kShiftPath).size(), 1);
  EXPECT_EQ(server.received("POST", kShiftPath)[0].json()["starting_cash"], 5000.0);
  EXPECT_EQ(messages->texts(), QStringList{u"✅ Shift opened successfully!"_s});
  EXPECT_FALSE(screen.openButton()->isBusy());
}

TEST_F(DrawerShiftLedgerScreenTest, TheSheetClosesWithTheCountOrSendsNothingWhenDismissed) {
  DrawerShiftLedgerScreen& screen = *showScreen({{"id", 7}, {"starting_cash", 5000}});
  // The 7 is the id of the shift shown, so a request that closed another shift would not be found
  // under this path.
  const QString closePath = u"/api/hospital/cashier/shifts/7/close/"_s;
  server.on("POST", closePath, Reply::success({{"id", 7}}));

  QTest::mouseClick(screen.closeButton(), Qt::LeftButton);
  CloseShiftSheet* sheet = openSheet<CloseShiftSheet>();
  ASSERT_TRUE(sheet);
  BottomSheet::dismissOf(sheet);
  QCoreApplication::processEvents();
  EXPECT_FALSE(openSheet<CloseShiftSheet>());
  EXPECT_TRUE(server.received("POST", closePath).isEmpty());

  QTest::mouseClick(screen.closeButton(), Qt::LeftButton);
  sheet = openSheet<CloseShiftSheet>();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->countedField()->text().isEmpty());  // empty each time it opens
  QTest::keyClicks(sheet->notesField(), u"short 50"_s);
  QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
  // The sheet goes away on the press itself, before the server has answered; the screen changes
  // only once the reply is in, hence the wait that follows.
  EXPECT_FALSE(openSheet<CloseShiftSheet>());
  ASSERT_TRUE(test::waitUntil([&] { return !screen.showsOpenShift(); }));
  const ServerJson sent = server.received("POST", closePath).last().json();
  // The count was left blank and is sent as 0, not left out or turned down.
  EXPECT_EQ(sent["counted_cash"], 0.0);
  EXPECT_EQ(sent["notes"], "short 50");
  EXPECT_EQ(messages->last().text, u"Shift closed successfully."_s);
  EXPECT_EQ(messages->last().background, successMessageColor());
}

TEST_F(DrawerShiftLedgerScreenTest, AShiftOpenedOnThisDeviceCannotBeClosedYet) {
  // Cached before the screen loads, while the server reports no shift. The shift marked offline
  // must survive that answer, since the server does not know of it yet.
  cache().put(finance_cache::activeShift,
              Json{{"id", 1767225600000}, {"starting_cash", 2000.0}, {"_is_offline", true}});
  DrawerShiftLedgerScreen& screen = *showScreen(nullptr);
  ASSERT_TRUE(screen.showsOpenShift());
  EXPECT_FALSE(screen.closeButton()->isEnabled());
  EXPECT_TRUE(screen.pendingSyncHint()->isVisible());
  // Asked for directly, past the disabled button, the sheet still does not open.
  EXPECT_FALSE(screen.showCloseShiftSheet());
}

}  // namespace
}  // namespace hc
