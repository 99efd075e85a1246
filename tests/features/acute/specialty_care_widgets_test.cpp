// The specialty examination panel, the cure certificates and care protocols
// screens and their sheets, driven offscreen as a doctor would.

#include "specialty_care_widgets_fixture.h"

#include "features/acute/ui/care_protocols_screen.h"
#include "features/acute/ui/cure_certificates_screen.h"
#include "features/acute/ui/deploy_protocol_sheet.h"
#include "features/acute/ui/issue_cure_certificate_sheet.h"
#include "features/acute/ui/specialty_assessment_panel.h"
#include "shell/widgets/ui/message_bar.h"
#include "support/shell_frame.h"

#include "support/visible_text_scan.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Types into and clicks the real widgets, then checks where the result lands: on the page and
// message bar, in the requests the server received, and in the outbox and the local store. A write
// can end in three ways that the tests keep apart: accepted, refused with the server's message, or
// queued when the server is out of reach or the app is offline. Loads draw on server replies or on
// rows placed in the store beforehand. Since both finish on later turns of the event loop, checks
// on their results first wait with waitUntil.
const QString kPanelAssessment = u"/api/specialties/workspace-assessment/7/"_s;

// Adds helpers that open the panel and the screens inside the fixture's window and tell which page
// they show, plus one that makes a consultation count as open.
class SpecialtyCareWidgetsTest : public test::SpecialtyCareWidgetTest {
 protected:
  void SetUp() override {
    SpecialtyCareWidgetTest::SetUp();
    // The tests compare literal English texts, so the language must be fixed before a widget is
    // built.
    setLanguage("en");
  }

  // Creates the panel through the dialog registry, so the registration is tested too. The record
  // number travels under the key "visitId", and the default 7 matches kPanelAssessment. The cast
  // relies on the factory of that name making this type. The window becomes the parent and so owns
  // the panel.
  SpecialtyAssessmentPanel* showPanel(qint64 recordId = 7) {
    const DialogFactory* factory =
        featureDialogRegistry().findDialog(u"SpecialtyAssessmentPanel"_s);
    EXPECT_TRUE(factory);
    auto* panel = static_cast<SpecialtyAssessmentPanel*>(
        (*factory)(DialogArguments{{{u"visitId"_s, recordId}}}));
    panel->setParent(&window);
    panel->resize(700, 400);
    panel->show();
    return panel;
  }
  // True as soon as the body shows something other than the loading page. It says nothing about
  // success: after a dropped request the panel counts as loaded too.
  static bool loaded(const SpecialtyAssessmentPanel* panel) {
    return panel->findChild<QStackedWidget*>(u"specialtyAssessmentBody"_s)->currentWidget() !=
           panel->findChild<QWidget*>(u"specialtyAssessmentLoading"_s);
  }
  // The window is the parent and owns the screen, so callers need not delete it. Leaving out
  // visitId means the screen is opened for the patient id itself.
  template <typename Screen>
  Screen* showScreen(const QString& patientId, std::optional<qint64> visitId = std::nullopt) {
    auto* screen = new Screen(router, patientId, u"Patient"_s, visitId, &window);
    screen->resize(700, 700);
    screen->show();
    return screen;
  }
  // Names the page in front, such as "protocolsList". The screen must hold a stack called
  // "specialtyPages".
  static QString page(const QWidget* screen) {
    return screen->findChild<QStackedWidget*>(u"specialtyPages"_s)->currentWidget()->objectName();
  }
  // Opens the visit `appointmentId` of `patientId` as its workspace would.
  void openVisit(qint64 appointmentId, const QString& patientId, const QString& name) {
    // The owner is attached before it publishes, and both calls must name the same object. The
    // callback has nothing to do in these tests.
    openConsultations().attach(appointmentId, &visitOwner, [] {});
    openConsultations().publish(&visitOwner, {appointmentId, 99, patientId, name});
  }
  // Stands in for the workspace that holds a visit open. As a member it outlives the body of the
  // test that uses it.
  QObject visitOwner;
};

// --- the specialty panel -----------------------------------------------------------

TEST_F(SpecialtyCareWidgetsTest, UnreachableServerShowsEmptyPulmonologyAndTheSaveIsQueued) {
  // Both directions are cut: the dropped GET leaves the panel without server data, and the dropped
  // POST sends the save to the outbox.
  server.on("GET", kPanelAssessment, Reply::drop());
  server.on("POST", kPanelAssessment, Reply::drop());
  SpecialtyAssessmentPanel* panel = showPanel();
  ASSERT_TRUE(test::waitUntil([&] { return loaded(panel); }));
  EXPECT_EQ(panel->shownSection(), u"pulmonology"_s);
  EXPECT_TRUE(panel->field("fev1_liters_measured")->isVisible());
  // The field is really empty; 3.2 is a placeholder and not a value that a save would send.
  EXPECT_EQ(panel->field("fev1_liters_measured")->text(), QString());
  EXPECT_EQ(panel->field("fev1_liters_measured")->placeholderText(), u"3.2"_s);

  panel->field("fvc_liters_measured")->setText(u"4.0"_s);
  auto* save = panel->findChild<QPushButton*>(u"saveSpecialtyAssessmentButton"_s);
  save->click();
  EXPECT_FALSE(save->isEnabled()) << "disabled while the save runs";
  // A click on a disabled button does nothing in Qt. The single outbox entry checked below shows
  // that no second write was made.
  save->click();  // ignored
  ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->texts(), QStringList{write_texts::queued.en}) << "not synchronized";
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].priority, 90);
  // The specialty sent is "general" although the section on display is called "pulmonology". The
  // two names are not interchangeable.
  EXPECT_EQ(outbox->writes[0].payload["specialty"], "general");
  // Field values are sent as the typed text, so "4.0" keeps its decimal zero.
  EXPECT_EQ(outbox->writes[0].payload["fvc_liters_measured"], "4.0");
  // The assessment is also kept locally, under "assessment_" followed by the record number.
  EXPECT_EQ(storedValue(specialty_care::assessmentBox, u"assessment_7"_s).value()["specialty_key"],
            "general");
  // Waits for the panel to settle after the save. The GET is still dropped, so the 4.0 found in
  // the field cannot have come from the server.
  ASSERT_TRUE(test::waitUntil([&] { return loaded(panel) && save->isEnabled(); }));
  EXPECT_EQ(panel->field("fvc_liters_measured")->text(), u"4.0"_s);
}

TEST_F(SpecialtyCareWidgetsTest, ServerSpecialtyPicksTheSectionAndTypedValuesSurviveTheReload) {
  // This reply stays the same for the whole test, so the reload after the save brings 34 again
  // while the doctor has typed 35.
  server.on("GET", kPanelAssessment,
            Reply::success(
                {{"specialty_key", "obgyn"}, {"assessment", {{"gestational_age_weeks", 34}}}}));
  server.on("POST", kPanelAssessment, Reply::success(nullptr));
  SpecialtyAssessmentPanel* panel = showPanel();
  ASSERT_TRUE(test::waitUntil([&] { return loaded(panel); }));
  EXPECT_EQ(panel->shownSection(), u"obgyn"_s);
  EXPECT_EQ(panel->field("gestational_age_weeks")->text(), u"34"_s);
  EXPECT_FALSE(panel->field("fev1_liters_measured")->isVisible());

  panel->field("gestational_age_weeks")->setText(u"35"_s);
  panel->findChild<QPushButton*>(u"saveSpecialtyAssessmentButton"_s)->click();
  // The first GET came from opening the panel and the second follows the accepted save. Waiting
  // for the count keeps the next check from passing on the page of the first load.
  ASSERT_TRUE(
      test::waitUntil([&] { return server.received("GET", kPanelAssessment).size() == 2; }));
  ASSERT_TRUE(test::waitUntil([&] { return loaded(panel); }));
  // The server has just answered 34 once more, so 35 shows that the typed value wins over the
  // reloaded one.
  EXPECT_EQ(panel->field("gestational_age_weeks")->text(), u"35"_s);
  const ServerJson body = server.received("POST", kPanelAssessment).at(0).json();
  // The value arrived as the number 34 but goes back as text, because it is read from a text
  // field.
  EXPECT_EQ(body["gestational_age_weeks"], "35");
  EXPECT_EQ(body["specialty"], "obgyn");
  // The reload names the specialty it wants in its query, here the one learned from the first
  // reply.
  EXPECT_EQ(server.received("GET", kPanelAssessment).at(1).queryItem(u"specialty"_s), u"obgyn"_s);
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(SpecialtyCareWidgetsTest, RefusedAssessmentShowsTheServersMessage) {
  // The reply has no "assessment" at all; the panel must still load and choose its section from
  // the key alone.
  server.on("GET", kPanelAssessment, Reply::success({{"specialty_key", "neurology"}}));
  // A refusal is an answer, unlike a dropped connection. The server's words are shown in the error
  // colour, and nothing is queued, since sending the same write later is not wanted.
  server.on("POST", kPanelAssessment, Reply::error(400, u"Consultation closed"_s));
  SpecialtyAssessmentPanel* panel = showPanel();
  ASSERT_TRUE(test::waitUntil([&] { return loaded(panel); }));
  EXPECT_EQ(panel->shownSection(), u"neurology"_s);
  panel->findChild<QPushButton*>(u"saveSpecialtyAssessmentButton"_s)->click();
  ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Consultation closed"_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_TRUE(outbox->writes.empty());
}

// --- cure certificates -------------------------------------------------------------

TEST_F(SpecialtyCareWidgetsTest, OfflineIssueThroughTheSheetShowsAPendingCertificateFirst) {
  // No replies are registered in this test: the list has to come from the stored row and the new
  // certificate has to go to the outbox.
  offline = true;
  // Rows are keyed "cure_" plus the patient id. This certificate has a hash and no pending mark,
  // which makes it the contrast to the new one at the end.
  putRows(specialty_care::certificateBox,
          {{u"cure_42"_s, Json::array({{{"certificate_id", "CERT-1"},
                                        {"disease_condition_name", "Hepatitis A"},
                                        {"verification_hash", "abc123"}}})}});
  auto* screen = showScreen<CureCertificatesScreen>(u"42"_s);
  ASSERT_TRUE(
      test::waitUntil([&] { return page(screen) == u"cureList"_s || page(screen).isEmpty(); }));
  screen->floatingButton()->click();
  auto* sheet = openSheet<IssueCureCertificateSheet>();
  ASSERT_TRUE(sheet);
  // The label text carries invisible direction marks, which would make a plain comparison fail.
  EXPECT_EQ(test::withoutBidiMarks(child<QLabel>(sheet, u"issueCurePatient"_s)->text()),
            u"Patient: Patient"_s);

  // Nothing typed: the message, nothing stored or sent.
  child<QPushButton>(sheet, u"cureSealButton"_s)->click();
  EXPECT_EQ(messages->texts(), QStringList{u"Please provide diagnosis and objective evidence."_s});
  EXPECT_TRUE(outbox->writes.empty());

  // The blanks around the name are there to be trimmed; the payload below holds "Femur Fracture"
  // without them.
  child<QLineEdit>(sheet, u"cureDiagnosis"_s)->setText(u"  Femur Fracture "_s);
  child<QPlainTextEdit>(sheet, u"cureEvidence"_s)->setPlainText(u"typed evidence"_s);
  // A preset replaces what was typed and does not add to it: "typed evidence" is gone afterwards.
  child<QPushButton>(sheet, u"curePreset_0"_s)->click();
  EXPECT_EQ(child<QPlainTextEdit>(sheet, u"cureEvidence"_s)->toPlainText(),
            u"Complete radiographic bone union confirmed on multi-angle X-ray."_s);
  // Index 3 of the list stands for twelve months, as surveillance_recall_months in the payload
  // confirms.
  child<QComboBox>(sheet, u"cureRecall"_s)->setCurrentIndex(3);
  child<QPushButton>(sheet, u"cureSealButton"_s)->click();
  // The sheet closes for a queued write as well. Just a refusal or missing input keeps it open.
  ASSERT_TRUE(test::waitUntil([&] { return !openSheet<IssueCureCertificateSheet>(); }));
  EXPECT_EQ(messages->last().text, write_texts::queued.en) << "not issued yet";
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].priority, 90);
  EXPECT_EQ(outbox->writes[0].payload["disease_condition_name"], "Femur Fracture");
  EXPECT_EQ(outbox->writes[0].payload["surveillance_recall_months"], 12);
  EXPECT_EQ(outbox->writes[0].payload["cure_classification"], "complete_cure");

  // The open screen takes in the new certificate without being reopened: one stored card plus the
  // new one makes two.
  ASSERT_TRUE(test::waitUntil(
      [&] { return screen->findChildren<QWidget*>(u"cureCertificateCard"_s).size() == 2; }));
  const auto cards = screen->findChildren<QWidget*>(u"cureCertificateCard"_s);
  QWidget* first = cards[0];  // the new certificate stands first
  EXPECT_EQ(first->property("certificateId").toString().size(), 12);  // "CERT-" + 7 digits
  EXPECT_EQ(child<QLabel>(first, u"cureCondition"_s)->text(), u"Femur Fracture"_s);
  ASSERT_TRUE(child(first, u"curePendingChip"_s));
  // A pending certificate can be neither printed nor have its hash copied. The sealed card next to
  // it has no pending chip, and its copy button works.
  EXPECT_FALSE(child<QToolButton>(first, u"curePrintButton"_s)->isEnabled());
  EXPECT_FALSE(child<QToolButton>(first, u"cureCopyHashButton"_s)->isEnabled());
  QWidget* sealed = cards[1];
  EXPECT_FALSE(child(sealed, u"curePendingChip"_s));
  // Drops the earlier messages so that the exact comparison below sees just the one about copying.
  messages->clear();
  child<QToolButton>(sealed, u"cureCopyHashButton"_s)->click();
  EXPECT_EQ(QApplication::clipboard()->text(), u"abc123"_s);
  EXPECT_EQ(messages->texts(), QStringList{u"Cryptographic Verification Hash Copied!"_s});
}

TEST_F(SpecialtyCareWidgetsTest, RefusedCertificateKeepsTheSheetOpenWithTheServersMessage) {
  server.on("GET", u"/api/specialties/cure-certificates/42/"_s,
            Reply::success(ServerJson::array()));
  server.on("POST", u"/api/specialties/cure-certificates/42/"_s,
            Reply::error(403, u"Not your patient"_s));
  auto* screen = showScreen<CureCertificatesScreen>(u"42"_s);
  ASSERT_TRUE(test::waitUntil([&] { return page(screen) == u"cureEmpty"_s; }));
  child<QPushButton>(screen, u"cureIssueNowButton"_s)->click();
  auto* sheet = openSheet<IssueCureCertificateSheet>();
  ASSERT_TRUE(sheet);
  child<QLineEdit>(sheet, u"cureDiagnosis"_s)->setText(u"Malaria"_s);
  // The preset supplies the evidence, so together with the diagnosis both required fields are
  // filled and the write reaches the server.
  child<QPushButton>(sheet, u"curePreset_3"_s)->click();
  auto* seal = child<QPushButton>(sheet, u"cureSealButton"_s);
  seal->click();
  // Checked directly after the click, before the event loop can deliver the answer. This is what
  // stops a double click from issuing twice.
  EXPECT_FALSE(seal->isEnabled()) << "disabled while the write runs";
  ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Not your patient"_s});
  // The button comes back after the refusal, and the next check compares pointers: it is the same
  // sheet, with the doctor's input, and not a new one.
  EXPECT_TRUE(seal->isEnabled());
  EXPECT_EQ(openSheet<IssueCureCertificateSheet>(), sheet);
  EXPECT_TRUE(outbox->writes.empty());
  // The store still has the empty list from the first load, so a refused certificate leaves no
  // trace there.
  EXPECT_EQ(storedValue(specialty_care::certificateBox, u"cure_42"_s).value(), Json::array());
}

// --- care protocols ------------------------------------------------------------------

TEST_F(SpecialtyCareWidgetsTest, PresetDeploySendsItsValuesAndTheNewRegimenStandsFirst) {
  offline = true;
  // A deliberately sparse row: zero planned cycles, no current cycle, and a cycle without status
  // or blood counts. The card has to fill each gap itself.
  putRows(specialty_care::protocolBox,
          {{u"protocols_42"_s,
            Json::array({{{"id", 1},
                          {"regimen_name", "Old regimen"},
                          {"planned_cycles_count", 0},
                          {"cycles", Json::array({{{"cycle_number", 1},
                                                   {"scheduled_date", "2026-01-01"}}})}}})}});
  auto* screen = showScreen<CareProtocolsScreen>(u"42"_s);
  ASSERT_TRUE(test::waitUntil([&] { return page(screen) == u"protocolsList"_s; }));
  QWidget* card = screen->findChild<QWidget*>(u"careProtocolCard"_s);
  // The missing current cycle is shown as 1. With 0 planned cycles the progress stays at 0, so the
  // share must not be worked out by dividing by the plan.
  EXPECT_EQ(child<QLabel>(card, u"protocolCycleLine"_s)->text(), u"Cycle 1 / 0"_s);
  EXPECT_EQ(child<QProgressBar>(card, u"protocolProgress"_s)->value(), 0);
  // A cycle without a status reads as scheduled, and missing counts appear as dashes and not as
  // zeros, which would look like measured values.
  EXPECT_EQ(child<QLabel>(card, u"protocolCycleDetail"_s)->text(),
            u"Status: SCHEDULED | ANC: -- | Platelets: --"_s);

  screen->floatingButton()->click();
  auto* sheet = openSheet<DeployProtocolSheet>();
  ASSERT_TRUE(sheet);
  // Typed before the preset is chosen, to show that the preset leaves this field alone: 1.9 is
  // still in the payload.
  child<QLineEdit>(sheet, u"baselineBsa"_s)->setText(u"1.9"_s);
  child<QPushButton>(sheet, u"regimenPreset_3"_s)->click();
  EXPECT_EQ(child<QComboBox>(sheet, u"protocolType"_s)->currentData().toString(), u"cardiology"_s);
  child<QPushButton>(sheet, u"deployProtocolButton"_s)->click();
  ASSERT_TRUE(test::waitUntil([&] { return !openSheet<DeployProtocolSheet>(); }));
  ASSERT_EQ(outbox->writes.size(), 1u);
  const Json& payload = outbox->writes[0].payload;
  // Outbox endpoints are written without the leading "/api/" that the server paths in these tests
  // carry.
  EXPECT_EQ(outbox->writes[0].endpoint, u"specialties/protocols/42/"_s);
  EXPECT_EQ(payload["regimen_name"], "GDMT Heart Failure Quadruple");
  // The plan of 4 cycles, 30 days apart, is not typed anywhere in the test; it follows from
  // choosing the preset.
  EXPECT_EQ(payload["planned_cycles_count"], 4);
  EXPECT_EQ(payload["cycle_interval_days"], 30);
  EXPECT_EQ(payload["protocol_type"], "cardiology");
  // Unlike the panel's fields, this one is converted and sent as a number.
  EXPECT_EQ(payload["baseline_bsa"], 1.9);
  EXPECT_EQ(payload["target_curative_goal"], "Complete disease-free remission");

  ASSERT_TRUE(test::waitUntil(
      [&] { return screen->findChildren<QWidget*>(u"careProtocolCard"_s).size() == 2; }));
  // The labels are found in the order in which the cards were added, so the list of names also
  // proves that the new regimen stands above the old one.
  QStringList names;
  for (QLabel* name : screen->findChildren<QLabel*>(u"protocolName"_s)) names << name->text();
  EXPECT_EQ(names, (QStringList{u"GDMT Heart Failure Quadruple"_s, u"Old regimen"_s}));
}

// --- floating buttons beside the quick-action hub -----------------------------------------

TEST_F(SpecialtyCareWidgetsTest, TheFloatingButtonsBesideTheCollapsedHubOpenTheirSheets) {
  // Both lists are empty but answered, so each screen finishes its load before its button is used.
  server.on("GET", u"/api/specialties/protocols/42/"_s, Reply::success(ServerJson::array()));
  server.on("GET", u"/api/specialties/cure-certificates/42/"_s,
            Reply::success(ServerJson::array()));
  const ShellUser doctor{u"Dr. Huda Saleh"_s, u"DOCTOR"_s, u"14"_s, u"hospital"_s};
  // The helper is told which sheet type to expect. Both screens give their button the same object
  // name, so the route and the sheet type are all that differ between the two calls.
  test::expectFloatingButtonOpensSheet<DeployProtocolSheet>(
      screens, doctor, u"/specialties/patient/42/protocols"_s, u"specialtyFloatingButton"_s,
      &setLanguage);
  test::expectFloatingButtonOpensSheet<IssueCureCertificateSheet>(
      screens, doctor, u"/specialties/patient/42/cure-certificates"_s, u"specialtyFloatingButton"_s,
      &setLanguage);
}

TEST_F(SpecialtyCareWidgetsTest, UnreadableFieldsFallBackAndARefusalKeepsTheSheet) {
  server.on("GET", u"/api/specialties/protocols/42/"_s, Reply::success(ServerJson::array()));
  // The HTTP status is 200, so the refusal can be recognised only by "status" in the body. Code
  // that looked at the HTTP status alone would take this as saved.
  server.on("POST", u"/api/specialties/protocols/42/"_s,
            Reply::json(200, {{"status", "error"}, {"message", "Regimen exists"}}));
  auto* screen = showScreen<CareProtocolsScreen>(u"42"_s);
  ASSERT_TRUE(test::waitUntil([&] { return page(screen) == u"protocolsEmpty"_s; }));
  screen->floatingButton()->click();
  auto* sheet = openSheet<DeployProtocolSheet>();
  // The four inputs each go their own way: an empty name is sent as it is, "x" becomes 1 cycle,
  // "2.5" is no whole number and becomes 14 days, and "tall" becomes null.
  child<QLineEdit>(sheet, u"regimenName"_s)->setText(QString());
  child<QLineEdit>(sheet, u"plannedCycles"_s)->setText(u"x"_s);
  child<QLineEdit>(sheet, u"cycleInterval"_s)->setText(u"2.5"_s);
  child<QLineEdit>(sheet, u"baselineBsa"_s)->setText(u"tall"_s);
  child<QPushButton>(sheet, u"deployProtocolButton"_s)->click();
  ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Regimen exists"_s});
  EXPECT_EQ(openSheet<DeployProtocolSheet>(), sheet);
  const ServerJson body = server.received("POST", u"/api/specialties/protocols/42/"_s).at(0).json();
  EXPECT_EQ(body["regimen_name"], "");
  EXPECT_EQ(body["planned_cycles_count"], 1);
  EXPECT_EQ(body["cycle_interval_days"], 14);
  EXPECT_TRUE(body["baseline_bsa"].is_null());
  // The refused regimen was not added to the stored list, which is still the empty one from the
  // load.
  EXPECT_EQ(storedValue(specialty_care::protocolBox, u"protocols_42"_s).value(), Json::array());
}

// --- the list's pages, on both screens ------------------------------------------------

TEST_F(SpecialtyCareWidgetsTest, AFailedLoadShowsItsErrorAndRetryAndRefreshLoadAgain) {
  server.on("GET", u"/api/specialties/cure-certificates/42/"_s,
            Reply::success(ServerJson::array({{{"certificate_id", "S-1"}}})));
  server.on("GET", u"/api/specialties/protocols/42/"_s,
            Reply::success(ServerJson::array({{{"id", 5}, {"regimen_name", "R-CHOP"}}})));
  // One row per screen. The prefix builds the object names, so "cure" gives "cureError",
  // "cureRetryButton" and "cureList". The function member hides that each row creates a different
  // screen type.
  const struct {
    QString prefix;
    QString path;
    QString card;
    std::function<QWidget*()> show;
  } cases[] = {
      {u"cure"_s, u"/api/specialties/cure-certificates/42/"_s, u"cureCertificateCard"_s,
       [this] { return showScreen<CureCertificatesScreen>(u"42"_s); }},
      {u"protocols"_s, u"/api/specialties/protocols/42/"_s, u"careProtocolCard"_s,
       [this] { return showScreen<CareProtocolsScreen>(u"42"_s); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix.toStdString());
    // Without a readable store the load fails before it asks the server.
    installEncryptedStorage(nullptr);
    QWidget* screen = c.show();
    ASSERT_TRUE(test::waitUntil([&] { return page(screen) == c.prefix + u"Error"_s; }));
    EXPECT_FALSE(child<QLabel>(screen, c.prefix + u"ErrorText"_s)->text().isEmpty());
    // The storage belongs to the fixture, hence the deleter that does nothing. It has to be back
    // before the retry, which would otherwise fail in the same way.
    installEncryptedStorage(
        std::shared_ptr<EncryptedStorage>(&CacheBoxFixture::storage(), [](auto*) {}));

    click(child<QPushButton>(screen, c.prefix + u"RetryButton"_s));
    ASSERT_TRUE(test::waitUntil([&] { return page(screen) == c.prefix + u"List"_s; }));
    EXPECT_EQ(screen->findChildren<QWidget*>(c.card).size(), 1);
    // One request after the retry means that the failed load never reached the server.
    EXPECT_EQ(server.received("GET", c.path).size(), 1);

    // Refresh must ask the server again although the list is already on show, which brings the
    // count to two.
    click(child<QToolButton>(screen, c.prefix + u"RefreshButton"_s));
    ASSERT_TRUE(test::waitUntil([&] { return server.received("GET", c.path).size() == 2; }));
    EXPECT_EQ(page(screen), c.prefix + u"List"_s);
    // Removes the screen from the window before the next round builds its own.
    delete screen;
  }
}

// --- opened from a consultation -------------------------------------------------------

TEST_F(SpecialtyCareWidgetsTest, AVisitOpenedFromTheHubShowsItsPatientsRecords) {
  // Replies exist under the patient's id alone. A screen that took the visit number 7 for the
  // patient would find no data.
  server.on("GET", u"/api/specialties/protocols/demo-patient-2/"_s,
            Reply::success(ServerJson::array({{{"id", 5}, {"regimen_name", "R-CHOP"}}})));
  server.on("GET", u"/api/specialties/cure-certificates/demo-patient-2/"_s,
            Reply::success(ServerJson::array({{{"certificate_id", "S-1"}}})));
  openVisit(7, u"demo-patient-2"_s, u"Mona Hassan"_s);
  // The hub pushes the route with the visit's number in the path and as "visitId".
  router.go(u"/specialties/patient/7/protocols"_s,
            QVariantMap{{u"patientName"_s, u"Patient File"_s}, {u"visitId"_s, qint64{7}}});
  // This local hides the fixture's page() function, which is why the calls below are written
  // this->page(...).
  const Page& page = router.currentPage();
  const ScreenFactory* factory = screens.find(u"CareProtocolsScreen"_s);
  ASSERT_TRUE(factory);
  // The screen comes out of the registry's factory without a parent, so the test has to own it.
  std::unique_ptr<QWidget> protocols((*factory)(ScreenContext{router, page}));
  auto* screen = static_cast<CareProtocolsScreen*>(protocols.get());
  // The id in the path is 7 and the route's name is "Patient File", yet both are replaced by what
  // the open visit published.
  EXPECT_EQ(screen->patient().id, u"demo-patient-2"_s);
  EXPECT_EQ(screen->patient().name, u"Mona Hassan"_s);
  screen->show();
  ASSERT_TRUE(test::waitUntil([&] { return this->page(screen) == u"protocolsList"_s; }));

  auto* certificates = showScreen<CureCertificatesScreen>(u"7"_s, 7);
  ASSERT_TRUE(test::waitUntil([&] { return this->page(certificates) == u"cureList"_s; }));
  // Confirms that the visit number was never sent to the protocols address as if it were a patient
  // id.
  EXPECT_TRUE(server.received("GET", u"/api/specialties/protocols/7/"_s).isEmpty());
}

TEST_F(SpecialtyCareWidgetsTest, AVisitThatIsNotOpenShowsTheMessageAndLoadsNothing) {
  // Nothing has called openVisit(), so number 7 cannot be turned into a patient.
  auto* protocols = showScreen<CareProtocolsScreen>(u"7"_s, 7);
  auto* certificates = showScreen<CureCertificatesScreen>(u"7"_s, 7);
  // One turn of the event loop gives a load started by mistake the chance to show itself before
  // the checks.
  QCoreApplication::processEvents();
  // The two pointers have different types, and the braced list needs one common type, hence the
  // casts.
  for (QWidget* screen : {static_cast<QWidget*>(protocols), static_cast<QWidget*>(certificates)}) {
    EXPECT_EQ(page(screen), u"unknownVisit"_s);
    EXPECT_EQ(child<QLabel>(screen, u"unknownVisitTitle"_s)->text(),
              u"This consultation is not open"_s);
    // With no known patient there is nobody to issue or deploy for, so the button that opens the
    // sheet is hidden.
    EXPECT_FALSE(static_cast<SpecialtyPatientScreen*>(screen)->floatingButton()->isVisible());
  }
  // Called without arguments, received() covers requests of every kind and address.
  EXPECT_TRUE(server.received().isEmpty());
}

}  // namespace
}  // namespace hc
