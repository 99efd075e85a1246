// Committing orders from the composer as a doctor would: the audit and its
// intercept for a prescription, the chosen pharmacy in the posted item, the
// composer closing only for an order the server took or the outbox keeps,
// and a record waiting for its server number blocking every addition.

#include "features/clinical/ui/cds_intercept_dialog.h"
#include "features/clinical/ui/clinical_order_composer.h"
#include "features/clinical/ui/pharmacy_offers_panel.h"
#include "features/clinical/ui/workspace_orders_tab.h"

#include "order_commit_fixture.h"

#include "shell/quick_actions/ui/feature_openers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Runs the order composer in its sheet against a scripted server, from the catalogue pick to the
// posted item. Each test scripts the replies it needs, opens the composer for visit 7, commits,
// and then compares what the server received, what the visit's workspace state holds and whether
// the sheet is still open. Replies have to be in place before open(), because opening the composer
// loads the workspace. A commit runs asynchronously, so the tests wait for a visible effect before
// they assert its results.
const QString kAddPrescriptionUrl = u"/api/doctor/workspace/70/add-prescription-ajax/"_s;

class OrderCommitUiTest : public test::OrderCommitTest {
 protected:
  void SetUp() override {
    OrderCommitTest::SetUp();
    // The visit is 7 while its record is 70, so a URL built from the wrong one of the two would
    // miss the scripted reply.
    server.on("GET", workspaceUrl(7),
              Reply::success({{"record", {{"id", 70}, {"appointment_id", 7}}},
                              {"patient", {{"id", "p-1"}, {"full_name", "Mona Hassan"}}}}));
    // Offer 72 comes second in the list, so a test expecting 72 fails if the composer simply takes
    // the first offer.
    server.on("GET", u"/api/pharmacy/discover-pricing/"_s,
              Reply::success({{{"pharmacy_id", 71}, {"pharmacy_name", "Al-Shifa"}, {"price", 300}},
                              {{"pharmacy_id", 72},
                               {"pharmacy_name", "Al-Amal"},
                               {"is_promoted", true},
                               {"price", 280}}}));
  }

  ClinicalOrderComposer* open(const QString& kind) {
    presentFeatureSheet(
        &window, u"ClinicalOrderComposer"_s,
        DialogArguments{{{u"visitId"_s, 7}, {u"arabic"_s, false}, {u"kind"_s, kind}}});
    QCoreApplication::processEvents();
    ClinicalOrderComposer* composer = shown<ClinicalOrderComposer>();
    // The composer follows the visit's workspace, loaded from the server.
    EXPECT_TRUE(test::waitUntil([this] { return workspace().state().record.has_value(); }));
    // The state can hold the record before the composer has reacted to it; one more pass of the
    // event loop lets queued updates arrive.
    QCoreApplication::processEvents();
    return composer;
  }

  // Picks Ibuprofen, waits for its offers and fills the required fields.
  void fillPrescription(ClinicalOrderComposer* composer) {
    composer->applyCatalogPick(parseJson(R"({"id": 31, "name": "Ibuprofen 400 mg"})"));
    auto* panel = composer->findChild<PharmacyOffersPanel*>();
    // A failed ASSERT in this helper returns from the helper alone; the calling test carries on
    // with a half-filled form.
    ASSERT_NE(panel, nullptr);
    // The offers arrive from the server after the pick. A commit made before that could not carry
    // the pharmacy the tests look for.
    ASSERT_TRUE(test::waitUntil([panel] { return !panel->offers().empty(); }));
    for (const char* field : {"composerDose", "composerFrequency", "composerDuration"})
      composer->findChild<QLineEdit*>(QString::fromLatin1(field))->setText(u"1 tab"_s);
  }

  // Looked up by visit id 7, not by record id 70.
  ClinicalWorkspaceNotifier& workspace() { return clinicalWorkspaceProvider().read(7); }
};

TEST_F(OrderCommitUiTest, APassingPrescriptionIsPostedWithTheChosenPharmacyAndTheSheetCloses) {
  serveAudit({{"passed", true}});
  server.on("POST", kAddPrescriptionUrl, Reply::success(ServerJson::object()));
  // A QPointer, because closing the sheet may delete the composer while the test is still waiting;
  // the pointer then turns null instead of dangling.
  QPointer<ClinicalOrderComposer> composer = open(u"prescription"_s);
  ASSERT_TRUE(composer);
  fillPrescription(composer);
  QTest::mouseClick(composer->commitButton(), Qt::LeftButton);

  // Success is either a composer already deleted or a sheet no longer open, whichever the wait
  // sees first. The null check must come first, since the second half needs a live composer.
  ASSERT_TRUE(test::waitUntil([&] { return !composer || !BottomSheet::of(composer)->isOpen(); }));
  const auto posted = server.received("POST", kAddPrescriptionUrl);
  ASSERT_EQ(posted.size(), 1);
  const Json body = posted[0].json();
  EXPECT_EQ(body["medication_name"], "Ibuprofen 400 mg");
  EXPECT_EQ(body["sent_to_pharmacy"], 72);  // the promoted offer, chosen by itself
  EXPECT_EQ(audits(), 1);
  EXPECT_EQ(haptics->played, std::vector<HapticKind>{HapticKind::mediumImpact});
  ASSERT_EQ(workspace().state().prescriptions.size(), 1u);
  // The state keeps the very JSON that was posted, not a reshaped copy.
  EXPECT_EQ(workspace().state().prescriptions[0], body);
  EXPECT_EQ(workspace().state().successMessage, u"تم إدراج الوصفة الطبية."_s);
}

TEST_F(OrderCommitUiTest, TheInterceptCancelsOrOverridesThePrescription) {
  serveAudit(blockingAudit(true));
  server.on("POST", kAddPrescriptionUrl, Reply::success(ServerJson::object()));
  QPointer<ClinicalOrderComposer> composer = open(u"prescription"_s);
  fillPrescription(composer);
  // The doctor clears the automatic choice: no pharmacy is sent.
  QTest::mouseClick(composer->findChild<QPushButton*>(u"offersClearSelection"_s), Qt::LeftButton);

  QTest::mouseClick(composer->commitButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([this] { return shown<CdsInterceptDialog>() != nullptr; }));
  EXPECT_FALSE(composer->commitButton()->isEnabled());  // busy meanwhile
  QTest::mouseClick(shown<CdsInterceptDialog>()->cancelButton(), Qt::LeftButton);
  // The button coming back marks the end of the cancelled commit, so the checks below see its
  // final state.
  ASSERT_TRUE(test::waitUntil([&] { return composer->commitButton()->isEnabled(); }));
  EXPECT_TRUE(BottomSheet::of(composer)->isOpen());
  EXPECT_EQ(composer->findChild<QLineEdit*>(u"composerDose"_s)->text(), u"1 tab"_s);
  EXPECT_TRUE(server.received("POST", kAddPrescriptionUrl).isEmpty());
  EXPECT_TRUE(workspace().state().prescriptions.empty());
  // Removes the cancelled dialog now. Otherwise the next wait for an intercept could find the old
  // one and pass too early.
  flushDeletes();

  QTest::mouseClick(composer->commitButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([this] { return shown<CdsInterceptDialog>() != nullptr; }));
  CdsInterceptDialog* intercept = shown<CdsInterceptDialog>();
  QTest::keyClicks(intercept->justificationField(), u"No alternative available"_s);
  intercept->responsibilityBox()->setChecked(true);
  QTest::mouseClick(intercept->overrideButton(), Qt::LeftButton);
  ASSERT_TRUE(
      test::waitUntil([&] { return !server.received("POST", kAddPrescriptionUrl).isEmpty(); }));
  const Json body = server.received("POST", kAddPrescriptionUrl)[0].json();
  EXPECT_TRUE(body["sent_to_pharmacy"].is_null());
  // The justification only opened the gate: it is not sent.
  EXPECT_EQ(QString::fromStdString(dumpCompact(body)).contains(u"alternative"_s), false);
  // One audit per commit: the verdict of the cancelled attempt is not reused for the second.
  EXPECT_EQ(audits(), 2);
  ASSERT_TRUE(test::waitUntil([&] { return !composer || !BottomSheet::of(composer)->isOpen(); }));
}

TEST_F(OrderCommitUiTest, ARefusedOrderKeepsTheComposerOpenWithItsForm) {
  const QString labUrl = u"/api/doctor/workspace/70/add-lab-ajax/"_s;
  server.on("POST", labUrl, Reply::error(400, u"Test not offered at this facility"_s));
  QPointer<ClinicalOrderComposer> composer = open(u"lab"_s);
  composer->applyCatalogPick(parseJson(R"({"id": 11, "name": "CBC"})"));
  QTest::mouseClick(composer->commitButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return server.received("POST", labUrl).size() == 1; }));
  // The request reaches the server before its answer reaches the composer, so the test also waits
  // for the button to be enabled again.
  ASSERT_TRUE(test::waitUntil([&] { return composer->commitButton()->isEnabled(); }));
  EXPECT_TRUE(BottomSheet::of(composer)->isOpen());
  EXPECT_EQ(composer->state().selectedItemId, 11);
  EXPECT_TRUE(workspace().state().labOrders.empty());
  // A refusal is an answer from the server, so the order is not queued in the outbox for another
  // attempt.
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_EQ(audits(), 0);  // only prescriptions are audited
}

TEST_F(OrderCommitUiTest, ARecordWaitingForItsServerNumberBlocksTheCommitAndTheAddButtons) {
  // Scripted over the reply from SetUp and before open(), so the workspace loads with a record id
  // that is still a local one.
  server.on("GET", workspaceUrl(7),
            Reply::success({{"record", {{"id", "offline-9f2c"}, {"appointment_id", 7}}}}));
  QPointer<ClinicalOrderComposer> composer = open(u"device"_s);
  ASSERT_TRUE(test::waitUntil([&] { return !composer->commitBlockedHint().isEmpty(); }));
  EXPECT_FALSE(composer->commitButton()->isEnabled());
  EXPECT_TRUE(composer->findChild<QLabel*>(u"composerCommitBlocked"_s)->isVisibleTo(composer));
  composer->applyCatalogPick(parseJson(R"({"id": 52, "name": "Knee brace"})"));
  // Called directly, because a click on the disabled button would do nothing; this reaches the
  // check inside the commit itself.
  composer->commitOrder();
  QCoreApplication::processEvents();
  EXPECT_TRUE(workspace().state().deviceOrders.empty());

  // The list is built on its own with recordPendingSync set, so its add button and hint are tested
  // without a loaded workspace.
  WorkspaceOrdersList pending(
      {{u"x"_s, u"x"_s}, u"add"_s, Qt::red, {}, u"lab"_s},
      {.appointmentId = 7, .recordId = 7, .router = {}, .recordPendingSync = true}, false);
  EXPECT_FALSE(pending.findChild<QPushButton*>(u"addButton"_s)->isEnabled());
  EXPECT_NE(pending.findChild<QLabel*>(u"pendingSyncHint"_s), nullptr);
  // This is the URL that the local record id would have produced.
  EXPECT_TRUE(
      server.received("POST", u"/api/doctor/workspace/offline-9f2c/add-device/"_s).isEmpty());
}

}  // namespace
}  // namespace hc
