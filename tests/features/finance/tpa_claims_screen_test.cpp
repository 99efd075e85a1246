// The finance department's claims list and the appeal dialog, driven against
// the loopback server over a claims notifier of the test's own.

#include "features/finance/ui/tpa_claims_screen.h"

#include "finance_screen_fixture.h"

#include "features/finance/state/tpa_claims_notifier.h"
#include "features/finance/ui/tpa_appeal_dialog.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/pill_label.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Puts a TpaClaimsScreen in the fixture's window and works it with simulated clicks and keys,
// reading results back from cards, chips and labels found by object name. showScreen registers the
// rows, builds the screen and loads through the notifier, whose state the cards follow. An appeal
// runs from a card's button through the dialog to the notifier, and ends in a message and an
// updated card. The screen holds a plain pointer to the notifier, so widgets must go first at the
// end of a test.
const QString kClaimsListPath = u"/api/finance/tpa-claims/"_s;

ServerJson listClaim(long long id, const char* status, const char* billed, const char* approved) {
  return {{"id", id},
          {"claim_reference", "CLM-" + std::to_string(id)},
          {"patient_name", "Patient " + std::to_string(id)},
          {"company_name", "Saba Takaful"},
          {"total_billed_amount", billed},
          {"approved_amount", approved},
          {"status", status},
          {"denial_code", "CO-50"},
          {"denial_reason", "Not a medical necessity"}};
}

class TpaClaimsScreenTest : public test::FinanceScreenFixture {
 protected:
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    // The expected texts are English, so the language is fixed before a screen is built.
    setLanguage("en");
  }
  void TearDown() override {
    // The order matters: the screens point to the notifier, so they are deleted and pending
    // deletions run before claims is reset. The notifier in turn uses the fixture's ledger, so it
    // goes before the base class tears down.
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    flushDeletes();
    claims.reset();
    FinanceScreenFixture::TearDown();
  }

  // The window owns the returned screen. Awaiting the load puts the rows in the notifier, and
  // processing events afterwards lets the cards settle before a test reads them.
  TpaClaimsScreen* showScreen(const ServerJson& rows) {
    server.on("GET", kClaimsListPath, Reply::success(rows));
    auto* screen = new TpaClaimsScreen(router, claims.get(), &window);
    screen->resize(720, 1200);
    screen->show();
    test::await(claims->loadClaims());
    QCoreApplication::processEvents();
    return screen;
  }

  // Ids come back in card order, so comparing with a list checks the order as well as the
  // selection.
  static std::vector<qint64> shownIds(const TpaClaimsScreen& screen) {
    std::vector<qint64> ids;
    for (QWidget* card : screen.claimCards()) ids.push_back(card->property("claimId").toLongLong());
    return ids;
  }
  static QWidget* cardOf(const TpaClaimsScreen& screen, qint64 id) {
    for (QWidget* card : screen.claimCards()) {
      if (card->property("claimId").toLongLong() == id) return card;
    }
    return nullptr;
  }
  // Returns null when the card or its appeal button is missing, so a caller's ASSERT_TRUE covers
  // those cases as well as a dialog that did not open. It asks for the dialog after the click
  // returns, which relies on the dialog not blocking in a loop of its own.
  TpaAppealDialog* appealFor(const TpaClaimsScreen& screen, qint64 id) {
    QWidget* card = cardOf(screen, id);
    auto* button = card ? card->findChild<QPushButton*>(u"tpaAppeal"_s) : nullptr;
    if (!button) return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    return openDialog<TpaAppealDialog>();
  }

  // Held by pointer so that TearDown can destroy it at a chosen moment, between the widgets and
  // the base fixture.
  std::unique_ptr<TpaClaimsNotifier> claims = std::make_unique<TpaClaimsNotifier>(ledger);
};

TEST_F(TpaClaimsScreenTest, SummaryCardsShowWholeRialsAndOnlyDeniedClaimsOfferAnAppeal) {
  TpaClaimsScreen* screen =
      showScreen({listClaim(1, "SUBMITTED", "100", "0"), listClaim(2, "DENIED", "200.40", "0"),
                  listClaim(3, "APPROVED", "300", "250")});
  // 100 + 200.40 + 300 is 600.40, shown as 600; the denied 200.40 likewise shows as 200. The card
  // below keeps the two decimals.
  EXPECT_EQ(screen->billedTotal()->text(), u"600 YER"_s);
  EXPECT_EQ(screen->approvedTotal()->text(), u"250 YER"_s);
  EXPECT_EQ(screen->deniedTotal()->text(), u"200 YER"_s);

  ASSERT_EQ(shownIds(*screen), (std::vector<qint64>{1, 2, 3}));
  QWidget* denied = cardOf(*screen, 2);
  EXPECT_EQ(labelText(denied, u"tpaPatient"_s), u"Patient 2"_s);
  EXPECT_EQ(labelText(denied, u"tpaInsurer"_s), u"Saba Takaful • Ref: CLM-2"_s);
  EXPECT_EQ(labelText(denied, u"tpaBilledAmount"_s), u"Billed: 200.40 YER"_s);
  EXPECT_EQ(denied->findChild<PillLabel*>(u"tpaStatus"_s)->text(), u"Denied / CARC"_s);
  EXPECT_TRUE(denied->findChild<QPushButton*>(u"tpaAppeal"_s));
  EXPECT_FALSE(cardOf(*screen, 1)->findChild<QPushButton*>(u"tpaAppeal"_s));
  EXPECT_FALSE(cardOf(*screen, 3)->findChild<QPushButton*>(u"tpaAppeal"_s));

  setLanguage("ar");
  QCoreApplication::processEvents();
  // The card is looked up again instead of reusing denied, so the check holds even if the language
  // change rebuilds the cards.
  EXPECT_EQ(labelText(cardOf(*screen, 2), u"tpaBilledAmount"_s), u"المطالبة: 200.40 YER"_s);
  EXPECT_EQ(screen->chip(u"in_review"_s)->text(), u"قيد التدقيق"_s);
}

TEST_F(TpaClaimsScreenTest, ChipsFilterByStatusWithPendingInReviewAndPartialOnlyUnderAll) {
  TpaClaimsScreen* screen =
      showScreen({listClaim(1, "PENDING", "1", "0"), listClaim(2, "PARTIAL", "1", "0"),
                  listClaim(3, "IN_REVIEW", "1", "0")});
  QTest::mouseClick(screen->chip(u"in_review"_s), Qt::LeftButton);
  // Claim 1 is PENDING and claim 3 IN_REVIEW, and both belong to this chip; PARTIAL claim 2 is
  // left out.
  EXPECT_EQ(shownIds(*screen), (std::vector<qint64>{1, 3}));
  EXPECT_TRUE(screen->chip(u"in_review"_s)->isChecked());
  EXPECT_FALSE(screen->chip(u"all"_s)->isChecked());

  QTest::mouseClick(screen->chip(u"appealed"_s), Qt::LeftButton);
  EXPECT_TRUE(shownIds(*screen).empty());
  EXPECT_TRUE(screen->findChild<QLabel*>(u"tpaEmpty"_s)->isVisible());
  EXPECT_EQ(screen->findChild<QLabel*>(u"tpaEmpty"_s)->text(),
            u"No claims found in this category."_s);

  QTest::mouseClick(screen->chip(u"all"_s), Qt::LeftButton);
  EXPECT_EQ(shownIds(*screen), (std::vector<qint64>{1, 2, 3}));
  // The three chip clicks filter rows already loaded, so the GET from showScreen remains the sole
  // one.
  EXPECT_EQ(server.received("GET", kClaimsListPath).size(), 1);
}

TEST_F(TpaClaimsScreenTest, BlankJustificationKeepsTheDialogAndSendsNothing) {
  // With a single element, plain braces could be read as the object itself; array() makes sure
  // that the reply is a list.
  TpaClaimsScreen* screen = showScreen(ServerJson::array({listClaim(2, "DENIED", "200", "0")}));
  TpaAppealDialog* dialog = appealFor(*screen, 2);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(labelText(dialog, u"tpaAppealDenialCode"_s), u"Denial Code: CO-50"_s);
  EXPECT_EQ(labelText(dialog, u"tpaAppealReason"_s), u"Reason: Not a medical necessity"_s);
  // Spaces, a Return and more spaces leave the field filled but blank, so a check for an empty
  // string alone would let this through.
  QTest::keyClicks(dialog->justificationField(), u"   "_s);
  QTest::keyClick(dialog->justificationField(), Qt::Key_Return);
  QTest::keyClicks(dialog->justificationField(), u"  "_s);
  QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(openDialog<TpaAppealDialog>(), dialog);
  EXPECT_TRUE(server.received("POST", u"/api/finance/tpa-claims/2/appeal/"_s).isEmpty());
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(TpaClaimsScreenTest, OfflineAppealKeepsTheCardsDataUnderAppealAndTellsTheQueuedText) {
  TpaClaimsScreen* screen = showScreen(ServerJson::array({listClaim(2, "DENIED", "200", "0")}));
  // Set after showScreen, so the list came from the server and just the appeal runs offline.
  offline = true;
  TpaAppealDialog* dialog = appealFor(*screen, 2);
  ASSERT_TRUE(dialog);
  QTest::keyClicks(dialog->justificationField(), u"CT confirms perforation"_s);
  QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
  // The message arrives asynchronously after the click, and its arrival marks the end of the
  // appeal, so the dialog and card are checked after it.
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_FALSE(openDialog<TpaAppealDialog>());
  EXPECT_EQ(messages->last().text, u"Claim #CLM-APPEAL-QUEUED dispute appeal submitted."_s);
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].priority, 90);

  QWidget* card = cardOf(*screen, 2);
  ASSERT_TRUE(card);
  EXPECT_EQ(labelText(card, u"tpaPatient"_s), u"Patient 2"_s);
  // The amount sent as "200" is shown with two decimals.
  EXPECT_EQ(labelText(card, u"tpaBilledAmount"_s), u"Billed: 200.00 YER"_s);
  EXPECT_EQ(card->findChild<PillLabel*>(u"tpaStatus"_s)->text(), u"Under Appeal"_s);
  // The claim now counts as appealed, so its card stops offering the button.
  EXPECT_FALSE(card->findChild<QPushButton*>(u"tpaAppeal"_s));
}

TEST_F(TpaClaimsScreenTest, RefusedAppealShowsTheServersMessageAndKeepsTheClaimDenied) {
  TpaClaimsScreen* screen = showScreen(ServerJson::array({listClaim(2, "DENIED", "200", "0")}));
  // The 150 ms delay keeps the appeal running long enough to see the disabled button; an instant
  // refusal could finish before the check.
  server.on("POST", u"/api/finance/tpa-claims/2/appeal/"_s,
            Reply::error(400, u"Appeal window closed for this payer."_s)
                .after(std::chrono::milliseconds(150)));
  TpaAppealDialog* dialog = appealFor(*screen, 2);
  ASSERT_TRUE(dialog);
  QTest::keyClicks(dialog->justificationField(), u"Late evidence"_s);
  QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  // Fetched afresh after events were processed, since the card clicked earlier may have been
  // replaced.
  auto* appeal = cardOf(*screen, 2)->findChild<QPushButton*>(u"tpaAppeal"_s);
  ASSERT_TRUE(appeal);
  EXPECT_FALSE(appeal->isEnabled()) << "no second appeal while one runs";

  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->last().text, u"Appeal window closed for this payer."_s);
  // The colour tells a refusal from the queued and posted outcomes, which use the same message
  // bar.
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_EQ(cardOf(*screen, 2)->findChild<PillLabel*>(u"tpaStatus"_s)->text(), u"Denied / CARC"_s);
}

}  // namespace
}  // namespace hc
