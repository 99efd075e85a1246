// Renders the practice's widgets in Arabic and English, light theme, into
// <build>/test-output/practice/ for people to look at.

#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/my_team_notifier.h"
#include "features/practice/ui/book_appointment_dialog.h"
#include "features/practice/ui/counter_report_dialog.h"
#include "features/practice/ui/doctor_dashboard_screen.h"
#include "features/practice/ui/emr_patient_directory_screen.h"
#include "features/practice/ui/manage_my_team_screen.h"
#include "features/practice/ui/patient_dossier_screen.h"
#include "features/practice/ui/patient_quick_summary_dialog.h"
#include "features/practice/ui/procedures_tariff_screen.h"
#include "features/practice/ui/quick_add_receptionist_dialog.h"
#include "features/practice/ui/quick_patient_search_dialog.h"
#include "features/practice/ui/referrals_card.h"

#include "core/network/api_client.h"
#include "core/offline/clinical_catalog_repository.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "fake_doctor_emr_repository.h"
#include "shell/auth/auth_notifier.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/cache_box_fixture.h"
#include "support/fake_auth_repository.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/loopback_server.h"
#include "support/test_output.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Renders the widgets over canned data and saves each one as an image; the assertions guard only
// that windows, loads and child widgets are ready, not how anything looks. A test fills the fake
// repository or a loopback server, loads through a notifier, then loops over Arabic and English.
// Inside the loop it sets the language first, builds fresh widgets over the notifier loaded
// earlier, sizes them and saves. The fixture owns the fake clock and repository the notifiers
// share, and it puts the application's look back after each test. Canned answers must be in place
// before the load that reads them.
class PracticeScreenshotTest : public test::WidgetTest {
 protected:
  // The brightness is set before the theme is read, so the theme applied to the application is the
  // light one whatever an earlier test left behind.
  void SetUp() override {
    WidgetTest::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
  }
  // The theme changes the application's palette and font: later tests get
  // the plain ones back.
  QPalette savedPalette = QApplication::palette();
  // Both saved values are member initialisers. They run when the fixture object is constructed,
  // which is before SetUp applies the theme, so they hold the look from before the test.
  QFont savedFont = QApplication::font();
  // Undoes SetUp and leaves the base class for last, so the application is back to its plain look
  // before the base tears down its own part. The style sheet is cleared rather than restored,
  // since no earlier one is saved.
  void TearDown() override {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    WidgetTest::TearDown();
  }

  // Fixture members outlive the locals of a test body, so notifiers and screens built there can
  // use this clock until they are destroyed.
  test::FakeClock clock;
  // Shared, so the test keeps a handle of its own and can still fill in answers after a notifier
  // has been given the repository, as the referrals test does.
  std::shared_ptr<test::FakeDoctorEmrRepository> repo =
      std::make_shared<test::FakeDoctorEmrRepository>();
};

// The inbox is loaded once and both languages draw the same notifier state, so the two sets of
// images differ by language and not by data.
TEST_F(PracticeScreenshotTest, ReferralsCardAndCounterReportDialog) {
  DoctorDashboardNotifier notifier(
      {.repository = repo, .session = SessionManager::instance(), .clock = clock});
  // The rows differ on purpose: one urgent with its doctor named, one with Arabic names and no
  // urgency, and one completed with no referring doctor. The last shows the placeholder doctor
  // name and has no reply button.
  repo->referrals = parseJson(R"({
    "incoming": [
      {"id": 1, "patient_name": "Huda Saleh", "referring_doctor_name": "Omar Nasser",
       "urgency": "urgent", "status": "pending"},
      {"id": 2, "patient_name": "علي عمر الحضرمي", "referring_doctor_name": "أمل سعيد",
       "status": "pending"},
      {"id": 3, "patient_name": "Mona Fadel", "status": "completed"}],
    "outgoing": [
      {"id": 4, "patient_name": "Saeed Ali", "target_doctor_name": "Khaled Yahya"}]})");
  test::await(notifier.loadReferrals());

  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    QWidget page;
    // Asks Qt to draw the page's background from the style sheet, so the card is pictured on a
    // themed page.
    page.setAttribute(Qt::WA_StyledBackground, true);
    page.resize(420, 360);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(16, 16, 16, 16);
    // The page is the card's parent and lives on the stack, so the card is deleted with it at the
    // end of each pass and the next language starts with a new one.
    column->addWidget(new ReferralsCard(notifier, &page));
    test::saveScreenshot(page, u"practice"_s, u"referrals_card_"_s + suffix);

    CounterReportDialog dialog(1, notifier);
    // expandedTo takes the larger value for width and height separately, so this sets a minimum
    // width and leaves the height to the hint. A hint of 400 x 300 becomes 460 x 300, and one of
    // 500 x 300 stays as it is.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(460, 0)));
    test::saveScreenshot(dialog, u"practice"_s, u"counter_report_dialog_"_s + suffix);
  }
}

TEST_F(PracticeScreenshotTest, DoctorDashboardWideAndNarrow) {
  // This date and the key into repo->days below must name the same day, since the appointments are
  // filed under that day alone. Change them together.
  clock.setNow(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
  test::ScopedAppClock scopedClock{clock};
  // Four appointments, one for each status pictured: with the doctor (with vitals and an allergy),
  // waiting, scheduled but marked offline, and completed. The kpis are canned too, not counted
  // from the list, so they have to be kept in step by hand: 4 in total, 2 pending (waiting and
  // scheduled) and 1 completed, with the patient who is with the doctor in neither of the last
  // two.
  repo->days[u"2026-01-15"_s] = parseJson(R"({
    "appointments": [
      {"id": 1, "queue_number": 1, "time_slot": "09:00", "status": "with_doctor",
       "patient": {"patient_id": "P-1", "full_name": "Huda Saleh", "phone": "777111222",
                   "allergies": "Penicillin"},
       "vitals_systolic_bp": 120, "vitals_diastolic_bp": 80, "vitals_pulse_rate": 76,
       "vitals_temperature": 37.0, "vitals_spo2": 98},
      {"id": 2, "queue_number": 2, "time_slot": "09:30", "status": "waiting",
       "patient": {"patient_id": "P-2", "full_name": "علي عمر الحضرمي", "phone": "733444555"}},
      {"id": 3, "queue_number": 3, "time_slot": "10:00", "status": "scheduled",
       "_is_offline": true,
       "patient": {"patient_id": "P-3", "full_name": "Mona Fadel", "phone": "711000999"}},
      {"id": 4, "queue_number": 4, "time_slot": "08:30", "status": "completed",
       "patient": {"patient_id": "P-4", "full_name": "Saeed Ali", "phone": "770123456"}}],
    "kpis": {"total_for_day": 4, "pending_count": 2, "completed_count": 1,
             "total_revenue": 15000}})");
  repo->referrals = parseJson(R"({
    "incoming": [{"id": 1, "patient_name": "Saeed Ali", "referring_doctor_name": "Omar Nasser",
                  "urgency": "urgent", "status": "pending"}],
    "outgoing": []})");
  DoctorDashboardNotifier notifier(
      {.repository = repo, .session = SessionManager::instance(), .clock = clock});
  auto authRepo = std::make_shared<test::FakeAuthRepository>();
  // The callback is a coroutine that finishes at once, so applying a user starts no further work
  // in this test.
  AuthNotifier auth(authRepo, SessionManager::instance(), nullptr,
                    [](std::optional<UserProfile>) -> QCoro::Task<> { co_return; });
  // Lets events already queued during construction run before the user is applied, so they cannot
  // come afterwards and disturb it.
  QCoreApplication::processEvents();
  UserProfile user;
  user.role = u"SURGEON"_s;
  user.fullName = u"Amal Saeed Hakimi"_s;
  user.isProfileIncomplete = true;
  auth.applyRegisteredUser(user);
  // The role given to the router repeats the one set on the user above. Keep the two equal, or the
  // routes and the signed-in user would disagree.
  Router router(appRouterConfig({{true, u"SURGEON"_s}, {}, std::nullopt}));
  // Both loads finish before the first screen is built, so all the pictures start from a filled
  // dashboard.
  test::await(notifier.loadDashboard());
  test::await(notifier.loadReferrals());

  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    // Two widths in two languages give four images, from doctor_dashboard_wide_ar to
    // doctor_dashboard_narrow_en. The name serves only for the file; the width is what changes the
    // layout.
    for (const auto& [name, width] : {std::pair{"wide", 1240}, std::pair{"narrow", 700}}) {
      DoctorDashboardScreen screen(
          {.router = router, .notifier = notifier, .auth = auth, .clock = clock});
      screen.resize(width, 1500);
      screen.show();
      // A failed ASSERT returns from the test at once, so no picture is saved of a window that
      // never appeared.
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
      // The condition is never true, so this is a fixed pause of 50 ms that lets the shown screen
      // settle. The result is ignored because it cannot be anything but a timeout.
      test::waitUntil([&] { return false; }, std::chrono::milliseconds(50));
      test::saveScreenshot(
          screen, u"practice"_s,
          u"doctor_dashboard_%1_%2"_s.arg(QLatin1String(name), QLatin1String(language)));
    }
  }
}

TEST_F(PracticeScreenshotTest, TeamScreenQuickAddAndCredentials) {
  auto authRepo = std::make_shared<test::FakeAuthRepository>();
  // Two ordinary members, one with an Arabic name, and a third flagged as an offline mock, so the
  // list is pictured with both kinds side by side.
  authRepo->roster = {{.id = 1,
                       .username = u"+967771100200"_s,
                       .email = u"sara@clinic.test"_s,
                       .fullName = u"Sara Al-Hakimi"_s},
                      {.id = 2,
                       .username = u"+967733445566"_s,
                       .email = u"fawaz@clinic.test"_s,
                       .fullName = u"فواز الشرعبي"_s},
                      {.id = 3,
                       .username = u"+967777123"_s,
                       .email = u"+967777123@local.invalid"_s,
                       .fullName = u"Amal"_s,
                       .isOfflineMock = true}};
  MyTeamNotifier team(authRepo);
  test::await(team.loadMyTeam());
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    ManageMyTeamScreen screen(&team);
    screen.resize(720, 640);
    test::saveScreenshot(screen, u"practice"_s, u"manage_my_team_"_s + suffix);

    HireStaffSheet sheet(team);
    // Unlike the dialogs below, the sheet gets exactly 560 in width even if its hint is wider;
    // only the height follows the hint.
    sheet.resize(560, sheet.sizeHint().height());
    test::saveScreenshot(sheet, u"practice"_s, u"hire_staff_sheet_"_s + suffix);

    // The next two dialogs take their language as a flag, so it is derived from the same loop
    // value that was passed to setLanguage. Otherwise one image could mix the two.
    const bool arabic = suffix == u"ar"_s;
    // Stands in for a source of random bytes: asked for 4 bytes it returns 4 equal ones, each 17.
    // Whatever the dialog derives from them is the same in each run, so the images can be
    // compared.
    QuickAddReceptionistDialog quick(arabic, &team,
                                     [](int count) { return QByteArray(count, char(17)); });
    quick.resize(quick.sizeHint().expandedTo(QSize(520, 0)));
    test::saveScreenshot(quick, u"practice"_s, u"quick_add_receptionist_"_s + suffix);

    // Built from fixed values instead of the result of the quick-add dialog, so nobody has to be
    // hired for this picture to appear.
    ReceptionistCredentialsDialog credentials(arabic, u"Amal Saleh"_s, u"+967777123456"_s,
                                              u"Xk7mPq2r"_s, nullptr);
    credentials.resize(credentials.sizeHint().expandedTo(QSize(460, 0)));
    test::saveScreenshot(credentials, u"practice"_s, u"receptionist_credentials_"_s + suffix);
  }
}

TEST_F(PracticeScreenshotTest, PatientDossierTabsQuickSearchAndSummary) {
  // Declared first and so destroyed last, after the client and the notifiers that are set up below
  // it.
  test::CacheBoxFixture boxes;
  test::LoopbackServer server;
  auto secure = std::make_shared<test::FakeSecureStorage>();
  // The token is stored before the session is built over the same storage, so it is there whenever
  // the session first reads it.
  secure->values.insert(session_keys::accessToken, u"access-1"_s);
  SessionManager session(secure);
  ApiClientConfig config;
  config.serverAddress = server.baseUrl();
  // The key comes from the test server itself, so the client and the server agree on it without a
  // second copy here.
  config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
  config.appVersion = [] { return u"1.0.0+1"_s; };
  config.clockOffset = [] { return qint64{0}; };
  // The config is moved from and must not be read after this line. The session and the clock are
  // declared earlier than the client, so they outlive this handle to it. The client is shared
  // because the dialogs below receive callables that each hold a copy.
  auto client = std::make_shared<ApiClient>(std::move(config), session, clock);
  // The answer has something for each of the four tabs, and most lists pair a finished entry with
  // an open one: a completed lab order with a report beside a pending one without. The policy's
  // expiry date is far ahead, so the picture does not change as real time passes.
  server.on("GET", u"/api/patients/demo-patient-2/"_s,
            test::Reply::success(test::ServerJson::parse(R"({
    "patient_id": "demo-patient-2", "full_name": "Mona Hassan", "phone": "777300400",
    "age": 31, "gender_display": "Female", "date_of_birth": "1995-02-11",
    "national_id": "01-2233-4455", "address": "Hadda Street", "governorate": "Sana'a",
    "allergies": "Penicillin", "chronic_conditions": "Type 2 diabetes",
    "special_notes": "Prefers morning visits",
    "insurances": [{"company": {"name": "Al-Amal Insurance"}, "policy_number": "POL-2026-0042",
                    "coverage_percentage": 80, "expiry_date": "2099-12-31"}],
    "appointments": [
      {"id": 501, "doctor_name": "Amal Saeed Hakimi", "date": "2026-01-15", "status": "completed"},
      {"id": 506, "doctor_name": "Omar Nasser", "date": "2026-01-20", "status": "scheduled"}],
    "prescriptions": [{"id": 31, "medication_name": "Metformin 500 mg", "dose": "1 x 2"},
                      {"id": 32, "medication_name": "Amoxicillin 500 mg", "dose": "1 x 3"}],
    "lab_orders": [{"id": 41, "service_name": "HbA1c", "status": "Completed",
                    "report_file": "https://files.test/41.pdf"},
                   {"id": 42, "service_name": "Lipid Profile", "status": "Pending"}],
    "radiology_orders": [{"id": 51, "service_name": "Chest X-Ray", "status": "Completed"},
                         {"id": 52, "service_name": "Abdominal Ultrasound", "status": "Pending"}]
  })")));
  // The summary dialog asks a different path from the dossier, so it needs its own answer. The
  // last and upcoming dates repeat the completed and the scheduled appointment above, which keeps
  // the two pictures of one patient consistent.
  server.on("GET", u"/api/patients/demo-patient-2/summary-ajax/"_s,
            test::Reply::success({{"full_name", "Mona Hassan"},
                                  {"patient_id", "demo-patient-2"},
                                  {"patient_id_short", "DEMO-PAT"},
                                  {"age", 31},
                                  {"gender", "Female"},
                                  {"total_visits", 4},
                                  {"chronic_conditions", "Type 2 diabetes"},
                                  {"allergies", "Penicillin"},
                                  {"last_visit_date", "2026-01-15"},
                                  {"upcoming_visit_date", "2026-01-20"}}));
  PatientDossierNotifier dossier(u"demo-patient-2"_s, client);
  test::await(dossier.load());
  // Awaiting the load shows only that it ended, not that it succeeded. Without this check a failed
  // request would be pictured as if it were the dossier.
  ASSERT_TRUE(dossier.state().dossier);

  // Filed under the query text, so the key must match the text passed to searchPatients below. The
  // second patient has an Arabic name, to show both scripts in one list.
  repo->searchResults[u"mona"_s] = {patientFromJson(Json{{"patient_id", "demo-patient-2"},
                                                         {"full_name", "Mona Hassan"},
                                                         {"phone", "777300400"},
                                                         {"gender_display", "Female"}}),
                                    patientFromJson(Json{{"patient_id", "demo-patient-7"},
                                                         {"full_name", "منى عبدالله"},
                                                         {"phone", "733111222"},
                                                         {"gender_display", "أنثى"}})};
  DoctorDashboardNotifier notifier(
      {.repository = repo, .session = SessionManager::instance(), .clock = clock});
  // The search is run on the notifier before the dialogs exist, so they open over its results
  // although nothing is typed into them.
  test::await(notifier.searchPatients(u"mona"_s));

  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    PatientDossierScreen screen(u"demo-patient-2"_s, nullptr, &dossier);
    screen.resize(560, 900);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    // The order must follow the tab bar, because the index both selects the tab and picks the word
    // for the file name: index 2 saves patient_dossier_diagnostics_ar or _en. A new tab needs a
    // name here and a higher loop bound.
    const char* tabs[] = {"overview", "timeline", "diagnostics", "meds"};
    for (int tab = 0; tab < 4; ++tab) {
      screen.tabBar()->setCurrentIndex(tab);
      // A fixed pause of 30 ms after the switch, since the condition is never true; it gives the
      // new tab time to lay itself out.
      test::waitUntil([] { return false; }, std::chrono::milliseconds(30));
      test::saveScreenshot(screen, u"practice"_s,
                           u"patient_dossier_%1_%2"_s.arg(QLatin1String(tabs[tab]), suffix));
    }

    QuickPatientSearchDialog search(notifier, {}, clock);
    search.resize(search.sizeHint());
    test::saveScreenshot(search, u"practice"_s, u"quick_patient_search_"_s + suffix);

    PatientQuickSummaryDialog summary(u"demo-patient-2"_s, u"Mona Hassan"_s,
                                      {.client = [client] { return client; }});
    // The dialog fetches its data by itself, and the answer comes back through the event loop. No
    // events are processed between its construction and this line, so the spy is listening before
    // the answer can arrive.
    QSignalSpy done(&summary, &PatientQuickSummaryDialog::loadFinished);
    ASSERT_TRUE(done.wait(5000));
    // Measured after the load, so the size hint covers the loaded content and not the waiting
    // state.
    summary.resize(summary.sizeHint().expandedTo(QSize(480, 0)));
    test::saveScreenshot(summary, u"practice"_s, u"patient_quick_summary_"_s + suffix);
  }
}

TEST_F(PracticeScreenshotTest, PatientDirectoryBookingAndTariffDirectory) {
  // The canned appointments are arranged around this day: one in the previous month, one on the
  // day itself and one five days later.
  clock.setNow(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
  test::ScopedAppClock scopedClock{clock};
  test::CacheBoxFixture boxes;
  test::LoopbackServer server;
  auto secure = std::make_shared<test::FakeSecureStorage>();
  secure->values.insert(session_keys::accessToken, u"access-1"_s);
  SessionManager session(secure);
  ApiClientConfig config;
  config.serverAddress = server.baseUrl();
  config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
  config.appVersion = [] { return u"1.0.0+1"_s; };
  config.clockOffset = [] { return qint64{0}; };
  auto client = std::make_shared<ApiClient>(std::move(config), session, clock);
  // Registers the client in the shared locator for code that looks it up there instead of being
  // handed it. The registration outlasts this scope and holds a copy of the client, so it is
  // cleared at the end of the test.
  serviceLocator().registerLazySingleton<ApiClient>([client] { return client; });
  // The scheduled appointment has no time while the completed ones do, and the list is not in date
  // order, so the preview is drawn from uneven data.
  server.on("GET", u"/api/patients/demo-patient-2/"_s,
            test::Reply::success(test::ServerJson::parse(R"({
    "patient_id": "demo-patient-2", "full_name": "Mona Hassan", "phone": "777300400",
    "age": 31, "gender_display": "Female", "date_of_birth": "1995-02-11",
    "allergies": "Penicillin", "chronic_conditions": "Type 2 diabetes",
    "appointments": [
      {"id": 501, "doctor_name": "Amal Saeed Hakimi", "date": "2026-01-15", "time": "09:00",
       "status": "completed"},
      {"id": 498, "doctor_name": "Omar Nasser", "date": "2025-12-02", "time": "11:30",
       "status": "completed"},
      {"id": 506, "doctor_name": "Omar Nasser", "date": "2026-01-20", "status": "scheduled"}]
  })")));
  server.on(
      "GET", u"/api/catalog/doctors/"_s,
      test::Reply::success(test::ServerJson::array(
          {{{"id", 7}, {"full_name", "Omar Nasser"}}, {{"id", 9}, {"full_name", "أمل سعيد"}}})));
  // The third procedure has neither an Arabic name nor a category, and it carries its amount as
  // text under "price" instead of as a number under "cost". It puts an incomplete entry beside two
  // full ones.
  server.on("GET", u"/api/catalog/essential-formulary/"_s,
            test::Reply::success({{"procedures",
                                   {{{"id", 1},
                                     {"name", "Wound suturing"},
                                     {"name_ar", "خياطة جرح"},
                                     {"category", "surgery_minor"},
                                     {"cost", 8500}},
                                    {{"id", 2},
                                     {"name", "Forearm cast"},
                                     {"name_ar", "تجبير الساعد"},
                                     {"category", "casting"},
                                     {"cost", 12000}},
                                    {{"id", 3}, {"name", "ECG recording"}, {"price", "4000"}}}}}));

  // Filed under the empty query, because the test never types into the directory: these are the
  // patients listed when it opens. The second has no age, governorate or medical notes, so a
  // sparse card is pictured beside a full one.
  repo->searchResults[QString()] = {
      patientFromJson(Json{{"patient_id", "demo-patient-2"},
                           {"full_name", "Mona Hassan"},
                           {"phone", "777300400"},
                           {"gender_display", "Female"},
                           {"age", 31},
                           {"governorate", "Sana'a"},
                           {"allergies", "Penicillin"},
                           {"chronic_conditions", "Type 2 diabetes"}}),
      patientFromJson(Json{{"patient_id", "demo-patient-7"},
                           {"full_name", "علي عمر الحضرمي"},
                           {"phone", "733111222"},
                           {"gender_display", "ذكر"}})};
  // Unlike the other tests, this one gives the notifier ways to reach the catalogue and the
  // client, both as callables that run when needed. The catalogue repository opens its cache boxes
  // by name, which is why the cache fixture is set up first.
  DoctorDashboardNotifier notifier(
      {.repository = repo,
       .session = SessionManager::instance(),
       .clock = clock,
       .catalogs =
           [client] {
             return std::make_shared<ClinicalCatalogRepository>(
                 client, [](const QString& name) { return openCacheBox(name); });
           },
       .client = [client] { return client; }});
  auto authRepo = std::make_shared<test::FakeAuthRepository>();
  AuthNotifier auth(authRepo, SessionManager::instance(), nullptr,
                    [](std::optional<UserProfile>) -> QCoro::Task<> { co_return; });
  QCoreApplication::processEvents();
  UserProfile user;
  user.role = u"DOCTOR"_s;
  user.fullName = u"Amal Saeed Hakimi"_s;
  user.clinicId = u"clinic-1"_s;
  user.facilityType = u"clinic"_s;
  // The user applied here is read again further down, where the tariff sheet's facility label is
  // made from it.
  auth.applyRegisteredUser(user);
  Router router(appRouterConfig({{true, u"DOCTOR"_s}, {}, std::nullopt}));
  // The duration is static and so shared by all directory screens. At zero a panel is at its final
  // size at once, and no image catches it halfway.
  EmrPatientDirectoryScreen::setPanelAnimationDuration(0);

  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    for (const auto& [name, width] : {std::pair{"wide", 1240}, std::pair{"narrow", 640}}) {
      EmrPatientDirectoryScreen screen(
          {.router = &router, .notifier = notifier, .auth = auth, .clock = clock});
      screen.resize(width, 820);
      screen.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
      // Both conditions are needed: not searching is also true before a search has begun, and
      // results alone could be left from the pass before while a new search is running.
      ASSERT_TRUE(test::waitUntil([&] {
        return !notifier.state().isSearching && !notifier.state().patientSearchResults.empty();
      }));
      QCoreApplication::processEvents();
      // The screen decides which branch runs, not the name in the file. A wide one is pictured
      // with a patient's preview open, a narrow one with its filters.
      if (screen.isWide()) {
        auto cards = screen.findChildren<AppCard*>(u"patientCard"_s);
        ASSERT_FALSE(cards.isEmpty());
        QTest::mouseClick(cards.front(), Qt::LeftButton);
        // The preview's content is created some time after the click, so its appearance is what
        // the test waits for.
        ASSERT_TRUE(test::waitUntil(
            [&] { return screen.findChild<QWidget*>(u"previewContent"_s) != nullptr; }));
      } else {
        screen.findChild<QToolButton*>(u"filterButton"_s)->click();
      }
      test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
      test::saveScreenshot(screen, u"practice"_s,
                           u"patient_directory_%1_%2"_s.arg(QLatin1String(name), suffix));
    }

    BookAppointmentDialog booking(u"demo-patient-2"_s, u"Mona Hassan"_s, false,
                                  {.notifier = notifier, .client = [client] { return client; }});
    // The spy is made only while the doctors are still loading. Had the signal already been sent,
    // it would not come again, and the wait would fail after its 5 seconds.
    if (booking.isLoadingDoctors()) {
      QSignalSpy loaded(&booking, &BookAppointmentDialog::doctorsLoaded);
      ASSERT_TRUE(loaded.wait(5000));
    }
    booking.resize(booking.sizeHint().expandedTo(QSize(520, 0)));
    test::saveScreenshot(booking, u"practice"_s, u"book_appointment_"_s + suffix);

    ProceduresTariffScreen tariff({.notifier = notifier, .auth = auth});
    tariff.resize(760, 720);
    tariff.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tariff));
    // Also guards the call to front() below, which needs at least one procedure. In the second
    // language the list is already filled, so the wait ends at once.
    ASSERT_TRUE(test::waitUntil([&] { return !notifier.state().procedures.empty(); }));
    QCoreApplication::processEvents();
    test::saveScreenshot(tariff, u"practice"_s, u"procedures_tariff_"_s + suffix);

    QuickTariffEditSheet sheet(notifier.state().procedures.front(),
                               tariffFacilityLabel(auth.state().user), {});
    // Applied before the sheet is measured, so whatever the first chip changes is included in the
    // size hint.
    sheet.applyChip(0);
    sheet.resize(sheet.sizeHint().expandedTo(QSize(560, 0)));
    test::saveScreenshot(sheet, u"practice"_s, u"tariff_quick_edit_"_s + suffix);
  }
  // Gives the static duration its normal value again, since later tests in the same process would
  // otherwise run without the animation.
  EmrPatientDirectoryScreen::setPanelAnimationDuration(
      EmrPatientDirectoryScreen::kPanelAnimationMs);
  // Deletes objects that were waiting on deleteLater now, while the client, session and server
  // they may use still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  clock.advance(std::chrono::milliseconds(0));
  // Drops the locator's hold on the client, so a later test cannot be handed one that points at
  // this test's server.
  serviceLocator().clear();
  test::waitUntil([&] { return client.use_count() == 1; });
}

}  // namespace
}  // namespace hc
