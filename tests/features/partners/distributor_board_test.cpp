// The distributor's command board driven as a user would, over the loopback
// server through the real notifier: its frame and tabs, the earnings tab, the
// listener's bars and dialogs, and the payout dialog.

#include "core/service_locator.h"
#include "features/partners/distributor_fixture.h"
#include "features/partners/partners_area.h"
#include "features/partners/state/distributor_forms.h"
#include "features/partners/state/distributor_texts.h"
#include "features/partners/ui/distributor_board_screen.h"
#include "features/partners/ui/distributor_earnings_tab.h"
#include "features/partners/ui/withdrawal_payout_dialog.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/ui/navigator_host.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/pill_label.h"
#include "support/fake_auth_repository.h"
#include "support/recording_message_bar.h"
#include "support/visible_text_scan.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <tuple>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::await;
using test::Reply;
using test::waitUntil;

// Drives the distributor's board through clicks, key presses and a wheel turn, while the real
// notifier talks to the loopback server. Most tests set the server's reply, open a board on the
// fixture's notifier, load with fetch(), and then compare labels, notifier state, recorded
// messages or received requests. The board, the notifier and the message recorder are shared
// through the fixture, so the payout tests can reuse openBoard() from the derived fixture. Order
// matters throughout: replies go in before the action that asks for them, and closed dialogs must
// be deleted before another is looked up.
class DistributorBoardTest : public test::DistributorFixture {
 protected:
  // The board gets the router and a plain pointer to the fixture's notifier. The returned board is
  // a local of the test, so it is destroyed before either of them.
  std::unique_ptr<DistributorBoardScreen> openBoard(int width = 1000) {
    auto board = std::make_unique<DistributorBoardScreen>(router, distributor.get());
    board->resize(width, 800);
    board->show();
    return board;
  }

  Router router{appRouterConfig({{true, u"DISTRIBUTOR"_s}, {}, std::nullopt})};
  test::ScopedMessageBar messages;
};

TEST_F(DistributorBoardTest, SpinnerStandsOnlyWhileTheFirstLoadRuns) {
  // The 300 ms delay leaves the first load running long enough for the wait below to catch the
  // spinner.
  server.on("GET", "/api/partners/distributor/dashboard/",
            Reply::success(demoPayload()).after(std::chrono::milliseconds(300)));
  auto board = openBoard();
  EXPECT_FALSE(board->showsSpinner()) << "nothing runs yet";
  ASSERT_TRUE(waitUntil([&] { return board->showsSpinner(); })) << "the first-frame load";
  ASSERT_TRUE(waitUntil([&] { return !distributor->state().isLoading; }));
  EXPECT_FALSE(board->showsSpinner());

  // The click sets isLoading at once, before the event loop turns, so the next two checks see the
  // reload while it is still running.
  QTest::mouseClick(board->findChild<QToolButton*>(u"distributorRefresh"_s), Qt::LeftButton);
  EXPECT_TRUE(distributor->state().isLoading);
  EXPECT_FALSE(board->showsSpinner()) << "a reload keeps the loaded tabs";
  ASSERT_TRUE(waitUntil([&] { return !distributor->state().isLoading; }));
  // One request from the first frame and one from the refresh button: showing the board must not
  // load twice.
  EXPECT_EQ(server.received("GET", u"/api/partners/distributor/dashboard/"_s).size(), 2);

  server.on("GET", "/api/partners/distributor/dashboard/", Reply::error(400, u"No agreement."_s));
  // A separate notifier gives a board that has never loaded anything. This board is not shown, so
  // the test starts the load by hand.
  DistributorNotifier failing(distributorRepository, false);
  DistributorBoardScreen failed(router, &failing);
  await(failing.fetchDashboard());
  EXPECT_FALSE(failed.showsSpinner()) << "a failed first load shows the empty tabs";
}

TEST_F(DistributorBoardTest, FourTabsInOrderAndTheOtherTabsComeFromTheirBuilders) {
  // Builders are set on the class, not on a board, so they outlast this test unless reset. They
  // must be set before the board opens. Clearing the downline builder straight afterwards leaves
  // the open board's view in place, as the checks on tab 3 show.
  DistributorBoardScreen::setTabBuilder(DistributorBoardScreen::downline,
                                        [](const DistributorTabContext&) {
                                          auto* view = new QLabel(u"downline view"_s);
                                          view->setObjectName(u"downlineView"_s);
                                          return view;
                                        });
  // The demo tests register the area's own builders.
  DistributorBoardScreen::setTabBuilder(DistributorBoardScreen::clinics, {});
  auto board = openBoard();
  DistributorBoardScreen::setTabBuilder(DistributorBoardScreen::downline, {});

  QTabBar* tabs = board->tabBar();
  ASSERT_EQ(tabs->count(), 4);
  // The doubled ampersand is Qt's escape: a single one in a tab text would mark a shortcut letter
  // instead of being drawn.
  EXPECT_EQ(tabs->tabText(0), u"Earnings && KPIs"_s);
  EXPECT_EQ(tabs->tabText(1), u"Onboarded Clinics"_s);
  EXPECT_EQ(tabs->tabText(2), u"Onboarded Suppliers"_s);
  EXPECT_EQ(tabs->tabText(3), u"My Downline"_s);
  EXPECT_EQ(board->tabView(0), board->earningsTab());
  EXPECT_EQ(board->tabView(3)->objectName(), u"downlineView"_s);
  EXPECT_TRUE(board->tabView(1)->findChildren<QWidget*>().isEmpty()) << "no builder: empty";

  tabs->setCurrentIndex(3);
  EXPECT_TRUE(board->tabView(3)->isVisible());
  EXPECT_FALSE(board->earningsTab()->isVisible());
}

TEST_F(DistributorBoardTest, TheRouteOpensTheBoardThroughTheRegistry) {
  // The locator is shared by the whole process. Both repositories must be registered before the
  // route builds the board, and clear() at the end keeps them out of later tests.
  serviceLocator().registerLazySingleton<DistributorRepository>(
      [r = distributorRepository] { return r; });
  // The board names the signed-in user, whom the auth notifier holds.
  serviceLocator().registerLazySingleton<AuthRepository>(
      [] { return std::make_shared<test::FakeAuthRepository>(); });
  serveDashboard(demoPayload());
  ScreenRegistry screens;
  FeatureDialogRegistry dialogs;
  HomeFigureRegistry figures;
  registerPartners(FeatureRegistries{screens, dialogs, figures});
  {
    // The inner scope destroys the host, and its page with it, so that the release of the notifier
    // can be checked afterwards.
    NavigatorHost host(router, screens);
    host.resize(1000, 700);
    host.show();
    router.go(u"/distributor/dashboard"_s);
    EXPECT_NE(qobject_cast<DistributorBoardScreen*>(host.currentPageWidget()), nullptr);
    ASSERT_NE(distributorProvider().peek(), nullptr);
    EXPECT_TRUE(waitUntil([] {
      return distributorProvider().peek()->state().agreement.has_value();
    })) << "the notifier loads when it is made";
  }
  // Runs pending deleteLater() calls, which a plain processEvents() from the test body would leave
  // waiting. The provider must then let go of its notifier, since no page uses it any more.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(waitUntil([] { return distributorProvider().peek() == nullptr; }));
  serviceLocator().clear();
}

// --- the earnings tab ---

TEST(DistributorFiguresGridTest, FourColumnsOnlyWhenWiderThan800) {
  DistributorFiguresGrid grid;
  for (int i = 0; i < 4; ++i) grid.addCard(new QWidget);
  grid.show();
  // 800 itself still gets two columns; four start at 801. At 801 the three gaps leave (801 - 36) /
  // 4 = 191.25 px a card, about 127.5 px high at ratio 1.5. At 800 the single gap leaves (800 -
  // 12) / 2 = 394 px, about 358 px high at 1.1.
  for (const auto& [width, columns, ratio] :
       {std::tuple{801, 4, 1.5}, {800, 2, 1.1}, {500, 2, 1.1}}) {
    SCOPED_TRACE(width);
    grid.resize(width, grid.height());
    EXPECT_EQ(grid.columnCount(), columns);
    EXPECT_DOUBLE_EQ(grid.cardRatio(), ratio);
    const QRect first = grid.cards()[0]->geometry();
    const QRect last = grid.cards()[3]->geometry();
    EXPECT_EQ(first.top() == last.top(), columns == 4) << "one row of four, or two of two";
    // The tolerance covers whole-pixel rounding: 191 by 127 gives 1.504 and 191 by 128 gives
    // 1.492, both within 0.03 of 1.5.
    EXPECT_NEAR(first.width() / static_cast<double>(first.height()), ratio, 0.03);
    // QRect::right() and bottom() name the last pixel inside the rectangle, hence the + 1 to get
    // the outer edge.
    EXPECT_NEAR(last.right() + 1, width, 1) << "12 px gaps and no more";
    EXPECT_NEAR(grid.height(), last.bottom() + 1, 1) << "only the height it needs";
  }
}

TEST_F(DistributorBoardTest, FiguresShowNoDecimalsAndRatesShowADecimalPart) {
  serveDashboard(demoPayload());
  auto board = openBoard();
  board->setUserName(u"Huda Saleh"_s);
  fetch();
  // Strips the direction marks around amounts so that plain literals match, and turns a missing
  // label into a text that fails the comparison rather than a null dereference.
  const auto shown = [&](const QString& name) {
    auto* label = board->findChild<QLabel*>(name);
    return label ? test::withoutBidiMarks(label->text()) : u"<missing>"_s;
  };
  EXPECT_EQ(shown(u"distributorFigure0"_s), u"125,000 YER"_s) << "125000.4 without decimals";
  EXPECT_EQ(shown(u"distributorFigure1"_s), u"40,250 YER"_s);
  EXPECT_EQ(shown(u"distributorFigure2"_s), u"8,000 YER"_s);
  EXPECT_EQ(shown(u"distributorFigure3"_s), u"168,250 YER"_s);
  EXPECT_EQ(shown(u"distributorRateBadge0"_s), u"10.0% Rate"_s) << "a whole percentage";
  EXPECT_EQ(shown(u"distributorRateBadge1"_s), u"2.5% Rate"_s);
  EXPECT_EQ(shown(u"distributorRateBadge2"_s), u"1.5% Rate"_s);
  EXPECT_EQ(shown(u"distributorWelcomeLine"_s), u"Welcome, Huda Saleh"_s);
}

TEST_F(DistributorBoardTest, LedgerColoursItsStatusesAndSaysWhenItIsEmpty) {
  Json payload = demoPayload();
  // The rows vary one thing at a time: the letter case of the status, a fractional amount, a
  // missing date, a missing currency that falls back to YER, and a status that is neither approved
  // nor rejected.
  payload["payouts_ledger"] =
      Json::array({Json{{"amount", 15000}, {"status", "Approved"}, {"date", "2026-11-02"}},
                   Json{{"amount", 20.5}, {"status", "REJECTED"}},
                   Json{{"amount", 300}, {"status", "processing"}, {"currency", "USD"}}});
  serveDashboard(payload);
  auto board = openBoard();
  fetch();
  const auto& cards = board->earningsTab()->ledgerCards();
  ASSERT_EQ(cards.size(), 3u);
  struct Expected {
    QString amount;
    QString status;
    QColor colour;
  };
  // Ledger amounts read differently from the figure cards: they keep a decimal part and have no
  // thousands separator, so 15000 shows as "15000.0" and not "15,000".
  const Expected expected[] = {{u"15000.0 YER"_s, u"APPROVED"_s, QColor(0x16, 0xC6, 0x0C)},
                               {u"20.5 YER"_s, u"REJECTED"_s, QColor(0xF4, 0x43, 0x36)},
                               {u"300.0 USD"_s, u"PROCESSING"_s, QColor(0xFF, 0x98, 0x00)}};
  for (std::size_t i = 0; i < cards.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(test::withoutBidiMarks(cards[i]->findChild<QLabel*>(u"payoutAmount"_s)->text()),
              expected[i].amount);
    EXPECT_EQ(cards[i]->findChild<PillLabel*>(u"payoutStatus"_s)->text(), expected[i].status);
    // Checks the colour function on the status held in the notifier's state, not the colour
    // painted on the pill. "processing" gets the orange.
    EXPECT_EQ(payoutStatusColour(distributor->state().payoutsLedger[i].status), expected[i].colour);
  }
  EXPECT_FALSE(board->findChild<QLabel*>(u"distributorLedgerEmpty"_s)->isVisible());

  // An empty object has no ledger at all; the reload must remove the three cards and bring up the
  // empty line on the same board.
  serveDashboard(Json::object());
  fetch();
  EXPECT_TRUE(board->earningsTab()->ledgerCards().empty());
  auto* empty = board->findChild<QLabel*>(u"distributorLedgerEmpty"_s);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), u"No withdrawal records found."_s);
}

TEST_F(DistributorBoardTest, PullingTheEarningsTabAndTappingTheNetworkCard) {
  serveDashboard(demoPayload());
  auto board = openBoard();
  fetch();
  // Forgets the first load, so that the wait below can be met by the reload from the wheel alone.
  server.clearReceived();
  QAbstractScrollArea* area = board->earningsTab()->scrollArea();
  const QPointF at(50, 50);
  // A turn of 360 is three notches of 120, and positive means upwards. The tab is already at its
  // top, so the turn acts as a pull and reloads.
  QWheelEvent wheel(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 360), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(area->viewport(), &wheel);
  ASSERT_TRUE(waitUntil([&] {
    return !server.received("GET", u"/api/partners/distributor/dashboard/"_s).isEmpty() &&
           !distributor->state().isLoading;
  }));

  auto* network = board->findChild<AppCard*>(u"distributorNetworkCard"_s);
  ASSERT_NE(network, nullptr);
  // Puts the router on the board's own path first, so that the new location can come from nothing
  // but the tap.
  router.go(u"/distributor/dashboard"_s);
  QTest::mouseClick(network, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(router.location(), u"/b2b/network"_s);
}

// --- the listener ---

TEST_F(DistributorBoardTest, ListenerShowsEachNewTextOnceAndCredentialsInTheirDialog) {
  auto board = openBoard();
  serveDashboard(demoPayload());
  server.on("POST", "/api/partners/distributor/ajax/toggle-supplier/3/",
            Reply::error(400, u"Supplier is locked."_s));
  // The listener's work is checked after a turn of the event loop. The turn between the two
  // toggles matters: the error is cleared there, which lets the same text be shown a second time.
  const auto drain = [] { QCoreApplication::processEvents(); };

  await(distributor->toggleSupplier(3));
  drain();
  EXPECT_FALSE(distributor->state().errorMessage) << "cleared once shown";
  await(distributor->toggleSupplier(3));
  drain();
  EXPECT_EQ(messages->texts(), (QStringList{u"Supplier is locked."_s, u"Supplier is locked."_s}));
  EXPECT_EQ(messages->last().background, QColor(0xD6, 0x3B, 0x3B));

  messages->clear();
  server.on("POST", "/api/partners/franchise/endless-manage/41/", Reply::success({}));
  await(distributor->manageAgent(41, u"toggle"_s));
  drain();
  EXPECT_EQ(messages->texts(), QStringList{u"Agent updated successfully."_s});
  EXPECT_EQ(messages->last().background, QColor(0x16, 0xC6, 0x0C));

  messages->clear();
  // The login arrives as the message of a successful reply, the same channel that gives a bar in
  // the agent case above, but this text must open the dialog instead.
  const QString login = u"Supplier onboarded.\nUsername: saba\nPass: see SMS"_s;
  server.on("POST", "/api/partners/distributor/onboard-supplier/",
            Reply::success(Json::object(), login));
  await(distributor->onboardSupplier(*supplierOnboardingPayload(u"Saba"_s, {}, u"733"_s)));
  drain();
  EXPECT_TRUE(messages->texts().isEmpty()) << "no bar for a login";
  // Looked up from the window, because the dialog is not searched for among the board's own
  // children.
  auto* dialog = board->window()->findChild<RegistrationCredentialsDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->text(), login) << "the whole text, without a password line too";
  // A click outside must not close it, since the login would vanish before it was copied; the
  // close button below does.
  EXPECT_FALSE(CentredDialog::of(dialog)->options().dismissible);
  EXPECT_TRUE(dialog->findChild<QLabel*>(u"credentialsText"_s)->textInteractionFlags() &
              Qt::TextSelectableByMouse);
  QTest::mouseClick(dialog->findChild<QPushButton*>(u"credentialsClose"_s), Qt::LeftButton);
  EXPECT_FALSE(CentredDialog::of(dialog)->isOpen());
}

// --- the payout dialog ---

class PayoutDialogTest : public DistributorBoardTest {
 protected:
  // Opens the dialog as the balance card's tap does.
  WithdrawalPayoutDialog* open(DistributorBoardScreen& board) {
    // Figure card 3 is the available balance, and a tap on it opens the dialog. Callers must have
    // deleted an earlier dialog first, or findChild() may return that one.
    auto* card = board.findChild<AppCard*>(u"distributorFigureCard3"_s);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
    return board.window()->findChild<WithdrawalPayoutDialog*>();
  }
  static void fill(WithdrawalPayoutDialog& dialog, const QString& amount, const QString& notes) {
    auto* field = dialog.findChild<QLineEdit*>(u"payoutAmountField"_s);
    // A refused amount stays in the field, so without clearing it the next one would be typed onto
    // its end. The keys go through the field's own input handling, unlike the notes, which are set
    // directly.
    field->clear();
    QTest::keyClicks(field, amount);
    dialog.findChild<QLineEdit*>(u"payoutNotesField"_s)->setText(notes);
  }
  static void press(WithdrawalPayoutDialog& dialog, const char* button) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
  }
};

TEST_F(PayoutDialogTest, OnlyAmountsAboveZeroAndUpToTheBalanceAtOpeningAreSent) {
  Json payload = demoPayload();
  payload["available_balance"] = 500;
  serveDashboard(payload);
  server.on("POST", "/api/partners/distributor/ajax/request-payout/", Reply::success({}));
  auto board = openBoard();
  fetch();

  WithdrawalPayoutDialog* dialog = open(*board);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(test::withoutBidiMarks(dialog->findChild<QLabel*>(u"payoutBalanceLine"_s)->text()),
            u"Available balance: 500 YER"_s);
  // The balance rises to 900 while the dialog is open. The limit must stay at the 500 it opened
  // with, which is why 600 is among the refused amounts below.
  Json later = payload;
  later["available_balance"] = 900;
  serveDashboard(later);
  fetch();  // a reload behind the dialog changes neither the line nor the limit

  // Covers zero, a negative, one hundredth above the limit, an empty field, letters, and an amount
  // that just the newer balance would allow. In each case the dialog stays open with the text as
  // typed.
  for (const QString& refused : {u"0"_s, u"-5"_s, u"500.01"_s, u""_s, u"abc"_s, u"600"_s}) {
    SCOPED_TRACE(refused.toStdString());
    messages->clear();
    fill(*dialog, refused, u"Bank"_s);
    press(*dialog, "payoutSubmit");
    EXPECT_EQ(messages->texts(), QStringList{u"Invalid amount."_s});
    EXPECT_TRUE(CentredDialog::of(dialog)->isOpen());
    EXPECT_EQ(dialog->findChild<QLineEdit*>(u"payoutAmountField"_s)->text(), refused);
  }
  EXPECT_TRUE(
      server.received("POST", u"/api/partners/distributor/ajax/request-payout/"_s).isEmpty());

  // Exactly the balance is accepted, so the upper limit is inclusive.
  fill(*dialog, u"500"_s, u""_s);
  // The dialog may be deleted while the test waits. QPointer turns null then, where the plain
  // pointer would dangle.
  QPointer<WithdrawalPayoutDialog> sending(dialog);
  press(*dialog, "payoutSubmit");
  ASSERT_TRUE(waitUntil([&] {
    // Deferred deletions are run by hand inside the wait, so it ends whether the dialog is merely
    // closed or already gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !sending || !CentredDialog::of(sending)->isOpen();
  }));
  const auto sent = server.received("POST", u"/api/partners/distributor/ajax/request-payout/"_s);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].json()["amount"], 500.0);
  EXPECT_EQ(sent[0].json()["justification"], "") << "notes go even when empty";

  CentredDialog::of(open(*board))->dismiss();  // the balance now on screen is 900
  // Removes the dismissed dialog now, so that the next open() finds the new one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  WithdrawalPayoutDialog* half = open(*board);
  // An amount below one is still valid: the lower limit is zero itself, not included. This makes
  // the second request, after the 500.
  fill(*half, u"0.5"_s, u"x"_s);
  press(*half, "payoutSubmit");
  EXPECT_TRUE(waitUntil([&] {
    return server.received("POST", u"/api/partners/distributor/ajax/request-payout/"_s).size() == 2;
  }));
}

TEST_F(PayoutDialogTest, ZeroBalanceRefusesAllAndCancelSendsNothingAndLeavesNoText) {
  // An empty payload leaves the balance at zero, so even 0.01 is above the limit.
  serveDashboard(Json::object());
  auto board = openBoard();
  fetch();
  WithdrawalPayoutDialog* dialog = open(*board);
  fill(*dialog, u"0.01"_s, u"Bank"_s);
  press(*dialog, "payoutSubmit");
  EXPECT_EQ(messages->texts(), QStringList{u"Invalid amount."_s});

  press(*dialog, "payoutCancel");
  EXPECT_FALSE(CentredDialog::of(dialog)->isOpen());
  // The cancelled dialog has to be deleted before reopening; otherwise the empty fields might be
  // read from the wrong one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  WithdrawalPayoutDialog* again = open(*board);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->findChild<QLineEdit*>(u"payoutAmountField"_s)->text().isEmpty());
  EXPECT_TRUE(again->findChild<QLineEdit*>(u"payoutNotesField"_s)->text().isEmpty());
  EXPECT_TRUE(
      server.received("POST", u"/api/partners/distributor/ajax/request-payout/"_s).isEmpty());
  // A refused or cancelled claim must not be written to the outbox either, so there is nothing to
  // send later.
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(PayoutDialogTest, SubmitIsDisabledWhileAClaimIsBeingSent) {
  Json payload = demoPayload();
  serveDashboard(payload);
  // The delay holds the claim in flight, so the button can be seen disabled right after the press,
  // before any answer.
  server.on("POST", "/api/partners/distributor/ajax/request-payout/",
            Reply::success({}).after(std::chrono::milliseconds(300)));
  auto board = openBoard();
  fetch();
  WithdrawalPayoutDialog* dialog = open(*board);
  fill(*dialog, u"100"_s, u""_s);
  press(*dialog, "payoutSubmit");
  auto* submit = dialog->findChild<QPushButton*>(u"payoutSubmit"_s);
  EXPECT_FALSE(submit->isEnabled());
  ASSERT_TRUE(waitUntil([&] { return !distributor->state().isSubmitting; }));
  // Counted after isSubmitting has dropped, so the total covers the whole course of the claim: one
  // press, one request.
  EXPECT_EQ(server.received("POST", u"/api/partners/distributor/ajax/request-payout/"_s).size(), 1);
}

}  // namespace
}  // namespace hc
