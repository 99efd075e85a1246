// The patient records of the practice: the dossier readers, the dossier
// notifier and screen against the loopback server, the clinical summary and
// the quick patient search.

#include "features/practice/data/patient_dossier.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/patient_dossier_notifier.h"
#include "features/practice/ui/patient_dossier_screen.h"
#include "features/practice/ui/patient_quick_summary_dialog.h"
#include "features/practice/ui/quick_patient_search_dialog.h"

#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "fake_doctor_emr_repository.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/debounced_search_field.h"
#include "shell/widgets/ui/icon_label_badge.h"
#include "shell/widgets/ui/insurance_card.h"
#include "shell/widgets/ui/round_icon_action.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/cache_box_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/fake_url_launcher.h"
#include "support/loopback_server.h"
#include "support/recording_message_bar.h"
#include "support/visible_text_scan.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// --- readers -----------------------------------------------------------------------

TEST(PatientDossierReaders, FollowTheirRulesAndFailOnWrongTypes) {
  // The insurance choice.
  auto policyOf = [](const char* text) {
    // Returns a copy of the optional policy, so each case can inspect it after the temporary
    // dossier is gone.
    return PatientDossier::fromJson(parseJson(text)).insurance;
  };
  // An empty list does not count as a choice: the reader falls through to the single insurance
  // object beside it.
  const auto fallback = policyOf(R"({"insurances": [], "insurance": {"company_name": "Saba"}})");
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->companyName, u"Saba"_s);
  // The first list entry wins over later ones. Its name may sit in a nested company object, and
  // the numeric 80 is kept as the text "80". The absent policy number gets the placeholder N/A,
  // while the absent expiry date stays empty.
  const auto first = policyOf(
      R"({"insurances": [{"company": {"name": "Al-Amal"}, "coverage_percentage": 80},
                         {"company_name": "Second"}]})");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->companyName, u"Al-Amal"_s);
  EXPECT_EQ(first->coveragePercentage, u"80"_s);
  EXPECT_EQ(first->policyNumber, u"N/A"_s);
  EXPECT_FALSE(first->expiryDate);
  EXPECT_FALSE(policyOf("{}"));
  // An empty object still counts as a policy and gets default texts, unlike the case above, where
  // neither key is present and there is no policy at all.
  EXPECT_EQ(policyOf(R"({"insurance": {}})")->companyName, u"Unknown Provider"_s);
  EXPECT_EQ(policyOf(R"({"insurance": {}})")->coveragePercentage, u"0"_s);

  // The integer rule.
  struct IdCase {
    const char* json;
    qint64 id;
  };
  // Integers and digit texts are accepted. A floating-point 7.0 is not truncated to 7 but falls
  // back to 0, as do unparsable text, null and a missing key; none of these throws.
  for (const IdCase& c :
       {IdCase{R"({"id": "15"})", 15}, IdCase{R"({"id": 15})", 15}, IdCase{R"({"id": 7.0})", 0},
        IdCase{R"({"id": "seven"})", 0}, IdCase{R"({})", 0}, IdCase{R"({"id": null})", 0}}) {
    EXPECT_EQ(dossierRadiologyRowFromJson(parseJson(c.json)).id, c.id) << c.json;
  }
  // With no appointment_id the row's own id stands in, so 9 is expected. The missing doctor and
  // status get display defaults instead of empty texts.
  const DossierAppointmentRow encounter =
      dossierAppointmentRowFromJson(parseJson(R"({"id": 9, "date": "2026-01-02"})"));
  EXPECT_EQ(encounter.appointmentId, 9);
  EXPECT_EQ(encounter.doctorName, u"Doctor"_s);
  EXPECT_EQ(encounter.status, u"Scheduled"_s);
  // When both ids are present, appointment_id takes precedence over id, and its text form "44"
  // goes through the same integer conversion.
  EXPECT_EQ(dossierAppointmentRowFromJson(parseJson(R"({"id": 9, "appointment_id": "44"})"))
                .appointmentId,
            44);
  // A missing report stays an empty optional, which the screen test relies on: the lab order
  // without a file gets no report button.
  EXPECT_FALSE(dossierLabRowFromJson(parseJson(R"({"id": 1})")).reportFile);
  EXPECT_EQ(dossierMedicationRowFromJson(parseJson(R"({"medication": "12"})")).medicationId, 12);

  // Texts.
  const PatientDossier nameless = PatientDossier::fromJson(
      parseJson(R"({"patient_id": 77, "full_name": null, "age": 40, "gender_display": null})"));
  // Null is treated as missing, so the name falls back to its default while the gender stays
  // unset. The numbers 77 and 40 are turned into text.
  EXPECT_EQ(nameless.fullName, u"Unknown Patient"_s);
  EXPECT_EQ(nameless.patientId, u"77"_s);
  EXPECT_EQ(nameless.age, std::optional<QString>(u"40"_s));
  EXPECT_FALSE(nameless.genderDisplay);

  // Null and absent values have fallbacks, but a value of the wrong type must throw. The cases
  // cover scalars, containers, a list element that is not an object, a field inside a nested row,
  // and a root that is an array.
  for (const char* bad :
       {R"({"full_name": 5})", R"({"national_id": 12})", R"({"appointments": {}})",
        R"({"lab_orders": [1]})", R"({"insurances": {}})", R"({"insurance": "none"})",
        R"({"prescriptions": [{"medication_name": 3}]})", R"([])"}) {
    EXPECT_THROW(PatientDossier::fromJson(parseJson(bad)), FormatError) << bad;
  }
}

// --- notifier, screen and dialogs over the loopback server ----------------------

const QString kDossierPath = u"/api/patients/p-1/"_s;

// The values are picked so that mix-ups show. The encounter's row id 501 differs from its
// appointment id 9001, just one of two lab orders has a report, just one of two scans is
// completed, and the chronic conditions and notes are empty texts, not missing keys.
ServerJson fullDossier() {
  return ServerJson::parse(R"({
    "patient_id": "p-1", "full_name": "mona hassan", "phone": "777123456",
    "age": 31, "gender_display": "Female", "governorate": "Aden",
    "allergies": "Penicillin", "chronic_conditions": "", "special_notes": "",
    "insurances": [{"company_name": "Al-Amal", "policy_number": "POL-1",
                    "coverage_percentage": 80, "expiry_date": "2099-01-01"}],
    "appointments": [{"id": 501, "appointment_id": 9001, "doctor_name": "Amal",
                      "date": "2026-01-15", "status": "completed"}],
    "prescriptions": [{"id": 1, "medication_name": "Metformin", "dose": "1 x 2"}],
    "lab_orders": [{"id": 41, "service_name": "HbA1c", "status": "Completed",
                    "report_file": "https://files.test/41.pdf"},
                   {"id": 42, "service_name": "Lipids"}],
    "radiology_orders": [{"id": 51, "service_name": "Chest X-Ray", "status": "Completed"},
                         {"id": 52, "service_name": "Ultrasound", "status": "Pending"}]})");
}

// Runs the real client, session and router against the loopback server, with a fake clock,
// storage, link launcher and message bar. Tests hand screens and notifiers to the fixture's
// vectors, so that TearDown can release them in a fixed order.
class PatientRecordsTest : public test::WidgetTest, protected test::CacheBoxFixture {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    setLanguage("en");
    // The session was built over this same storage object, so the token goes in here before any
    // client is made or request is sent.
    secure->values.insert(session_keys::accessToken, u"access-1"_s);
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    // The client signs with the key the loopback server publishes for tests; the two have to stay
    // the same.
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session, clock);
    router = std::make_unique<Router>(appRouterConfig({{true, u"DOCTOR"_s}, {}, std::nullopt}));
    // Puts a page at the bottom of the stack, so the tests that open a record or viewer can pop
    // back to it.
    router->go(u"/doctor/dashboard"_s);
  }
  // Order matters here. Screens hold raw pointers to the notifiers and the router, so the widgets
  // and their deferred deletions go first, then the notifiers, then the locator's registrations,
  // and the router near the end.
  void TearDown() override {
    widgets.clear();
    flushDeletes();
    notifiers.clear();
    serviceLocator().clear();
    // Waits until the fixture holds the last reference to the client, so that work still holding a
    // copy can finish before the server, clock and session are destroyed. The result is not
    // checked, so a timeout does not fail the test here.
    test::waitUntil([&] { return client.use_count() == 1; });
    router.reset();
    WidgetTest::TearDown();
  }

  // The reply is queued before load() runs, and the returned notifier has already finished
  // loading. The reference stays valid when the vector grows, because growth moves the owning
  // pointers and not the notifiers.
  PatientDossierNotifier& loadedNotifier(const QString& id, const ServerJson& data) {
    server.once("GET", u"/api/patients/"_s + id + u"/"_s, Reply::success(data));
    notifiers.push_back(std::make_unique<PatientDossierNotifier>(id, client));
    test::await(notifiers.back()->load());
    return *notifiers.back();
  }

  // The fixture owns the screen, which borrows the notifier and router. EXPECT is used because a
  // fatal ASSERT cannot be used in a function that returns a value.
  PatientDossierScreen& showDossier(PatientDossierNotifier& notifier) {
    auto* screen = new PatientDossierScreen(notifier.patientId(), router.get(), &notifier);
    widgets.emplace_back(screen);
    screen->resize(520, 820);
    screen->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(screen));
    return *screen;
  }

  static QString labelText(const QWidget& parent, const QString& name) {
    auto* label = parent.findChild<QLabel*>(name);
    return label ? label->text() : u"<none>"_s;
  }

  JsonBox cache() { return storage().coreBox(core_boxes::emrOfflineCache); }

  test::LoopbackServer server;
  test::FakeClock clock;
  // Declared before the session, which is initialised from it; swapping the two would pass on an
  // unconstructed pointer.
  std::shared_ptr<test::FakeSecureStorage> secure = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{secure};
  std::shared_ptr<ApiClient> client;
  std::unique_ptr<Router> router;
  test::ScopedUrlLauncher launcher;
  test::ScopedMessageBar messages;
  // Declared before the widgets: members are destroyed in reverse order, so even without TearDown
  // the screens would go before the notifiers they point to.
  std::vector<std::unique_ptr<PatientDossierNotifier>> notifiers;
  std::vector<std::unique_ptr<QWidget>> widgets;
};

TEST_F(PatientRecordsTest, TheDossierLoadsWhateverTheStatusSaysAndFailsWithItsErrorText) {
  // The body says "error" but carries valid data, and the load still succeeds. Loading goes by the
  // data alone, unlike the credential reset, where the same status is a failure.
  server.once("GET", kDossierPath,
              Reply::json(200, {{"status", "error"}, {"data", fullDossier()}}));
  PatientDossierNotifier notifier(u"p-1"_s, client);
  // The state counts as loading from construction, before load() is called, so a screen shown
  // early has no empty moment to draw.
  EXPECT_TRUE(notifier.state().isLoading);
  test::await(notifier.load());
  ASSERT_TRUE(notifier.state().dossier);
  EXPECT_FALSE(notifier.state().isLoading);
  EXPECT_EQ(notifier.state().dossier->labOrders.size(), 2u);

  // Three ways to have no usable dossier under a "success" status: null data, data with a wrongly
  // typed name, and no data key. Each must end loading with a non-empty error and no dossier.
  for (const ServerJson& body : {ServerJson{{"status", "success"}, {"data", nullptr}},
                                 ServerJson{{"status", "success"}, {"data", {{"full_name", 5}}}},
                                 ServerJson{{"status", "success"}}}) {
    server.once("GET", u"/api/patients/p/2/"_s, Reply::json(200, body));
    PatientDossierNotifier failing(u"p/2"_s, client);
    test::await(failing.load());
    EXPECT_FALSE(failing.state().isLoading);
    EXPECT_FALSE(failing.state().dossier);
    ASSERT_TRUE(failing.state().error) << body.dump();
    EXPECT_FALSE(failing.state().error->isEmpty());
  }
  const auto sent = server.received("GET", u"/api/patients/p/2/"_s);
  ASSERT_FALSE(sent.empty());
  // The handler is registered under the decoded path, so only the raw path proves that the slash
  // in the id was sent as %2F and did not split the path into another segment.
  EXPECT_EQ(sent[0].rawPath, QByteArray("/api/patients/p%2F2/"));
}

TEST_F(PatientRecordsTest, TheProviderKeepsOneNotifierPerIdWhileWatched) {
  // The provider is given an id and a watcher but no client, so one is registered in the locator
  // before the first watch.
  serviceLocator().registerLazySingleton<ApiClient>([this] { return client; });
  server.on("GET", kDossierPath, Reply::error(500, u"down"_s));
  test::ScopedAppClock scoped{clock};
  // Plain objects stand in for watching widgets; destroying one ends its watch.
  auto first = std::make_unique<QObject>();
  auto second = std::make_unique<QObject>();
  PatientDossierNotifier& shared = patientDossierProvider().watch(u"p-1"_s, first.get());
  // The second watcher must get the same instance. The request count of one further down confirms
  // that joining does not start another load.
  EXPECT_EQ(&patientDossierProvider().watch(u"p-1"_s, second.get()), &shared);
  ASSERT_TRUE(test::waitUntil([&] { return !shared.state().isLoading; }));
  EXPECT_TRUE(shared.state().error);
  EXPECT_EQ(server.received("GET", kDossierPath).size(), 1);

  first.reset();
  second.reset();
  // Release is deferred to a timer on the app clock. Advancing by zero fires what is already due;
  // without it the notifier would still be found.
  clock.advance(0ms);
  EXPECT_EQ(patientDossierProvider().peek(u"p-1"_s), nullptr) << "released when unwatched";
  // The next visit loads again and recovers.
  server.on("GET", kDossierPath, Reply::success(fullDossier()));
  auto again = std::make_unique<QObject>();
  PatientDossierNotifier& fresh = patientDossierProvider().watch(u"p-1"_s, again.get());
  ASSERT_TRUE(test::waitUntil([&] { return fresh.state().dossier.has_value(); }));
  // Ends the last watch and runs its deferred release while the scoped clock is still installed.
  again.reset();
  clock.advance(0ms);
}

TEST_F(PatientRecordsTest, TheResetOpensTheMessagingLinkOrReportsItsFailure) {
  const QString resetPath = u"/api/doctor/patient/p/1/reset-password/"_s;
  PatientDossierNotifier notifier(u"p/1"_s, client);

  server.once("POST", resetPath,
              Reply::success({{"wa_url", "https://wa.me/967777123456?text=PIN%20123456"}}));
  // The reset returns an optional error text, so nullopt is success.
  EXPECT_EQ(test::await(notifier.resetPortalCredentials()), std::nullopt);
  ASSERT_EQ(launcher->opened.size(), 1);
  EXPECT_TRUE(launcher->opened[0].startsWith(u"https://wa.me/967777123456"_s));
  const auto sent = server.received("POST", resetPath);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].rawPath, QByteArray("/api/doctor/patient/p%2F1/reset-password/"));
  EXPECT_TRUE(sent[0].body.isEmpty()) << "the server draws the credential";

  // A success without a link, whether null or absent, is still a completed reset: no error is
  // returned and nothing is opened, which the launcher count at the end confirms.
  for (const ServerJson& quiet :
       {ServerJson{{"status", "success"}, {"data", {{"wa_url", nullptr}}}},
        ServerJson{{"status", "success"}}}) {
    server.once("POST", resetPath, Reply::json(200, quiet));
    EXPECT_EQ(test::await(notifier.resetPortalCredentials()), std::nullopt) << quiet.dump();
  }
  // The text expected within the message. An empty one matches every message, leaving just the
  // common prefix to be checked where the rest of the wording is not fixed.
  struct Failing {
    Reply reply;
    QString says;
  };
  const Failing failures[] = {
      {Reply::error(404, u"No such patient"_s), u"No such patient"_s},
      {Reply::success({{"wa_url", 5}}), QString()},
      // A refusal is no reset, even with a link in it.
      {Reply::json(200, {{"status", "error"},
                         {"message", "Portal access is disabled for this patient."},
                         {"data", {{"wa_url", "https://wa.me/1"}}}}),
       u"Portal access is disabled for this patient."_s},
      {Reply::json(200, {{"status", "error"}}), QString()},
  };
  for (const Failing& failing : failures) {
    server.once("POST", resetPath, failing.reply);
    const std::optional<QString> message = test::await(notifier.resetPortalCredentials());
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->startsWith(u"Error resetting password: "_s)) << message->toStdString();
    EXPECT_TRUE(message->contains(failing.says)) << message->toStdString();
  }
  // Still one from the first reset, so neither the replies without a link nor the failures opened
  // anything, including the refusal that carried a link.
  EXPECT_EQ(launcher->opened.size(), 1);
  EXPECT_FALSE(notifier.state().dossier) << "the reset leaves the state alone";
}

TEST_F(PatientRecordsTest, TheScreenShowsTheDossierInItsFourTabs) {
  PatientDossierScreen& screen = showDossier(loadedNotifier(u"p-1"_s, fullDossier()));
  EXPECT_EQ(screen.tabBar()->count(), 4);
  EXPECT_EQ(screen.tabBar()->tabText(3), u"Meds"_s);
  // The avatar takes the first letter of "mona hassan" and capitalises it.
  EXPECT_EQ(labelText(screen, u"dossierAvatar"_s), u"M"_s);
  EXPECT_EQ(labelText(screen, u"dossierPhone"_s), u"Phone: 777123456"_s);
  EXPECT_EQ(labelText(screen, u"demographicAgeGender"_s), u"31 Yrs / Female"_s);
  // The sample dossier has no date of birth, so the placeholder is shown.
  EXPECT_EQ(labelText(screen, u"demographicDob"_s), u"--"_s);
  EXPECT_NE(screen.findChild<InsuranceCard*>(), nullptr);
  EXPECT_EQ(labelText(screen, u"alertAllergies"_s), u"• Allergies: Penicillin"_s);
  // An empty text counts as no condition, so the line is left out instead of being shown blank.
  EXPECT_EQ(screen.findChild<QLabel*>(u"alertChronic"_s), nullptr);

  // Timeline: the encounter opens by its row id, not its appointment id.
  screen.tabBar()->setCurrentIndex(1);
  // Tab contents are built once the tab shows, so events must run before its buttons can be looked
  // up; otherwise findChild returns null.
  QCoreApplication::processEvents();
  screen.findChild<QPushButton*>(u"openRecordButton"_s)->click();
  EXPECT_EQ(router->location(), u"/doctor/workspace/501"_s);
  router->pop();

  // Diagnostics: counts, the report and the viewer.
  screen.tabBar()->setCurrentIndex(2);
  QCoreApplication::processEvents();
  auto* labs = screen.findChild<IconLabelBadge*>(u"labBadge"_s);
  auto* scans = screen.findChild<IconLabelBadge*>(u"radiologyBadge"_s);
  // The badges count all rows, whatever their status: the pending scan and the lab order without a
  // report are included.
  EXPECT_EQ(labs->countChip()->text(), u"2"_s);
  EXPECT_EQ(scans->countChip()->text(), u"2"_s);
  // Only order 41 has a report file; order 42 gets a line but no button.
  EXPECT_EQ(screen.findChildren<QToolButton*>(u"labReportButton"_s).size(), 1);
  const auto viewers = screen.findChildren<QToolButton*>(u"radiologyViewerButton"_s);
  ASSERT_EQ(viewers.size(), 1) << "only the completed scan has images";
  viewers[0]->click();
  EXPECT_EQ(router->location(), u"/radiology/viewer/51"_s);
  router->pop();
  screen.findChild<QToolButton*>(u"labReportButton"_s)->click();
  EXPECT_EQ(router->location(), u"/lab/viewer"_s);
  // The report's address travels as the route's extra value, not in the location, which stays the
  // same for any report.
  EXPECT_EQ(router->currentPage().state.extra.toString(), u"https://files.test/41.pdf"_s);
}

TEST_F(PatientRecordsTest, TheScreenFallsBackForMissingParts) {
  struct Case {
    const char* data;
    const char* avatar;
    bool alerts;
    const char* ageGender;
  };
  // A missing age reads N/A and a missing gender leaves the trailing space after the slash. Either
  // a note or a chronic condition alone is enough to bring up the alerts card.
  const std::vector<Case> cases{
      {R"({"full_name": ""})", "P", false, "N/A Yrs / "},
      {R"({"full_name": "huda", "special_notes": "Deaf"})", "H", true, "N/A Yrs / "},
      {R"({"full_name": "Ali", "chronic_conditions": "Asthma", "age": "40"})", "A", true,
       "40 Yrs / "},
  };
  for (const Case& c : cases) {
    // The widget count gives each pass its own id, p-0, p-1 and p-2, because the new screen is
    // added only after the id is built.
    PatientDossierScreen& screen =
        showDossier(loadedNotifier(u"p-%1"_s.arg(widgets.size()), ServerJson::parse(c.data)));
    SCOPED_TRACE(c.data);
    EXPECT_EQ(labelText(screen, u"dossierAvatar"_s), QString::fromUtf8(c.avatar));
    EXPECT_EQ(screen.findChild<QWidget*>(u"safetyAlertsCard"_s) != nullptr, c.alerts);
    EXPECT_EQ(labelText(screen, u"demographicAgeGender"_s), QString::fromUtf8(c.ageGender));
    EXPECT_EQ(screen.findChild<InsuranceCard*>(), nullptr);
    // Each list tab's lines are built once it shows.
    for (int tab : {1, 2, 3}) {
      screen.tabBar()->setCurrentIndex(tab);
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(screen.findChild<IconLabelBadge*>(u"labBadge"_s)->countChip()->text(), u"0"_s);
    EXPECT_NE(screen.findChild<QLabel*>(u"noEncountersText"_s), nullptr);
    EXPECT_NE(screen.findChild<QLabel*>(u"noMedsText"_s), nullptr);
  }
  // Only the note: the card holds the note line alone.
  EXPECT_NE(widgets[1]->findChild<QLabel*>(u"alertNote"_s), nullptr);
  // Index 1 is the second case, the one with just a special note; the fixture keeps the screens in
  // the order of the cases.
  EXPECT_EQ(widgets[1]->findChild<QLabel*>(u"alertAllergies"_s), nullptr);

  // A failed load shows its error text, and nothing of a dossier.
  server.once("GET", u"/api/patients/gone/"_s, Reply::error(404, u"Not found"_s));
  notifiers.push_back(std::make_unique<PatientDossierNotifier>(u"gone"_s, client));
  // The screen is shown before the load starts, so this also checks that it follows the notifier's
  // change from loading to failed.
  PatientDossierScreen& failed = showDossier(*notifiers.back());
  test::await(notifiers.back()->load());
  EXPECT_EQ(labelText(failed, u"dossierMessage"_s), *notifiers.back()->state().error);
  EXPECT_FALSE(failed.tabBar()->isVisible());
}

TEST_F(PatientRecordsTest, TheResetKeyWaitsForItsRequestAndShowsAFailure) {
  PatientDossierNotifier& notifier = loadedNotifier(u"p-1"_s, fullDossier());
  PatientDossierScreen& screen = showDossier(notifier);
  Reply slow = Reply::error(500, u"down"_s);
  // The delay keeps the request open long enough for the checks and the second click below to
  // happen while it is pending.
  slow.delay = 200ms;
  server.once("POST", u"/api/doctor/patient/p-1/reset-password/"_s, slow);
  QTest::mouseClick(screen.resetAction(), Qt::LeftButton, {},
                    screen.resetAction()->rect().center());
  EXPECT_FALSE(screen.resetAction()->isEnabled());
  // A click on the disabled key must be ignored. The request count of one below would be two if it
  // started another reset.
  QTest::mouseClick(screen.resetAction(), Qt::LeftButton, {},
                    screen.resetAction()->rect().center());
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_TRUE(screen.resetAction()->isEnabled());
  EXPECT_EQ(server.received("POST", u"/api/doctor/patient/p-1/reset-password/"_s).size(), 1);
  EXPECT_TRUE(messages->texts()[0].startsWith(u"Error resetting password: "_s));
}

// --- the clinical summary --------------------------------------------------------

TEST_F(PatientRecordsTest, TheSummaryShowsTheCachedPatientThenTheServers) {
  // This record lacks visits, gender and last visit, so the dialog must show placeholders until
  // the server answers.
  cache().put(u"patients"_s, Json::array({Json{{"patient_id", "abc12"},
                                               {"full_name", "Huda Saleh"},
                                               {"age", 52},
                                               {"allergies", "NO KNOWN ALLERGIES"}}}));
  Reply slow = Reply::success({{"full_name", "Huda Saleh"},
                               {"total_visits", 4},
                               {"gender", "Female"},
                               {"last_visit_date", "2026-01-02"}});
  // Holds the server's answer back so that the first group of checks sees the cached record alone.
  slow.delay = 200ms;
  server.once("GET", u"/api/patients/abc12/summary-ajax/"_s, slow);
  auto* dialog =
      new PatientQuickSummaryDialog(u"abc12"_s, u"Huda"_s, {.client = [this] { return client; }});
  widgets.emplace_back(dialog);

  ASSERT_FALSE(dialog->isLoading()) << "the cached patient shows at once";
  EXPECT_EQ(labelText(*dialog, u"summaryIdChip"_s), u"ID: ABC12"_s);
  EXPECT_EQ(labelText(*dialog, u"summaryVisits"_s), u"--"_s);
  EXPECT_EQ(labelText(*dialog, u"summaryAgeGender"_s), u"52 / --"_s);
  EXPECT_EQ(labelText(*dialog, u"summaryLastVisit"_s), u"--"_s);
  // The phrase "NO KNOWN ALLERGIES" is recognised as having none and is not printed as if it were
  // an allergy.
  EXPECT_EQ(labelText(*dialog, u"summaryAllergies"_s), u"Allergies: None"_s);

  // The spy can be attached this late because the delayed reply is handled only when the event
  // loop runs, which happens inside wait().
  QSignalSpy done(dialog, &PatientQuickSummaryDialog::loadFinished);
  ASSERT_TRUE(done.wait(5000));
  EXPECT_EQ(labelText(*dialog, u"summaryVisits"_s), u"4"_s);
  EXPECT_EQ(labelText(*dialog, u"summaryLastVisit"_s), u"2026-01-02"_s);
  // The server's record replaces the cached one and is not merged with it: the reply has no
  // patient id, so the chip drops from ABC12 to a placeholder.
  EXPECT_EQ(labelText(*dialog, u"summaryIdChip"_s), u"ID: --"_s) << "missing from the server";
  EXPECT_EQ(labelText(*dialog, u"summaryUpcoming"_s), u"None"_s);
}

TEST_F(PatientRecordsTest, TheSummaryOfflineUsesTheShortIdOrSaysItIsOffline) {
  // One record is keyed by a numeric id and the other by a text patient_id. The second has no
  // name, so the name passed to the dialog must appear.
  cache().put(u"patients"_s, Json::array({Json{{"id", 7}, {"full_name", "Seven"}, {"gender", "F"}},
                                          Json{{"patient_id", "a1b2c3d4e5f6"}, {"gender", "M"}}}));
  // Both a dropped connection and an "error" status must fall back to the cache.
  server.on("GET", u"/api/patients/a1b2c3d4e5f6/summary-ajax/"_s, Reply::drop());
  server.on("GET", u"/api/patients/7/summary-ajax/"_s, Reply::json(200, {{"status", "error"}}));
  server.on("GET", u"/api/patients/nobody/summary-ajax/"_s, Reply::drop());
  auto open = [&](const QString& id) {
    auto* dialog =
        new PatientQuickSummaryDialog(id, u"Given"_s, {.client = [this] { return client; }});
    widgets.emplace_back(dialog);
    // Attached right after construction, so the load must report its end later, from the event
    // loop; a signal sent within the constructor would be missed here.
    QSignalSpy done(dialog, &PatientQuickSummaryDialog::loadFinished);
    EXPECT_TRUE(done.wait(5000));
    return dialog;
  };
  auto* twelve = open(u"a1b2c3d4e5f6"_s);
  // The chip shows the first eight characters in capitals: a1b2c3d4e5f6 becomes A1B2C3D4. The
  // five-character id in the previous test appears whole.
  EXPECT_EQ(labelText(*twelve, u"summaryIdChip"_s), u"ID: A1B2C3D4"_s);
  EXPECT_EQ(labelText(*twelve, u"summaryName"_s), u"Given"_s);
  EXPECT_EQ(labelText(*twelve, u"summaryAgeGender"_s), u"N/A / Male"_s);
  // The text "7" must match the cached number 7, found under id because that record has no
  // patient_id.
  auto* byNumber = open(u"7"_s);
  EXPECT_EQ(labelText(*byNumber, u"summaryAgeGender"_s), u"N/A / Female"_s);
  // Neither the cache nor the server knows this id, so the offline message is shown instead of a
  // summary.
  auto* nobody = open(u"nobody"_s);
  EXPECT_EQ(labelText(*nobody, u"summaryError"_s), u"Operating in offline mode."_s);
}

// --- the quick search ------------------------------------------------------------

TEST_F(PatientRecordsTest, TheQuickSearchSearchesWithoutFiltersAndOpensTheDossier) {
  auto repo = std::make_shared<test::FakeDoctorEmrRepository>();
  // Results are keyed by the exact query text; the slash in the patient id is there to test
  // escaping when the dossier opens.
  repo->searchResults[u"mona"_s] = {patientFromJson(Json{{"patient_id", "p/1"},
                                                         {"full_name", "Mona Hassan"},
                                                         {"phone", "777123456"},
                                                         {"gender_display", "Female"}})};
  DoctorDashboardNotifier notifier(
      {.repository = repo, .session = SessionManager::instance(), .clock = clock});
  QWidget window;
  window.resize(800, 800);
  showActive(window);
  QStringList opened;
  auto* content = new QuickPatientSearchDialog(
      notifier, [&](const QString& location) { opened << location; }, clock);
  CentredDialog* dialog = CentredDialog::open(&window, content);
  // Closing may delete the dialog, so a guarded pointer is needed: it turns null instead of
  // dangling in the wait at the end.
  QPointer<CentredDialog> watched(dialog);
  QCoreApplication::processEvents();
  EXPECT_LE(content->width(), QuickPatientSearchDialog::kMaxWidth);
  EXPECT_LE(content->height(), QuickPatientSearchDialog::kMaxHeight);
  EXPECT_EQ(labelText(*content, u"quickSearchPrompt"_s),
            u"Type a patient name or number to search."_s);

  QTest::keyClicks(content->searchField()->lineEdit(), u"mona"_s);
  // The search waits for 350 ms of quiet on the fake clock. At 349 nothing has been sent, and one
  // more millisecond sends a single search for the four typed letters.
  clock.advance(349ms);
  EXPECT_TRUE(repo->searches.empty());
  clock.advance(1ms);
  ASSERT_TRUE(test::waitUntil([&] { return !notifier.state().patientSearchResults.empty(); }));
  ASSERT_EQ(repo->searches.size(), 1u);
  // The quick search must pass default filters, not ones left over from another search on the same
  // notifier.
  EXPECT_EQ(repo->searches[0].second, PatientSearchFilters{});
  // Direction marks may surround the phone number in the label, so they are stripped before
  // comparing the visible text.
  EXPECT_EQ(test::withoutBidiMarks(labelText(*content, u"quickSearchDetail"_s)),
            u"777123456 • Female"_s);

  content->findChild<QPushButton*>(u"dossierButton"_s)->click();
  // The id p/1 must be escaped in the location, or the router would read it as two path segments.
  EXPECT_EQ(opened, QStringList{u"/patients/p%2F1"_s});
  ASSERT_TRUE(test::waitUntil([&] { return !watched || !watched->isOpen(); }));

  // Opened again, it shows the last results before anything is typed.
  auto* again = new QuickPatientSearchDialog(notifier, {}, clock);
  widgets.emplace_back(again);
  // The results live in the notifier, not the dialog, so a new dialog over the same notifier has
  // its one row straight away.
  EXPECT_EQ(again->findChildren<QPushButton*>(u"dossierButton"_s).size(), 1);
}

}  // namespace
}  // namespace hc
