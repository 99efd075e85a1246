// The hospital's claims scrubber and its adjudication dialog, driven against
// the loopback server: search, status chips, the request's status, and the
// decision posted, refused and reloaded.

#include "features/finance/ui/tpa_claims_scrubber_screen.h"

#include "finance_screen_fixture.h"

#include "features/finance/ui/tpa_adjudication_dialog.h"
#include "support/recording_haptics.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Tests a screen that loads claims itself through an ApiClient, with no notifier between. Search
// text and the chosen chip narrow the loaded claims at once, and the chosen status also goes out
// with the next GET. A card's button opens the adjudication dialog, which posts its decision to
// the same path the list is read from. Success closes the dialog and reloads the list, while a
// refusal keeps the dialog open with its input.
const QString kScrubberPath = u"/api/finance/tpa-claims/"_s;

ServerJson scrubberClaim(long long id, const char* reference, const char* patient,
                         const char* company, const char* status, const char* billed) {
  return {{"id", id},
          {"claim_reference", reference},
          {"patient_name", patient},
          {"company_name", company},
          {"insurance_policy", 4400 + id},
          {"total_billed_amount", billed},
          {"approved_amount", "0"},
          {"status", status}};
}

// Claim 3 has a reference of a different form that contains another claim's insurer name, so one
// search word can match through two different fields.
const ServerJson kScrubberClaims{
    scrubberClaim(1, "CLM-0101", "Ahmed Saleh", "Saba Takaful", "SUBMITTED", "18500"),
    scrubberClaim(2, "CLM-0102", "Fatima Nasser", "Yemen General", "DENIED", "4200"),
    scrubberClaim(3, "REF-SABA-3", "Omar Hassan", "Trust Insurance", "DENIED", "300"),
    scrubberClaim(4, "CLM-0104", "Huda Yahya", "Trust Insurance", "PENDING", "640")};

class TpaClaimsScrubberScreenTest : public test::FinanceScreenFixture {
 protected:
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    setLanguage("en");
  }

  // The reply is registered before the screen exists, because the screen starts its own load. The
  // wait uses EXPECT_TRUE since gtest's ASSERT macros cannot be used in a function that returns a
  // value.
  TpaClaimsScrubberScreen* showScreen() {
    server.on("GET", kScrubberPath, Reply::success(kScrubberClaims));
    auto* screen = new TpaClaimsScrubberScreen(router, sharedClient(), &window);
    screen->resize(760, 1200);
    screen->show();
    EXPECT_TRUE(test::waitUntil([&] { return !screen->isLoading(); }));
    QCoreApplication::processEvents();
    return screen;
  }

  // The deleter does nothing because the fixture keeps ownership, so copies of this pointer must
  // not be used after the fixture's client is gone.
  std::shared_ptr<ApiClient> sharedClient() {
    return std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {});
  }

  // Reads the screen's filtered claims, not its cards, so the search test compares the card count
  // separately.
  static std::vector<qint64> shownIds(const TpaClaimsScrubberScreen& screen) {
    std::vector<qint64> ids;
    for (const TpaClaim& claim : screen.scrubberVisibleClaims()) ids.push_back(claim.id);
    return ids;
  }

  // Finds the card by its claimId property and returns null when filtering or a failed load left
  // that claim without one.
  TpaAdjudicationDialog* adjudicate(const TpaClaimsScrubberScreen& screen, qint64 id) {
    for (QWidget* card : screen.claimCards()) {
      if (card->property("claimId").toLongLong() != id) continue;
      QTest::mouseClick(card->findChild<QPushButton*>(u"tpaScrubberAdjudicate"_s), Qt::LeftButton);
      return openDialog<TpaAdjudicationDialog>();
    }
    return nullptr;
  }

  // The list and the decisions share one path, so the method is what separates them here.
  std::vector<ServerJson> posted() const {
    std::vector<ServerJson> bodies;
    for (const auto& r : server.received("POST", kScrubberPath)) bodies.push_back(r.json());
    return bodies;
  }

  test::ScopedHaptics haptics;
};

TEST_F(TpaClaimsScrubberScreenTest, SearchMatchesPatientReferenceOrInsurerInAnyCase) {
  TpaClaimsScrubberScreen* screen = showScreen();
  // std::nullopt selects the chip for no status filter, and its text carries the number of loaded
  // claims.
  EXPECT_EQ(screen->chip(std::nullopt)->text(), u"All (4)"_s);
  ASSERT_EQ(screen->claimCards().size(), 4u);

  // "saba" finds claim 1 by insurer and claim 3 by reference, and "clm-010" misses claim 3 because
  // its reference starts with REF. "nobody" must stay last, as the checks after the loop need an
  // empty list.
  const struct {
    const char* typed;
    std::vector<qint64> ids;
  } cases[] = {
      {"ahmed", {1}}, {"saba", {1, 3}}, {"clm-010", {1, 2, 4}}, {"trust", {3, 4}}, {"nobody", {}}};
  for (const auto& c : cases) {
    // keyClicks adds to what the field holds, so without clearing, the second case would search
    // for "ahmedsaba".
    screen->searchField()->clear();
    QTest::keyClicks(screen->searchField(), QString::fromLatin1(c.typed));
    EXPECT_EQ(shownIds(*screen), c.ids) << c.typed;
    EXPECT_EQ(screen->claimCards().size(), c.ids.size()) << c.typed;
  }
  EXPECT_TRUE(screen->findChild<QLabel*>(u"tpaScrubberEmpty"_s)->isVisible());
  EXPECT_EQ(screen->findChild<QLabel*>(u"tpaScrubberEmpty"_s)->text(),
            u"No insurance claims found."_s);
}

TEST_F(TpaClaimsScrubberScreenTest, StatusChipFiltersAtOnceAndTheNextLoadAsksTheServer) {
  TpaClaimsScrubberScreen* screen = showScreen();
  QPushButton* denied = screen->chip(ClaimStatus::denied);
  EXPECT_EQ(denied->text(), u"Denied / CARC"_s);
  QTest::mouseClick(denied, Qt::LeftButton);
  EXPECT_EQ(shownIds(*screen), (std::vector<qint64>{2, 3}));
  EXPECT_TRUE(denied->isChecked());
  // Clicking the chosen chip again drops the filter and returns to the chip for all claims.
  QTest::mouseClick(denied, Qt::LeftButton);
  EXPECT_EQ(shownIds(*screen), (std::vector<qint64>{1, 2, 3, 4}));
  EXPECT_TRUE(screen->chip(std::nullopt)->isChecked());

  // A claim sent as "PENDING" is one in review.
  QTest::mouseClick(screen->chip(ClaimStatus::inReview), Qt::LeftButton);
  EXPECT_EQ(shownIds(*screen), (std::vector<qint64>{4}));

  QTest::mouseClick(screen->chip(ClaimStatus::approved), Qt::LeftButton);
  // Choosing the chip sends nothing by itself; the refresh makes the second GET, which carries the
  // status.
  QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return server.received("GET", kScrubberPath).size() == 2; }));
  const auto gets = server.received("GET", kScrubberPath);
  // The first load ran with no chip chosen, so it has no status item.
  EXPECT_EQ(gets[0].queryItem(u"status"_s), QString());
  EXPECT_EQ(gets[1].queryItem(u"status"_s), u"APPROVED"_s);

  // A failed load keeps the claims.
  server.on("GET", kScrubberPath, Reply::error(500, u"Down"_s));
  // The filter is cleared first because no loaded claim is APPROVED; under that chip the list
  // would be empty whether or not the claims were kept.
  QTest::mouseClick(screen->chip(std::nullopt), Qt::LeftButton);
  test::await(screen->loadScrubberClaims());
  EXPECT_EQ(shownIds(*screen).size(), 4u);
}

TEST_F(TpaClaimsScrubberScreenTest, ApprovalSendsTheShownPresetsAndEmptiedAmountAsZero) {
  TpaClaimsScrubberScreen* screen = showScreen();
  TpaAdjudicationDialog* dialog = adjudicate(*screen, 1);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->amountField()->text(), u"18500.00"_s);
  EXPECT_EQ(dialog->decisionField()->currentText(), u"APPROVED (Full Payment)"_s);
  // The code and reason go with every decision, so they are always shown.
  EXPECT_TRUE(dialog->carcField()->isVisible());
  EXPECT_EQ(dialog->carcField()->text(), u"CO-16"_s);
  EXPECT_TRUE(dialog->reasonField()->isVisible());

  // The delay holds the post open so that the disabled button and the repeated submit can be tried
  // while it runs.
  server.on("POST", kScrubberPath,
            Reply::success({{"id", 1}}).after(std::chrono::milliseconds(150)));
  dialog->amountField()->clear();
  QTest::mouseClick(dialog->commitButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog->commitButton()->isEnabled());
  // Called directly because a disabled button ignores clicks, so this reaches the dialog's own
  // guard against a second post.
  dialog->submitClaimStatusUpdate();  // a second press while it runs
  ASSERT_TRUE(test::waitUntil([&] { return !openDialog<TpaAdjudicationDialog>(); }));
  ASSERT_EQ(posted().size(), 1u);
  // The cleared amount goes out as the number 0, not as an empty string or the preset 18500. The
  // untouched reason is sent as an empty string, not left out.
  EXPECT_EQ(posted()[0], (ServerJson{{"claim_id", 1},
                                     {"status", "APPROVED"},
                                     {"approved_amount", 0},
                                     {"denial_code", "CO-16"},
                                     {"denial_reason", ""}}));
  EXPECT_EQ(haptics->played.size(), 1u);
  // The list loads again once the decision was taken.
  ASSERT_TRUE(test::waitUntil([&] { return server.received("GET", kScrubberPath).size() == 2; }));
}

TEST_F(TpaClaimsScrubberScreenTest, PartialDenialSendsTypedCodeReasonAndAmount) {
  TpaClaimsScrubberScreen* screen = showScreen();
  TpaAdjudicationDialog* dialog = adjudicate(*screen, 2);
  ASSERT_TRUE(dialog);
  dialog->decisionField()->setCurrentIndex(1);
  dialog->amountField()->setText(u"3000.5"_s);
  dialog->carcField()->setText(u" CO-45 "_s);
  dialog->reasonField()->setPlainText(u"  Above the fee schedule "_s);
  // The payload is read straight from the dialog, with nothing posted. The spaces typed around the
  // code and reason are trimmed, and "3000.5" becomes a number.
  EXPECT_EQ(dialog->adjudicationPayload(), (Json{{"claim_id", 2},
                                                 {"status", "PARTIAL"},
                                                 {"approved_amount", 3000.5},
                                                 {"denial_code", "CO-45"},
                                                 {"denial_reason", "Above the fee schedule"}}));
}

TEST_F(TpaClaimsScrubberScreenTest, RefusedCommitKeepsTheDialogWithTheMappedMessage) {
  TpaClaimsScrubberScreen* screen = showScreen();
  TpaAdjudicationDialog* dialog = adjudicate(*screen, 2);
  ASSERT_TRUE(dialog);
  dialog->decisionField()->setCurrentIndex(2);
  dialog->reasonField()->setPlainText(u"No prior authorisation"_s);
  server.on("POST", kScrubberPath, Reply::error(400, u"Claim already adjudicated."_s));
  QTest::mouseClick(dialog->commitButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return dialog->errorLabel()->isVisible(); }));
  EXPECT_EQ(dialog->errorLabel()->text(), u"Claim already adjudicated."_s);
  EXPECT_EQ(openDialog<TpaAdjudicationDialog>(), dialog);
  // The typed reason survives the refusal and the button is enabled again, so the user can correct
  // the decision and retry.
  EXPECT_EQ(dialog->reasonField()->toPlainText(), u"No prior authorisation"_s);
  EXPECT_TRUE(dialog->commitButton()->isEnabled());

  // A 200 whose "status" is not "success" is no decision taken either.
  server.on("POST", kScrubberPath,
            Reply::json(200, {{"status", "error"}, {"message", "Policy expired."}}));
  QTest::mouseClick(dialog->commitButton(), Qt::LeftButton);
  // Waits for the new text, not for visibility, because the label was already showing the first
  // refusal.
  ASSERT_TRUE(
      test::waitUntil([&] { return dialog->errorLabel()->text() == u"Policy expired."_s; }));
  EXPECT_EQ(openDialog<TpaAdjudicationDialog>(), dialog);
  // Neither refusal reloads the list, so the GET from showScreen is still the sole one.
  EXPECT_EQ(server.received("GET", kScrubberPath).size(), 1);
}

}  // namespace
}  // namespace hc
