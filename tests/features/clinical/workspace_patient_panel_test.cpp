// The workspace's patient panel: what it reads from the summary and the
// vitals, and its actions against the loopback server (the safety alerts
// posted, queued or refused, the portal password reset and its link, the
// dossier print and the pages it opens).

#include "features/clinical/ui/workspace_patient_panel.h"

#include "core/app_settings.h"
#include "core/offline/write_report.h"
#include "core/print/a4_document_printer.h"
#include "core/print/a4_print_service.h"
#include "features/clinical/ui/clinical_workspace_screen.h"
#include "features/clinical/ui/patient_panel_sheets.h"
#include "features/practice/data/doctor_emr_repository.h"
#include "notes_panel_fixture.h"
#include "shell/print/print_document_action.h"
#include "support/fake_url_launcher.h"
#include "support/recording_a4_print_service.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Checks the patient panel at three levels: functions that turn Json into tiles and facts, a panel
// built alone on a test window, and a whole workspace screen loaded from the loopback server. The
// first tests need no fixture; the others share PatientPanelTest, which takes the router, server,
// outbox and message recorder from NotesPanelTest and adds a launcher fake and print hooks. A test
// with an action builds the panel or screen, clicks a button found by its object name and looks
// for the effect in the outbox, messages, launcher or request log. The server's answer must be
// registered before the action that asks for it.
QStringList tileTexts(const Json& patient, const std::optional<VisitVitals>& vitals) {
  QStringList texts;
  for (const TriageTile& tile : triageTiles(patient, vitals)) texts << tile.text;
  return texts;
}

TEST(TriageTilesTest, RecordBeforeSummaryThenPlaceholders) {
  // The summary's keys carry a vitals_ prefix, the record's do not. The sources merge field by
  // field: in the third case the record's 38.5 and 92 replace 37 and 80, while 130/85, 97, 70.5
  // and 110 still come from here.
  const Json summary{{"vitals_temperature", 37},   {"vitals_systolic_bp", 130},
                     {"vitals_diastolic_bp", 85},  {"vitals_pulse_rate", 80},
                     {"vitals_spo2", 97},          {"vitals_weight_kg", 70.5},
                     {"vitals_blood_glucose", 110}};
  struct Case {
    const char* name;
    Json patient;
    // Empty means the visit has no vitals record, which is a different input from a record whose
    // fields are missing.
    std::optional<Json> vitals;
    QStringList expected;
  };
  // The record's whole weight 64 and head circumference 34 come out as 64.0 kg and 34.0 cm, while
  // whole pressures, pulse and SpO2 show no decimal point. With only a systolic of 120 the text is
  // 120/ with nothing after the slash; --/-- appears when neither pressure is there. Glucose and
  // head circumference get no placeholder: without a value their tile is left out.
  const std::vector<Case> cases{
      {"nothing anywhere: five placeholders",
       Json::object(),
       std::nullopt,
       {u"--°C"_s, u"--/-- mmHg"_s, u"-- bpm"_s, u"--% SpO2"_s, u"-- kg"_s}},
      {"the summary's check-in vitals, a whole real keeping its point",
       Json{{"vitals_temperature", 37.0}, {"vitals_systolic_bp", 120}},
       std::nullopt,
       {u"37.0°C"_s, u"120/ mmHg"_s, u"-- bpm"_s, u"--% SpO2"_s, u"-- kg"_s}},
      {"the record wins, glucose and head circumference follow",
       summary,
       Json{{"temperature", 38.5}, {"pulse_rate", 92}, {"head_circumference_cm", 34}},
       {u"38.5°C"_s, u"130/85 mmHg"_s, u"92 bpm"_s, u"97% SpO2"_s, u"70.5 kg"_s, u"110 mg/dL"_s,
        u"HC: 34.0 cm"_s}},
      {"a blood-pressure text without systolic or diastolic",
       Json::object(),
       Json{{"bp", "118/76"}, {"spo2", 99}, {"weight_kg", 64}},
       {u"--°C"_s, u"118/76 mmHg"_s, u"-- bpm"_s, u"99% SpO2"_s, u"64.0 kg"_s}},
      {"pressures of the record joined when it has no text",
       Json::object(),
       Json{{"systolic_bp", 140}, {"diastolic_bp", 90}, {"blood_glucose", 95.5}},
       {u"--°C"_s, u"140/90 mmHg"_s, u"-- bpm"_s, u"--% SpO2"_s, u"-- kg"_s, u"95.5 mg/dL"_s}},
  };
  for (const Case& c : cases) {
    std::optional<VisitVitals> vitals;
    if (c.vitals) vitals = VisitVitals::fromJson(*c.vitals);
    // Comparing whole lists also pins the order and the number of tiles, not just their texts.
    EXPECT_EQ(tileTexts(c.patient, vitals), c.expected) << c.name;
  }
}

TEST(PatientPanelFactsTest, IdentifierNameLetterAndAlerts) {
  const PatientPanelFacts none = PatientPanelFacts::of(Json{{"full_name", "Patient #7"}});
  // This P is the first letter of the name Patient #7; for the empty name below, P is the fallback
  // letter.
  EXPECT_EQ(none.avatarLetter, u"P"_s);
  EXPECT_EQ(none.patientId, QString());
  EXPECT_FALSE(none.hasAlerts);
  EXPECT_FALSE(none.dateOfBirth);

  const PatientPanelFacts byId =
      PatientPanelFacts::of(Json{{"id", 42}, {"full_name", "mona"}, {"special_notes", "DNR"}});
  // A numeric id is turned into text, and id stands in when patient_id is missing. The avatar
  // letter is upper-cased, so mona gives M.
  EXPECT_EQ(byId.patientId, u"42"_s);
  EXPECT_EQ(byId.avatarLetter, u"M"_s);
  EXPECT_TRUE(byId.hasAlerts);  // a special note alone counts

  const PatientPanelFacts unnamed = PatientPanelFacts::of(Json{{"full_name", ""}});
  EXPECT_EQ(unnamed.avatarLetter, u"P"_s);
  EXPECT_EQ(PatientPanelFacts::of(Json::object()).name, u"Unknown Patient"_s);
  // The slash inside the identifier has to be escaped, or p/9 would split into two path segments.
  // The path is relative; the tests below see it on the server under /api/.
  EXPECT_EQ(updateAlertsPath(u"p/9"_s), u"doctor/patient/p%2F9/update-alerts/"_s);
}

// Offers two set-ups: panel() for actions that need the panel alone, and openScreen() for tests
// that also look at the workspace's state or its reloads.
class PatientPanelTest : public test::NotesPanelTest {
 protected:
  // The settings, printer and page opener are process-wide, so they are put back before the base
  // class tears down; the installed opener captures this fixture and must not outlive it. A filled
  // savedSettings is the sign that printThroughServer() ran and that there is something to
  // restore.
  void TearDown() override {
    if (savedSettings) {
      setAppSettings(*savedSettings);
      setA4PrintService(std::move(previousPrinter));
      setPrintPageOpener(std::move(previousOpener));
    }
    NotesPanelTest::TearDown();
  }

  WorkspacePatientPanel& panel(const Json& patient) {
    // The window is the parent and so owns the panel, which is why nothing here deletes it. The 7
    // is the appointment that the telemedicine button later opens.
    auto* built = new WorkspacePatientPanel(
        patient, 7, std::nullopt, [this] { return router.get(); }, &window);
    built->setGeometry(0, 0, 800, 320);
    built->show();
    return *built;
  }
  // Answers the load of appointment 7 with the given patient and returns once the form is filled,
  // so callers start from a panel that shows the summary. Any answer for a later action can be
  // registered after this call.
  ClinicalWorkspaceScreen& openScreen(const ServerJson& patient) {
    server.on(
        "GET", workspaceUrl(7),
        Reply::success({{"record", {{"id", 70}, {"appointment_id", 7}}}, {"patient", patient}}));
    screen = new ClinicalWorkspaceScreen(7, router.get(), &window);
    screen->setGeometry(0, 0, 820, 1000);
    screen->show();
    // EXPECT is needed here because the ASSERT macros return without a value, which a function
    // returning a reference cannot do.
    EXPECT_TRUE(test::waitUntil([this] { return screen->isFormFilled(); }));
    return *screen;
  }
  // The panel the screen built last (the ones it replaced go later).
  WorkspacePatientPanel* currentPanel() const {
    const auto panels = screen->findChildren<WorkspacePatientPanel*>();
    return panels.isEmpty() ? nullptr : panels.last();
  }
  // Looks the chip up anew on each call because the screen replaces its panels, so a pointer kept
  // from before a change could belong to an old one. A panel must exist already.
  QPushButton* chip() const { return currentPanel()->findChild<QPushButton*>(u"alertsChip"_s); }
  // Must run before the print button is clicked, and once per test: a second call would save the
  // replaced settings, printer and opener as the ones to restore.
  void printThroughServer() {
    savedSettings = appSettings();
    AppSettings settings = *savedSettings;
    settings.serverBaseUrl = server.baseUrl();
    setAppSettings(settings);
    previousPrinter = setA4PrintService(printer);
    // The address is taken by value so that the coroutine's frame holds its own copy. Returning
    // false reports that the page did not open.
    previousOpener = setPrintPageOpener([this](QString address) -> QCoro::Task<bool> {
      opened << address;
      co_return false;
    });
  }

  // Owned by the window; stays null in tests that build the panel alone.
  ClinicalWorkspaceScreen* screen = nullptr;
  test::ScopedUrlLauncher launcher;
  std::optional<AppSettings> savedSettings;
  std::shared_ptr<test::RecordingA4PrintService> printer =
      std::make_shared<test::RecordingA4PrintService>();
  std::shared_ptr<A4PrintService> previousPrinter;
  PrintPageOpener previousOpener;
  QStringList opened;
};

// Nothing waits for the 503 before the first checks: the panel has to stand without a summary,
// taking its name from appointment number 7.
TEST_F(PatientPanelTest, WithoutASummaryTheAppointmentNamesThePatient) {
  server.on("GET", workspaceUrl(7), Reply::error(503, u"down"_s));
  screen = new ClinicalWorkspaceScreen(7, router.get(), &window);
  screen->show();
  WorkspacePatientPanel* shownPanel = currentPanel();
  ASSERT_NE(shownPanel, nullptr);
  EXPECT_EQ(shownPanel->findChild<QLabel*>(u"patientName"_s)->text(), u"Patient #7"_s);
  EXPECT_EQ(shownPanel->findChild<QLabel*>(u"patientAvatar"_s)->text(), u"P"_s);
  // Missing details get no widget at all, so the lookup returns null rather than an empty label.
  EXPECT_EQ(shownPanel->findChild<QWidget*>(u"patientPhone"_s), nullptr);
  EXPECT_EQ(shownPanel->findChild<QWidget*>(u"patientBirthDate"_s), nullptr);
  EXPECT_FALSE(chip()->property("hasAlerts").toBool());
  EXPECT_EQ(shownPanel->findChildren<QLabel*>(u"triageValue"_s).size(), 5);

  // The alerts sheet saves nothing for a patient without an identifier.
  chip()->click();
  ASSERT_NE(shown<SafetyAlertsSheet>(), nullptr);
  // Without an identifier there is no patient to post to, so the save closes the sheet, queues
  // nothing and shows no message. Awaiting save() directly means these absences can be checked as
  // soon as it returns.
  test::await(shown<SafetyAlertsSheet>()->save());
  EXPECT_EQ(shown<SafetyAlertsSheet>(), nullptr);
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_TRUE(messages->shown.empty());
}

TEST_F(PatientPanelTest, AnIdWithoutPatientIdServesTheProfileAndTheChipTurnsRedForAnAlert) {
  WorkspacePatientPanel& shownPanel = panel(Json{{"id", "p/9"},
                                                 {"full_name", "Mona"},
                                                 {"phone", "+967 777"},
                                                 {"date_of_birth", "1990-02-01"},
                                                 {"special_notes", "Needs interpreter"}});
  EXPECT_TRUE(shownPanel.findChild<QPushButton*>(u"alertsChip"_s)->property("hasAlerts").toBool());
  EXPECT_NE(shownPanel.findChild<QWidget*>(u"patientPhone"_s), nullptr);
  EXPECT_NE(shownPanel.findChild<QWidget*>(u"patientBirthDate"_s), nullptr);
  shownPanel.findChild<QPushButton*>(u"profileButton"_s)->click();
  // The location keeps the escaped form while the route's parameter is decoded back to p/9, so the
  // identifier survives the trip through the router.
  EXPECT_EQ(router->location(), u"/patients/p%2F9"_s);
  EXPECT_EQ(router->currentPage().state.params.at(u"id"_s), u"p/9"_s);
  shownPanel.findChild<QPushButton*>(u"telemedButton"_s)->click();
  EXPECT_EQ(router->location(), u"/telemedicine/7"_s);
  shownPanel.findChild<QPushButton*>(u"chatButton"_s)->click();
  ASSERT_TRUE(test::waitUntil([&] { return !launcher->opened.isEmpty(); }));
  // The plus sign and the space are dropped from the number: +967 777 becomes 967777. Only the end
  // of the address is pinned.
  EXPECT_TRUE(launcher->opened[0].endsWith(u"967777"_s)) << launcher->opened[0].toStdString();
}

TEST_F(PatientPanelTest, AlertsSavedOfflineAreQueuedAndTheChipFollows) {
  openScreen({{"id", "p-9"}, {"full_name", "Mona"}, {"allergies", ""}});
  EXPECT_FALSE(chip()->property("hasAlerts").toBool());
  // Dropping the connection leaves the write without any answer, which is the case that goes to
  // the outbox; the 400 in the next test is an answer and queues nothing.
  server.on("POST", u"/api/doctor/patient/p-9/update-alerts/"_s, Reply::drop());
  chip()->click();
  SafetyAlertsSheet* sheet = shown<SafetyAlertsSheet>();
  ASSERT_NE(sheet, nullptr);
  sheet->allergiesField()->setText(u" Penicillin "_s);
  QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
  // The save is still under way when the click returns, so the busy state can be seen before the
  // wait below lets it finish. The disabled button keeps a second click from sending the alerts
  // twice.
  EXPECT_TRUE(sheet->isSaving());
  EXPECT_FALSE(sheet->saveButton()->isEnabled());
  ASSERT_TRUE(test::waitUntil([&] { return shown<SafetyAlertsSheet>() == nullptr; }));

  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, u"doctor/patient/p-9/update-alerts/"_s);
  EXPECT_EQ(outbox->writes[0].priority, 90);
  EXPECT_EQ(outbox->writes[0].payload["allergies"], " Penicillin ");  // as typed
  // A field left untouched is sent as an empty text, not omitted.
  EXPECT_EQ(outbox->writes[0].payload["chronic_conditions"], "");
  // The workspace's own state takes the queued text at once, although the server has not accepted
  // it. The chip is then polled, since it has to be found again in the rebuilt panel.
  EXPECT_EQ(screen->notifier().state().patient->at("allergies"), " Penicillin ");
  ASSERT_TRUE(test::waitUntil([&] { return chip() && chip()->property("hasAlerts").toBool(); }));
  ASSERT_FALSE(messages->shown.empty());
  EXPECT_EQ(messages->texts().back(), write_texts::queued.ar) << "kept here, not updated";
}

TEST_F(PatientPanelTest, RefusedAlertsKeepTheSheetAndTheSummary) {
  openScreen({{"patient_id", "p-9"}, {"full_name", "Mona"}, {"allergies", "Latex"}});
  server.on("POST", u"/api/doctor/patient/p-9/update-alerts/"_s,
            Reply::error(400, u"Alerts are locked"_s));
  chip()->click();
  SafetyAlertsSheet* sheet = shown<SafetyAlertsSheet>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->allergiesField()->text(), u"Latex"_s);
  sheet->allergiesField()->setText(QString());
  test::await(sheet->save());
  // The very same sheet is still open, no longer busy, so the doctor can correct the entry and try
  // again. The summary keeps Latex even though the field was emptied: a refused change never
  // reaches the state.
  EXPECT_EQ(shown<SafetyAlertsSheet>(), sheet);
  EXPECT_FALSE(sheet->isSaving());
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_EQ(screen->notifier().state().patient->at("allergies"), "Latex");
  ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_TRUE(messages->texts().back().contains(u"Alerts are locked"_s));
}

TEST_F(PatientPanelTest, ABlankResetSendsAnEmptyPasswordAndOpensTheLinkAfterTheReply) {
  server.on(
      "POST", u"/api/doctor/patient/p-9/reset-password/"_s,
      Reply::success({{"wa_url", "https://wa.me/967777?text=PIN%20123456"}, {"pin", "123456"}})
          .after(150ms));
  panel(Json{{"patient_id", "p-9"}, {"full_name", "Mona"}})
      .findChild<QPushButton*>(u"authButton"_s)
      ->click();
  auto* reset = dialogShown<PortalPasswordResetDialog>();
  ASSERT_NE(reset, nullptr);
  QTest::mouseClick(reset->resetButton(), Qt::LeftButton);
  EXPECT_TRUE(reset->isResetting());
  EXPECT_NE(dialogShown<PortalPasswordResetDialog>(), nullptr);  // busy until the reply
  ASSERT_TRUE(test::waitUntil([&] { return !launcher->opened.isEmpty(); }));
  EXPECT_EQ(dialogShown<PortalPasswordResetDialog>(), nullptr);
  const auto sent = server.received("POST", u"/api/doctor/patient/p-9/reset-password/"_s);
  ASSERT_EQ(sent.size(), 1);
  // A blank field still sends the key, with an empty text; the reply then carries a PIN.
  EXPECT_EQ(sent[0].json(), (ServerJson{{"new_password", ""}}));
  // The link is launched exactly as received, with %20 neither decoded nor escaped again.
  EXPECT_EQ(launcher->opened, QStringList{u"https://wa.me/967777?text=PIN%20123456"_s});
}

TEST_F(PatientPanelTest, ARefusedLinkIsLoggedWithoutTheCredentialsInItsQuery) {
  server.on("POST", u"/api/doctor/patient/p-9/reset-password/"_s,
            Reply::success({{"wa_url", "javascript://x/?pin=654321"}}));
  panel(Json{{"patient_id", "p-9"}, {"full_name", "Mona"}})
      .findChild<QPushButton*>(u"authButton"_s)
      ->click();
  auto* reset = dialogShown<PortalPasswordResetDialog>();
  ASSERT_NE(reset, nullptr);
  reset->passwordField()->setText(u"9876"_s);
  // Awaiting reset() rather than clicking means the whole action is over here, so the empty
  // launcher list is a result and not merely an early look.
  test::await(reset->reset());
  const auto sent = server.received("POST", u"/api/doctor/patient/p-9/reset-password/"_s);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].json(), (ServerJson{{"new_password", "9876"}}));
  EXPECT_TRUE(launcher->opened.isEmpty());
  const QStringList warnings = log.messages(LogLevel::warning);
  // Without a warning to look at, the loop below would pass with nothing checked.
  ASSERT_FALSE(warnings.isEmpty());
  // The logged address stops before the query: scheme, host and path stay for diagnosis, while the
  // PIN after the question mark must appear in no warning or error.
  EXPECT_TRUE(warnings.join(u'\n').contains(u"Could not launch web URL: javascript://x/"_s));
  for (const QString& line : warnings + log.messages(LogLevel::error))
    EXPECT_FALSE(line.contains(u"654321"_s)) << line.toStdString();
}

TEST_F(PatientPanelTest, AFailedDossierPrintSaysSo) {
  // The message is compared word for word below, so the language has to be fixed first.
  test::await(LocaleNotifier::instance().setLanguage(u"en"_s));
  printThroughServer();
  server.on("GET", u"/clinic/print/patient-dossier/p-9/"_s,
            Reply::text(200, "<html></html>", "text/html"));
  panel(Json{{"id", "p-9"}, {"full_name", "Mona"}})
      .findChild<QPushButton*>(u"dossierButton"_s)
      ->click();
  ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
  // The opener receives the full address, server base included, and returns false; the single
  // message that follows reports that failure.
  EXPECT_EQ(opened, QStringList{server.baseUrl() + u"/clinic/print/patient-dossier/p-9/"_s});
  EXPECT_EQ(messages->texts(), QStringList{u"Failed to print document. Check network."_s});
}

TEST_F(PatientPanelTest, EditTakesTheVitalsAndTheirSaveReloadsTheWorkspace) {
  openScreen({{"patient_id", "p-9"}, {"full_name", "Mona"}});
  DialogArguments given;
  // This opener stands in for the vitals sheet and only records its arguments, so the test can
  // play the sheet's part and call onSaved itself. It writes to a local variable and is only
  // usable within this test.
  featureDialogRegistry().addOpener(
      u"openVitalsPanelSheet"_s,
      [&given](QWidget*, const DialogArguments& arguments) { given = arguments; });
  // Counted before the click as a baseline, so that the wait at the end looks for one further load
  // and not for a fixed total.
  const int loads = static_cast<int>(server.received("GET", workspaceUrl(7)).size());
  currentPanel()->findChild<QPushButton*>(u"editVitalsButton"_s)->click();
  EXPECT_EQ(given.integer(u"appointmentId"_s), 7);
  EXPECT_EQ(given.text(u"module"_s), u"comprehensive"_s);
  EXPECT_EQ(given.text(u"patientName"_s), u"Mona"_s);
  const std::function<void()> onSaved = given.callback(u"onSaved"_s);
  // Calling an empty std::function throws, so the callback is checked first.
  ASSERT_TRUE(onSaved);
  onSaved();
  ASSERT_TRUE(test::waitUntil([&] {
    return static_cast<int>(server.received("GET", workspaceUrl(7)).size()) == loads + 1;
  }));
}

}  // namespace
}  // namespace hc
