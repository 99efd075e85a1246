// The workspace screen driven as a doctor would, over the loopback server:
// the route's argument, filling the form, the save and its flow, the save
// bar, the orders tab's lists and the past-visits timeline.

#include "features/clinical/ui/clinical_workspace_screen.h"
#include "features/clinical/ui/past_visits_timeline.h"
#include "features/clinical/ui/workspace_orders_tab.h"

#include "clinical_workspace_fixture.h"
#include "core/app_settings.h"
#include "core/offline/write_report.h"
#include "core/print/a4_document_printer.h"
#include "core/print/a4_print_service.h"
#include "core/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/clinical/state/clinical_workspace_provider.h"
#include "features/clinical/state/consultation_form.h"
#include "features/clinical/workspace_registration.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/recording_a4_print_service.h"
#include "support/recording_message_bar.h"
#include "support/test_output.h"

#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Drives the real workspace screen by clicks and text against the loopback server, then checks the
// requests sent, the messages shown and the router's pages. The base fixture stacks the workspace
// page on the dashboard, so a finished save shows as two pages becoming one. Tests put local data
// and server replies in place before open(), because the screen reads its visit while it is being
// built. Later fixtures add the lookup of order lists, a recording printer and browser opener, and
// a theme for pictures. Teardown destroys the screen before the providers, and those before the
// repository and client.
const QString kTodayUrl = u"/api/doctor/appointments/today/"_s;

class WorkspaceScreenTest : public test::WidgetTest, public test::ClinicalWorkspaceServer {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    testing::installClinicalWorkspaceProvider(
        makeClinicalWorkspaceProvider([this] { return dependencies(); }));
    hc::testing::installDoctorDashboardProvider(std::make_unique<DoctorDashboardProvider>(
        [this] {
          return std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
              .repository = repository, .session = session, .clock = clock});
        },
        QString()));
    // The workspace is pushed over the dashboard, giving two pages. Tests read the outcome of a
    // save from this count: 1 means the screen closed itself, 2 means it stayed.
    router = std::make_unique<Router>(appRouterConfig({{true, u"DOCTOR"_s}, {}, std::nullopt}));
    router->go(u"/doctor/dashboard"_s);
    router->push(u"/doctor/workspace/7"_s);
  }
  void TearDown() override {
    // The order matters. The screen uses the provider and the router, so it goes first, and its
    // posted deletions run before the providers are removed. tearDownWorkspace() then expects the
    // fixture to be the last holder of the repository and the client, which a surviving notifier
    // would prevent.
    screen.reset();
    flushDeletes();
    testing::installClinicalWorkspaceProvider(nullptr);
    hc::testing::installDoctorDashboardProvider(nullptr);
    flushDeletes();
    tearDownWorkspace();
    WidgetTest::TearDown();
  }

  ClinicalWorkspaceScreen& open(qint64 appointmentId = 7) {
    // A new screen is built before the assignment destroys an earlier one, so for a moment both
    // exist. A test that opens twice and wants the first gone resets it beforehand.
    screen = std::make_unique<ClinicalWorkspaceScreen>(appointmentId, router.get());
    screen->resize(900, 1000);
    screen->show();
    // A function that returns a value cannot use ASSERT, so a window that is not exposed is
    // reported here and the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    return *screen;
  }
  QString text(const char* key) const { return screen->field(key)->toPlainText(); }
  QPushButton* saveButton() const { return screen->findChild<QPushButton*>(u"saveButton"_s); }
  void selectTab(int index) {
    screen->findChild<QTabBar*>(u"workspaceTabs"_s)->setCurrentIndex(index);
  }
  // Until the server's workspace (serverWorkspace) was applied.
  bool waitForServerRecord() {
    return test::waitUntil([this] {
      // The patient's name is the sign, not the record, because a record may already be there from
      // local storage. In the tests that wait here the local data has no patient name.
      const std::optional<Json>& patient = screen->notifier().state().patient;
      return patient && textOr(*patient, "full_name") == u"Mona Hassan"_s;
    });
  }

  test::ScopedMessageBar messages;
  std::unique_ptr<Router> router;
  std::unique_ptr<ClinicalWorkspaceScreen> screen;
};

// Only the diagnosis varies between callers. The patient's name has to match the one
// waitForServerRecord() looks for, or that wait runs out.
ServerJson serverWorkspace(const char* diagnosis) {
  return ServerJson{{"record",
                     {{"id", 70},
                      {"appointment_id", 7},
                      {"primary_diagnosis", diagnosis},
                      {"history_of_present_illness", "Knee pain for a week"},
                      {"loss_of_function", "Cannot climb stairs"}}},
                    {"patient", {{"patient_id", "p-9"}, {"full_name", "Mona Hassan"}}}};
}

TEST_F(WorkspaceScreenTest, TheRouteGivesItsAppointmentAndAnUnreadablePathGivesZero) {
  ScreenRegistry screens;
  FeatureDialogRegistry dialogs;
  registerClinicalWorkspace(screens, dialogs);
  for (const auto& [location, expected] : {std::pair{u"/doctor/workspace/abc"_s, qint64{0}},
                                           std::pair{u"/doctor/workspace/12"_s, qint64{12}}}) {
    router->push(location);
    std::unique_ptr<QWidget> built(
        (*screens.find(u"ClinicalWorkspaceScreen"_s))({*router, router->currentPage()}));
    auto* workspace = qobject_cast<ClinicalWorkspaceScreen*>(built.get());
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->appointmentId(), expected);
    EXPECT_EQ(workspace->panelPatient()["full_name"], "Patient #" + std::to_string(expected));
  }
  // The same screen can be built as a dialog, where the visit comes as a number in the arguments
  // and not from a path.
  std::unique_ptr<QWidget> embedded(
      (*dialogs.findDialog(u"ClinicalWorkspaceScreen"_s))(DialogArguments{{{u"visitId"_s, 31}}}));
  EXPECT_EQ(qobject_cast<ClinicalWorkspaceScreen*>(embedded.get())->appointmentId(), 31);
}

TEST_F(WorkspaceScreenTest, AStoredRecordFillsTheFormOnceAndLaterRecordsLeaveIt) {
  storeClinicalWorkspace(7, parseJson(R"({"record": {"id": 70, "primary_diagnosis": "Sprain",
      "temperature": 38.5, "loss_of_function": "Partial"}})"));
  server.on("GET", workspaceUrl(7), Reply::success(serverWorkspace("Meniscus tear")));
  open();
  EXPECT_EQ(text("primary_diagnosis"), u"Sprain"_s);
  EXPECT_EQ(text("temperature"), u"38.5"_s);  // a number shows its text form
  // Waiting for the server's patient shows that the reply has reached the state. Without it the
  // unchanged diagnosis below could simply mean that the reply was still on its way.
  ASSERT_TRUE(waitForServerRecord());
  EXPECT_EQ(screen->notifier().state().patient->at("full_name"), "Mona Hassan");
  EXPECT_EQ(text("primary_diagnosis"), u"Sprain"_s);
}

TEST_F(WorkspaceScreenTest, AFormFilledFromTheCachedAppointmentTakesTheServersRecordOnce) {
  cache().put(u"appointments"_s,
              parseJson(R"([{"id": 7, "status": "with_doctor", "chief_complaint": "Knee"}])"));
  server.on("GET", workspaceUrl(7), Reply::success(serverWorkspace("Meniscus tear")));
  open();
  // The cached row has no diagnosis, so its complaint fills the field for now. Unlike a stored
  // record, such a stopgap gives way to the server's record.
  EXPECT_EQ(text("primary_diagnosis"), u"Knee"_s);
  ASSERT_TRUE(waitForServerRecord());
  EXPECT_EQ(text("primary_diagnosis"), u"Meniscus tear"_s);
  EXPECT_EQ(text("loss_of_function"), u"Cannot climb stairs"_s);
}

TEST_F(WorkspaceScreenTest, WhatTheDoctorTypedIsNeverOverwritten) {
  cache().put(u"appointments"_s,
              parseJson(R"([{"id": 7, "status": "with_doctor", "chief_complaint": "Knee"}])"));
  // The delay lets the edits below happen before the reply is applied.
  server.on("GET", workspaceUrl(7), Reply::success(serverWorkspace("Meniscus tear")).after(300ms));
  open();
  screen->field("treatment_notes")->document()->setModified(true);
  screen->field("treatment_notes")->setPlainText(u"Ice"_s);
  // Setting the text from code leaves the document marked as unmodified, so the mark is set by
  // hand to stand for typing.
  screen->field("treatment_notes")->document()->setModified(true);
  ASSERT_TRUE(waitForServerRecord());
  // One edited field protects the whole form: the diagnosis was not touched, yet it keeps the
  // cached complaint and does not take "Meniscus tear".
  EXPECT_EQ(text("primary_diagnosis"), u"Knee"_s);
  EXPECT_EQ(text("treatment_notes"), u"Ice"_s);
}

TEST_F(WorkspaceScreenTest, ASaveSendsTheFormCompletesTheVisitAndCloses) {
  storeClinicalWorkspace(7, parseJson(R"({"record": {"id": 70, "appointment_id": 7,
      "loss_of_function": "Partial"}})"));
  // The delayed answer keeps the save under way for a while, so the stages after the click can be
  // told apart.
  server.on("POST", workspaceUrl(7), Reply::success(ServerJson::object()).after(200ms));
  server.on("POST", statusUrl(7), Reply::success(ServerJson::object()));
  server.on("GET", kTodayUrl, Reply::success({{"appointments", ServerJson::array()}}));
  open();
  screen->field("primary_diagnosis")->setPlainText(u"  Meniscus tear \n"_s);
  ASSERT_EQ(router->pages().size(), 2u);

  QTest::mouseClick(saveButton(), Qt::LeftButton);
  // The button is off as soon as the click returns, so a second click cannot start another save.
  EXPECT_FALSE(saveButton()->isEnabled());
  // Still disabled after the consultation's save, until the day is loaded.
  ASSERT_TRUE(test::waitUntil([this] { return !screen->notifier().state().isSaving; }));
  // isSaving covers the consultation's save alone, while completing the visit goes on after it.
  // The wait polls, so it may notice the end late, when the page has already closed; either
  // outcome is accepted.
  EXPECT_TRUE(screen->isCompleting() || router->pages().size() == 1u);
  ASSERT_TRUE(test::waitUntil([this] { return router->pages().size() == 1u; }));

  const auto sent = server.received("POST", workspaceUrl(7));
  ASSERT_EQ(sent.size(), 1);
  Json body = sent[0].json();
  // The identifier is taken out first and the other keys are counted. A field added to or dropped
  // from the request changes the 29.
  body.erase("offline_id");
  ASSERT_EQ(body.size(), 29u);
  EXPECT_EQ(body.begin().key(), "appointment_id");
  EXPECT_EQ(body["appointment_id"], 7);
  // The blanks and the line break around the typed text are trimmed before sending.
  EXPECT_EQ(body["primary_diagnosis"], "Meniscus tear");
  // A value that came from the stored record and was not edited is sent along with the typed ones.
  EXPECT_EQ(body["loss_of_function"], "Partial");
  // A field left empty is sent as empty text and not left out of the request.
  EXPECT_EQ(body["reflexes"], "");
  EXPECT_GE(server.received("GET", kTodayUrl).size(), 1);
  ASSERT_GE(messages->shown.size(), 2u);
  // Several messages may appear on the way, so only the last one has to be the final success.
  EXPECT_EQ(messages->texts().back(), u"تم حفظ الكشفية واعتماد المعاينة كـ (مكتملة) بنجاح!"_s);
  EXPECT_EQ(messages->last().duration, 3s);
  EXPECT_EQ(messages->last().background, successMessageColor());
}

TEST_F(WorkspaceScreenTest, ARefusedSaveKeepsTheFormAndGoesNoFurther) {
  server.on("POST", workspaceUrl(7), Reply::error(400, u"Record locked"_s));
  open();
  screen->field("primary_diagnosis")->setPlainText(u"Meniscus tear"_s);
  QTest::mouseClick(saveButton(), Qt::LeftButton);
  // The end of the attempt is awaited through isCompleting(), since on a refusal the page count
  // does not change.
  ASSERT_TRUE(test::waitUntil([this] { return !screen->isCompleting(); }));

  EXPECT_TRUE(saveButton()->isEnabled());
  EXPECT_EQ(router->pages().size(), 2u);
  EXPECT_EQ(text("primary_diagnosis"), u"Meniscus tear"_s);
  // The refusal ends the chain at its first step: the visit's status is not sent and the day's
  // list is not loaded again.
  EXPECT_TRUE(server.received("POST", statusUrl(7)).isEmpty());
  EXPECT_TRUE(server.received("GET", kTodayUrl).isEmpty());
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_EQ(screen->notifier().state().errorMessage, std::nullopt);  // cleared once shown
}

TEST_F(WorkspaceScreenTest, OfflineTheSaveCompletesLocallyAndCloses) {
  // The repository asks for this flag through a callback, so setting it here is enough to make the
  // coming save an offline one.
  offline = true;
  open();
  QTest::mouseClick(saveButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([this] { return router->pages().size() == 1u; }));
  EXPECT_TRUE(server.received("POST", workspaceUrl(7)).isEmpty());
  const QStringList shown = messages->texts();
  // Kept on this device: said so, never "saved & marked completed".
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0], write_texts::queued.ar);
  EXPECT_EQ(shown[1], write_texts::queued.ar);
}

TEST_F(WorkspaceScreenTest, TheSaveBarFadesAwayOnOtherTabsAndTakesNoClicks) {
  open();
  auto* bar = screen->findChild<QWidget*>(u"saveBar"_s);
  auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(bar->graphicsEffect());
  EXPECT_EQ(bar->height(), ClinicalWorkspaceScreen::kSaveBarHeight);
  // Arabic: the bar's end (left) keeps clear of the quick-action hub's button.
  EXPECT_EQ(bar->x(), floating_corner::kEndMargin);
  // Qt's right() is the last column inside the rectangle, hence the extra 1. For example, on a
  // screen 900 wide a bar ending at column 883 leaves 900 - 883 - 1 = 16 pixels. The bottom edge
  // is worked out the same way.
  EXPECT_EQ(screen->width() - bar->geometry().right() - 1, ClinicalWorkspaceScreen::kSaveBarMargin);
  EXPECT_EQ(screen->height() - bar->geometry().bottom() - 1,
            ClinicalWorkspaceScreen::kSaveBarMargin);

  selectTab(1);
  // The button is off at once, while the fade is still running, so a half-faded bar already takes
  // no clicks.
  EXPECT_FALSE(saveButton()->isEnabled());
  EXPECT_TRUE(bar->testAttribute(Qt::WA_TransparentForMouseEvents));
  ASSERT_TRUE(test::waitUntil([&] { return opacity->opacity() == 0.0; }));
  // Called directly, past the disabled button: the method itself also refuses to save while
  // another tab is shown.
  test::await(screen->saveAndComplete());
  EXPECT_TRUE(server.received("POST", workspaceUrl(7)).isEmpty());

  selectTab(0);
  EXPECT_TRUE(saveButton()->isEnabled());
  ASSERT_TRUE(test::waitUntil([&] { return opacity->opacity() == 1.0; }));
}

// --- the orders tab -----------------------------------------------------------

class WorkspaceOrdersTabTest : public WorkspaceScreenTest {
 protected:
  // Looks the list up at each call instead of keeping a pointer, so a test can ask again after an
  // action has changed the tab. The kind has to match the end of the widget's object name,
  // otherwise the result is null.
  WorkspaceOrdersList* list(const char* kind) {
    return screen->findChild<WorkspaceOrdersList*>(u"ordersList_"_s + QLatin1String(kind));
  }
};

TEST_F(WorkspaceOrdersTabTest, ListsShowTheirRowsPrintButtonsAndTheViewRules) {
  // The rows are picked for the rules below: one lab order is completed without a file and one has
  // a file, the radiology order is pending, the procedure has only an offline identifier, and
  // there is no device order at all.
  storeClinicalWorkspace(7, parseJson(R"({"record": {"id": 70},
      "prescriptions": [{"id": 42, "medication_name": "Amoxicillin"}],
      "lab_orders": [{"id": 5, "service_name": "CBC", "status_display": "Completed",
                      "report_file": ""},
                     {"id": 6, "service_name": "HbA1c", "status": "completed",
                      "report_file": "https://lab.test/6.pdf"}],
      "radiology_orders": [{"id": 8, "status": "pending"}],
      "procedures": [{"offline_id": "u-1", "name": "Suturing"}],
      "referrals": [{"id": 3}]})"));
  open();
  selectTab(1);

  EXPECT_NE(list("prescription")->findChild<QToolButton*>(u"printListButton"_s), nullptr);
  EXPECT_NE(list("lab")->findChild<QToolButton*>(u"printListButton"_s), nullptr);
  EXPECT_EQ(list("device")->findChild<QToolButton*>(u"printListButton"_s), nullptr);
  EXPECT_EQ(list("device")->findChild<QLabel*>(u"emptyLabel"_s)->text(), u"لا يوجد طلبات."_s);
  // Procedures and referrals have a row each and still no print button, so for them its absence is
  // not due to an empty list, as it might be for devices.
  EXPECT_EQ(list("procedure")->findChild<QToolButton*>(u"printListButton"_s), nullptr);
  EXPECT_EQ(list("referral")->findChild<QToolButton*>(u"printListButton"_s), nullptr);
  EXPECT_EQ(list("radiology")->findChild<QToolButton*>(u"viewResultButton"_s), nullptr);

  // A procedure added offline: no report and no delete until it is synchronised.
  for (const char* button : {"editReportButton", "printReportButton", "deleteButton"}) {
    auto* found = list("procedure")->findChild<QToolButton*>(QLatin1String(button));
    ASSERT_NE(found, nullptr) << button;
    EXPECT_FALSE(found->isEnabled()) << button;
  }

  const auto views = list("lab")->findChildren<QToolButton*>(u"viewResultButton"_s);
  // Both lab orders get a view button: "Completed" in status_display counts just as "completed" in
  // status does.
  ASSERT_EQ(views.size(), 2);
  // The empty report_file leads to a message, and the screen stays where it is. The second order
  // has a file, so its button opens the viewer's route.
  views[0]->click();
  EXPECT_EQ(messages->texts(), QStringList{u"لم يتم رفع ملف PDF لهذا الفحص بعد."_s});
  views[1]->click();
  EXPECT_EQ(router->currentPage().state.path, u"/lab/viewer"_s);
}

TEST_F(WorkspaceOrdersTabTest, DeletingARowRemovesItAndTellsTheServer) {
  storeClinicalWorkspace(7, parseJson(R"({"record": {"id": 70},
      "prescriptions": [{"id": 42, "medication_name": "Amoxicillin"}]})"));
  const QString deleteUrl = u"/api/doctor/workspace/delete-prescription-ajax/42/"_s;
  server.on("POST", deleteUrl, Reply::success(ServerJson::object()));
  open();
  selectTab(1);

  list("prescription")->findChild<QToolButton*>(u"deleteButton"_s)->click();
  // The old row's widgets are only scheduled for deletion, so they are cleared before looking at
  // the list.
  flushDeletes();
  // The row is gone before the test waits for the server's answer; the message, awaited next,
  // comes after it.
  EXPECT_NE(list("prescription")->findChild<QLabel*>(u"emptyLabel"_s), nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_EQ(server.received("POST", deleteUrl).size(), 1);
  EXPECT_EQ(messages->texts(), QStringList{u"تم حذف العنصر بنجاح."_s});
}

// The print buttons against the loopback server as the site: a PDF page goes
// to the print service, any other page to the browser, and a print that did
// not happen says so.
class WorkspacePrintTest : public WorkspaceOrdersTabTest {
 protected:
  void SetUp() override {
    WorkspaceOrdersTabTest::SetUp();
    savedSettings = appSettings();
    AppSettings settings = savedSettings;
    // Print pages are addressed from the application's settings, so these have to point at the
    // loopback server for its replies to be used.
    settings.serverBaseUrl = server.baseUrl();
    setAppSettings(settings);
    // The print code gets the fixture's own client from the locator. This adds a possible holder
    // of the client, which TearDown has to release.
    serviceLocator().registerLazySingleton<ApiClient>([this] { return client; });
    previousPrinter = setA4PrintService(printer);
    // Records the address and answers false, meaning the browser did not open. A page handed over
    // to the browser therefore counts as a failed print in these tests.
    previousOpener = setPrintPageOpener([this](QString address) -> QCoro::Task<bool> {
      opened << address;
      co_return false;
    });
  }
  void TearDown() override {
    setPrintPageOpener(std::move(previousOpener));
    setA4PrintService(std::move(previousPrinter));
    setAppSettings(savedSettings);
    screen.reset();
    flushDeletes();
    // The locator may hold the client, and the base teardown waits until the fixture is its only
    // holder, so the locator is emptied first.
    serviceLocator().clear();
    WorkspaceOrdersTabTest::TearDown();
  }
  QString page(const QString& path) const { return server.baseUrl() + path; }

  AppSettings savedSettings;
  std::shared_ptr<test::RecordingA4PrintService> printer =
      std::make_shared<test::RecordingA4PrintService>();
  std::shared_ptr<A4PrintService> previousPrinter;
  PrintPageOpener previousOpener;
  QStringList opened;
};

TEST_F(WorkspacePrintTest, ListsPrintTheirRecordsPageAndAFailedPrintSaysSo) {
  storeClinicalWorkspace(7, parseJson(R"({"record": {"id": 70},
      "prescriptions": [{"id": 42, "medication_name": "Amoxicillin"}],
      "lab_orders": [{"id": 5, "service_name": "CBC"}]})"));
  // The address has the record's number 70, not the visit's number 7.
  server.on("GET", "/clinic/print/prescription/70/",
            Reply::text(200, "%PDF-1.4 prescription", "application/pdf"));
  server.on("GET", "/clinic/print/lab/70/", Reply::text(200, "<html></html>", "text/html"));
  open();
  selectTab(1);

  list("prescription")->findChild<QToolButton*>(u"printListButton"_s)->click();
  ASSERT_TRUE(test::waitUntil([&] { return printer->jobs.size() == 1; }));
  EXPECT_EQ(printer->jobs[0].document, QByteArray("%PDF-1.4 prescription"));
  // A print that worked shows no message.
  EXPECT_TRUE(messages->shown.empty());

  // A web page goes to the browser; here it does not open.
  list("lab")->findChild<QToolButton*>(u"printListButton"_s)->click();
  ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_EQ(opened, QStringList{page(u"/clinic/print/lab/70/"_s)});
  EXPECT_EQ(messages->texts(), QStringList{u"تعذّرت طباعة المستند. تحقق من الشبكة."_s});
  // Still the one job from the prescriptions: the web page was not sent to the printer as well.
  EXPECT_EQ(printer->jobs.size(), 1u);
}

TEST_F(WorkspacePrintTest, AProcedureReportPrintsOnlyWhenTheServerHasItsPrintData) {
  storeClinicalWorkspace(7, parseJson(R"({"record": {"id": 70},
      "procedures": [{"id": 9, "name": "Suturing"}, {"id": 10, "name": "Biopsy"},
                     {"id": 11, "name": "Drainage"}]})"));
  // Each procedure gets another answer to the request for its print data: 9 succeeds, 10 is still
  // pending and 11 loses its connection. Only the first may go on to fetch the report page.
  server.on("GET", "/api/doctor/procedures/9/print-data/", Reply::success(ServerJson::object()));
  server.on("GET", "/clinic/print/procedure-report/9/",
            Reply::text(200, "%PDF-1.4 report", "application/pdf"));
  server.on("GET", "/api/doctor/procedures/10/print-data/",
            Reply::json(200, ServerJson{{"status", "pending"}}));
  server.on("GET", "/api/doctor/procedures/11/print-data/", Reply::drop());
  open();
  selectTab(1);
  const auto buttons = list("procedure")->findChildren<QToolButton*>(u"printReportButton"_s);
  ASSERT_EQ(buttons.size(), 3);

  buttons[0]->click();
  ASSERT_TRUE(test::waitUntil([&] { return printer->jobs.size() == 1; }));
  EXPECT_EQ(printer->jobs[0].document, QByteArray("%PDF-1.4 report"));

  // Print data that is not ready prints nothing and says nothing.
  buttons[1]->click();
  // Waits first for the request itself, so the pause that follows starts when the server has
  // already been asked.
  ASSERT_TRUE(test::waitUntil(
      [&] { return server.received("GET", "/api/doctor/procedures/10/print-data/").size() == 1; }));
  // Something that must not happen cannot be waited for, so the test allows a fixed time in which
  // a wrong request for the report could arrive.
  QTest::qWait(200);
  EXPECT_TRUE(server.received("GET", "/clinic/print/procedure-report/10/").isEmpty());

  // A request that fails is not silent.
  buttons[2]->click();
  ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"تعذّرت طباعة المستند. تحقق من الشبكة."_s});
  // The count is still 1, the report of procedure 9; neither of the other two reached the printer
  // or, as checked next, the browser.
  EXPECT_EQ(printer->jobs.size(), 1u);
  EXPECT_TRUE(opened.isEmpty());
}

// --- the timeline -------------------------------------------------------------

TEST_F(WorkspaceScreenTest, TheTimelineDrawsLinesBetweenEntriesAndButtonsPerIdentifier) {
  // Each record lacks something: the first has notes of blanks only, the second has no
  // appointment, and the third has neither a number of its own nor a date in its appointment.
  std::vector<Json> records = {
      parseJson(
          R"({"id": 1, "primary_diagnosis": "A", "appointment": {"id": 11, "date": "2026-01-02"},
                    "treatment_notes": "   "})"),
      parseJson(R"({"id": 2, "primary_diagnosis": "B", "treatment_notes": "Rest"})"),
      parseJson(R"({"appointment": {"id": 13}, "created_at": "2025-12-01T09:00:00"})")};
  PastVisitsTimeline timeline(records, [this] { return router.get(); });
  const auto entries = timeline.findChildren<QWidget*>(u"timelineEntry"_s);
  ASSERT_EQ(entries.size(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The line joins an entry to the next one, so with three entries the first two have it and the
    // last does not.
    EXPECT_EQ(entries[i]->findChild<QFrame*>(u"timelineLine"_s) != nullptr, i < 2);
  }
  // Notes made of blanks count as none, so no empty label is added.
  EXPECT_EQ(entries[0]->findChild<QLabel*>(u"visitNotes"_s), nullptr);
  EXPECT_EQ(entries[1]->findChild<QLabel*>(u"visitNotes"_s)->text(), u"Rest"_s);
  // Without an appointment date the creation time is used, cut to its day: "2025-12-01T09:00:00"
  // shows as "2025-12-01".
  EXPECT_EQ(entries[2]->findChild<QLabel*>(u"visitDate"_s)->text(), u"2025-12-01"_s);
  // The two buttons depend on different numbers. Viewing needs the appointment's, which the second
  // record lacks; printing needs the record's own, which the third lacks.
  EXPECT_EQ(entries[1]->findChild<QPushButton*>(u"viewRecordButton"_s), nullptr);
  EXPECT_NE(entries[1]->findChild<QPushButton*>(u"printReportButton"_s), nullptr);
  EXPECT_EQ(entries[2]->findChild<QPushButton*>(u"printReportButton"_s), nullptr);

  entries[0]->findChild<QPushButton*>(u"viewRecordButton"_s)->click();
  // The route is built from the appointment's number 11, not from the record's number 1.
  EXPECT_EQ(router->currentPage().state.path, u"/doctor/workspace/11"_s);

  // The empty router callback is enough here, because there is no entry with a button that could
  // call it.
  PastVisitsTimeline empty({}, {});
  EXPECT_NE(empty.findChild<QLabel*>(u"emptyTimeline"_s), nullptr);
  EXPECT_TRUE(empty.findChildren<QWidget*>(u"timelineEntry"_s).isEmpty());
}

}  // namespace
}  // namespace hc

namespace hc {
namespace {

// --- screenshots ----------------------------------------------------------------

class WorkspaceScreenshotTest : public WorkspaceScreenTest {
 protected:
  void SetUp() override {
    WorkspaceScreenTest::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
  }
  void TearDown() override {
    // The theme was applied to the whole application, so its parts are undone here before the
    // widget fixture's own teardown.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    WorkspaceScreenTest::TearDown();
  }
  // Taken while the fixture is being constructed, so before SetUp applies the theme; read any
  // later, these would hold the themed values.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
};

TEST_F(WorkspaceScreenshotTest, EachTabInBothLanguages) {
  // Gives each of the three tabs something to draw, including an offline procedure, whose buttons
  // are disabled, and two past visits dated in different ways.
  storeClinicalWorkspace(7, parseJson(R"({"record": {"id": 70, "primary_diagnosis": "Sprain"},
      "patient": {"patient_id": "p-9", "full_name": "Mona Hassan"},
      "prescriptions": [{"id": 42, "medication_name": "Amoxicillin 500 mg", "dose": "1 capsule",
                         "frequency": "every 8 hours", "duration": "7 days", "status": "dispensed"}],
      "lab_orders": [{"id": 5, "service_name": "CBC", "status": "completed",
                      "report_file": "https://lab.test/5.pdf"}],
      "procedures": [{"offline_id": "u-1", "name": "Suturing", "category": "Minor"}],
      "referrals": [{"id": 3, "target_doctor_name": "Salem", "status": "pending",
                     "urgency": "urgent"}],
      "past_records": [
        {"id": 1, "primary_diagnosis": "Essential hypertension",
         "treatment_notes": "Amlodipine 5 mg daily; review blood pressure in four weeks.",
         "appointment": {"id": 11, "date": "2025-11-02"}},
        {"id": 2, "primary_diagnosis": "Low back pain", "created_at": "2025-06-12T09:30:00"}]})"));
  for (const char* language : {"ar", "en"}) {
    // The language is chosen before the screen is built, and each language gets a screen of its
    // own.
    setLanguage(language);
    open();
    for (int tab = 0; tab < 3; ++tab) {
      selectTab(tab);
      // The save bar's fade ends before the picture.
      auto* fade = qobject_cast<QGraphicsOpacityEffect*>(
          screen->findChild<QWidget*>(u"saveBar"_s)->graphicsEffect());
      ASSERT_NE(fade, nullptr);
      // The bar belongs to the first tab: it has to reach full opacity there and zero on the other
      // two. On the first pass it may already be there, and the wait ends at once.
      EXPECT_TRUE(test::waitUntil([&] { return fade->opacity() == (tab == 0 ? 1.0 : 0.0); }));
      QCoreApplication::processEvents();
      // Tab and language go into the name, from workspace_tab0_ar to workspace_tab2_en, so the six
      // pictures do not overwrite each other.
      const QString path =
          test::saveScreenshot(*screen, u"clinical"_s,
                               u"workspace_tab%1_%2"_s.arg(tab).arg(QString::fromLatin1(language)));
      EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
    // Ends this screen before the next language is set, since open() alone would destroy it only
    // after building the new one.
    screen.reset();
    flushDeletes();
  }
}

}  // namespace
}  // namespace hc
