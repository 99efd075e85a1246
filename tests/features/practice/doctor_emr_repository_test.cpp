// The practice repository against the loopback server: the day read with its
// caches, status changes, the referrals inbox and the short write with its
// outcomes.

#include "features/practice/data/offline_doctor_emr_repository.h"

#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/api_client_error.h"
#include "core/network/error_kinds.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/live_outbox.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "support/recording_outbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// A fixed day, unrelated to the fake clock, because it becomes part of the cache key
// "today_appointments_2026-01-15".
const QString kFetchedDay = u"2026-01-15"_s;
const QString kTodayPath = u"/api/doctor/appointments/today/"_s;

// Runs the real repository and API client against a loopback server, with a fake clock, an
// in-memory token store and an outbox that only records. Tests steer it through the server's
// replies, the offline flag and the outbox's fails flag, then read the cache box and the recorded
// writes.
class EmrRepositoryTest : public ::testing::Test, protected test::CacheBoxFixture {
 protected:
  EmrRepositoryTest() {
    // An ordinary token makes this an online session. One that starts with the offline prefix
    // would keep bookings from being posted at all.
    secure->values.insert(session_keys::accessToken, u"access-1"_s);
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session, clock);
    // The offline flag is read through a callback, so a test can flip it after the repository is
    // built. The ids count up from uuid-1, which lets tests name the id a write must carry.
    repo = std::make_unique<OfflineDoctorEmrRepository>(OfflineDoctorEmrRepository::Dependencies{
        .channel = {.client = client,
                    .outbox = outbox,
                    .session = &session,
                    .offline = [this] { return offline; },
                    .uuids = [this] { return u"uuid-%1"_s.arg(++uuidCount); }},
        .clock = &clock});
  }

  JsonBox cache() { return storage().coreBox(core_boxes::emrOfflineCache); }
  // A key that was not written reads as a null Json, which is different from a stored empty list.
  // The booking tests rely on that difference.
  Json stored(const QString& key) { return cache().get(key); }

  // Runs a write whose reply never comes, moving the clock until it ends.
  template <typename T>
  T awaitStalled(QCoro::Task<T> task, std::chrono::milliseconds wait) {
    std::optional<T> result;
    // The lambda holds the captures its coroutine uses, so it has to stay in scope until the task
    // has ended.
    auto runner = [&]() -> QCoro::Task<> { result = co_await std::move(task); };
    auto running = runner();
    // The request must have reached the server before the clock moves, or the advance could fall
    // before the time-out has started.
    EXPECT_TRUE(server.waitForRequests(1));
    // For a wait of 3 s the clock first stands at 2.9 s, where the task must still be pending, and
    // then at 3.1 s, where it must end.
    clock.advance(wait - 100ms);
    // The condition is false throughout, so this only lets the event loop run for 100 ms, long
    // enough for a time-out that fired too early to show.
    test::waitUntil([] { return false; }, 100ms);
    EXPECT_FALSE(result.has_value()) << "ended before its receive time-out";
    clock.advance(200ms);
    EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }));
    // After a failed wait the caller gets a default T, so T has to be default-constructible.
    return result.value_or(T{});
  }

  test::LogCapture log;
  test::LoopbackServer server;
  test::FakeClock clock;
  std::shared_ptr<test::FakeSecureStorage> secure = std::make_shared<test::FakeSecureStorage>();
  // Takes the store above, which must therefore be declared first.
  SessionManager session{secure};
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<test::RecordingOutbox> outbox = std::make_shared<test::RecordingOutbox>();
  bool offline = false;
  int uuidCount = 0;
  std::unique_ptr<OfflineDoctorEmrRepository> repo;
};

// The id is a Json value so that a test can give it as a number or as text. The status change
// treats the two differently.
ServerJson row(ServerJson id, const char* status) {
  return {{"id", std::move(id)}, {"status", status}, {"patient", {{"full_name", "Demo"}}}};
}

// --- the day read ------------------------------------------------------------

TEST_F(EmrRepositoryTest, ADayReplyWithTopLevelTotalsIsCachedWholeAndReplacesTheRows) {
  // The totals stand at the top level here, without the usual envelope. The extra "server_note"
  // shows that fields the repository does not use survive in the result and in the cache.
  const ServerJson day{{"appointments", {row(1, "waiting"), row(2, "scheduled")}},
                       {"kpis", {{"total_for_day", 2}}},
                       {"server_note", "kept"}};
  server.on("GET", kTodayPath, Reply::json(200, day));
  // A row from an earlier read, which must be gone afterwards: the shared list is replaced, not
  // merged.
  cache().put(u"appointments"_s, Json::array({row(77, "completed")}));

  EXPECT_EQ(test::await(repo->fetchTodayAppointments(kFetchedDay)), Json(day));

  // A read fills two places: the whole day under its dated key, and its rows alone under
  // "appointments", the list that status changes and bookings edit.
  EXPECT_EQ(stored(u"today_appointments_2026-01-15"_s), Json(day));
  EXPECT_EQ(stored(u"appointments"_s), Json(day["appointments"]));
  const auto requests = server.received("GET", kTodayPath);
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].queryItem(u"date"_s), kFetchedDay);
}

TEST_F(EmrRepositoryTest, AnEnvelopedDayDropsRowsThatAreNotMaps) {
  // The 7 and the "x" have to disappear from the returned day, the shared list and the dated copy
  // alike, so later code can treat each row as a map.
  server.on("GET", kTodayPath,
            Reply::success({{"appointments", {row(1, "waiting"), 7, "x", row(2, "completed")}},
                            {"kpis", {{"total_for_day", 2}}}}));
  const Json day = test::await(repo->fetchTodayAppointments(kFetchedDay));
  const Json expectedRows = Json::array({row(1, "waiting"), row(2, "completed")});
  EXPECT_EQ(day["appointments"], expectedRows);
  EXPECT_EQ(stored(u"appointments"_s), expectedRows);
  EXPECT_EQ(stored(u"today_appointments_2026-01-15"_s)["appointments"], expectedRows);
}

TEST_F(EmrRepositoryTest, AnotherDayReplacesTheSharedRows) {
  server.once("GET", kTodayPath, Reply::success({{"appointments", {row(1, "waiting")}}}));
  server.once("GET", kTodayPath, Reply::success({{"appointments", {row(9, "scheduled")}}}));
  test::await(repo->fetchTodayAppointments(kFetchedDay));
  test::await(repo->fetchTodayAppointments(u"2026-01-16"_s));
  // The shared list holds the day fetched last, while the first day keeps its rows under its own
  // key.
  EXPECT_EQ(stored(u"appointments"_s), Json::array({row(9, "scheduled")}));
  EXPECT_EQ(stored(u"today_appointments_2026-01-15"_s)["appointments"],
            Json::array({row(1, "waiting")}));
}

TEST_F(EmrRepositoryTest, RepliesWithoutAUsableDayFallBackToTheCachedDay) {
  // The cached day has the row as "waiting" and the shared list has it as "completed". The result
  // therefore tells which of the two was served, and the shared list must not be rewritten from
  // the cached day.
  const Json cachedDay{{"appointments", Json::array({row(3, "waiting")})},
                       {"kpis", {{"total_for_day", 1}}}};
  struct Case {
    const char* name;
    Reply reply;
  };
  // The first four arrive as a 200 and are still no usable day: empty data, an error status beside
  // data, rows given as text, and a body that is a list. They must end like a server error or a
  // lost connection.
  const std::vector<Case> cases{
      {"empty data", Reply::success(ServerJson::object())},
      {"a refusal inside 200", Reply::json(200, {{"status", "error"}, {"data", {{"kpis", {}}}}})},
      {"rows that are no list", Reply::success({{"appointments", "none"}, {"kpis", {}}})},
      {"a list body", Reply::json(200, ServerJson::array({1, 2}))},
      {"a server error", Reply::error(500, u"down"_s)},
      {"no connection", Reply::drop()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both places are written again for each case, so damage done by one reply cannot hide in the
    // next.
    cache().put(u"today_appointments_2026-01-15"_s, cachedDay);
    cache().put(u"appointments"_s, Json::array({row(3, "completed")}));
    server.on("GET", kTodayPath, c.reply);
    EXPECT_EQ(test::await(repo->fetchTodayAppointments(kFetchedDay)), cachedDay);
    // Nothing the reply held replaced the cache.
    EXPECT_EQ(stored(u"today_appointments_2026-01-15"_s), cachedDay);
    EXPECT_EQ(stored(u"appointments"_s), Json::array({row(3, "completed")}));
  }
  const QStringList infos = log.messages(LogLevel::info);
  // The log is searched once after all the cases, so this proves that a skipped sync was logged,
  // not that each case logged one.
  EXPECT_TRUE(std::any_of(infos.begin(), infos.end(), [](const QString& m) {
    return m.startsWith(u"getTodayAppointments network sync skipped: "_s);
  }));
}

TEST_F(EmrRepositoryTest, TheOlderDayKeyServesWhenTheDayWasNeverFetched) {
  const Json legacy{{"appointments", Json::array()}, {"kpis", {{"total_for_day", 4}}}};
  // This key has no date in it. It is read when the dated key holds nothing and the server gives
  // no day.
  cache().put(u"appointments_payload"_s, legacy);
  server.on("GET", kTodayPath, Reply::drop());
  EXPECT_EQ(test::await(repo->fetchTodayAppointments(kFetchedDay)), legacy);
}

TEST_F(EmrRepositoryTest, WithoutServerOrCachedDayTheTotalsAreCountedFromTheRows) {
  // Five rows with five statuses give a total of 5, one completed and two pending. Pending is thus
  // not the total less the completed, which would be 4.
  const Json rows = Json::array({row(1, "scheduled"), row(2, "waiting"), row(3, "with_doctor"),
                                 row(4, "completed"), row(5, "no_show")});
  cache().put(u"appointments"_s, rows);
  server.on("GET", kTodayPath, Reply::drop());

  const Json day = test::await(repo->fetchTodayAppointments(kFetchedDay));

  EXPECT_EQ(day["appointments"], rows);
  EXPECT_EQ(day["kpis"], (Json{{"total_for_day", 5},
                               {"completed_count", 1},
                               {"pending_count", 2},
                               {"total_revenue", 0.0}}));
  // Json compares 0 and 0.0 as equal, so the comparison above would also pass for an integer. The
  // type needs its own check.
  EXPECT_TRUE(day["kpis"]["total_revenue"].is_number_float());
}

// --- status changes ------------------------------------------------------------

TEST_F(EmrRepositoryTest, AStatusChangeMatchesNumericIdsOnlyAndPostsTheChange) {
  // Three candidates for appointment 5: its id as text, its number under "appointment_id" in a row
  // whose own id is 99, and its number as the id. The second is the first to match, and the search
  // stops there.
  cache().put(u"appointments"_s,
              Json::array({row("5", "scheduled"),
                           {{"id", 99}, {"appointment_id", 5}, {"status", "waiting"}},
                           row(5, "scheduled")}));
  server.on("POST", u"/api/appointments/5/status/"_s, Reply::success(nullptr));

  const WriteOutcome outcome = test::await(repo->updateAppointmentStatus(5, u"with_doctor"_s));

  EXPECT_TRUE(outcome.isPosted());
  const Json rows = stored(u"appointments"_s);
  EXPECT_EQ(rows[0]["status"], "scheduled");  // the id as text does not match
  EXPECT_EQ(rows[1]["status"], "with_doctor");
  EXPECT_EQ(rows[2]["status"], "scheduled");  // only the first match changes
  const auto posts = server.received("POST", u"/api/appointments/5/status/"_s);
  ASSERT_EQ(posts.size(), 1);
  EXPECT_EQ(posts[0].json()["status"], "with_doctor");
  // A write the server has taken must not be queued too, or it would be sent twice.
  EXPECT_TRUE(outbox->writes.empty());
}

// The row may be missing from the cached list, for instance after another day was read. The change
// is still sent, and the list is left as it was.
TEST_F(EmrRepositoryTest, AStatusChangeForAnUnlistedAppointmentStillGoesOut) {
  cache().put(u"appointments"_s, Json::array({row(1, "waiting")}));
  server.on("POST", u"/api/appointments/8/status/"_s, Reply::error(503, u"busy"_s));

  const WriteOutcome outcome = test::await(repo->updateAppointmentStatus(8, u"cancelled"_s));

  EXPECT_TRUE(outcome.isQueued());
  ASSERT_EQ(outbox->writes.size(), 1u);
  // The outbox keeps the endpoint without the leading "/api/" that the posted path has.
  EXPECT_EQ(outbox->writes[0].endpoint, u"appointments/8/status/"_s);
  EXPECT_EQ(outbox->writes[0].priority, 50);
  EXPECT_EQ(outbox->writes[0].payload["status"], "cancelled");
  EXPECT_EQ(stored(u"appointments"_s), Json::array({row(1, "waiting")}));
}

// The cached row changes ahead of the server's answer. A refusal restores the former status,
// "waiting", while a queued write keeps the new one because it is still due to be delivered.
TEST_F(EmrRepositoryTest, ARefusedStatusChangeTakesTheRowBackAQueuedOneKeepsIt) {
  cache().put(u"appointments"_s, Json::array({row(4, "waiting")}));
  server.once("POST", u"/api/appointments/4/status/"_s, Reply::error(400, u"Visit closed"_s));
  const WriteOutcome refused = test::await(repo->updateAppointmentStatus(4, u"with_doctor"_s));
  EXPECT_TRUE(refused.isRefused());
  EXPECT_EQ(refused.message(false), u"Visit closed"_s);
  EXPECT_EQ(stored(u"appointments"_s)[0]["status"], "waiting");
  EXPECT_TRUE(outbox->writes.empty());

  // From here the channel reports no connection, so the same change goes to the outbox and counts
  // as queued.
  offline = true;
  const WriteOutcome queued = test::await(repo->updateAppointmentStatus(4, u"with_doctor"_s));
  EXPECT_TRUE(queued.isQueued());
  EXPECT_EQ(stored(u"appointments"_s)[0]["status"], "with_doctor");
}

// --- the short write ------------------------------------------------------------

TEST_F(EmrRepositoryTest, WhatBecomesOfAWriteByTheServersAnswer) {
  struct Case {
    const char* name;
    Reply reply;
    WriteStatus expected;
  };
  // 503, 429 and a lost connection say nothing against the write itself, so it is kept for later.
  // A 400, or an error status inside a 200, is the server's decision and must not be queued.
  const std::vector<Case> cases{
      {"success", Reply::success({{"id", 1}}), WriteStatus::posted},
      {"503", Reply::error(503, u"maintenance"_s), WriteStatus::queued},
      {"429", Reply::error(429, u"slow down"_s), WriteStatus::queued},
      {"no connection", Reply::drop(), WriteStatus::queued},
      {"400", Reply::error(400, u"Report is empty"_s), WriteStatus::refused},
      {"status error in a 200", Reply::json(200, {{"status", "error"}, {"message", "Locked"}}),
       WriteStatus::refused},
  };
  const QString path = u"/api/doctor/referrals/7/counter-report/"_s;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, because the checks below count the writes of this case alone.
    outbox->writes.clear();
    server.on("POST", path, c.reply);
    const WriteOutcome outcome = test::await(repo->postCounterReport(7, u"Seen; stable."_s));
    EXPECT_EQ(outcome.status, c.expected);
    if (c.expected == WriteStatus::queued) {
      ASSERT_EQ(outbox->writes.size(), 1u);
      EXPECT_EQ(outbox->writes[0].endpoint, u"doctor/referrals/7/counter-report/"_s);
      EXPECT_EQ(outbox->writes[0].method, u"POST"_s);
      EXPECT_EQ(outbox->writes[0].priority, 100);
      EXPECT_EQ(outbox->writes[0].payload["counter_report"], "Seen; stable.");
      // The queued body carries the id the online attempt was sent with.
      EXPECT_EQ(outbox->writes[0].payload["offline_id"], toStd(outcome.offlineId));
    } else {
      EXPECT_TRUE(outbox->writes.empty());
    }
  }
  EXPECT_EQ(test::await(repo->postOrQueue(u"doctor/x/"_s, Json::object(), 50)).status,
            WriteStatus::refused);  // the server does not know the path: 404
}

TEST_F(EmrRepositoryTest, AWriteWithoutAnAnswerIsQueuedAfterThreeSeconds) {
  server.on("POST", u"/api/appointments/3/status/"_s, Reply::stall());
  // The stalled server accepts the request and does not answer. The write must give up once the
  // fake clock passes 3 s.
  const WriteOutcome outcome = awaitStalled(repo->updateAppointmentStatus(3, u"with_doctor"_s), 3s);
  EXPECT_TRUE(outcome.isQueued());
  ASSERT_EQ(outbox->writes.size(), 1u);
  // The first id of the test: the attempt that timed out and the queued copy share it, and no
  // second id is drawn.
  EXPECT_EQ(outbox->writes[0].payload["offline_id"], "uuid-1");
}

// With no connection and no working outbox there is nowhere left for the write. It comes back as a
// refused outcome, not as an exception, unlike a booking in the same position.
TEST_F(EmrRepositoryTest, AWriteTheOutboxCannotKeepIsAnsweredRefused) {
  offline = true;
  outbox->fails = true;
  const WriteOutcome outcome = test::await(repo->postOrQueue(u"doctor/x/"_s, Json::object(), 90));
  EXPECT_TRUE(outcome.isRefused());
  EXPECT_EQ(outcome.message(false), u"Not kept."_s);
  EXPECT_TRUE(server.received().isEmpty());
}

// --- the local booking ----------------------------------------------------------

class LocalBookingTest : public EmrRepositoryTest {
 protected:
  // The placeholder record of a booking, stored under the row's numeric id written as text.
  Json clinical(qint64 id) {
    return storage().coreBox(core_boxes::offlineClinicalRecords).get(QString::number(id));
  }
  // Local ids start from this second. The fake clock stands still unless a test moves it, so they
  // can be predicted.
  qint64 nowSeconds() const { return clock.now().toSecsSinceEpoch(); }
  // The date in local time, as a booking without a date gets it. The UTC date can differ around
  // midnight.
  QString today() const { return clock.now().toLocalTime().date().toString(Qt::ISODate); }
};

TEST_F(LocalBookingTest, TwoBookingsInOneSecondGetTheirOwnIdsAndQueueNumbers) {
  server.on("POST", u"/api/appointments/"_s, Reply::drop());  // the server cannot be reached
  // The clock does not move between the two bookings, so both would get the same id from the
  // second alone. The later one must take the next free number, or it would overwrite the first
  // one's placeholder.
  const Json first = test::await(repo->bookAppointmentLocalFirst({{"patient_name", "Ali"}})).value;
  const Json second =
      test::await(repo->bookAppointmentLocalFirst({{"patient_name", "Mona"}})).value;

  EXPECT_EQ(first["id"], nowSeconds());
  EXPECT_EQ(second["id"], nowSeconds() + 1);
  EXPECT_EQ(first["queue_number"], 1);
  EXPECT_EQ(second["queue_number"], 2);
  // The newest booking stands first in the list, although its queue number is the higher one.
  EXPECT_EQ(stored(u"appointments"_s), Json::array({second, first}));
  EXPECT_EQ(clinical(nowSeconds())["patient"]["full_name"], "Ali");
  EXPECT_EQ(clinical(nowSeconds() + 1)["patient"]["full_name"], "Mona");
  EXPECT_TRUE(
      log.contains(LogLevel::info,
                   u"Backend server is down. Appointment uuid-2 safely stored in local SSOT."_s));

  // Each is queued, and the direct post carried the same "offline_id".
  ASSERT_EQ(outbox->writes.size(), 2u);
  const auto posts = server.received("POST", u"/api/appointments/"_s);
  for (std::size_t i = 0; i < 2; ++i) {
    const test::RecordingOutbox::Write& queued = outbox->writes[i];
    EXPECT_EQ(queued.endpoint, u"appointments/"_s);
    EXPECT_EQ(queued.priority, 90);
    const Json offlineId = toStd(u"uuid-%1"_s.arg(i + 1));
    EXPECT_EQ(queued.payload["offline_id"], offlineId);
    // The queued "appointment_id" is the booking's uuid, not the numeric id of the local row,
    // which means something on this device only.
    EXPECT_EQ(queued.payload["appointment_id"], offlineId);
    EXPECT_FALSE(queued.held) << "released when the post went unanswered";
  }
  ASSERT_FALSE(posts.isEmpty());
  EXPECT_EQ(Json(posts.back().json()["offline_id"]), "uuid-2");
}

// Checks the local row and its clinical placeholder for a booking with no patient, with a cached
// patient, and with a cached patient whose name is empty.
TEST_F(LocalBookingTest, TheRowAndThePlaceholderSayOnlyWhatIsKnown) {
  offline = true;
  server.on("POST", u"/api/appointments/"_s, Reply::drop());
  // One patient is keyed by "id" and the other by "patient_id", and a booking has to find both.
  // The second has no name, phone or gender to offer.
  cache().put(
      u"patients"_s,
      Json::array({{{"id", "p-7"}, {"full_name", "Huda Saleh"}, {"phone", "711"}, {"gender", "F"}},
                   {{"patient_id", "p-8"}, {"full_name", ""}}}));
  struct Case {
    const char* name;
    Json booking;
    Json patient;  // {"patient_id", "full_name", "phone", "gender"}
    Json time;
    Json slot;
  };
  // Cached details win over typed ones, so "typed" gives way to "Huda Saleh", but an empty cached
  // name does not replace "Omar". The time is kept as given, and the slot is its first five
  // characters: "14:30:00" gives "14:30". The walk-in must stay first, since its patient id is the
  // first uuid drawn.
  const std::vector<Case> cases{
      {"a walk-in without time",
       Json::object(),
       {{"patient_id", "uuid-1"}, {"full_name", "Walk-in Patient"}, {"phone", ""}, {"gender", "U"}},
       "09:00:00",
       "09:00"},
      {"a cached patient at 14:30:00",
       {{"patient_id", "p-7"}, {"patient_name", "typed"}, {"time", "14:30:00"}},
       {{"patient_id", "p-7"}, {"full_name", "Huda Saleh"}, {"phone", "711"}, {"gender", "F"}},
       "14:30:00",
       "14:30"},
      {"a cached patient without a name keeps the booking's",
       {{"patient_id", "p-8"},
        {"patient_name", "Omar"},
        {"patient_phone", "733"},
        {"time", "10:15"}},
       {{"patient_id", "p-8"}, {"full_name", "Omar"}, {"phone", "733"}, {"gender", "U"}},
       "10:15",
       "10:15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Written<Json> booked = test::await(repo->bookAppointmentLocalFirst(c.booking));
    EXPECT_TRUE(booked.isQueued()) << "offline: kept on this device";
    const Json& row = booked.value;
    EXPECT_EQ(row["patient"], c.patient);
    EXPECT_EQ(row["patient_id"], c.patient["patient_id"]);
    EXPECT_EQ(row["time"], c.time);
    EXPECT_EQ(row["time_slot"], c.slot);
    // None of the bookings names a date or a doctor, so the row falls back to today's local date
    // and doctor 1.
    EXPECT_EQ(row["date"], toStd(today()));
    EXPECT_EQ(row["doctor_id"], 1);
    EXPECT_EQ(row["status"], "scheduled");
    EXPECT_EQ(row["_is_offline"], true);
    // The placeholder is found through the row's own id, which also has to appear in its vitals
    // and its record.
    const Json placeholder = clinical(row["id"].get<qint64>());
    EXPECT_EQ(placeholder["vitals"], (Json{{"appointment_id", row["id"]}}));  // none taken
    EXPECT_EQ(placeholder["patient"]["gender"], c.patient["gender"]);
    EXPECT_EQ(placeholder["record"]["appointment_id"], row["id"]);
  }
}

// "9:30" has a one-digit hour and so no HH:MM at its start. The check must come before the first
// write, or a failed booking would leave a row, a placeholder or a queued write behind.
TEST_F(LocalBookingTest, ATimeWithoutHoursAndMinutesFailsBeforeAnythingIsStored) {
  EXPECT_THROW(test::await(repo->bookAppointmentLocalFirst({{"time", "9:30"}})), UserFacingError);
  // Null and not an empty list: the key was not written at all, so nothing was stored and taken
  // back.
  EXPECT_EQ(stored(u"appointments"_s), Json());
  EXPECT_TRUE(storage().coreBox(core_boxes::offlineClinicalRecords).isEmpty());
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_TRUE(server.received().isEmpty());
}

// A booking is stored and held in the outbox before it is posted. An answer from the server
// removes the held write, as posted or as refused, and a refusal also removes the row and the
// placeholder. A 503 counts as no answer.
TEST_F(LocalBookingTest, WhatTheServerSaysDecidesWhatStays) {
  struct Case {
    const char* name;
    Reply reply;
    bool kept;
    QString message;  // of a refusal
  };
  const std::vector<Case> cases{
      {"taken", Reply::success({{"id", 900}, {"status", "scheduled"}}), true, {}},
      {"busy", Reply::error(503, u"maintenance"_s), true, {}},
      {"refused", Reply::error(400, u"The doctor is fully booked"_s), false,
       u"The doctor is fully booked"_s},
      {"refused inside a 200", Reply::json(200, {{"status", "error"}, {"message", "Duplicate"}}),
       false, u"Duplicate"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list and the outbox start empty for each case. The clinical records do not, since kept
    // bookings leave theirs, so their number is taken before the booking and compared afterwards.
    cache().remove(u"appointments"_s);
    outbox->writes.clear();
    outbox->dropped.clear();
    server.on("POST", u"/api/appointments/"_s, c.reply);
    const std::size_t placeholders = storage().coreBox(core_boxes::offlineClinicalRecords).size();
    // Keeps the exception for after the try block, where its text is read in the same way as for
    // other network failures.
    std::exception_ptr failure;
    Json answer;
    try {
      const Written<Json> booked =
          test::await(repo->bookAppointmentLocalFirst({{"patient_id", "p-1"}}));
      EXPECT_EQ(booked.isQueued(), c.reply.status == 503);
      answer = booked.value;
    } catch (...) {
      failure = std::current_exception();
    }
    // Held in the outbox while posted: only a post without an answer leaves
    // it there for the push.
    const bool answered = c.reply.status != 503;
    EXPECT_EQ(outbox->writes.size(), answered ? 0u : 1u);
    // The dropped list shows how a held write ended. With the 503 nothing is dropped: the write
    // stays and is only released.
    ASSERT_EQ(outbox->dropped.size(), answered ? 1u : 0u);
    if (c.kept) {
      ASSERT_FALSE(failure);
      EXPECT_EQ(stored(u"appointments"_s).size(), 1u);
      if (answered) {
        EXPECT_EQ(answer["id"], 900);  // the server's appointment
        EXPECT_EQ(outbox->dropped[0].end, HeldWriteEnd::posted);
      } else {
        EXPECT_FALSE(outbox->writes[0].held);
      }
      continue;
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(netErrorMessage(failure, false), c.message);
    // An empty list, not null: the row had been stored and was then removed again.
    EXPECT_EQ(stored(u"appointments"_s), Json::array());
    EXPECT_EQ(storage().coreBox(core_boxes::offlineClinicalRecords).size(), placeholders);
    EXPECT_EQ(outbox->dropped[0].end, HeldWriteEnd::refused);
  }
}

// On the real outbox and sync engine: a booking the server refuses never
// reaches it through a push, however the push and the refusal race; one
// whose post gets no answer is delivered once, by the push.
TEST_F(LocalBookingTest, OnTheRealOutboxABookingGoesOneWay) {
  test::RealOutbox real(client, session, storage(), [this] { return offline; });
  test::commitPushes(server);
  // The sync engine pulls as well as pushes, so the server needs an answer for the pull too. This
  // one brings no changes.
  server.on("GET", u"/api/sync/pull/"_s,
            Reply::json(200, {{"status", "success"},
                              {"delta", test::ServerJson::object()},
                              {"tombstones", test::ServerJson::object()},
                              {"server_timestamp", "t"}}));
  // A second repository, because the fixture's own writes to the recording outbox. Both use the
  // same cache, client, clock and id counter.
  OfflineDoctorEmrRepository booking(OfflineDoctorEmrRepository::Dependencies{
      .channel = {.client = client,
                  .outbox = real.outbox(),
                  .session = &session,
                  .offline = [this] { return offline; },
                  .uuids = [this] { return u"uuid-%1"_s.arg(++uuidCount); }},
      .clock = &clock});

  server.on("POST", u"/api/appointments/"_s, Reply::error(400, u"Doctor unavailable"_s));
  // The order in which a push and the refusal meet can vary from run to run, so one pass would
  // prove little.
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    EXPECT_THROW(test::await(booking.bookAppointmentLocalFirst({{"patient_name", "Ali"}})),
                 ApiClientError);
    // A refused booking left in the outbox would go out with this push and show up among the
    // pushed mutations below.
    real.push();
    EXPECT_TRUE(real.waiting().empty());
  }
  EXPECT_TRUE(test::pushedMutations(server).empty());
  EXPECT_EQ(stored(u"appointments"_s), Json::array());

  // No answer now, so the held write is released and becomes the push's to deliver.
  server.on("POST", u"/api/appointments/"_s, Reply::drop());
  const Written<Json> kept =
      test::await(booking.bookAppointmentLocalFirst({{"patient_name", "Mona"}}));
  EXPECT_TRUE(kept.isQueued());
  // Nothing has called for a push since the booking, so the released write has to leave the outbox
  // by itself.
  ASSERT_TRUE(test::waitUntil([&] { return real.waiting().empty(); }));
  // The engine must be idle before the extra push, which is there to show that the booking is not
  // delivered a second time.
  ASSERT_TRUE(test::waitUntil([&] { return !real.engine->isSyncing(); }));
  real.push();
  const std::vector<Json> pushed = test::pushedMutations(server);
  ASSERT_EQ(pushed.size(), 1u);
  // Each booking draws one id. The twenty refused ones used uuid-1 to uuid-20, so this one has
  // uuid-21.
  EXPECT_EQ(pushed[0]["payload"]["offline_id"], "uuid-21");
}

// A row that neither the server nor the outbox knows would look booked and reach nobody. The
// booking therefore throws and takes its row back.
TEST_F(LocalBookingTest, ABookingNeitherSentNorQueuedIsNotKept) {
  outbox->fails = true;
  server.on("POST", u"/api/appointments/"_s, Reply::drop());
  EXPECT_THROW(test::await(repo->bookAppointmentLocalFirst({{"patient_name", "Ali"}})),
               OutboxWriteError);
  EXPECT_EQ(stored(u"appointments"_s), Json::array());

  // The server took it: the outbox is not needed.
  server.on("POST", u"/api/appointments/"_s, Reply::success({{"id", 901}}));
  // The outbox still fails here. That does not matter once the server has answered, and its
  // appointment is returned.
  EXPECT_EQ(test::await(repo->bookAppointmentLocalFirst({{"patient_name", "Ali"}})).value["id"],
            901);
}

TEST_F(LocalBookingTest, AnUnansweredPostGivesUpAfterThreeSecondsAndAnOfflineSessionSendsNothing) {
  server.on("POST", u"/api/appointments/"_s, Reply::stall());
  const Json row =
      awaitStalled(repo->bookAppointmentLocalFirst({{"patient_name", "Ali"}}), 3s).value;
  EXPECT_EQ(row["_is_offline"], true);

  // Forgets the stalled request, so that the emptiness check below speaks of the second booking
  // alone.
  server.clearReceived();
  // The offline flag stays false: the token's prefix alone must keep the booking from being
  // posted.
  secure->values.insert(session_keys::accessToken, QLatin1String(kOfflineTokenPrefix) + u"1"_s);
  test::await(repo->bookAppointmentLocalFirst({{"patient_name", "Mona"}}));
  EXPECT_TRUE(server.received().isEmpty());
  // One write from the booking that timed out and one from the offline session.
  EXPECT_EQ(outbox->writes.size(), 2u);
}

// A reset needs the server's own answer, so it is neither queued nor made up locally: each failure
// reaches the caller as an exception.
TEST_F(LocalBookingTest, ACredentialResetIsTheServersOrNone) {
  server.once("POST", u"/api/doctor/patient/p/1/reset-password/"_s,  // as decoded
              Reply::success({{"wa_url", "https://wa.me/967?text=1"}, {"pin", "4821"}}));
  EXPECT_EQ(test::await(repo->resetPatientPortalPassword(u"p/1"_s, u"4821"_s))["pin"], "4821");
  server.once("POST", u"/api/doctor/patient/p-2/reset-password/"_s, Reply::success({{"pin", "1"}}));
  test::await(repo->resetPatientPortalPassword(u"p-2"_s, std::nullopt));
  const auto sent = server.received();
  ASSERT_EQ(sent.size(), 2);
  // The slash in the patient id has to travel as %2F, or it would split the path into one segment
  // more.
  EXPECT_TRUE(sent[0].rawPath.endsWith("/patient/p%2F1/reset-password/"));
  // A given password is sent as "new_password". Without one the body is an empty object and the
  // field is left out.
  EXPECT_EQ(sent[0].json(), (ServerJson{{"new_password", "4821"}}));
  EXPECT_EQ(sent[1].json(), ServerJson::object());

  // A refusal, a lost connection and a success whose data is no map must all throw, and none may
  // leave a write in the outbox.
  for (const Reply& failing :
       {Reply::error(404, u"No such patient"_s), Reply::drop(), Reply::success("no map")}) {
    server.once("POST", u"/api/doctor/patient/p-3/reset-password/"_s, failing);
    EXPECT_ANY_THROW(test::await(repo->resetPatientPortalPassword(u"p-3"_s, u"pw"_s)));
  }
  EXPECT_TRUE(outbox->writes.empty());
}

// --- referrals -------------------------------------------------------------------

TEST_F(EmrRepositoryTest, TheInboxIsTheServersEmptyWhenRefusedAndUnknownWithoutAnAnswer) {
  const ServerJson inbox{{"incoming", {{{"id", 1}}}}, {"outgoing", ServerJson::array()}};
  server.once("GET", u"/api/doctor/referrals/"_s, Reply::success(inbox));
  EXPECT_EQ(test::await(repo->fetchReferrals()), Json(inbox));

  // What a refusal gives: both lists present and empty, so callers can read them without checking
  // for the keys.
  const Json empty{{"incoming", Json::array()}, {"outgoing", Json::array()}};
  server.once("GET", u"/api/doctor/referrals/"_s, Reply::json(200, {{"status", "error"}}));
  EXPECT_EQ(test::await(repo->fetchReferrals()), empty);
  // A success whose data is a list and not a map also counts as an empty inbox.
  server.once("GET", u"/api/doctor/referrals/"_s, Reply::success(ServerJson::array()));
  EXPECT_EQ(test::await(repo->fetchReferrals()), empty);
  server.once("GET", u"/api/doctor/referrals/"_s, Reply::error(403, u"Not a doctor"_s));
  EXPECT_EQ(test::await(repo->fetchReferrals()), empty);
  // No answer says nothing of the inbox: the caller keeps what it shows.
  server.on("GET", u"/api/doctor/referrals/"_s, Reply::drop());
  EXPECT_ANY_THROW(test::await(repo->fetchReferrals()));
  // A 503 is treated like a lost connection, not like the 403 above, so a server that is briefly
  // down does not empty the inbox on screen.
  server.on("GET", u"/api/doctor/referrals/"_s, Reply::error(503, u"Maintenance"_s));
  EXPECT_ANY_THROW(test::await(repo->fetchReferrals()));
}

// --- patient search -----------------------------------------------------------

const QString kSearchPath = u"/api/patients/search/"_s;

ServerJson searchRow(const char* id, const char* name, const char* phone = "700000000",
                     const char* gender = "M") {
  return {{"patient_id", id}, {"full_name", name}, {"phone", phone}, {"gender", gender}};
}

// Keeps the order of the result, which the search tests compare as well as the ids.
QStringList searchIds(const std::vector<PatientRecord>& found) {
  QStringList ids;
  for (const PatientRecord& patient : found) ids << patient.patientId;
  return ids;
}

// Reads "patient_id" and falls back to "id", as cached patients may have either. A numeric id
// comes out as text, 7 as "7".
QStringList cachedIds(const Json& list) {
  QStringList ids;
  for (const Json& entry : list) ids << textOr(entry, "patient_id", textOr(entry, "id"));
  return ids;
}

TEST_F(EmrRepositoryTest, ASearchSendsTheQueryAlwaysAndOnlyTheFiltersGiven) {
  server.on("GET", kSearchPath, Reply::success(ServerJson::array()));
  // The blanks are trimmed away, and the empty query is still sent as "q=".
  test::await(repo->searchPatients(u"  "_s, {}));
  test::await(repo->searchPatients(
      u" mona "_s,
      {.gender = u"F"_s, .governorate = u""_s, .hasChronic = u"true"_s, .visitStatus = u"new"_s}));
  const auto sent = server.received("GET", kSearchPath);
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].query, QByteArray("q="));
  EXPECT_EQ(sent[1].query, QByteArray("q=mona&gender=F&has_chronic=true&visit_status=new"));
}

// The rows may come in a map under "results" or as the bare list, and callers must not notice the
// difference.
TEST_F(EmrRepositoryTest, BothReplyShapesGiveTheSameRowsAndAnEmptyReplyLeavesTheCache) {
  const ServerJson rows{searchRow("A", "Amal"), searchRow("B", "Badr")};
  server.once("GET", kSearchPath, Reply::success({{"results", rows}, {"count", 2}}));
  server.once("GET", kSearchPath, Reply::success(rows));
  const auto enveloped = test::await(repo->searchPatients(u"a"_s, {}));
  const auto listed = test::await(repo->searchPatients(u"a"_s, {}));
  EXPECT_EQ(searchIds(enveloped), (QStringList{u"A"_s, u"B"_s}));
  EXPECT_EQ(enveloped, listed);

  const Json before = Json::array({searchRow("Z", "Zaid")});
  cache().put(u"patients"_s, before);
  // A map without "results" gives no rows, and must not be taken as a reason to clear the cached
  // patients.
  server.once("GET", kSearchPath, Reply::success(ServerJson::object()));
  EXPECT_TRUE(test::await(repo->searchPatients(u"z"_s, {})).empty());
  EXPECT_EQ(stored(u"patients"_s), before);
}

// The caller gets the rows in the server's order, while the cache takes them one after another at
// its front. A, B, C, 7 therefore end as 7, C, B, A, with the untouched X behind them. The text
// entry is skipped in both, and the old copies of B and 7 are gone.
TEST_F(EmrRepositoryTest, ReplyRowsGoFirstInReverseOrderReplacingOlderCopies) {
  cache().put(u"patients"_s, Json::array({searchRow("B", "Badr (old)"), searchRow("X", "Xena"),
                                          Json{{"id", 7}, {"full_name", "Seven"}}}));
  const ServerJson reply{searchRow("A", "Amal"),
                         "not a patient",
                         searchRow("B", "Badr"),
                         searchRow("C", "Cala"),
                         {{"id", 7}, {"full_name", "Seven (new)"}}};
  server.once("GET", kSearchPath, Reply::success(reply));

  const auto found = test::await(repo->searchPatients(u""_s, {}));

  EXPECT_EQ(searchIds(found), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"7"_s}));
  const Json cached = stored(u"patients"_s);
  EXPECT_EQ(cachedIds(cached), (QStringList{u"7"_s, u"C"_s, u"B"_s, u"A"_s, u"X"_s}));
  // B now stands third and has the name from the reply, so the old copy was replaced and not kept
  // beside the new one.
  EXPECT_EQ(cached[2]["full_name"], "Badr");
}

// The same merge at a size where another method might be used. The 3,000 numbered rows and B go in
// front in reverse, and X stays last: 3,002 entries, with P-3000 at index 1 and P-1 at index
// 3,000.
TEST_F(EmrRepositoryTest, ALongReplyIsMergedAsAShortOne) {
  cache().put(u"patients"_s, Json::array({searchRow("B", "Badr (old)"), searchRow("X", "Xena")}));
  ServerJson reply = ServerJson::array();
  for (int i = 1; i <= 3'000; ++i) {
    const std::string id = "P-" + std::to_string(i);
    reply.push_back(searchRow(id.c_str(), "Patient"));
  }
  reply.push_back(searchRow("B", "Badr"));
  server.once("GET", kSearchPath, Reply::success(reply));

  const auto found = test::await(repo->searchPatients(u""_s, {}));

  ASSERT_EQ(found.size(), 3'001u);
  EXPECT_EQ(found.front().patientId, u"P-1"_s);
  const Json cached = stored(u"patients"_s);
  ASSERT_EQ(cached.size(), 3'002u);
  EXPECT_EQ(cached[0]["full_name"], "Badr");
  EXPECT_EQ(cached[1]["patient_id"], "P-3000");
  EXPECT_EQ(cached[3'000]["patient_id"], "P-1");
  EXPECT_EQ(cached[3'001]["patient_id"], "X");
}

TEST_F(EmrRepositoryTest, WithoutTheServerTheCachedListIsSearched) {
  // The cache holds one patient under a numeric "id" and one entry that is no map. The first must
  // be found by its number and the second skipped.
  cache().put(u"patients"_s,
              Json::array({searchRow("p-1", "mona hassan", "777123456", "F"),
                           searchRow("p-2", "Khaled Yahya", "733-555", "M"),
                           Json{{"id", 31}, {"full_name", "Amal"}, {"gender", "F"}}, "junk"}));
  server.on("GET", kSearchPath, Reply::drop());
  struct Case {
    const char* query;
    std::optional<QString> gender;
    std::optional<QString> governorate;
    QStringList expected;
  };
  // A query is looked for in the name without regard to case, in the phone and in the key.
  // "777-123" finds 777123456 through its digits. "3" finds two patients by phone and the third by
  // the key 31. Gender still filters here, so "khaled" with F finds nobody.
  const std::vector<Case> cases{
      {"", std::nullopt, std::nullopt, {u"p-1"_s, u"p-2"_s, u"31"_s}},
      {"", u"F"_s, std::nullopt, {u"p-1"_s, u"31"_s}},
      {"777-123", std::nullopt, std::nullopt, {u"p-1"_s}},  // the digits of a written phone
      {"MONA", std::nullopt, std::nullopt, {u"p-1"_s}},
      {"733-555", std::nullopt, std::nullopt, {u"p-2"_s}},
      {"3", std::nullopt, std::nullopt, {u"p-1"_s, u"p-2"_s, u"31"_s}},  // phone or key
      {"khaled", u"F"_s, std::nullopt, {}},
      // The other filters apply on the server only.
      {"khaled", std::nullopt, u"Aden"_s, {u"p-2"_s}},
  };
  for (const Case& c : cases) {
    const auto found = test::await(repo->searchPatients(
        QString::fromUtf8(c.query), {.gender = c.gender, .governorate = c.governorate}));
    EXPECT_EQ(searchIds(found), c.expected) << c.query;
  }
}

// A search gives up after 2 s, sooner than the 3 s of a write, and then answers from the cached
// list.
TEST_F(EmrRepositoryTest, ASearchGivesUpAfterTwoSeconds) {
  cache().put(u"patients"_s, Json::array({searchRow("p-1", "Mona")}));
  server.on("GET", kSearchPath, Reply::stall());
  const auto found = awaitStalled(repo->searchPatients(u"mona"_s, {}), 2s);
  EXPECT_EQ(searchIds(found), QStringList{u"p-1"_s});
}

// Two searches overlap and the older one is answered last. Its caller still gets a result, but its
// rows must not be merged over those of the newer search.
TEST_F(EmrRepositoryTest, ALateReplyToAnOlderSearchLeavesTheCacheAlone) {
  Reply slow = Reply::success(ServerJson::array({searchRow("OLD", "Old answer")}));
  slow.delay = 300ms;
  server.once("GET", kSearchPath, slow);
  server.once("GET", kSearchPath, Reply::success(ServerJson::array({searchRow("NEW", "New")})));

  std::optional<std::vector<PatientRecord>> older;
  auto first = [&]() -> QCoro::Task<> { older = co_await repo->searchPatients(u"o"_s, {}); };
  auto running = first();
  // The first request has to be at the server before the second search starts, or the slow reply
  // could go to the wrong one.
  ASSERT_TRUE(server.waitForRequests(1));
  test::await(repo->searchPatients(u"n"_s, {}));
  ASSERT_TRUE(test::waitUntil([&] { return older.has_value(); }));

  // NEW alone: the wait above has let the older search finish, so OLD would be in the list by now
  // if it had been merged.
  EXPECT_EQ(cachedIds(stored(u"patients"_s)), QStringList{u"NEW"_s});
}

}  // namespace
}  // namespace hc
