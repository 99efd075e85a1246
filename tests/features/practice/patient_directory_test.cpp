// The patient directory and what it opens: the booking sheet with its doctor
// list (against the loopback server and the cache box), the directory screen
// driven on a fake clock and the dossier preview; and the procedures and
// tariff directory with its quick edit sheet.

#include "features/practice/data/booking_doctors.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/patient_dossier_notifier.h"
#include "features/practice/ui/book_appointment_dialog.h"
#include "features/practice/ui/emr_patient_directory_screen.h"
#include "features/practice/ui/patient_dossier_preview.h"
#include "features/practice/ui/patient_dossier_screen.h"
#include "features/practice/ui/procedures_tariff_screen.h"

#include "core/async.h"
#include "core/network/api_client.h"
#include "core/offline/clinical_catalog_repository.h"
#include "core/offline/write_report.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "fake_doctor_emr_repository.h"
#include "shell/auth/auth_notifier.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/cache_box_fixture.h"
#include "support/fake_auth_repository.h"
#include "support/fake_clock.h"
#include "support/fake_date_time_picker.h"
#include "support/fake_secure_storage.h"
#include "support/fake_url_launcher.h"
#include "support/loopback_server.h"
#include "support/recording_haptics.h"
#include "support/recording_message_bar.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Every date the tests expect counts from this day: the fake clock stands at 10:00 on it, an
// untouched booking sheet sends 2026-03-10, and the last bookable day is 90 days on, 2026-06-08.
const QDate kDirectoryToday{2026, 3, 10};
const QString kDoctorsPath = u"/api/catalog/doctors/"_s;

// Base of the screen fixtures below. Booking writes and patient searches go through the notifier
// to the fake repository, while the doctor list and dossiers travel through a real ApiClient to
// the loopback server. A test therefore looks in `repo` for the first kind and in
// `server.received` for the second.
class PatientDirectoryTest : public test::WidgetTest, protected test::CacheBoxFixture {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    setLanguage("en");
    // The duration is a static setting shared by the whole process, so TearDown has to put the
    // normal value back. With zero, a test can check the filter panel right after a click.
    EmrPatientDirectoryScreen::setPanelAnimationDuration(0);
    clock.setNow(QDateTime(kDirectoryToday, QTime(10, 0)));
    // The token goes into the storage that the `session` member was built over, and that is the
    // session the client uses. The notifiers below use SessionManager::instance() instead, so a
    // change to one of the two does not reach the other.
    secure->values.insert(session_keys::accessToken, u"access-1"_s);
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    // The client has to sign with the key the loopback server is set up for, so both take it from
    // the same function.
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session, clock);
    // The callback returns a copy of the shared pointer, so the locator can become a further owner
    // of the client. TearDown clears the locator before it waits for the last foreign owner to go.
    serviceLocator().registerLazySingleton<ApiClient>([this] { return client; });
    // This notifier gets neither catalogues nor a client, which is enough for searches and
    // bookings. The tariff tests need both and build their own notifier.
    notifier = std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
        .repository = repo, .session = SessionManager::instance(), .clock = clock});
    // The callback is a coroutine that returns at once, so signing in during a test sets off no
    // further work through it.
    auth = std::make_unique<AuthNotifier>(
        authRepo, SessionManager::instance(), nullptr,
        [](std::optional<UserProfile>) -> QCoro::Task<> { co_return; });
    router = std::make_unique<Router>(appRouterConfig({{true, u"DOCTOR"_s}, {}, std::nullopt}));
    // Starting from a known page lets a test read a changed location as proof that a tap
    // navigated.
    router->go(u"/doctor/patients"_s);
  }
  // The order matters. Widgets go first because they hold references and raw pointers to the
  // notifiers and the router, then their deferred deletions run, and only then are the notifiers
  // destroyed. Fixtures with more widgets or notifiers release those before calling this method.
  void TearDown() override {
    widgets.clear();
    flushDeletes();
    clock.advance(0ms);  // releases the dossier notifiers nobody watches
    notifier.reset();
    auth.reset();
    serviceLocator().clear();
    // Requests still running may hold their own copy of the client. Waiting until the fixture is
    // the sole owner keeps them from reaching into the server, clock or session while these are
    // being destroyed.
    test::waitUntil([&] { return client.use_count() == 1; });
    router.reset();
    EmrPatientDirectoryScreen::setPanelAnimationDuration(
        EmrPatientDirectoryScreen::kPanelAnimationMs);
    WidgetTest::TearDown();
  }

  // This is the box handed to the booking sheet, so a test can seed `doctors_list` before opening
  // a sheet and read afterwards what the sheet stored.
  JsonBox cache() { return storage().coreBox(core_boxes::emrOfflineCache); }

  // With `booksForSelf` false the sheet asks for the doctors as soon as it is built, so the
  // server's reply must be set up before this call. The sheet belongs to `widgets`, and the
  // returned reference is valid until that vector is cleared.
  BookAppointmentDialog& openBooking(bool booksForSelf) {
    auto* dialog = new BookAppointmentDialog(u"p-1"_s, u"Mona Hassan"_s, booksForSelf,
                                             {.notifier = *notifier,
                                              .client = [this] { return client; },
                                              .cache = [this] { return cache(); }});
    widgets.emplace_back(dialog);
    return *dialog;
  }
  void settle(BookAppointmentDialog& dialog) {
    // The signal is awaited only while loading is still going on. If the doctors had already
    // arrived, the spy would miss the signal and wait the full five seconds for nothing.
    if (dialog.isLoadingDoctors()) {
      QSignalSpy loaded(&dialog, &BookAppointmentDialog::doctorsLoaded);
      // ASSERT_TRUE works here because the helper returns void. On failure it leaves only this
      // helper, and the calling test carries on with its own checks.
      ASSERT_TRUE(loaded.wait(5000));
    }
  }
  // The role is passed on exactly as written, so a test can sign in with odd spelling such as
  // "cashier " with a trailing space. Events are processed afterwards so that queued reactions to
  // the new profile have run before the test looks at a screen.
  void signInAs(const char* role) {
    UserProfile user;
    user.role = QString::fromLatin1(role);
    user.fullName = u"Amal Saeed"_s;
    auth->applyRegisteredUser(user);
    QCoreApplication::processEvents();
  }

  // Members are destroyed in reverse order, so the server, clock and session come before the
  // client that uses them and outlive it. Keep that order when adding members.
  test::LoopbackServer server;
  test::FakeClock clock;
  test::ScopedAppClock scopedClock{clock};
  std::shared_ptr<test::FakeSecureStorage> secure = std::make_shared<test::FakeSecureStorage>();
  // It reads from `secure`, which must therefore be declared above it.
  SessionManager session{secure};
  std::shared_ptr<ApiClient> client;
  std::unique_ptr<Router> router;
  // The three scoped helpers take the place of the real link opener, message bar and pickers for
  // the length of one test. Tests read what was recorded, or queue answers, through `->`.
  test::ScopedUrlLauncher launcher;
  test::ScopedMessageBar messages;
  test::ScopedDateTimePicker picker;
  std::shared_ptr<test::FakeDoctorEmrRepository> repo =
      std::make_shared<test::FakeDoctorEmrRepository>();
  std::shared_ptr<test::FakeAuthRepository> authRepo = std::make_shared<test::FakeAuthRepository>();
  std::unique_ptr<DoctorDashboardNotifier> notifier;
  std::unique_ptr<AuthNotifier> auth;
  // Owns the sheets and previews a test opens. A test can clear it early to play the user closing
  // a sheet.
  std::vector<std::unique_ptr<QWidget>> widgets;
};

// --- the booking sheet ----------------------------------------------------------------

TEST_F(PatientDirectoryTest, ADoctorBookingForItselfAsksForNoDoctorsAndSendsNone) {
  BookAppointmentDialog& dialog = openBooking(true);
  EXPECT_FALSE(dialog.isLoadingDoctors());
  EXPECT_EQ(dialog.findChild<QComboBox*>(u"doctorChoice"_s), nullptr);
  // The blanks and the line break around the text are there on purpose: the booking below must
  // carry "Chest pain" without them.
  dialog.findChild<QPlainTextEdit*>()->setPlainText(u"  Chest pain \n"_s);
  QSignalSpy booked(&dialog, &BookAppointmentDialog::booked);
  test::await(dialog.submitBookingDialog());

  EXPECT_TRUE(server.received("GET", kDoctorsPath).empty());
  ASSERT_EQ(repo->bookings.size(), 1u);
  // Comparing the dumped text rather than the objects makes the order of the keys count, and an
  // extra `doctor_id` would fail it too. The time is the sheet's default of 09:00, not the clock's
  // 10:00.
  EXPECT_EQ(repo->bookings[0].dump(), Json({{"patient_id", "p-1"},
                                            {"patient_name", "Mona Hassan"},
                                            {"date", "2026-03-10"},
                                            {"time", "09:00:00"},
                                            {"chief_complaint", "Chest pain"}})
                                          .dump())
      << "keys in order, no doctor";
  EXPECT_EQ(booked.size(), 1);
  EXPECT_TRUE(messages->texts().contains(BookAppointmentDialog::bookedText()));
}

// A booking the server has not taken yet is told as kept on this device, in
// the sheet's language, never as confirmed.
TEST_F(PatientDirectoryTest, AQueuedBookingSaysItWaitsOnThisDevice) {
  // The repository accepts the booking but reports it as queued, which must choose a different
  // message from the one for a confirmed booking.
  repo->bookingStatus = WriteStatus::queued;
  for (const char* code : {"ar", "en"}) {
    SCOPED_TRACE(code);
    setLanguage(code);
    // The check below compares the whole list of messages, so the text from the previous language
    // has to go first.
    messages->clear();
    BookAppointmentDialog& dialog = openBooking(true);
    dialog.findChild<QPlainTextEdit*>()->setPlainText(u"Fever"_s);
    test::await(dialog.submitBookingDialog());
    // `pick` takes true for the Arabic text, so the flag is worked out from the language code of
    // this round.
    EXPECT_EQ(messages->texts(),
              QStringList{write_texts::queued.pick(code == std::string_view("ar"))});
  }
}

TEST_F(PatientDirectoryTest, OnlineTheFirstDoctorIsChosenAndOnlyItsMapsAreKept) {
  // The list mixes a numeric id, an entry that is no object and an id sent as text. The second is
  // dropped and the third is read as 9, which leaves two of the three.
  server.once("GET", kDoctorsPath,
              Reply::success(ServerJson::array({{{"id", 7}, {"full_name", "Omar Nasser"}},
                                                "not a doctor",
                                                {{"id", "9"}, {"full_name", "Amal Saeed"}}})));
  BookAppointmentDialog& dialog = openBooking(false);
  // The reply needs the event loop, which has not run since the sheet was built, so the loading
  // state can be seen here without a race.
  EXPECT_TRUE(dialog.isLoadingDoctors());
  settle(dialog);
  EXPECT_EQ(dialog.doctors().size(), 2u);
  EXPECT_EQ(dialog.selectedDoctor(), std::optional<qint64>(7));
  auto* choice = dialog.findChild<QComboBox*>(u"doctorChoice"_s);
  ASSERT_EQ(choice->count(), 2);
  EXPECT_EQ(choice->currentText(), u"Dr. Omar Nasser"_s);
  // The cache keeps the surviving entries as the server sent them: the second id is still the text
  // "9", although the sheet works with the number.
  EXPECT_EQ(cache().get(u"doctors_list"_s),
            Json::array({Json{{"id", 7}, {"full_name", "Omar Nasser"}},
                         Json{{"id", "9"}, {"full_name", "Amal Saeed"}}}));
  const auto sent = server.received("GET", kDoctorsPath);
  ASSERT_EQ(sent.size(), 1);

  // Choosing the second doctor sends it.
  choice->activated(1);
  // The signal is emitted by hand, as a user's choice would do, and the payload follows its index.
  // The id goes out as the number 9, not as the text from the reply.
  EXPECT_EQ(dialog.bookingPayload()["doctor_id"], 9);
}

// Separates having no usable answer, where the stored list steps in, from an answer that says no,
// where it must not. None of the cases may change what is stored.
TEST_F(PatientDirectoryTest, WithoutAnAnswerTheKeptListStandsInAndARefusalKeepsNothing) {
  const Json kept = Json::array({Json{{"id", 4}, {"full_name", "Saeed Ali"}}});
  struct Case {
    const char* name;
    Reply reply;
    // Says whether the box holds the list before the sheet opens. The expected content of the box
    // afterwards follows from it as well.
    bool stored;
    // The doctor that should end up chosen. No value means that the list is empty and the payload
    // names no doctor.
    std::optional<qint64> selected;
  };
  // The malformed reply succeeds but carries an object where a list belongs, so it counts as no
  // answer. The refusal also arrives with HTTP 200, yet its status is "error", and that leaves the
  // sheet empty even though a list is stored.
  const Case cases[] = {
      {"no answer, a kept list", Reply::drop(), true, 4},
      {"a server failure, a kept list", Reply::error(500, u"down"_s), true, 4},
      {"no answer, nothing kept", Reply::drop(), false, std::nullopt},
      {"a malformed list, a kept list", Reply::success({{"id", 1}}), true, 4},
      {"a refusal", Reply::json(200, {{"status", "error"}, {"data", ServerJson::array()}}), true,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one box, so each sets its starting state itself, including removing what the
    // case before it left.
    if (c.stored) {
      cache().put(u"doctors_list"_s, kept);
    } else {
      cache().remove(u"doctors_list"_s);
    }
    server.once("GET", kDoctorsPath, c.reply);
    BookAppointmentDialog& dialog = openBooking(false);
    settle(dialog);
    EXPECT_EQ(dialog.selectedDoctor(), c.selected);
    EXPECT_EQ(dialog.doctors().size(), c.selected ? 1u : 0u);
    // Matters only for cases without an expected doctor: there the payload must lack the key
    // altogether. With a doctor expected the condition is false and the line passes.
    EXPECT_FALSE(dialog.bookingPayload().contains("doctor_id") && !c.selected);
    EXPECT_EQ(cache().find(u"doctors_list"_s), c.stored ? std::optional<Json>(kept) : std::nullopt)
        << "the kept list is never replaced here";
  }
}

TEST_F(PatientDirectoryTest, ASheetClosedBeforeTheReplyKeepsNothing) {
  Reply slow = Reply::success(ServerJson::array({{{"id", 7}, {"full_name", "Omar Nasser"}}}));
  // The delay leaves time to destroy the sheet between the arrival of the request and its reply.
  slow.delay = 200ms;
  server.once("GET", kDoctorsPath, slow);
  openBooking(false);
  // Without this wait the sheet could be gone before its request left, and the test would pass
  // without ever having a late reply.
  ASSERT_TRUE(test::waitUntil([&] { return !server.received("GET", kDoctorsPath).empty(); }));
  widgets.clear();
  // Waiting 400 ms outlasts the 200 ms delay, so a reply that still wrote to the cache would have
  // done so before the check.
  QTest::qWait(400);
  EXPECT_FALSE(cache().find(u"doctors_list"_s));
}

TEST_F(PatientDirectoryTest, TheDayRunsFromTodayForNinetyDaysAndTheTimeIsSentWithSeconds) {
  BookAppointmentDialog& dialog = openBooking(true);
  // Each picker gets one queued answer. The second pair of clicks further down finds the queue
  // empty, which counts as a cancelled picker.
  picker->dates.push_back(QDate(2026, 4, 1));
  // The 41 seconds show that the sheet sends hours and minutes only: 07:05:41 becomes "07:05:00".
  picker->times.push_back(QTime(7, 5, 41));
  dialog.findChild<QPushButton*>(u"bookingDateTile"_s)->click();
  dialog.findChild<QPushButton*>(u"bookingTimeTile"_s)->click();
  ASSERT_EQ(picker->dateRequests.size(), 1u);
  // The picker opens on today, allows nothing earlier and ends at 2026-06-08. Today comes from the
  // fake clock, so the range does not depend on when the test runs.
  EXPECT_EQ(picker->dateRequests[0],
            (DatePickRequest{kDirectoryToday, kDirectoryToday, kDirectoryToday.addDays(90)}));
  EXPECT_EQ(picker->timeRequests, std::vector<QTime>{QTime(9, 0)});
  EXPECT_EQ(dialog.findChild<QPushButton*>(u"bookingDateTile"_s)->text(), u"2026-04-01"_s);
  EXPECT_EQ(dialog.bookingPayload()["date"], "2026-04-01");
  EXPECT_EQ(dialog.bookingPayload()["time"], "07:05:00");

  // Cancelled pickers change nothing.
  dialog.findChild<QPushButton*>(u"bookingDateTile"_s)->click();
  dialog.findChild<QPushButton*>(u"bookingTimeTile"_s)->click();
  EXPECT_EQ(dialog.bookingPayload()["date"], "2026-04-01");
  EXPECT_EQ(dialog.bookingPayload()["time"], "07:05:00");
}

TEST_F(PatientDirectoryTest, ABookingThatWasNotKeptLeavesTheSheetOpen) {
  repo->bookingFails = true;
  BookAppointmentDialog& dialog = openBooking(true);
  QSignalSpy booked(&dialog, &BookAppointmentDialog::booked);
  test::await(dialog.submitBookingDialog());
  EXPECT_EQ(booked.size(), 0);
  // Both the flag and the button must come back after a failure, or the user could not try again
  // from the same sheet.
  EXPECT_FALSE(dialog.isSubmitting());
  EXPECT_TRUE(dialog.findChild<QPushButton*>(u"confirmBookingButton"_s)->isEnabled());
  EXPECT_FALSE(messages->texts().contains(BookAppointmentDialog::bookedText()));
  // The reason for the failure is left in the notifier's state, from where the directory screen
  // shows it as a message.
  EXPECT_EQ(notifier->state().errorMessage, u"The booking could not be kept."_s);
}

// --- the directory ----------------------------------------------------------------------

class DirectoryScreenTest : public PatientDirectoryTest {
 protected:
  void SetUp() override {
    PatientDirectoryTest::SetUp();
    // Beside a wide list the preview asks for the selected patient's dossier, so p-1 has a lasting
    // answer here.
    server.on("GET", u"/api/patients/p-1/"_s,
              Reply::success({{"patient_id", "p-1"}, {"full_name", "Mona Hassan"}}));
    // Results are keyed by the search text, and this entry answers the search without text that
    // the screen runs when it opens. The two records complement each other: p-1 has age, place and
    // allergies but no chronic condition, p-2 has only the chronic condition.
    repo->searchResults[QString()] = {patientFromJson(Json{{"patient_id", "p-1"},
                                                           {"full_name", "mona hassan"},
                                                           {"phone", "777123456"},
                                                           {"gender_display", "Female"},
                                                           {"age", 31},
                                                           {"governorate", "Aden"},
                                                           {"allergies", "Penicillin"}}),
                                      patientFromJson(Json{{"patient_id", "p-2"},
                                                           {"full_name", "Ali Omar"},
                                                           {"phone", "733000111"},
                                                           {"chronic_conditions", "Asthma"}})};
  }
  void TearDown() override {
    // The screen refers to the notifier and auth objects that the base class is about to destroy,
    // so it must be gone first.
    screen.reset();
    PatientDirectoryTest::TearDown();
  }

  // The width decides the layout: 901 gives the list with a preview beside it, 900 the list alone.
  // Both dialog factories are replaced by ones that note their arguments and return a plain label,
  // so a test sees which dialog would have opened without building it.
  EmrPatientDirectoryScreen& open(int width) {
    screen = std::make_unique<EmrPatientDirectoryScreen>(EmrPatientDirectoryScreen::Dependencies{
        .router = router.get(),
        .notifier = *notifier,
        .auth = *auth,
        .clock = clock,
        .summaryDialog =
            [this](const QString& id, const QString&) {
              summaries << id;
              return new QLabel(u"summary"_s);
            },
        .bookingDialog =
            [this](const QString& id, const QString&, bool self) {
              bookings.emplace_back(id, self);
              return new QLabel(u"booking"_s);
            }});
    screen->resize(width, 800);
    screen->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    // Waiting for the opening search gives the tests a fixed start: their own searches are counted
    // from 1, and index 1 is the first they cause.
    EXPECT_TRUE(test::waitUntil([&] { return repo->searches.size() == 1; }))
        << "the first frame searches";
    QCoreApplication::processEvents();
    return *screen;
  }
  // The patient cards built now, in list order.
  std::vector<AppCard*> cards() const {
    std::vector<AppCard*> built;
    // The list builds widgets for the rows around the view only, so this can return far fewer
    // cards than there are patients. The cast relies on each row being an AppCard.
    for (QWidget* row : screen->findChild<LazyListView*>()->rowWidgets())
      built.push_back(static_cast<AppCard*>(row));
    return built;
  }
  // Returns nullptr for a patient whose card is not built or is hidden, for example one scrolled
  // out of reach. Look the card up again after a new search instead of keeping the pointer, unless
  // the test is about the card staying.
  AppCard* card(const QString& id) const {
    for (AppCard* c : cards())
      if (c->property("patientId").toString() == id && c->isVisible()) return c;
    return nullptr;
  }
  // The part of `c` named `name` when the card shows it, else nullptr.
  static QLabel* shownPart(AppCard* c, const QString& name) {
    auto* part = c->findChild<QLabel*>(name);
    // `isVisibleTo` asks whether the part would show if the card did, so the answer does not
    // depend on the state of the window.
    return part && part->isVisibleTo(c) ? part : nullptr;
  }
  // Finds the action without opening the menu, so triggering it also skips whatever the menu
  // updates when it is about to show. Tests that need this update emit `aboutToShow` themselves.
  QAction* menuAction(AppCard* c, const QString& name) const {
    return c->findChild<QMenu*>(u"cardMenu"_s)->findChild<QAction*>(name);
  }
  template <typename T = QWidget>
  T* find(const QString& name) const {
    return screen->findChild<T*>(name);
  }

  std::unique_ptr<EmrPatientDirectoryScreen> screen;
  QStringList summaries;
  // Patient id and whether the sheet was opened for the signed-in user's own bookings, in the
  // order of opening.
  std::vector<std::pair<QString, bool>> bookings;
};

TEST_F(DirectoryScreenTest, TypingSearchesOnceAfterAPauseAndEnterOrClearAtOnce) {
  EmrPatientDirectoryScreen& directory = open(600);
  ASSERT_EQ(cards().size(), 2u);
  QLineEdit* field = directory.searchField();
  // The keys come 200 ms apart, too close together for any of them to start a search. After the
  // last key 200 + 299 = 499 ms pass without one, and the next millisecond starts it, so the pause
  // is 500 ms counted from the latest key.
  for (const char* key : {"m", "o", "n"}) {
    QTest::keyClicks(field, QString::fromLatin1(key));
    clock.advance(200ms);
  }
  clock.advance(299ms);
  EXPECT_EQ(repo->searches.size(), 1u);
  clock.advance(1ms);
  ASSERT_EQ(repo->searches.size(), 2u);
  EXPECT_EQ(repo->searches[1].first, u"mon"_s);

  // The field now holds "mona " with a trailing blank, and the search goes out as "mona".
  QTest::keyClicks(field, u"a "_s);
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_EQ(repo->searches.size(), 3u);
  EXPECT_EQ(repo->searches[2].first, u"mona"_s);
  // One second is longer than the 500 ms pause, so a timer left over from typing would show up as
  // a fourth search.
  clock.advance(1s);
  EXPECT_EQ(repo->searches.size(), 3u) << "Enter ends the pending pause";

  find<QAction>(u"clearDirectorySearch"_s)->trigger();
  EXPECT_TRUE(field->text().isEmpty());
  ASSERT_EQ(repo->searches.size(), 4u);
  EXPECT_EQ(repo->searches[3].first, QString());
  clock.advance(1s);
  EXPECT_EQ(repo->searches.size(), 4u);

  // Closing the screen cancels a pending search.
  QTest::keyClicks(field, u"x"_s);
  // The "x" has just started a new pause. The timer must end with the screen, since a late one
  // would act on a destroyed object.
  screen.reset();
  clock.advance(1s);
  EXPECT_EQ(repo->searches.size(), 4u);
}

TEST_F(DirectoryScreenTest, FiltersAreStoredThenAppliedAndClearedWithThePanelOpen) {
  EmrPatientDirectoryScreen& directory = open(600);
  find<QToolButton>(u"filterButton"_s)->click();
  ASSERT_TRUE(directory.isFilterPanelOpen());
  // Positions in the four boxes and the values they stand for below: gender 2 is "F", chronic 1 is
  // "true", governorate 3 is "Taiz" and visit status 2 is "returning".
  const std::pair<const char*, int> choices[] = {{"genderFilter", 2},
                                                 {"chronicFilter", 1},
                                                 {"governorateFilter", 3},
                                                 {"visitStatusFilter", 2}};
  for (const auto& [name, index] : choices) {
    auto* box = find<QComboBox>(QString::fromLatin1(name));
    box->setCurrentIndex(index);
    // Qt sends `activated` only when a user chooses, not when the index is set from code, so the
    // signal is emitted by hand.
    box->activated(index);
  }
  EXPECT_EQ(repo->searches.size(), 1u) << "a choice only stores its value";
  find<QPushButton>(u"applyFiltersButton"_s)->click();
  ASSERT_EQ(repo->searches.size(), 2u);
  EXPECT_EQ(repo->searches[1].second, (PatientSearchFilters{.gender = u"F"_s,
                                                            .governorate = u"Taiz"_s,
                                                            .hasChronic = u"true"_s,
                                                            .visitStatus = u"returning"_s}));
  EXPECT_FALSE(directory.isFilterPanelOpen());

  find<QToolButton>(u"filterButton"_s)->click();
  // Typing leaves a search for "ali" pending. Clearing must drop it as well as search at once,
  // which the check after one second at the end confirms.
  QTest::keyClicks(directory.searchField(), u"ali"_s);
  find<QPushButton>(u"clearFiltersButton"_s)->click();
  ASSERT_EQ(repo->searches.size(), 3u);
  EXPECT_EQ(repo->searches[2], std::make_pair(QString(), PatientSearchFilters{}));
  EXPECT_TRUE(directory.searchField()->text().isEmpty());
  EXPECT_TRUE(directory.isFilterPanelOpen());
  for (const auto& [name, index] : choices)
    EXPECT_EQ(find<QComboBox>(QString::fromLatin1(name))->currentIndex(), 0) << name;
  clock.advance(1s);
  EXPECT_EQ(repo->searches.size(), 3u);
}

TEST_F(DirectoryScreenTest, AWideWindowSelectsTheTappedPatientAndANarrowOneOpensTheSummary) {
  EmrPatientDirectoryScreen& directory = open(901);
  ASSERT_TRUE(directory.isWide());
  EXPECT_NE(find(u"previewPlaceholder"_s), nullptr);
  QTest::mouseClick(card(u"p-2"_s), Qt::LeftButton);
  ASSERT_TRUE(directory.selectedPatient());
  EXPECT_EQ(directory.selectedPatient()->patientId, u"p-2"_s);
  EXPECT_TRUE(summaries.isEmpty());
  // The preview is built in a later pass of the event loop than the selection, so events run
  // before it is looked up.
  QCoreApplication::processEvents();
  auto* preview = find<PatientDossierPreview>(u"patientDossierPreview"_s);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->patientId(), u"p-2"_s);
  EXPECT_TRUE(card(u"p-2"_s)->property("selected").toBool());

  // "Quick Summary" does the same as a tap.
  menuAction(card(u"p-1"_s), u"quickSummaryAction"_s)->trigger();
  EXPECT_EQ(directory.selectedPatient()->patientId, u"p-1"_s);
  EXPECT_TRUE(summaries.isEmpty());

  // One pixel less than before crosses the limit: the window counts as wide only above 900.
  directory.resize(900, 800);
  QCoreApplication::processEvents();
  ASSERT_FALSE(directory.isWide());
  // The preview side is hidden and not destroyed, so it can still be found here.
  EXPECT_FALSE(find(u"directoryPreviewSide"_s)->isVisible());
  QTest::mouseClick(card(u"p-2"_s), Qt::LeftButton);
  menuAction(card(u"p-1"_s), u"quickSummaryAction"_s)->trigger();
  // The list holds just the two patients opened after the window shrank, in order, because the
  // selections made while it was wide never reached the summary dialog.
  EXPECT_EQ(summaries, (QStringList{u"p-2"_s, u"p-1"_s}));
}

TEST_F(DirectoryScreenTest, CardsShowWhatTheRecordHolds) {
  // Added before the screen opens, because the opening search reads this list. The age "forty"
  // cannot be read as a number and must leave the age off the card.
  repo->searchResults[QString()].push_back(
      patientFromJson(Json{{"patient_id", "p-3"}, {"full_name", ""}, {"age", "forty"}}));
  open(600);
  AppCard* mona = card(u"p-1"_s);
  ASSERT_NE(mona, nullptr);
  // The record spells the name "mona hassan", so the initial on the avatar is put in upper case.
  EXPECT_EQ(mona->findChild<QLabel*>(u"cardAvatar"_s)->text(), u"M"_s);
  EXPECT_EQ(shownPart(mona, u"cardAge"_s)->text(), u"31 years"_s);
  EXPECT_EQ(shownPart(mona, u"cardGovernorate"_s)->text(), u"Aden"_s);
  EXPECT_NE(shownPart(mona, u"allergyPill"_s), nullptr);
  EXPECT_EQ(shownPart(mona, u"chronicPill"_s), nullptr);
  AppCard* ali = card(u"p-2"_s);
  EXPECT_EQ(shownPart(ali, u"cardAge"_s), nullptr) << "no age, not 0 years";
  EXPECT_EQ(shownPart(ali, u"cardPlaceIcon"_s), nullptr);
  EXPECT_NE(shownPart(ali, u"chronicPill"_s), nullptr);
  AppCard* nameless = card(u"p-3"_s);
  EXPECT_EQ(nameless->findChild<QLabel*>(u"cardAvatar"_s)->text(), u"P"_s);
  EXPECT_EQ(shownPart(nameless, u"cardAge"_s), nullptr);

  // Searching shows the placeholder rows; no results the empty text.
  repo->searchGates[u"zz"_s] = std::make_shared<test::Gate>();
  // The closed gate holds back the answer to "zz", so the searching state lasts long enough to be
  // checked. No results are registered for that text, so opening the gate leads to the empty view.
  repo->searchGates[u"zz"_s]->close();
  QTest::keyClicks(screen->searchField(), u"zz"_s);
  QTest::keyClick(screen->searchField(), Qt::Key_Return);
  EXPECT_TRUE(find(u"directorySkeleton"_s)->isVisible());
  repo->searchGates[u"zz"_s]->open();
  ASSERT_TRUE(test::waitUntil([&] { return !notifier->state().isSearching; }));
  EXPECT_TRUE(find(u"directoryEmpty"_s)->isVisible());
  EXPECT_EQ(find<QLabel>(u"directoryEmptyText"_s)->text(), u"No matching patients found."_s);
}

TEST_F(DirectoryScreenTest, ANewAnswerKeepsThePlaceAndTheSelectedPatient) {
  std::vector<PatientRecord> many;
  for (int i = 0; i < 300; ++i) {
    many.push_back(patientFromJson(Json{{"patient_id", "m-" + std::to_string(i)},
                                        {"full_name", "Patient " + std::to_string(i)}}));
  }
  // Replaces the two usual patients before the first search runs, so the list starts with 300
  // rows.
  repo->searchResults[QString()] = many;
  EmrPatientDirectoryScreen& directory = open(1200);
  EXPECT_LT(cards().size(), 30u) << "only the cards around the view are built";
  QScrollBar* bar = find<QScrollArea>(u"directoryList"_s)->verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  QCoreApplication::processEvents();
  // The middle one of the built cards is taken because the outer ones may lie outside the visible
  // area, where a click would miss them.
  AppCard* chosen = cards()[cards().size() / 2];
  const QString chosenId = chosen->property("patientId").toString();
  QTest::mouseClick(chosen, Qt::LeftButton);
  ASSERT_EQ(directory.selectedPatient()->patientId, chosenId);
  EXPECT_TRUE(chosen->property("selected").toBool());
  // Read after the click, so the later comparison covers only what the refresh does.
  const int value = bar->value();

  // The same search again (a pull): one patient renamed, one more at the end.
  many[0].fullName = u"Renamed"_s;
  many.push_back(patientFromJson(Json{{"patient_id", "m-new"}, {"full_name", "New"}}));
  repo->searchResults[QString()] = many;
  screen->findChild<PullToRefresh*>()->refresh();
  ASSERT_TRUE(test::waitUntil([&] { return repo->searches.size() == 2; }));
  // The screen notices the new results through the notifier, so the test waits for the full 301
  // before it compares anything.
  ASSERT_TRUE(
      test::waitUntil([&] { return notifier->state().patientSearchResults.size() == 301; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->value(), value);
  // Compares pointers: the card must be the same widget as before, not a new one for the same
  // patient. This is also why `chosen` may still be used on the next line.
  EXPECT_EQ(card(chosenId), chosen);
  EXPECT_TRUE(chosen->property("selected").toBool());
  EXPECT_EQ(directory.selectedPatient()->patientId, chosenId);
}

TEST_F(DirectoryScreenTest, BookingForItselfFollowsTheSignedInRole) {
  open(600);
  struct Case {
    const char* role;
    bool self;
  };
  // The screen stays open while the role changes, so the action must follow the current profile
  // and not the one from when the screen was built. A dentist is offered the doctor list just like
  // a receptionist.
  for (const Case& c : {Case{"DOCTOR", true}, Case{"SURGEON", true}, Case{"HOSPITAL_ADMIN", true},
                        Case{"DENTIST", false}, Case{"RECEPTIONIST", false}}) {
    signInAs(c.role);
    menuAction(card(u"p-1"_s), u"bookAction"_s)->trigger();
    ASSERT_FALSE(bookings.empty());
    EXPECT_EQ(bookings.back(), std::make_pair(u"p-1"_s, c.self)) << c.role;
  }
}

TEST_F(DirectoryScreenTest, AResetRunsOnceAtATimeAndOpensOnlyItsLink) {
  open(600);
  repo->resetGate = std::make_shared<test::Gate>();
  // With the gate closed the first reset stays unfinished, so the second trigger meets a running
  // one and must not reach the repository.
  repo->resetGate->close();
  QAction* reset = menuAction(card(u"p-1"_s), u"resetPasswordAction"_s);
  reset->trigger();
  reset->trigger();
  EXPECT_EQ(repo->resets.size(), 1u);
  // The menu brings its actions up to date when it is about to show, so the signal is sent by hand
  // to see the disabled entry.
  Q_EMIT card(u"p-1"_s)->findChild<QMenu*>(u"cardMenu"_s)->aboutToShow();
  EXPECT_FALSE(reset->isEnabled());
  // The lock belongs to one patient: while p-1 waits, the entry for p-2 stays usable.
  EXPECT_TRUE(menuAction(card(u"p-2"_s), u"resetPasswordAction"_s)->isEnabled());
  repo->resetGate->open();
  ASSERT_TRUE(test::waitUntil([&] { return !launcher->opened.isEmpty(); }));
  EXPECT_EQ(launcher->opened, QStringList{u"https://wa.me/967777?text=pin"_s});
  EXPECT_EQ(repo->resets[0], std::make_pair(u"p-1"_s, std::optional<QString>()));
  Q_EMIT card(u"p-1"_s)->findChild<QMenu*>(u"cardMenu"_s)->aboutToShow();
  EXPECT_TRUE(reset->isEnabled());

  // A reply without a link opens nothing.
  repo->resetReply = Json{{"pin", "1"}};
  menuAction(card(u"p-2"_s), u"resetPasswordAction"_s)->trigger();
  // The wait is for the second call to reach the repository. Events then run once more, so a link
  // opened by mistake would have been recorded before the count is checked.
  ASSERT_TRUE(test::waitUntil([&] { return repo->resets.size() == 2; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(launcher->opened.size(), 1);
}

TEST_F(DirectoryScreenTest, EachNotifierTextIsShownOnceThenDropped) {
  open(600);
  repo->bookingFails = true;
  // Starts the booking without waiting for it. Two calls in a row leave no event loop pass between
  // them, so the same text is set twice before the screen has dropped the first, and it must be
  // shown once.
  auto book = [this] {
    launch([this]() -> QCoro::Task<> { co_await notifier->bookAppointment(Json::object()); });
  };
  book();
  book();
  ASSERT_TRUE(notifier->state().errorMessage);
  EXPECT_EQ(messages->texts(), QStringList{u"The booking could not be kept."_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());
  // The screen clears the text from the state in a later pass. That is what lets the same failure,
  // when it happens again, count as a new message.
  QCoreApplication::processEvents();
  EXPECT_FALSE(notifier->state().errorMessage) << "dropped once shown";

  // A later failure is a new message; a kept booking shows its green text.
  book();
  EXPECT_EQ(messages->texts().size(), 2);
  repo->bookingFails = false;
  repo->days[kDirectoryToday.toString(Qt::ISODate)] = Json{{"appointments", Json::array()}};
  test::await(notifier->bookAppointment(Json::object()));
  QCoreApplication::processEvents();
  EXPECT_EQ(messages->last().background, successMessageColor());
  EXPECT_FALSE(notifier->state().successMessage);
}

// --- the dossier preview -----------------------------------------------------------------

class DossierPreviewTest : public PatientDirectoryTest {
 protected:
  // Loads the dossier before the preview is built, so its labels exist on return and the test need
  // not wait. `data` is the JSON text of the reply's data, and the reply serves a single request.
  PatientDossierPreview& preview(const QString& id, const char* data) {
    server.once("GET", u"/api/patients/"_s + id + u"/"_s, Reply::success(ServerJson::parse(data)));
    // The preview keeps a raw pointer to the notifier. Holding unique pointers in the vector keeps
    // the notifiers themselves in place when it grows for a second preview.
    notifiers.push_back(std::make_unique<PatientDossierNotifier>(id, client));
    test::await(notifiers.back()->load());
    auto* shown = new PatientDossierPreview(id, false, router.get(), notifiers.back().get());
    widgets.emplace_back(shown);
    shown->resize(560, 800);
    shown->show();
    return *shown;
  }
  static int visitCards(const QWidget& w) {
    return static_cast<int>(w.findChildren<AppCard*>(u"pastVisitCard"_s).size());
  }
  void TearDown() override {
    // The previews point into `notifiers` and must be destroyed before them. The base class clears
    // `widgets` too, but only after this method has finished.
    widgets.clear();
    notifiers.clear();
    PatientDirectoryTest::TearDown();
  }
  std::vector<std::unique_ptr<PatientDossierNotifier>> notifiers;
};

TEST_F(DossierPreviewTest, AlertsLeaveOutTheSpecialNotes) {
  const PatientDossierPreview& notesOnly =
      preview(u"n-1"_s, R"({"full_name": "huda", "special_notes": "Deaf"})");
  EXPECT_EQ(notesOnly.findChild<QWidget*>(u"previewAlerts"_s), nullptr);
  EXPECT_EQ(notesOnly.findChild<QLabel*>(u"previewAvatar"_s)->text(), u"H"_s);
  // A missing age becomes "N/A" while a missing gender leaves its side of the slash blank.
  EXPECT_EQ(notesOnly.findChild<QLabel*>(u"previewAgeGender"_s)->text(), u"N/A Yrs / "_s);
  EXPECT_EQ(notesOnly.findChild<QLabel*>(u"previewDob"_s)->text(), u"--"_s);

  const PatientDossierPreview& alerts =
      preview(u"n-2"_s, R"({"full_name": "", "chronic_conditions": "Asthma", "age": 40,
                    "gender_display": "Male"})");
  // One chronic condition is enough for the alert block, and the allergy line is then left out
  // instead of being shown without content.
  EXPECT_NE(alerts.findChild<QWidget*>(u"previewAlerts"_s), nullptr);
  EXPECT_EQ(alerts.findChild<QLabel*>(u"previewAllergies"_s), nullptr);
  EXPECT_EQ(alerts.findChild<QLabel*>(u"previewChronic"_s)->text(), u"• Chronic: Asthma"_s);
  EXPECT_EQ(alerts.findChild<QLabel*>(u"previewAvatar"_s)->text(), u"P"_s);
  EXPECT_EQ(alerts.findChild<QLabel*>(u"previewAgeGender"_s)->text(), u"40 Yrs / Male"_s);
}

TEST_F(DossierPreviewTest, OnlyTheFirstFiveCompletedVisitsAreListed) {
  QStringList rows;
  // `%1` stands in the text twice and `arg` fills both places, so row 3 has id 3 and the date
  // 2026-01-03.
  for (int i = 1; i <= 7; ++i)
    rows << uR"({"id": %1, "doctor_name": "Amal", "date": "2026-01-0%1", "status": "completed"})"_s
                .arg(i);
  // Two visits that must not be listed come first: 99 has the status "Completed" with a capital
  // letter, which does not match, and 98 is only scheduled. Seven that match follow, of which five
  // are shown.
  const PatientDossierPreview& seven = preview(
      u"v-1"_s, (uR"({"patient_id": "V-1", "appointments": [)"_s +
                 uR"({"id": 99, "status": "Completed"}, {"id": 98, "status": "scheduled"}, )"_s +
                 rows.join(u", "_s) + u"]}"_s)
                    .toUtf8()
                    .constData());
  EXPECT_EQ(visitCards(seven), 5);
  EXPECT_EQ(seven.findChild<QLabel*>(u"pastVisitTitle"_s)->text(), u"Dr. Amal"_s);
  EXPECT_EQ(seven.findChild<QLabel*>(u"noPastVisits"_s), nullptr);
  QTest::mouseClick(seven.findChild<AppCard*>(u"pastVisitCard"_s), Qt::LeftButton);
  // The first card leads to visit 1. So 99 was skipped, and the visits keep the order of the reply
  // instead of being sorted with the newest first.
  EXPECT_EQ(router->location(), u"/doctor/workspace/1"_s);
  router->pop();

  // With appointments but no completed one, the heading stands alone, without cards and without
  // the "none" text. That text is kept for a patient who has no appointments at all.
  const PatientDossierPreview& scheduled =
      preview(u"v-2"_s, R"({"appointments": [{"id": 5, "status": "scheduled"}]})");
  EXPECT_EQ(visitCards(scheduled), 0);
  EXPECT_NE(scheduled.findChild<QLabel*>(u"pastVisitsHeading"_s), nullptr);
  EXPECT_EQ(scheduled.findChild<QLabel*>(u"noPastVisits"_s), nullptr);
  const PatientDossierPreview& none = preview(u"v-3"_s, R"({"appointments": []})");
  EXPECT_NE(none.findChild<QLabel*>(u"noPastVisits"_s), nullptr);
}

TEST_F(DossierPreviewTest, TheFullProfileOpensByTheLoadedIdAndSharesTheLoad) {
  // The id in the request and the one in the reply differ on purpose, to show which of them the
  // preview goes on with.
  const PatientDossierPreview& shown =
      preview(u"given"_s, R"({"patient_id": "loaded/7", "full_name": "Mona"})");
  EXPECT_EQ(shown.findChild<QLabel*>(u"previewId"_s)->text(), u"ID: LOADED/7"_s);
  shown.findChild<QToolButton*>(u"openFullProfileButton"_s)->click();
  // The route uses the loaded id with its slash encoded as %2F, since a bare slash would split it
  // into two path segments. The capital letters in the label are for display and do not reach the
  // route.
  EXPECT_EQ(router->location(), u"/patients/loaded%2F7"_s);

  // Through the provider the preview and the full dossier share one load.
  server.on("GET", u"/api/patients/p-9/"_s, Reply::success({{"full_name", "Shared"}}));
  // Built without a notifier of its own, so the preview has to get the shared one for this patient
  // and start the load itself.
  auto* watched = new PatientDossierPreview(u"p-9"_s, false, router.get());
  widgets.emplace_back(watched);
  ASSERT_TRUE(
      test::waitUntil([&] { return watched->findChild<QLabel*>(u"previewName"_s) != nullptr; }));
  widgets.emplace_back(new PatientDossierScreen(u"p-9"_s, router.get()));
  QCoreApplication::processEvents();
  // The dossier screen for the same patient joins the load already made, so the server has still
  // seen a single request.
  EXPECT_EQ(server.received("GET", u"/api/patients/p-9/"_s).size(), 1);

  // A failed load shows its error.
  server.once("GET", u"/api/patients/gone/"_s, Reply::error(404, u"Not found"_s));
  notifiers.push_back(std::make_unique<PatientDossierNotifier>(u"gone"_s, client));
  auto* failed = new PatientDossierPreview(u"gone"_s, true, router.get(), notifiers.back().get());
  // This preview is built before its load, unlike those from the helper, so its loading state and
  // the change to the error text can both be seen.
  widgets.emplace_back(failed);
  EXPECT_NE(failed->findChild<QWidget*>(u"previewLoading"_s), nullptr);
  test::await(notifiers.back()->load());
  ASSERT_NE(failed->findChild<QLabel*>(u"previewErrorText"_s), nullptr);
  EXPECT_EQ(failed->findChild<QLabel*>(u"previewErrorText"_s)->text(),
            *notifiers.back()->state().error);
}

// --- the tariff directory --------------------------------------------------------------

TEST(TariffRules, WhoMayEditFilteringAndQuickChipsFollowTheirRules) {
  // The stray blanks and mixed case are part of the check: a role is trimmed and compared without
  // regard to case before it is looked up.
  for (const char* role :
       {"cashier ", "SUPERUSER", "hospital_admin", " Surgeon", "DOCTOR", "DENTIST", "ACCOUNTANT"})
    EXPECT_TRUE(canEditTariff(QString::fromLatin1(role))) << role;
  for (const char* role : {"NURSE", "RECEPTIONIST", "", "PATIENT"})
    EXPECT_FALSE(canEditTariff(QString::fromLatin1(role))) << role;

  // Row 3 has no category and row 4 no English name, so the filter must cope with either one
  // missing.
  const std::vector<Json> catalog{
      Json{{"id", 1},
           {"name", "Cardiac echo"},
           {"name_ar", "إيكو القلب"},
           {"category", "diagnostic"}},
      Json{{"id", 2}, {"name", "Arm cast"}, {"category", "Casting"}},
      Json{{"id", 3}, {"name", "Splint review"}},
      Json{{"id", 4}, {"name_ar", "قلب مفتوح"}, {"category", "surgery_major"}}};
  // Reduces the filtered rows to their ids so that a result can be compared in one line. A row
  // whose id cannot be read would appear as -1.
  auto ids = [&](const QString& query, const QString& category) {
    QList<long long> found;
    for (const Json& row : filterProcedures(catalog, query, category))
      found << readIntegerText(row["id"]).value_or(-1);
    return found;
  };
  EXPECT_EQ(ids(u"قلب"_s, u"all"_s), (QList<long long>{1, 4}));
  // Text and category must both match: row 1 has the word in its Arabic name too but falls out
  // because its category is "diagnostic".
  EXPECT_EQ(ids(u"قلب"_s, u"surgery_major"_s), (QList<long long>{4}));
  // The query is trimmed and compared without regard to case, so " CAST " finds "Arm cast".
  EXPECT_EQ(ids(u" CAST "_s, u"all"_s), (QList<long long>{2}));
  // Case does not matter for the category either: the row spells it "Casting".
  EXPECT_EQ(ids({}, u"casting"_s), (QList<long long>{2}));
  EXPECT_EQ(ids({}, u"other"_s), (QList<long long>{})) << "no category: listed under all only";
  EXPECT_EQ(ids({}, u"all"_s).size(), 4);

  struct Case {
    const char* name;
    Money base;
    // A chip changes the price by a percentage or by a fixed amount, and the case sets the one it
    // does not use to 0.
    int percent;
    qint64 amount;
    Money result;
  };
  // Results are whole amounts. 1155 plus 10 % is 1270.5 and becomes 1271, 999 plus 20 % is 1198.8
  // and becomes 1199, and 250.4 plus 1000 is 1250.4 and becomes 1250.
  const Case cases[] = {
      {"+10 %", Money::whole(1000), 10, 0, Money::whole(1100)},
      {"+10 % again", Money::whole(1100), 10, 0, Money::whole(1210)},
      {"halves round away from zero", Money::whole(1155), 10, 0, Money::whole(1271)},
      {"-10 % of nothing", Money(), -10, 0, Money()},
      {"+20 %", Money::whole(999), 20, 0, Money::whole(1199)},
      {"+1,000", *Money::parse("250.4"), 0, 1000, Money::whole(1250)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(adjustedTariff(c.base, c.percent, c.amount), c.result) << c.name;

  // `cost` wins when both fields are present and may be sent as text, `price` is used when there
  // is no `cost`, and a `cost` that cannot be read gives a zero amount.
  EXPECT_EQ(procedureTariff(Json{{"cost", "1500"}, {"price", 9}}), Money::whole(1500));
  EXPECT_EQ(procedureTariff(Json{{"price", 9}}), Money::whole(9));
  EXPECT_EQ(procedureTariff(Json{{"cost", "n/a"}}), Money());

  UserProfile user;
  // The label falls back step by step: the facility type as it is written, then the word for a
  // clinic when only a clinic id is known, then the general tariff when there is neither, or no
  // user at all.
  EXPECT_EQ(tariffFacilityLabel(std::nullopt), u"التعرفة العامة"_s);
  EXPECT_EQ(tariffFacilityLabel(user), u"التعرفة العامة"_s);
  user.clinicId = u"t-1"_s;
  EXPECT_EQ(tariffFacilityLabel(user), u"العيادة"_s);
  user.facilityType = u"hospital"_s;
  EXPECT_EQ(tariffFacilityLabel(user), u"hospital"_s);
}

class TariffScreenTest : public PatientDirectoryTest {
 protected:
  void SetUp() override {
    PatientDirectoryTest::SetUp();
    // The two rows differ in shape. The first has its id as text, a category and a numeric `cost`;
    // the second has a numeric id, no category and its amount as text under `price`. The screen
    // must treat both alike.
    server.on("GET", u"/api/catalog/essential-formulary/"_s,
              Reply::success({{"procedures",
                               {{{"id", "17"},
                                 {"name", "Suture"},
                                 {"name_ar", "خياطة جرح"},
                                 {"category", "surgery_minor"},
                                 {"cost", 1000}},
                                {{"id", 18}, {"name", "Dressing"}, {"price", "1155"}}}}}));
    // Unlike the base fixture's notifier, this one can load the catalogue and send price changes
    // through the client. It outlives a single screen, so a second screen finds the procedures
    // already loaded.
    tariffs = std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
        .repository = repo,
        .session = SessionManager::instance(),
        .clock = clock,
        .catalogs =
            [this] {
              return std::make_shared<ClinicalCatalogRepository>(
                  client, [this](const QString& name) { return openCacheBox(name); });
            },
        .client = [this] { return client; }});
  }
  void TearDown() override {
    // The screen refers to `tariffs`, so it goes first. `tariffs` must be gone as well before the
    // base class waits to be the last owner of the client.
    screen.reset();
    tariffs.reset();
    PatientDirectoryTest::TearDown();
  }

  ProceduresTariffScreen& open() {
    screen = std::make_unique<ProceduresTariffScreen>(
        ProceduresTariffScreen::Dependencies{.notifier = *tariffs, .auth = *auth});
    screen->resize(700, 800);
    screen->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    // Waits for the two procedures to reach the state. When the catalogue is already filled this
    // holds at once, and the events run afterwards let the cards appear.
    EXPECT_TRUE(test::waitUntil([&] { return tariffs->state().procedures.size() == 2; }));
    QCoreApplication::processEvents();
    return *screen;
  }
  QList<AppCard*> cards() const {
    QList<AppCard*> shown;
    for (AppCard* card : screen->findChildren<AppCard*>(u"procedureCard"_s))
      if (card->isVisible()) shown << card;
    return shown;
  }
  QList<QPushButton*> editButtons() const {
    QList<QPushButton*> shown;
    for (QPushButton* button : screen->findChildren<QPushButton*>(u"editPriceButton"_s))
      if (button->isVisible()) shown << button;
    return shown;
  }

  test::ScopedHaptics haptics;
  std::unique_ptr<DoctorDashboardNotifier> tariffs;
  std::unique_ptr<ProceduresTariffScreen> screen;
};

TEST_F(TariffScreenTest, TheListLoadsOnceWhenEmptyAndFiltersByNameAndCategory) {
  // A nurse may read the tariff but not change it, so there are no edit buttons and no badge.
  signInAs("NURSE");
  ProceduresTariffScreen& tariff = open();
  EXPECT_EQ(server.received("GET", u"/api/catalog/essential-formulary/"_s).size(), 1);
  ASSERT_EQ(cards().size(), 2);
  EXPECT_EQ(screen->findChild<QLabel*>(u"tariffCount"_s)->text(), u"Procedures: 2 / 2"_s);
  EXPECT_TRUE(editButtons().isEmpty());
  EXPECT_FALSE(screen->findChild<QLabel*>(u"quickEditBadge"_s)->isVisible());
  EXPECT_EQ(cards()[0]->findChild<QLabel*>(u"procedureTitle"_s)->text(), u"Suture"_s);
  // The category is shown with its underscore turned into a blank and in capitals: "surgery_minor"
  // becomes "SURGERY MINOR".
  EXPECT_EQ(cards()[0]->findChild<QLabel*>(u"procedureCategory"_s)->text(), u"SURGERY MINOR"_s);
  EXPECT_EQ(cards()[0]->findChild<QLabel*>(u"procedurePrice"_s)->text(), u"1000 YER"_s);
  EXPECT_EQ(cards()[1]->findChild<QLabel*>(u"procedureCategory"_s)->text(), u"OTHER"_s);

  tariff.searchField()->setText(u"خياطة"_s);
  EXPECT_EQ(tariff.shownProcedures().size(), 1u);
  tariff.searchField()->clear();
  // The dressing has no category and its card says "OTHER", but that is only a label: choosing the
  // category "other" does not bring it up.
  tariff.selectCategory(u"other"_s);
  EXPECT_TRUE(tariff.shownProcedures().empty());
  EXPECT_TRUE(screen->findChild<QWidget*>(u"tariffEmpty"_s)->isVisible());
  // The first number counts what passes the filter, the second the whole catalogue.
  EXPECT_EQ(screen->findChild<QLabel*>(u"tariffCount"_s)->text(), u"Procedures: 0 / 2"_s);

  // A second screen over the filled catalogue loads nothing.
  screen.reset();
  // The first screen is gone but its notifier still holds the procedures, and the request count
  // stays at 1.
  open();
  EXPECT_EQ(server.received("GET", u"/api/catalog/essential-formulary/"_s).size(), 1);
}

TEST_F(TariffScreenTest, TheQuickEditCompoundsChipsAndSendsOnlyAReadablePrice) {
  signInAs("cashier ");
  ProceduresTariffScreen& tariff = open();
  ASSERT_EQ(editButtons().size(), 2);
  EXPECT_TRUE(screen->findChild<QLabel*>(u"quickEditBadge"_s)->isVisible());
  editButtons()[0]->click();
  // The sheet is looked up from the window because it need not be a child of the screen itself.
  auto* sheet = screen->window()->findChild<QuickTariffEditSheet*>();
  ASSERT_NE(sheet, nullptr);
  // A QPointer turns null when its object is deleted, so it can tell later whether the sheet is
  // still there, which the plain pointer cannot.
  QPointer<QuickTariffEditSheet> watched(sheet);
  EXPECT_EQ(sheet->priceField()->text(), u"1000"_s);
  // The signed-in profile has a role but neither a clinic nor a facility type, so the note names
  // the general tariff.
  EXPECT_TRUE(
      sheet->findChild<QLabel*>(u"tariffIsolationNote"_s)->text().contains(u"(التعرفة العامة)"_s));

  // A chip works on the amount in the field, not on the stored price, so a second press adds 10 %
  // of 1100 and gives 1210.
  sheet->applyChip(0);
  EXPECT_EQ(sheet->priceField()->text(), u"1100"_s);
  sheet->applyChip(0);
  EXPECT_EQ(sheet->priceField()->text(), u"1210"_s);
  sheet->priceField()->clear();
  sheet->applyChip(3);
  EXPECT_EQ(sheet->priceField()->text(), u"2000"_s) << "an empty field starts from the price";
  sheet->applyChip(5);
  EXPECT_EQ(sheet->priceField()->text(), u"1000"_s);

  auto* priceError = sheet->findChild<QLabel*>(u"tariffPriceError"_s);
  // None of these may leave the sheet. It stays open with its error text, and no request or haptic
  // signal follows.
  for (const char* bad : {"abc", "-5", ""}) {
    sheet->priceField()->setText(QString::fromLatin1(bad));
    EXPECT_FALSE(sheet->submitQuickTariffEdit()) << bad;
    EXPECT_TRUE(priceError->isVisibleTo(sheet)) << bad;
    EXPECT_EQ(priceError->text(), u"Enter the new tariff as an amount of 0 or more."_s);
  }
  EXPECT_TRUE(watched);
  EXPECT_TRUE(server.received("POST", u"/api/chargemaster/update/procedure/17/"_s).empty());
  EXPECT_EQ(haptics->played.size(), 0u);

  server.on("POST", u"/api/chargemaster/update/procedure/17/"_s, Reply::success(nullptr));
  // Blanks around both entries are removed before sending, and the amount goes out as text with
  // two decimals: " 2500 " becomes "2500.00".
  sheet->priceField()->setText(u" 2500 "_s);
  sheet->reasonField()->setText(u" Annual review "_s);
  // The spy stays in use for the later edits on this screen, so their results are read at the
  // following positions: `finished[1]` belongs to the refused one.
  QSignalSpy finished(&tariff, &ProceduresTariffScreen::tariffUpdateFinished);
  EXPECT_TRUE(sheet->submitQuickTariffEdit());
  ASSERT_TRUE(finished.wait(5000));
  EXPECT_TRUE(finished[0][0].toBool());
  EXPECT_TRUE(test::waitUntil([&] { return !watched; })) << "the sheet closes";
  EXPECT_EQ(haptics->played.size(), 1u);
  EXPECT_EQ(server.received("POST", u"/api/chargemaster/update/procedure/17/"_s).last().json(),
            (ServerJson{{"new_price", "2500.00"}, {"reason", "Annual review"}}));
  EXPECT_EQ(messages->texts().last(), u"✅ Tariff successfully updated!"_s);
  QCoreApplication::processEvents();
  // The card takes the new price once the server has accepted it, while the catalogue reply set up
  // for this fixture still says 1000.
  EXPECT_EQ(cards()[0]->findChild<QLabel*>(u"procedurePrice"_s)->text(), u"2500 YER"_s);

  // A refusal: the red message, the old price.
  server.on("POST", u"/api/chargemaster/update/procedure/18/"_s,
            Reply::json(200, {{"status", "error"}}));
  QuickTariffEditSheet* second = tariff.openQuickEdit(tariff.shownProcedures()[1]);
  EXPECT_EQ(second->priceField()->text(), u"1155"_s);
  second->applyChip(0);
  // The same halves rule as above, now through the sheet: 1155 plus 10 % is 1270.5 and the field
  // shows 1271.
  EXPECT_EQ(second->priceField()->text(), u"1271"_s);
  EXPECT_TRUE(second->submitQuickTariffEdit());
  ASSERT_TRUE(finished.wait(5000));
  EXPECT_FALSE(finished[1][0].toBool());
  EXPECT_EQ(messages->texts().last(), u"❌ Failed to update tariff."_s);
  EXPECT_EQ(messages->last().background, errorMessageColor());
  QCoreApplication::processEvents();
  // The card still shows the old amount, so a new price must not be put into the list before the
  // server has agreed.
  EXPECT_EQ(cards()[1]->findChild<QLabel*>(u"procedurePrice"_s)->text(), u"1155 YER"_s);

  // A refusal the server explains shows its words.
  server.on("POST", u"/api/chargemaster/update/procedure/18/"_s,
            Reply::json(200, {{"status", "error"}, {"message", "Price is locked by finance."}}));
  QuickTariffEditSheet* third = tariff.openQuickEdit(tariff.shownProcedures()[1]);
  // The sheet is sent with the price it opened with, which shows that an unchanged amount may be
  // submitted too.
  EXPECT_TRUE(third->submitQuickTariffEdit());
  ASSERT_TRUE(finished.wait(5000));
  EXPECT_EQ(messages->texts().last(), u"❌ Failed to update tariff. Price is locked by finance."_s);
  EXPECT_EQ(messages->last().background, errorMessageColor());
}

}  // namespace
}  // namespace hc
