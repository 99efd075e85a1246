// The doctor's dashboard driven offscreen as a doctor would: the greeting and
// the profile banner from the signed-in user, the booking link, selecting
// days (chips, arrows, the picker, "Today") with the debounced referrals
// reload, the worklist rows and their actions, and the three layouts.

#include "features/practice/ui/doctor_dashboard_screen.h"

#include "features/practice/state/doctor_dashboard_notifier.h"

#include "core/offline/write_report.h"
#include "core/session_manager.h"
#include "fake_doctor_emr_repository.h"
#include "shell/auth/auth_notifier.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/widgets/clipboard.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/fake_auth_repository.h"
#include "support/fake_clock.h"
#include "support/fake_date_time_picker.h"
#include "support/fake_url_launcher.h"
#include "support/recording_haptics.h"
#include "support/recording_message_bar.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The fixture's clock starts on this day, and expected values are worked out from it. Moving it
// also changes literals such as "Wednesday, 4 February 2026", which is this day plus 20.
const QDate kToday{2026, 1, 15};

// The id stays 7 whoever is built, so two profiles made here differ by role, name and completeness
// alone.
UserProfile doctorUser(const QString& role, const QString& name, bool incomplete = false) {
  UserProfile user;
  user.id = 7;
  user.role = role;
  user.fullName = name;
  user.isProfileIncomplete = incomplete;
  return user;
}

// The total is passed in and not counted from the rows, while the other three figures are
// constants. The revenue of 12500.0 is what the worklist test expects to read as "12,500 YER".
Json dayReply(std::initializer_list<Json> rows, int total = 0) {
  Json list = Json::array();
  for (const Json& row : rows) list.push_back(row);
  return Json{{"appointments", list},
              {"kpis",
               {{"total_for_day", total},
                {"pending_count", 1},
                {"completed_count", 2},
                {"total_revenue", 12500.0}}}};
}

// One id feeds the appointment id, the queue number and the patient id, so visit 4 belongs to
// patient "P-4", and a test can tell from a route which row it came from.
Json visit(int id, const char* status, Json extra = Json::object()) {
  Json row{{"id", id},
           {"appointment_id", id},
           {"queue_number", id},
           {"time_slot", "09:30"},
           {"status", status},
           {"patient",
            {{"patient_id", "P-" + std::to_string(id)},
             {"full_name", "Huda Saleh"},
             {"phone", "777111222"}}}};
  // Merged last, so the extra fields win over the defaults. A key is replaced whole: passing a
  // "patient" object with just a name and allergies drops the default phone and patient id.
  row.update(extra);
  return row;
}

// Runs the real screen, notifiers and router over a fake repository, clock, picker, launcher and
// message bar. A test sets the repository's replies, calls open() once, acts on widgets found by
// object name, then checks the labels, the notifier's state or the calls the fakes recorded. Time
// moves when a test advances the clock, so pauses and polls need no real waiting.
class DoctorDashboardScreenTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    setLanguage("en");
    // Set before the notifier and the screen are built on this clock, so both take kToday as today
    // from their first load.
    clock.setNow(QDateTime(kToday, QTime(10, 0)));
    // Every day from 400 before to 400 after today gets an empty reply under its ISO date. That
    // covers the 365 days either way that the picker offers, so a test need only replace the day
    // it cares about.
    for (int offset = -400; offset <= 400; ++offset)
      repo->days[kToday.addDays(offset).toString(Qt::ISODate)] = dayReply({});
    notifier = std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
        .repository = repo, .session = SessionManager::instance(), .clock = clock});
    // The last argument is a coroutine that finishes at once, so a change of user has no follow-up
    // work to wait for here.
    auth = std::make_unique<AuthNotifier>(
        authRepo, SessionManager::instance(), nullptr,
        [](std::optional<UserProfile>) -> QCoro::Task<> { co_return; });
    QCoreApplication::processEvents();
    // Configured for the DOCTOR role and placed on the dashboard route, so a later check of the
    // location shows where a click led.
    router = std::make_unique<Router>(appRouterConfig({{true, u"DOCTOR"_s}, {}, std::nullopt}));
    router->go(u"/doctor/dashboard"_s);
  }
  void TearDown() override {
    // The screen goes first because it was given the router, the notifier and the auth notifier by
    // dereferencing pointers the fixture owns. Resetting one of those earlier could leave a live
    // page using a destroyed object.
    screen.reset();
    notifier.reset();
    auth.reset();
    router.reset();
    WidgetTest::TearDown();
  }

  // Returns once the window is exposed, the first referrals request has been made and the day has
  // loaded. Tests therefore count referrals from 1. The default width of 1200 gives the wide
  // layout.
  DoctorDashboardScreen& open(int width = 1200) {
    screen = std::make_unique<DoctorDashboardScreen>(
        DoctorDashboardScreen::Dependencies{.router = *router,
                                            .notifier = *notifier,
                                            .auth = *auth,
                                            .clock = clock,
                                            .serverBase = u"https://clinic.test"_s});
    screen->resize(width, 900);
    screen->show();
    // EXPECT is used here because the ASSERT macros return without a value, which a function
    // returning a reference does not allow.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    // Waits for exactly one request, so a second open() in the same test, with the count already
    // moved on, would not meet it.
    EXPECT_TRUE(test::waitUntil([&] { return repo->referralRequests == 1; }));
    EXPECT_TRUE(test::waitUntil([&] { return !notifier->state().isLoading; }));
    return *screen;
  }
  // Hands the profile straight to the auth notifier with no sign-in request, then runs pending
  // events so the labels can be read on the next line.
  void signIn(const UserProfile& user) {
    auth->applyRegisteredUser(user);
    QCoreApplication::processEvents();
  }
  template <typename T = QWidget>
  T* find(const QString& name) const {
    // Searches the whole tree below the screen and needs both the name and the class to match. It
    // gives null otherwise, and most callers use the result unchecked.
    return screen->findChild<T*>(name);
  }
  QString text(const QString& name) const {
    auto* label = find<QLabel>(name);
    return label ? label->text() : u"<none>"_s;
  }
  // The worklist rows built now, in order.
  std::vector<QWidget*> rows() const {
    // Rows far from the view have no widget, so an index here matches the visit's place in the day
    // only while the top of the list is in view.
    return screen->findChild<LazyListView*>(u"worklist"_s)->rowWidgets();
  }
  // Neither lookup is checked, so the row must have its menu and the menu must have that action,
  // shown or not.
  QAction* action(QWidget* row, const QString& name) const {
    return row->findChild<QMenu*>(u"rowMenu"_s)->findChild<QAction*>(name);
  }
  // Replaces today's reply and loads it through the notifier, as a refresh of the same day would.
  // The total is set to the number of rows, which is why three visits read "3 Patients".
  void showDay(std::initializer_list<Json> rows) {
    repo->days[kToday.toString(Qt::ISODate)] = dayReply(rows, static_cast<int>(rows.size()));
    test::await(notifier->loadDashboard(kToday));
    QCoreApplication::processEvents();
  }
  // Looked up afresh at each call, so a caller need not hold on to buttons while the selected day
  // changes.
  QList<QToolButton*> chips() const { return screen->findChildren<QToolButton*>(u"dayChip"_s); }
  int selectedChips() const {
    int n = 0;
    // A chip without the property counts as not selected, because an invalid variant converts to
    // false.
    for (QToolButton* chip : chips()) n += chip->property("selected").toBool() ? 1 : 0;
    return n;
  }

  test::FakeClock clock;
  // Takes the clock above it, so it must be declared after it. Members are destroyed in reverse
  // order, and the clock therefore outlives this scope.
  test::ScopedAppClock scopedClock{clock};
  test::ScopedMessageBar messages;
  test::ScopedHaptics haptics;
  test::ScopedDateTimePicker picker;
  test::ScopedUrlLauncher launcher;
  // Shared with the notifier, so a test can change replies, gates and write results while the page
  // is open.
  std::shared_ptr<test::FakeDoctorEmrRepository> repo =
      std::make_shared<test::FakeDoctorEmrRepository>();
  std::shared_ptr<test::FakeAuthRepository> authRepo = std::make_shared<test::FakeAuthRepository>();
  std::unique_ptr<DoctorDashboardNotifier> notifier;
  std::unique_ptr<AuthNotifier> auth;
  std::unique_ptr<Router> router;
  std::unique_ptr<DoctorDashboardScreen> screen;
};

TEST(DoctorGreeting, NameBannerAndLinkFollowTheUser) {
  EXPECT_EQ(doctorGreetingName(std::nullopt, u"en"_s), u"Consultant"_s);
  EXPECT_EQ(doctorGreetingName(std::nullopt, u"ar"_s), u"الطبيب الاستشاري"_s);
  // The greeting uses the last word of the name. Outer spaces and a double space add no empty
  // word, and a hyphen does not split one, so " Amal Saeed Al-Hakimi " gives "Al-Hakimi". A user
  // with an empty name gets an empty greeting name, not the "Consultant" used when there is no
  // user.
  const std::vector<std::pair<QString, QString>> names{
      {u"Nasser"_s, u"Nasser"_s},
      {u" Amal Saeed Al-Hakimi "_s, u"Al-Hakimi"_s},
      {u"Omar  Ali"_s, u"Ali"_s},
      {QString(), QString()}};
  for (const auto& [full, greeted] : names) {
    SCOPED_TRACE(full.toStdString());
    EXPECT_EQ(doctorGreetingName(doctorUser(u"DOCTOR"_s, full), u"en"_s), greeted);
  }

  EXPECT_TRUE(doctorProfileBannerWanted(std::nullopt));
  // Each entry is role, incomplete, wanted. The banner needs an incomplete profile and a role that
  // counts as a doctor, matched without regard to case or outer spaces. DENTIST and HOSPITAL_ADMIN
  // get none even when incomplete.
  const std::vector<std::tuple<QString, bool, bool>> banners{{u"SURGEON"_s, true, true},
                                                             {u" doctor "_s, true, true},
                                                             {u"DOCTOR"_s, false, false},
                                                             {u"DENTIST"_s, true, false},
                                                             {u"HOSPITAL_ADMIN"_s, true, false}};
  for (const auto& [role, incomplete, wanted] : banners) {
    SCOPED_TRACE(role.toStdString());
    EXPECT_EQ(doctorProfileBannerWanted(doctorUser(role, u"A B"_s, incomplete)), wanted);
  }

  // The base's trailing slash is not doubled, and the name is lowercased with hyphens for spaces.
  EXPECT_EQ(
      doctorBookingLink(u"https://clinic.test/"_s, doctorUser(u"DOCTOR"_s, u"Amal Saeed Hakimi"_s)),
      u"https://clinic.test/public/doctors/amal-saeed-hakimi"_s);
  EXPECT_EQ(doctorBookingLink(u"https://clinic.test"_s, doctorUser(u"DOCTOR"_s, QString())),
            u"https://clinic.test/public/doctors/"_s);
  // The name is one path segment: it cannot add segments, a query or a fragment.
  EXPECT_EQ(doctorBookingLink(u"https://clinic.test"_s, doctorUser(u"DOCTOR"_s, u"A/B?c#d"_s)),
            u"https://clinic.test/public/doctors/a%2Fb%3Fc%23d"_s);
}

TEST_F(DoctorDashboardScreenTest, TheGreetingBannerAndLinkFollowTheSignedInUser) {
  open();
  EXPECT_EQ(text(u"greetingText"_s), u"Welcome, Dr. Consultant"_s);
  EXPECT_TRUE(find(u"profileBanner"_s)->isVisible()) << "no user";
  EXPECT_FALSE(find(u"bookingLinkButton"_s)->isVisible());

  // The profile is incomplete here too, so it is the role that hides the banner.
  signIn(doctorUser(u"DENTIST"_s, u"Amal Saeed Hakimi"_s, true));
  EXPECT_EQ(text(u"greetingText"_s), u"Welcome, Dr. Hakimi"_s);
  EXPECT_FALSE(find(u"profileBanner"_s)->isVisible());

  signIn(doctorUser(u"SURGEON"_s, u"Amal Saeed Hakimi"_s, true));
  EXPECT_TRUE(find(u"profileBanner"_s)->isVisible());
  find<QToolButton>(u"dismissBannerButton"_s)->click();
  EXPECT_FALSE(find(u"profileBanner"_s)->isVisible());
  // The same incomplete surgeon signs in again, which would bring the banner back if the dismissal
  // were tied to the change of user and not to the page.
  signIn(doctorUser(u"SURGEON"_s, u"Amal Saeed Hakimi"_s, true));
  EXPECT_FALSE(find(u"profileBanner"_s)->isVisible()) << "dismissed for the page's life";

  find<QPushButton>(u"bookingLinkButton"_s)->click();
  EXPECT_EQ(clipboardText(), u"https://clinic.test/public/doctors/amal-saeed-hakimi"_s);
  EXPECT_EQ(messages->texts(), QStringList{u"Direct Booking Link Copied!"_s});

  // The open page translates itself again in place. The name part stays as it was, since it comes
  // from the profile.
  setLanguage("ar");
  EXPECT_EQ(text(u"greetingText"_s), u"مرحباً، د. Hakimi"_s);
}

TEST_F(DoctorDashboardScreenTest, FiveQuickSelectionsLoadFiveDaysAndTheReferralsOnce) {
  open();
  // Drops the requests made while opening, so the count below covers the clicks alone.
  repo->dayRequests.clear();
  const QList<QToolButton*> strip = chips();
  ASSERT_EQ(strip.size(), 14);
  EXPECT_EQ(strip.front()->property("date").toDate(), kToday.addDays(-3));
  EXPECT_EQ(strip.back()->property("date").toDate(), kToday.addDays(10));
  for (int i = 0; i < 5; ++i) {
    // Chip 3 is today, as the strip starts three days back, so chips 4 to 8 are tomorrow to five
    // days ahead. This holds because the strip stays anchored on today while the selection moves.
    chips()[4 + i]->click();
    clock.advance(100ms);
  }
  EXPECT_TRUE(test::waitUntil([&] { return repo->dayRequests.size() == 5; }));
  EXPECT_EQ(repo->dayRequests.front(), kToday.addDays(1).toString(Qt::ISODate));
  // The clicks fall at 0, 100, 200, 300 and 400 ms and the clock now reads 500, just 100 ms after
  // the last. Each click restarts the pause, so no reload has begun, though all five days were
  // loaded.
  EXPECT_EQ(repo->referralRequests, 1) << "still within the pause";
  // Now 350 ms after the last click, so the pause must be longer than 100 ms and no longer than
  // 350. The further second below shows that a single reload was pending.
  clock.advance(250ms);
  EXPECT_TRUE(test::waitUntil([&] { return repo->referralRequests == 2; }));
  clock.advance(1s);
  QCoreApplication::processEvents();
  EXPECT_EQ(repo->referralRequests, 2);
  EXPECT_EQ(haptics->played.size(), 5u);
  EXPECT_EQ(notifier->state().selectedDate, kToday.addDays(5));
}

TEST_F(DoctorDashboardScreenTest, APickedFarDaySelectsNoChipAndTodayReturns) {
  open();
  EXPECT_EQ(selectedChips(), 1);
  EXPECT_FALSE(find(u"todayButton"_s)->isVisible());
  // Twenty days ahead lies past the strip's last chip at ten, so no chip can stand for it. The
  // fake picker hands out the queued date once; the later click finds none queued and counts as
  // cancelled.
  picker->dates.push_back(kToday.addDays(20));
  find<QToolButton>(u"pickDateButton"_s)->click();
  ASSERT_TRUE(
      test::waitUntil([&] { return notifier->state().selectedDate == kToday.addDays(20); }));
  ASSERT_EQ(picker->dateRequests.size(), 1u);
  EXPECT_EQ(picker->dateRequests[0].first, kToday.addDays(-365));
  EXPECT_EQ(picker->dateRequests[0].last, kToday.addDays(365));
  // The state changes before the widgets have caught up, so pending events run before the labels
  // and chips are read.
  QCoreApplication::processEvents();
  EXPECT_EQ(selectedChips(), 0);
  EXPECT_EQ(text(u"selectedDateLabel"_s), u"Wednesday, 4 February 2026"_s);
  ASSERT_TRUE(find(u"todayButton"_s)->isVisible());

  find<QPushButton>(u"todayButton"_s)->click();
  ASSERT_TRUE(test::waitUntil([&] { return notifier->state().selectedDate == kToday; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(selectedChips(), 1);
  // A cancelled picker changes nothing; the arrows step one day.
  find<QToolButton>(u"pickDateButton"_s)->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(notifier->state().selectedDate, kToday);
  find<QToolButton>(u"previousDayButton"_s)->click();
  EXPECT_TRUE(
      test::waitUntil([&] { return notifier->state().selectedDate == kToday.addDays(-1); }));
}

TEST_F(DoctorDashboardScreenTest, WorklistRowsShowStatusVitalsAndTotals) {
  open();
  showDay(
      {visit(1, "completed",
             {{"vitals_systolic_bp", 120},
              {"vitals_diastolic_bp", 80},
              {"vitals_temperature", 37},
              {"vitals_spo2", 98}}),
       visit(2, "with_doctor", {{"vitals_systolic_bp", 130}, {"vitals_blood_glucose", 5.5}}),
       visit(3, "waiting", {{"patient", {{"full_name", "Ali"}, {"allergies", "Penicillin"}}}})});
  const std::vector<QWidget*> shown = rows();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(text(u"patientCountPill"_s), u"3 Patients"_s);
  auto rowText = [](QWidget* row, const QString& name) {
    return row->findChild<QLabel*>(name)->text();
  };
  auto chipsOf = [](QWidget* row) {
    QStringList texts;
    // The labels exist even when a vital is absent and are merely hidden, so they are filtered.
    // isVisibleTo asks about the row alone and does not depend on the row itself being on screen.
    for (QLabel* chip : row->findChildren<QLabel*>(u"vitalChip"_s)) {
      if (chip->isVisibleTo(row)) texts << chip->text();
    }
    return texts;
  };
  EXPECT_EQ(rowText(shown[0], u"rowStatus"_s), u"Completed"_s);
  // The whole number 37 still shows one decimal, and the two pressures share one chip.
  EXPECT_EQ(chipsOf(shown[0]), (QStringList{u"120/80"_s, u"37.0°C"_s, u"98%"_s}));
  EXPECT_EQ(rowText(shown[1], u"rowStatus"_s), u"In Session"_s);
  EXPECT_EQ(shown[1]->findChild<QPushButton*>(u"examineButton"_s)->text(), u"Resume"_s);
  EXPECT_TRUE(chipsOf(shown[1]).isEmpty()) << "no diastolic, glucose never shown";
  EXPECT_EQ(rowText(shown[2], u"rowStatus"_s), u"Waiting"_s);
  EXPECT_EQ(rowText(shown[2], u"rowAllergies"_s), u"⚠️ Penicillin"_s);
  EXPECT_FALSE(shown[0]->findChild<QLabel*>(u"rowAllergies"_s)->isVisibleTo(shown[0]));
  EXPECT_EQ(rowText(shown[0], u"rowMeta"_s), u"09:30 • 777111222"_s);

  // Relies on the tiles being found in their display order: the day's total first and the revenue
  // fourth.
  const QList<QLabel*> values = screen->findChildren<QLabel*>(u"tileValue"_s);
  ASSERT_EQ(values.size(), 4);
  EXPECT_EQ(values[0]->text(), u"3"_s);
  EXPECT_EQ(values[3]->text(), u"12,500 YER"_s);

  shown[1]->findChild<QPushButton*>(u"examineButton"_s)->click();
  EXPECT_EQ(router->location(), u"/doctor/workspace/2"_s);
}

TEST_F(DoctorDashboardScreenTest, EachVisitStatusShowsItsLabelAndOnlyTheActionsItAllows) {
  // One entry per visit, in the order the visits are loaded below, so entry i describes row i. A
  // new status needs an entry here, a visit in showDay and the count of seven raised.
  struct Expected {
    const char* status;
    const char* en;
    const char* ar;
    const char* button;  // none once the visit ended
    bool callIn;
    bool noShow;
  };
  const Expected expected[] = {
      {"scheduled", "Scheduled", "مجدول", "Examine", true, true},
      {"waiting", "Waiting", "ينتظر", "Examine", true, true},
      {"with_doctor", "In Session", "في العيادة", "Resume", false, false},
      {"completed", "Completed", "مكتمل", nullptr, false, false},
      {"cancelled", "Cancelled", "ملغى", nullptr, false, false},
      {"no_show", "No-Show", "لم يحضر", nullptr, false, false},
      {"arrived", "Scheduled", "مجدول", "Examine", true, true},  // a status of no meaning here
  };
  open();
  screen->resize(1200, 1800);  // all seven rows in view (the list builds only those)
  showDay({visit(1, "scheduled"), visit(2, "waiting"), visit(3, "with_doctor"),
           visit(4, "completed"), visit(5, "cancelled"), visit(6, "no_show"), visit(7, "arrived")});
  for (const char* language : {"en", "ar"}) {
    setLanguage(language);
    QCoreApplication::processEvents();
    // Comparing with a string_view compares the characters; two plain char pointers would compare
    // addresses.
    const bool arabic = language == std::string_view("ar");
    const std::vector<QWidget*> shown = rows();
    ASSERT_EQ(shown.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
      const Expected& e = expected[i];
      SCOPED_TRACE(std::string(e.status) + " " + language);
      QWidget* row = shown[i];
      EXPECT_EQ(row->findChild<QLabel*>(u"rowStatus"_s)->text(),
                QString::fromUtf8(arabic ? e.ar : e.en));
      auto* button = row->findChild<QPushButton*>(u"examineButton"_s);
      EXPECT_EQ(button->isVisibleTo(row), e.button != nullptr);
      if (e.button && !arabic) {
        EXPECT_EQ(button->text(), QString::fromLatin1(e.button));
      }
      // An action's visibility is its own property, so the menu need not be opened to read it.
      EXPECT_EQ(action(row, u"callInAction"_s)->isVisible(), e.callIn);
      EXPECT_EQ(action(row, u"noShowAction"_s)->isVisible(), e.noShow);
      EXPECT_TRUE(action(row, u"profileAction"_s)->isVisible());
      EXPECT_TRUE(action(row, u"whatsAppAction"_s)->isVisible());
    }
  }
}

TEST_F(DoctorDashboardScreenTest, APollOfTheSameDayKeepsTheDayStripAsItIs) {
  open();
  showDay({visit(1, "waiting")});
  // The QPointer turns null if the button is deleted. Comparing addresses alone could pass for a
  // rebuilt strip whose new button happened to get the old address.
  QPointer<QToolButton> chip = chips()[0];
  showDay({visit(1, "with_doctor")});  // the poll's reply: the same day
  EXPECT_EQ(chips()[0], chip.data());
  EXPECT_FALSE(chip.isNull());
}

TEST_F(DoctorDashboardScreenTest, RowActionsChangeTheStatusOnceAtATime) {
  open();
  showDay({visit(4, "waiting")});
  // The closed gate holds the reload that follows a status change, which keeps the row busy long
  // enough to check it.
  repo->dayGates[kToday.toString(Qt::ISODate)] = std::make_shared<test::Gate>();
  repo->dayGates[kToday.toString(Qt::ISODate)]->close();  // the reload after the change waits
  QWidget* row = rows()[0];
  action(row, u"noShowAction"_s)->trigger();
  ASSERT_EQ(repo->statusChanges.size(), 1u);
  EXPECT_EQ(repo->statusChanges[0], std::make_pair(qint64{4}, u"cancelled"_s));
  QCoreApplication::processEvents();
  // Fetched again because the row may have been rebuilt when it became busy.
  QWidget* busy = rows()[0];
  EXPECT_FALSE(action(busy, u"callInAction"_s)->isEnabled());
  EXPECT_FALSE(action(busy, u"noShowAction"_s)->isEnabled());
  action(busy, u"callInAction"_s)->trigger();
  EXPECT_EQ(repo->statusChanges.size(), 1u) << "one change at a time";

  // Letting the reload finish ends the busy state, and the actions become usable again.
  repo->dayGates[kToday.toString(Qt::ISODate)]->open();
  ASSERT_TRUE(test::waitUntil([&] { return action(rows()[0], u"callInAction"_s)->isEnabled(); }));
  // Writes are refused from here on, so the second change is still sent but ends in an error
  // message, coloured as one.
  repo->writeStatus = WriteStatus::refused;
  action(rows()[0], u"callInAction"_s)->trigger();
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(repo->statusChanges.back(), std::make_pair(qint64{4}, u"with_doctor"_s));
  // The first change waits in the outbox (the double's answer) and says so.
  EXPECT_EQ(messages->texts(), (QStringList{write_texts::queued.en, u"Appointment is closed"_s}));
  EXPECT_EQ(messages->last().background, errorMessageColor());

  action(rows()[0], u"whatsAppAction"_s)->trigger();
  ASSERT_TRUE(test::waitUntil([&] { return !launcher->opened.isEmpty(); }));
  EXPECT_TRUE(launcher->opened[0].contains(u"777111222"_s)) << launcher->opened[0].toStdString();
  action(rows()[0], u"profileAction"_s)->trigger();
  EXPECT_EQ(router->location(), u"/patients/P-4"_s);
}

TEST_F(DoctorDashboardScreenTest, ALocalBookingWaitsForSyncBeforeItsActions) {
  open();
  // The first visit is marked as booked on this device and the second is not. The second is the
  // control: with the same status, its button works and its hint is hidden.
  showDay({visit(6, "scheduled", {{"_is_offline", true}}), visit(7, "scheduled")});
  QWidget* local = rows()[0];
  EXPECT_FALSE(local->findChild<QPushButton*>(u"examineButton"_s)->isEnabled());
  EXPECT_FALSE(action(local, u"callInAction"_s)->isEnabled());
  EXPECT_FALSE(action(local, u"noShowAction"_s)->isEnabled());
  EXPECT_EQ(local->findChild<QLabel*>(u"pendingSyncHint"_s)->text(), u"Pending sync"_s);
  EXPECT_TRUE(rows()[1]->findChild<QPushButton*>(u"examineButton"_s)->isEnabled());
  EXPECT_FALSE(rows()[1]->findChild<QLabel*>(u"pendingSyncHint"_s)->isVisibleTo(rows()[1]));
}

TEST_F(DoctorDashboardScreenTest, APollThatChangesOneRowKeepsThePlaceAndTheOtherRows) {
  test::await(SessionManager::instance().saveTokens(u"access"_s, u"refresh"_s));
  test::await(SessionManager::instance().setUserRole(u"DOCTOR"_s));
  std::vector<Json> day;
  for (int id = 1; id <= 400; ++id) day.push_back(visit(id, "scheduled"));
  // Captures the day by reference, so calling it again after one visit is edited gives a reply
  // that differs in that visit alone.
  auto reply = [&day] {
    Json list = Json::array();
    for (const Json& row : day) list.push_back(row);
    return Json{{"appointments", list}, {"kpis", Json::object()}};
  };
  // Set before open(), so the first load already brings all 400 visits.
  repo->days[kToday.toString(Qt::ISODate)] = reply();
  open();
  test::await(notifier->loadDashboard(kToday));
  QCoreApplication::processEvents();
  auto* page = find<QScrollArea>(u"dashboardScroll"_s);
  ASSERT_NE(page, nullptr);
  QScrollBar* bar = page->verticalScrollBar();
  // Starts halfway down, where a jump to the top or a rebuilt list would show up as a changed
  // scroll value.
  bar->setValue(bar->maximum() / 2);
  QCoreApplication::processEvents();
  const std::vector<QWidget*> before = rows();
  ASSERT_GT(before.size(), 3u);
  ASSERT_LT(before.size(), 40u) << "only the rows around the view are built";
  QWidget* middle = before[before.size() / 2];
  // Ids run from 1 in list order, so visit 200 sits at index 199; hence the minus one when its
  // status is changed below.
  const qint64 changedId = middle->property("appointmentId").toLongLong();
  const int value = bar->value();

  // The next tick of the poll brings the day with that visit called in.
  day[static_cast<std::size_t>(changedId - 1)]["status"] = "with_doctor";
  repo->days[kToday.toString(Qt::ISODate)] = reply();
  notifier->startAutoRefresh();
  const int requests = static_cast<int>(repo->dayRequests.size());
  // Exactly one poll interval, enough for one tick without any real waiting.
  clock.advance(DoctorDashboardNotifier::kPollInterval);
  // Reads the label through the row pointer taken before the poll, so it passes when that very
  // widget is updated in place.
  ASSERT_TRUE(test::waitUntil(
      [&] { return middle->findChild<QLabel*>(u"rowStatus"_s)->text() == u"In Session"_s; }));
  EXPECT_GT(static_cast<int>(repo->dayRequests.size()), requests);
  EXPECT_EQ(bar->value(), value);
  EXPECT_EQ(rows(), before) << "the same row widgets, nothing rebuilt";
  EXPECT_EQ(middle->property("appointmentId").toLongLong(), changedId);
  notifier->stopAutoRefresh();
}

TEST_F(DoctorDashboardScreenTest, TheLayoutFollowsTheWidth) {
  open();
  QWidget* side = find(u"sideColumn"_s);
  QWidget* worklist = find(u"worklistCard"_s);
  struct Case {
    int width;
    DoctorDashboardScreen::Layout layout;
    int columns;
    bool sideBySide;
  };
  // The widths sit on the edges: 1081 is wide while 1080 is already medium, and 768 is still
  // narrow.
  for (const Case& c : {Case{1081, DoctorDashboardScreen::Layout::wide, 4, true},
                        Case{1080, DoctorDashboardScreen::Layout::medium, 4, true},
                        Case{768, DoctorDashboardScreen::Layout::narrow, 2, false}}) {
    SCOPED_TRACE(c.width);
    screen->resize(c.width, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->layoutMode(), c.layout);
    EXPECT_EQ(screen->tileColumns(), c.columns);
    const QList<QWidget*> tiles{find(u"tileTotal"_s), find(u"tileRevenue"_s)};
    // The total and the revenue are the first and last tiles. They share a line with four columns,
    // while with two the revenue falls to the second line.
    EXPECT_EQ(tiles[0]->y() == tiles[1]->y(), c.columns == 4);
    EXPECT_EQ(side->y() == worklist->y(), c.sideBySide);
    // The referrals card stays inside the side column in all three layouts, even when that column
    // moves off the worklist's line.
    EXPECT_NE(side->findChild<QWidget*>(u"referralsCard"_s), nullptr);
  }
}

TEST_F(DoctorDashboardScreenTest, ArrowsAreMirroredInArabic) {
  open();
  auto arrow = [&](const QString& name) { return find(name)->property("iconName").toString(); };
  EXPECT_EQ(arrow(u"previousDayButton"_s), u"chevron_left"_s);
  setLanguage("ar");
  EXPECT_EQ(screen->layoutDirection(), Qt::RightToLeft);
  // Earlier days lie to the right when the page reads right to left, so the two arrows swap icons
  // while each button keeps its name and its effect.
  EXPECT_EQ(arrow(u"previousDayButton"_s), u"chevron_right"_s);
  EXPECT_EQ(arrow(u"nextDayButton"_s), u"chevron_left"_s);
  EXPECT_EQ(text(u"worklistTitle"_s), u"طابور المرضى النشطين"_s);
  EXPECT_EQ(find<QToolButton>(u"pickDateButton"_s)->toolTip(), u"اختيار تاريخ محدد"_s);
}

TEST_F(DoctorDashboardScreenTest, ClosingThePageCancelsThePendingReferralsReload) {
  open();
  screen->selectDashboardDate(kToday.addDays(2));
  // Destroyed before the clock moves, so the reload asked for by the selection is still pending.
  // The second that follows is well past the pause, and the count stays at the one request made by
  // open().
  screen.reset();
  clock.advance(1s);
  QCoreApplication::processEvents();
  EXPECT_EQ(repo->referralRequests, 1);
}

}  // namespace
}  // namespace hc
