// The practice notifier over a repository double, a fake secure store and a
// fake clock: the role gate, the day load and its poll, status changes,
// bookings, the referrals inbox, session events, the provider and the home
// figures.

#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "features/practice/state/doctor_home_figures.h"

#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/offline/clinical_catalog_repository.h"
#include "core/session_manager.h"
#include "fake_doctor_emr_repository.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The double files its day replies under the date as text, so a load without a date has to arrive
// at this key through the clock.
const QString kClockDay = u"2026-01-15"_s;  // the fake clock's day

// Builds the usual shape of a day reply, with rows and totals side by side. Tests of missing or
// malformed parts write the map out themselves.
Json dayReply(std::initializer_list<Json> rows, Json kpis) {
  return Json{{"appointments", Json(rows)}, {"kpis", std::move(kpis)}};
}

Json appointment(int id, const char* status) {
  return Json{{"id", id}, {"status", status}, {"patient", {{"full_name", "P"}}}};
}

// Holds what a notifier depends on, so a test can change the role, the token, the clock or the
// double's replies while the notifier is running. What the notifier did is read from two sides:
// its state, and the calls the double recorded.
class DashboardNotifierTest : public ::testing::Test {
 protected:
  DashboardNotifierTest() {
    secure->values.insert(session_keys::accessToken, u"access-1"_s);
    secure->values.insert(session_keys::userRole, u"DOCTOR"_s);
    // The default day: one patient waiting, one completed, and totals that agree with them. Tests
    // overwrite this entry when they need another reply.
    repo->days[kClockDay] =
        dayReply({appointment(1, "waiting"), appointment(2, "completed")},
                 {{"total_for_day", 2}, {"completed_count", 1}, {"pending_count", 1}});
    // Texts in English.
    hc::testing::resetLocaleNotifier();
    // Some tests compare message texts word for word, so the language must be fixed. The locale
    // notifier is one instance shared by the whole process, which is why it is reset both before
    // and after each test.
    test::await(LocaleNotifier::instance().setLanguage(u"en"_s));
  }
  ~DashboardNotifierTest() override { hc::testing::resetLocaleNotifier(); }

  // Returns a notifier that has not been started. The test chooses between `initialize`, which
  // also starts the poll for a doctor, and a single `loadDashboard`. The catalogue factory throws
  // because no test that uses this helper asks for catalogues.
  std::unique_ptr<DoctorDashboardNotifier> make() {
    return std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
        .repository = repo,
        .session = session,
        .clock = clock,
        .catalogs = []() -> std::shared_ptr<ClinicalCatalogRepository> {
          throw std::runtime_error("no catalogues in this test");
        }});
  }

  // No value removes the key, which the role gate treats differently from another role. The
  // notifier reads the store again on later ticks, so a change made here also reaches one that is
  // already running.
  void setRole(std::optional<QString> role) {
    if (role) {
      secure->values.insert(session_keys::userRole, *role);
    } else {
      secure->values.remove(session_keys::userRole);
    }
  }

  // Moves the clock by one poll interval and lets the tick finish.
  void tick() {
    clock.advance(DoctorDashboardNotifier::kPollInterval);
    // The condition is never true, so this waits the full 20 real milliseconds while pending work
    // runs. Tests that expect a tick to do nothing rely on this wait as well: without it they
    // would check before the tick had a chance to act.
    test::waitUntil([] { return false; }, 20ms);
  }

  test::LogCapture log;
  test::FakeClock clock;
  // Must stay above `session`, which is constructed from it.
  std::shared_ptr<test::FakeSecureStorage> secure = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{secure};
  std::shared_ptr<test::FakeDoctorEmrRepository> repo =
      std::make_shared<test::FakeDoctorEmrRepository>();
};

// --- the role gate and the day load -------------------------------------------------

TEST_F(DashboardNotifierTest, ADoctorRoleLoadsTheDayAndStartsThePoll) {
  // Lower case and surrounding blanks must still pass as the doctor role.
  setRole(u" doctor "_s);
  auto notifier = make();
  test::await(notifier->initialize());

  EXPECT_EQ(repo->dayRequests, QStringList{kClockDay});
  const DoctorDashboardState& state = notifier->state();
  EXPECT_FALSE(state.isLoading);
  ASSERT_EQ(state.appointments.size(), 2u);
  EXPECT_EQ(state.appointments[0].status, u"waiting"_s);
  // The order is total, completed, pending, then revenue, which is 0 because the reply has none.
  EXPECT_EQ(state.dayStats, (DoctorDayStats{2, 1, 1, 0.0, 0}));
  EXPECT_TRUE(notifier->isAutoRefreshing());

  tick();
  // One interval adds exactly one request to the one made by `initialize`.
  EXPECT_EQ(repo->dayRequests.size(), 2);
}

// Another role is stopped in `initialize` and in an explicit `loadDashboard` alike. The spy and
// the copied state together show that nothing was published, not even briefly.
TEST_F(DashboardNotifierTest, OtherRolesLoadNothingAndStartNoPoll) {
  setRole(u"RECEPTIONIST"_s);
  auto notifier = make();
  const DoctorDashboardState before = notifier->state();
  QSignalSpy changes(notifier.get(), &DoctorDashboardNotifier::stateChanged);

  test::await(notifier->initialize());
  test::await(notifier->loadDashboard());

  EXPECT_TRUE(repo->dayRequests.empty());
  EXPECT_EQ(changes.count(), 0);  // not even the loading flag
  EXPECT_EQ(notifier->state(), before);
  EXPECT_FALSE(notifier->isAutoRefreshing());

  // A booking from the front desk still books; its reload does nothing.
  EXPECT_TRUE(test::await(notifier->bookAppointment(Json{{"patient_name", "Walk-in"}})).kept());
  EXPECT_EQ(repo->bookings.size(), 1u);
  EXPECT_TRUE(notifier->state().successMessage.has_value());
  EXPECT_TRUE(repo->dayRequests.empty());
}

// A missing role is treated more mildly than a wrong one: `initialize` does nothing, but a direct
// `loadDashboard` goes through. A receptionist gets nothing from either call.
TEST_F(DashboardNotifierTest, AnEmptyRoleLoadsOnlyWhenAScreenAsks) {
  setRole(std::nullopt);
  auto notifier = make();
  test::await(notifier->initialize());
  EXPECT_TRUE(repo->dayRequests.empty());
  EXPECT_FALSE(notifier->isAutoRefreshing());

  test::await(notifier->loadDashboard());
  EXPECT_EQ(repo->dayRequests, QStringList{kClockDay});
  EXPECT_EQ(notifier->state().appointments.size(), 2u);
}

TEST_F(DashboardNotifierTest, TotalsAreReadFromKpisElseMetrics) {
  struct Case {
    const char* name;
    Json reply;
    DoctorDayStats expected;
    std::size_t rows;
  };
  // In the first case "3.0" is not a whole number and gives 0, while "2" gives 2 and the revenue
  // 1500 becomes 1500.0. In the last case the bare 5 among the appointments is skipped, so two of
  // the three entries remain, and totals that are not a map count as zero.
  const std::vector<Case> cases{
      {"text counts with a fraction read as 0, a whole revenue as a real",
       dayReply({appointment(1, "waiting")},
                {{"total_for_day", "3.0"}, {"pending_count", "2"}, {"total_revenue", 1500}}),
       {0, 0, 2, 1500.0, 0},
       1},
      {"metrics without kpis",
       Json{{"appointments", Json::array()}, {"metrics", {{"total_for_day", 4}}}},
       {4, 0, 0, 0.0, 0},
       0},
      {"kpis as a list gives zero totals and keeps the rows",
       Json{{"appointments", {appointment(1, "waiting"), 5, appointment(2, "scheduled")}},
            {"kpis", Json::array({1})}},
       {},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    repo->days[kClockDay] = c.reply;
    // A new notifier for each case, so no totals or rows of the case before can be mistaken for
    // the result.
    auto notifier = make();
    test::await(notifier->loadDashboard());
    EXPECT_EQ(notifier->state().dayStats, c.expected);
    EXPECT_EQ(notifier->state().appointments.size(), c.rows);
  }
}

TEST_F(DashboardNotifierTest, AFailedLoadOnlyClearsTheFlag) {
  auto notifier = make();
  test::await(notifier->loadDashboard());
  const DoctorDashboardState loaded = notifier->state();

  test::await(notifier->loadDashboard(QDate(2026, 2, 1)));  // the double has no such day

  EXPECT_FALSE(notifier->state().isLoading);
  EXPECT_EQ(notifier->state().appointments, loaded.appointments);
  EXPECT_EQ(notifier->state().dayStats, loaded.dayStats);
  // The chosen day stays chosen although its load failed, while the rows and totals are still
  // those of 15 January.
  EXPECT_EQ(notifier->state().selectedDate, QDate(2026, 2, 1));
}

TEST_F(DashboardNotifierTest, ALateReplyForADayNoLongerSelectedIsDropped) {
  auto notifier = make();
  repo->days[u"2026-01-20"_s] = dayReply({appointment(20, "scheduled")}, {{"total_for_day", 1}});
  auto slow = std::make_shared<test::Gate>();
  slow->close();
  // The closed gate holds back today's reply until the test opens it, which makes the late arrival
  // certain and not a matter of timing.
  repo->dayGates[kClockDay] = slow;

  // A QCoro task starts running when it is called, so this load is already waiting at the gate
  // when the next line picks another day.
  auto first = notifier->loadDashboard();                    // today, held back
  test::await(notifier->loadDashboard(QDate(2026, 1, 20)));  // the doctor moved on
  slow->open();
  // The late reply must be fully handled before the state is checked. Without this wait the test
  // could pass simply because the reply had not arrived yet.
  test::await(std::move(first));

  EXPECT_EQ(notifier->state().selectedDate, QDate(2026, 1, 20));
  ASSERT_EQ(notifier->state().appointments.size(), 1u);
  EXPECT_EQ(notifier->state().appointments[0].id, 20);
}

// The same rule as for a late reply, but here the delay comes from reading 3,000 rows and not from
// the request. The day has to be compared again after the reading, since the doctor may have moved
// on during it.
TEST_F(DashboardNotifierTest, ALongDayReadOffTheMainThreadGivesWayToADayChosenMeanwhile) {
  Json rows = Json::array();
  for (int id = 1; id <= 3'000; ++id) rows.push_back(appointment(id, "waiting"));
  repo->days[kClockDay] = Json{{"appointments", rows}, {"kpis", {{"total_for_day", 3'000}}}};
  repo->days[u"2026-01-20"_s] = dayReply({appointment(20, "scheduled")}, {{"total_for_day", 1}});
  auto notifier = make();

  test::await(notifier->loadDashboard());
  ASSERT_EQ(notifier->state().appointments.size(), 3'000u);
  // The last id shows that the long list was read to its end and kept its order.
  EXPECT_EQ(notifier->state().appointments.back().id, 3'000);

  auto first = notifier->loadDashboard(QDate(2026, 1, 15));  // read on the pool
  test::await(notifier->loadDashboard(QDate(2026, 1, 20)));  // the doctor moved on
  test::await(std::move(first));
  EXPECT_EQ(notifier->state().selectedDate, QDate(2026, 1, 20));
  ASSERT_EQ(notifier->state().appointments.size(), 1u);
  EXPECT_EQ(notifier->state().appointments[0].id, 20);
}

// --- the poll ----------------------------------------------------------------------

TEST_F(DashboardNotifierTest, ATickReplacesRowsAndTotalsOnlyAsTheReplyHasThem) {
  auto notifier = make();
  test::await(notifier->initialize());
  const DoctorDayStats totals = notifier->state().dayStats;

  // The appointments are text where a list belongs, which reads as no rows. The totals are missing
  // altogether, which leaves the old ones in place.
  repo->days[kClockDay] = Json{{"appointments", "gone"}};
  QSignalSpy changes(notifier.get(), &DoctorDashboardNotifier::stateChanged);
  tick();

  // A tick publishes a single change, so the loading flag is not raised and lowered around it as a
  // separate step.
  ASSERT_EQ(changes.count(), 1);
  EXPECT_TRUE(notifier->state().appointments.empty());
  EXPECT_EQ(notifier->state().dayStats, totals);  // no "kpis" or "metrics": kept
  EXPECT_FALSE(notifier->state().isLoading);
}

TEST_F(DashboardNotifierTest, ATickWithoutAnAccessTokenStopsThePollForGood) {
  auto notifier = make();
  test::await(notifier->initialize());
  secure->values.remove(session_keys::accessToken);
  tick();
  EXPECT_FALSE(notifier->isAutoRefreshing());

  // A new token does not bring the poll back. The count of 1 below covers all three ticks: neither
  // the one that stopped the poll nor the two after it asked for a day.
  secure->values.insert(session_keys::accessToken, u"access-2"_s);
  tick();
  tick();
  EXPECT_EQ(repo->dayRequests.size(), 1);  // the first load only
}

TEST_F(DashboardNotifierTest, ATickForARoleThatIsNoDoctorsStopsThePoll) {
  auto notifier = make();
  test::await(notifier->initialize());
  // A missing role would still let a screen load the day, but the poll is stricter and stops. The
  // role is read again at the tick, not remembered from the start.
  setRole(std::nullopt);
  tick();
  EXPECT_FALSE(notifier->isAutoRefreshing());
  EXPECT_EQ(repo->dayRequests.size(), 1);
}

TEST_F(DashboardNotifierTest, ASessionEventEmptiesTheStateAndStopsThePoll) {
  auto notifier = make();
  test::await(notifier->initialize());
  // Moves the selected day away from today, so that the return to 15 January below can be seen.
  // The double has no reply for the 20th, yet it records the request, which is the second of the
  // two counted at the end.
  test::await(notifier->loadDashboard(QDate(2026, 1, 20)));
  repo->referrals = Json{{"incoming", {{{"id", 3}}}}};
  test::await(notifier->loadReferrals());

  test::await(session.clearSession());

  // The whole state is compared, so rows, totals, referrals and the selected day must all be back
  // at their initial values.
  EXPECT_EQ(notifier->state(), DoctorDashboardState::initial(QDate(2026, 1, 15)));
  EXPECT_FALSE(notifier->isAutoRefreshing());
  tick();
  // Still the two requests made before the session ended; the tick added none.
  EXPECT_EQ(repo->dayRequests.size(), 2);
}

// Comparing days cannot catch this reply: the emptied state selects 15 January, the very day the
// reply is for. It has to be dropped because the session it was asked in is over, or one user's
// patients would appear after the sign-out.
TEST_F(DashboardNotifierTest, AReplyAskedForBeforeTheSessionEndedIsDropped) {
  auto notifier = make();
  auto held = std::make_shared<test::Gate>();
  held->close();
  repo->dayGates[kClockDay] = held;
  auto load = notifier->loadDashboard();
  test::await(session.clearSession());
  held->open();
  test::await(std::move(load));
  EXPECT_TRUE(notifier->state().appointments.empty());
}

// --- writes ------------------------------------------------------------------------

TEST_F(DashboardNotifierTest, AStatusChangeReloadsTheDayUnlessItWasNotKept) {
  auto notifier = make();
  // A queued change has not reached the server but is kept, so it reloads the day just as a posted
  // one would. No load came before it, so the single request counted below is that reload.
  repo->writeStatus = WriteStatus::queued;
  EXPECT_TRUE(test::await(notifier->updateAppointmentStatus(1, u"with_doctor"_s)).isQueued());
  EXPECT_EQ(repo->statusChanges.back(), std::make_pair(qint64{1}, u"with_doctor"_s));
  EXPECT_EQ(repo->dayRequests.size(), 1);
  EXPECT_FALSE(notifier->state().errorMessage.has_value());

  repo->writeStatus = WriteStatus::refused;
  EXPECT_TRUE(test::await(notifier->updateAppointmentStatus(1, u"cancelled"_s)).isRefused());
  // The text comes from the double's refusal, so the reason given with a refused write reaches the
  // screen.
  EXPECT_EQ(notifier->state().errorMessage, u"Appointment is closed"_s);
  EXPECT_EQ(repo->dayRequests.size(), 1);

  // An exception from the repository comes back to the caller as a refused result and does not
  // escape the task.
  repo->statusThrows = true;
  EXPECT_TRUE(test::await(notifier->updateAppointmentStatus(1, u"cancelled"_s)).isRefused());
  EXPECT_EQ(repo->dayRequests.size(), 1);
}

TEST_F(DashboardNotifierTest, AFailedLocalBookingAnswersFalseWithTheReason) {
  auto notifier = make();
  // A booking that could not be kept leaves the day alone: the reason is shown and no reload
  // follows.
  repo->bookingFails = true;
  EXPECT_FALSE(test::await(notifier->bookAppointment(Json::object())).kept());
  EXPECT_EQ(notifier->state().errorMessage, u"The booking could not be kept."_s);
  EXPECT_FALSE(notifier->state().successMessage.has_value());
  EXPECT_TRUE(repo->dayRequests.empty());

  repo->bookingFails = false;
  EXPECT_TRUE(test::await(notifier->bookAppointment(Json{{"patient_id", "P-1"}})).kept());
  // The success text has to survive the reload that follows the booking, while the error text left
  // by the failed attempt does not.
  EXPECT_EQ(notifier->state().successMessage, practice_texts::booked.en);
  EXPECT_FALSE(notifier->state().errorMessage.has_value());  // the reload dropped it
  EXPECT_EQ(repo->dayRequests, QStringList{kClockDay});

  // Kept on this device only: told so, never as booked.
  repo->bookingStatus = WriteStatus::queued;
  EXPECT_TRUE(test::await(notifier->bookAppointment(Json{{"patient_id", "P-2"}})).isQueued());
  EXPECT_EQ(notifier->state().successMessage, write_texts::queued.en);
}

// A successful reset hands the reply on unchanged. A refused one gives an empty map, so the caller
// finds no link or PIN to show, and the reason goes to the error text.
TEST_F(DashboardNotifierTest, AFailedCredentialResetOffersNeitherLinkNorPin) {
  auto notifier = make();
  const Json sent = test::await(notifier->resetPatientPortalPassword(u"p-1"_s, u"9911"_s));
  EXPECT_EQ(sent, repo->resetReply);
  EXPECT_FALSE(notifier->state().errorMessage.has_value());

  repo->resetReply = nullptr;  // the server refuses
  EXPECT_EQ(test::await(notifier->resetPatientPortalPassword(u"p-2"_s)), Json::object());
  EXPECT_EQ(notifier->state().errorMessage, u"Patient not found"_s);
  ASSERT_EQ(repo->resets.size(), 2u);
  EXPECT_EQ(repo->resets[0].second, u"9911"_s);
  // A PIN that was not given reaches the repository as no value, not as an empty text.
  EXPECT_EQ(repo->resets[1].second, std::nullopt);
}

// --- referrals -----------------------------------------------------------------------

TEST_F(DashboardNotifierTest, ReferralsReplaceBothListsOrStayOnAnUnreadableReply) {
  auto notifier = make();
  // A null list reads as an empty one and does not make the reply unreadable.
  repo->referrals = parseJson(R"({"incoming": [{"id": 1, "patient_name": "Mona"}],
                                  "outgoing": null})");
  test::await(notifier->loadReferrals());
  ASSERT_EQ(notifier->state().incomingReferrals.size(), 1u);
  EXPECT_EQ(notifier->state().incomingReferrals[0].patientName, u"Mona"_s);
  EXPECT_TRUE(notifier->state().outgoingReferrals.empty());
  EXPECT_FALSE(notifier->state().isLoading);

  // One entry that is not a map spoils the whole reply, even beside a good one. This differs from
  // the day's appointments, where such an entry is only skipped. The row for Mona must stay
  // through both replies, and the loading flag must still be cleared.
  for (const char* bad : {R"({"incoming": "x"})", R"({"incoming": [{"id": 2}, 3]})"}) {
    SCOPED_TRACE(bad);
    repo->referrals = parseJson(bad);
    test::await(notifier->loadReferrals());
    ASSERT_EQ(notifier->state().incomingReferrals.size(), 1u);
    EXPECT_FALSE(notifier->state().isLoading);
  }
  // A server out of reach empties nothing.
  repo->referralsUnreachable = true;
  test::await(notifier->loadReferrals());
  ASSERT_EQ(notifier->state().incomingReferrals.size(), 1u);
  EXPECT_FALSE(notifier->state().isLoading);
}

// The inbox is fetched again after a posted report and left alone after a refused one, so the
// request count goes to 1 and stays there.
TEST_F(DashboardNotifierTest, ACounterReportReloadsTheInboxUnlessRefused) {
  auto notifier = make();
  repo->writeStatus = WriteStatus::posted;
  EXPECT_TRUE(test::await(notifier->submitCounterReport(7, u"Stable."_s)).isPosted());
  EXPECT_EQ(repo->counterReports.back(), std::make_pair(qint64{7}, u"Stable."_s));
  EXPECT_EQ(repo->referralRequests, 1);

  repo->writeStatus = WriteStatus::refused;
  EXPECT_TRUE(test::await(notifier->submitCounterReport(7, u"Stable."_s)).isRefused());
  EXPECT_EQ(repo->referralRequests, 1);
}

// --- the state's copy ------------------------------------------------------------------

TEST(DoctorDashboardStateTest, ClearFlagsWinOverNewTextsAndAbsentFieldsStay) {
  // Procedures are filled first, so that a copy which does not name them can be seen to keep them.
  DoctorDashboardState state = DoctorDashboardState::initial(QDate(2026, 1, 15))
                                   .copyWith({.procedures = std::vector<Json>{Json{{"id", 1}}},
                                              .errorMessage = u"old"_s,
                                              .successMessage = u"done"_s});
  // The new success text and its clear flag are given together, and the flag wins, leaving no text
  // at all. The error text is neither named nor cleared, so "old" stays.
  const DoctorDashboardState next =
      state.copyWith({.isLoading = true, .successMessage = u"new"_s, .clearSuccess = true});
  EXPECT_FALSE(next.successMessage.has_value());
  EXPECT_EQ(next.errorMessage, u"old"_s);
  EXPECT_EQ(next.procedures.size(), 1u);  // not reset by a copy that does not name it
  EXPECT_TRUE(next.isLoading);
  EXPECT_FALSE(next.copyWith({.errorMessage = u"x"_s, .clearError = true}).errorMessage);
}

// --- catalogues ------------------------------------------------------------------------

class DashboardCatalogTest : public DashboardNotifierTest, protected test::CacheBoxFixture {};

// Runs through a real client, catalogue repository and cache box, and only the server is a double.
// The notifier is built by hand because the factory in `make` throws.
TEST_F(DashboardCatalogTest, TheSevenCataloguesArriveInOneChange) {
  test::LoopbackServer server;
  server.on("GET", u"/api/catalog/essential-formulary/"_s,
            test::Reply::success({{"medications", {{{"id", 1}, {"name", "Paracetamol"}}}},
                                  {"procedures", {{{"id", 4}, {"name", "Suture"}}}}}));
  ApiClientConfig config;
  config.serverAddress = server.baseUrl();
  config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
  config.appVersion = [] { return u"1.0.0+1"_s; };
  config.clockOffset = [] { return qint64{0}; };
  auto client = std::make_shared<ApiClient>(std::move(config), session, clock);
  auto catalogs = std::make_shared<ClinicalCatalogRepository>(
      client, [this](const QString& name) { return openCacheBox(name); });
  DoctorDashboardNotifier notifier(
      {.repository = repo, .session = session, .clock = clock, .catalogs = [catalogs] {
         return catalogs;
       }});
  QSignalSpy changes(&notifier, &DoctorDashboardNotifier::stateChanged);

  test::await(notifier.loadMasterCatalogs());

  // All lists are published together, so a listener never sees some catalogues filled and others
  // still to come.
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(notifier.state().medications,
            (std::vector<Json>{{{"id", 1}, {"name", "Paracetamol"}}}));
  EXPECT_EQ(notifier.state().procedures.size(), 1u);
  // A catalogue that the reply does not mention ends up as an empty list.
  EXPECT_TRUE(notifier.state().labs.empty());
}

// --- the provider and the home figures ----------------------------------------------------

TEST_F(DashboardNotifierTest, ANewRoleGetsANewNotifier) {
  int built = 0;
  DoctorDashboardProvider provider(
      [&] {
        ++built;
        return make();
      },
      u"DOCTOR"_s);
  QSignalSpy replaced(&provider, &DoctorDashboardProvider::notifierReplaced);
  // A QPointer turns null when its object is destroyed, which lets the test tell a disposed
  // notifier from a deleted one.
  QPointer<DoctorDashboardNotifier> first = &provider.notifier();
  // The test never calls `initialize` itself: the provider starts the notifier it builds.
  test::waitUntil([&] { return first->isAutoRefreshing(); });
  EXPECT_EQ(&provider.notifier(), first.data());
  // Setting the role it already has must keep the notifier, as a replacement would throw away the
  // loaded state.
  provider.setRole(u"DOCTOR"_s);
  EXPECT_EQ(replaced.count(), 0);

  provider.setRole(u"RECEPTIONIST"_s);
  EXPECT_EQ(replaced.count(), 1);
  EXPECT_FALSE(first->isAutoRefreshing());  // disposed at once, released later
  EXPECT_NE(&provider.notifier(), first.data());
  EXPECT_EQ(built, 2);
  // Deferred deletion waits for the event loop or for a call like this one. Until then the old
  // notifier still exists, so code holding a reference to it does not touch freed memory.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
}

TEST_F(DashboardNotifierTest, TheHomeFiguresFollowALoad) {
  DoctorDashboardProvider provider([this] { return make(); }, u"DOCTOR"_s);
  DoctorHomeFigures figures(provider);
  EXPECT_EQ(figures.figures(), HomeFigureValues{});
  // Four different numbers, so that two figures in each other's place would show.
  repo->days[kClockDay] = dayReply({}, {{"total_for_day", 9},
                                        {"pending_count", 4},
                                        {"completed_count", 3},
                                        {"pending_referrals_count", 2}});
  QSignalSpy changed(&figures, &HomeFigureSource::figuresChanged);

  figures.refresh();

  EXPECT_TRUE(test::waitUntil([&] { return figures.figures().counts[0] == 9; }));
  // The order is total, pending, completed, then pending referrals. Pending comes before completed
  // here, the reverse of `DoctorDayStats`.
  EXPECT_EQ(figures.figures().counts, (std::array<qint64, 4>{9, 4, 3, 2}));
  // Only a lower bound, because the provider starts its notifier by itself and that load can bring
  // changes of its own besides the refresh.
  EXPECT_GE(changed.count(), 1);
  EXPECT_GE(repo->referralRequests, 1);
}

// --- patient search -----------------------------------------------------------

PatientRecord searchedPatient(const char* id) {
  return patientFromJson(Json{{"patient_id", id}, {"full_name", "Patient"}});
}

TEST_F(DashboardNotifierTest, ASearchSetsTheResultsAndAFailureKeepsThem) {
  auto notifier = make();
  repo->searchResults[u"mona"_s] = {searchedPatient("P-1"), searchedPatient("P-2")};
  // Records the searching flag at each published change. The comparison below therefore also fixes
  // the number of changes at two: one when the search starts and one when it ends.
  std::vector<bool> flags;
  QObject::connect(notifier.get(), &DoctorDashboardNotifier::stateChanged,
                   [&](const DoctorDashboardState& state) { flags.push_back(state.isSearching); });

  test::await(notifier->searchPatients(u"mona"_s, {.gender = u"F"_s}));
  EXPECT_EQ(flags, (std::vector<bool>{true, false}));
  EXPECT_EQ(notifier->state().patientSearchResults.size(), 2u);
  ASSERT_EQ(repo->searches.size(), 1u);
  EXPECT_EQ(repo->searches[0].second.gender, std::optional<QString>(u"F"_s));

  // A failed search lowers the flag but leaves the two earlier patients on the screen.
  repo->searchFails = true;
  test::await(notifier->searchPatients(u"other"_s));
  EXPECT_FALSE(notifier->state().isSearching);
  EXPECT_EQ(notifier->state().patientSearchResults.size(), 2u);
}

// Results belong to the newest search, not to the one that ends last. The gate holds "old" back
// until "new" has finished, and its patient must then not replace the newer one.
TEST_F(DashboardNotifierTest, AnOlderSearchThatEndsLastChangesNothing) {
  auto notifier = make();
  repo->searchResults[u"old"_s] = {searchedPatient("OLD")};
  repo->searchResults[u"new"_s] = {searchedPatient("NEW")};
  auto gate = std::make_shared<test::Gate>();
  gate->close();
  repo->searchGates[u"old"_s] = gate;

  bool olderDone = false;
  // The coroutine reaches its captures through the lambda object, so the lambda is kept in a
  // variable that outlives the task. Called as a temporary, it would be gone by the time the
  // search resumes.
  auto older = [&]() -> QCoro::Task<> {
    co_await notifier->searchPatients(u"old"_s);
    olderDone = true;
  };
  auto running = older();
  test::await(notifier->searchPatients(u"new"_s));
  gate->open();
  // Makes sure that the older search has really ended. Otherwise the checks below could pass
  // before it had a chance to overwrite anything.
  ASSERT_TRUE(test::waitUntil([&] { return olderDone; }));

  ASSERT_EQ(notifier->state().patientSearchResults.size(), 1u);
  EXPECT_EQ(notifier->state().patientSearchResults[0].patientId, u"NEW"_s);
  EXPECT_FALSE(notifier->state().isSearching);
}

}  // namespace
}  // namespace hc
