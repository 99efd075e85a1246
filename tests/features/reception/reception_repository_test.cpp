// The front desk's repository against the loopback server and a hub on
// loopback ports: the live queue road with its fallback, check-in and status
// changes online and offline, the till's shift and the doctors catalogue.

#include "front_desk_fixture.h"

#include "core/network/api_response.h"
#include "core/network/error_kinds.h"

#include <QNetworkDatagram>
#include <QUrl>

#include <functional>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Builds a row in the server's shape, with the name nested under "patient" and derived from the
// id: row(21, "waiting") is for "P21".
ServerJson row(int id, const char* status) {
  return {{"id", id}, {"status", status}, {"patient", {{"full_name", "P" + std::to_string(id)}}}};
}

// Keeps the order of the rows, so comparing ids also checks their order.
std::vector<qint64> idsOf(const std::vector<QueueEntry>& rows) {
  std::vector<qint64> ids;
  for (const QueueEntry& r : rows) ids.push_back(r.id);
  return ids;
}

// Three sources can answer for the queue, and their ids don't overlap: the hub holds 11 and 12,
// the cache 1 to 6, and the live queue's standard reply 21 to 23. The ids in a result therefore
// show where it came from. Keep them apart when adding rows.
class ReceptionRepositoryTest : public test::FrontDeskFixture {
 protected:
  // Of the cached rows, 1 (scheduled) and 3 (waiting) count as waiting and 4 (with_doctor) as
  // current. The completed, no-show and cancelled rows and the entry that is no map are left out,
  // which gives the total of 3 expected below.
  ReceptionRepositoryTest() {
    // What the hub serves (it reads "appointments_ssot").
    putRows("appointments_ssot", {{"11", Json{{"id", 11}, {"status", "waiting"}}},
                                  {"12", Json{{"id", 12}, {"status", "with_doctor"}}}});
    // What the cache falls back to: one row of every status.
    emrCache().put(
        u"appointments"_s,
        Json::array({row(1, "scheduled"), row(2, "completed"), row(3, "waiting"), "not a map",
                     row(4, "with_doctor"), row(5, "no_show"), row(6, "cancelled")}));
  }
};

// Offline the hub is asked first and the cache is the fallback. Online the server is asked, and
// the cache again stands in when its reply fails or can't be used; the hub is not tried then,
// although it could answer.
TEST_F(ReceptionRepositoryTest, TheLiveQueueRoadFallsBackToTheCachedAppointments) {
  QUdpSocket silent;  // discovery that nobody answers
  // Port 0 lets the system choose a free port, which is read back with localPort() when the
  // repository is made.
  ASSERT_TRUE(silent.bind(QHostAddress::LocalHost, 0));
  // Same options as the fixture's hub except for the signing key, so the key alone makes the
  // difference between an answer and a 401.
  LanHubOptions refusing = hubOptions();
  refusing.signingKey = [] { return u"another-facility-key"_s; };  // our token is refused: 401
  LanHub strictHub(refusing);
  test::await(strictHub.start());

  enum class Hub { answers, unanswered, refuses };
  struct Case {
    const char* name;
    bool offline;
    Hub hub;
    std::optional<qint64> doctor;
    std::optional<Reply> serverReply;  // the live queue's standard reply otherwise
    // The source is checked along with the rows, so a caller can tell a live queue from a cached
    // one.
    LiveQueueSource source;
    std::vector<qint64> current;
    std::vector<qint64> waiting;
    Json total;
  };
  const Reply failing = Reply::error(500, u"down"_s);
  const Reply rejecting = Reply::json(200, {{"status", "error"}});
  const Reply noQueue = Reply::success("none today");
  // Expected totals follow the source: 2 from the hub, 3 counted from the cached rows, 9 as the
  // server sent it. The 9 matches no count of rows, so a total worked out on the device would show
  // up here.
  const std::vector<Case> cases{
      // Offline, a doctor filter set: the hub's whole queue, unfiltered.
      {"offline with a hub", true, Hub::answers, 7, {}, LiveQueueSource::hub, {12}, {11}, 2},
      {"offline without a hub",
       true,
       Hub::unanswered,
       {},
       {},
       LiveQueueSource::cache,
       {4},
       {1, 3},
       3},
      {"offline, the hub answers 401",
       true,
       Hub::refuses,
       {},
       {},
       LiveQueueSource::cache,
       {4},
       {1, 3},
       3},
      {"online with a filter",
       false,
       Hub::answers,
       7,
       {},
       LiveQueueSource::server,
       {21},
       {22, 23},
       9},
      {"online without a filter",
       false,
       Hub::answers,
       {},
       {},
       LiveQueueSource::server,
       {21},
       {22, 23},
       9},
      {"online, the server fails",
       false,
       Hub::answers,
       {},
       failing,
       LiveQueueSource::cache,
       {4},
       {1, 3},
       3},
      {"online, the server refuses",
       false,
       Hub::answers,
       {},
       rejecting,
       LiveQueueSource::cache,
       {4},
       {1, 3},
       3},
      {"online, no queue map",
       false,
       Hub::answers,
       {},
       noQueue,
       LiveQueueSource::cache,
       {4},
       {1, 3},
       3},
  };
  // The entry "junk" is dropped from waiting, leaving 22 and 23. Row 23 is only scheduled and
  // still stays there, as the server has already decided which list it belongs to.
  const Reply standard =
      Reply::success({{"current", {row(21, "with_doctor")}},
                      {"waiting", {row(22, "waiting"), "junk", row(23, "scheduled")}},
                      {"total", 9}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearReceived();
    server.on("GET", "/api/queue/live/", c.serverReply.value_or(standard));
    offline = c.offline;
    std::shared_ptr<ReceptionRepository> repo = repository;
    // Only discovery goes to the silent socket; the HTTP port is that of a hub that is running.
    // The fallback thus comes from the missing discovery answer, not from a hub that is down.
    if (c.hub == Hub::unanswered) repo = makeRepository(silent.localPort(), hub->httpPort());
    if (c.hub == Hub::refuses)
      repo = makeRepository(strictHub.discoveryPort(), strictHub.httpPort());
    QCoro::Task<LiveQueue> task = repo->loadLiveQueue(c.doctor);
    const LiveQueue queue = c.offline && c.hub == Hub::unanswered
                                ? awaitPastDiscovery(std::move(task), silent)
                                : test::await(std::move(task));
    EXPECT_EQ(queue.source, c.source);
    EXPECT_EQ(idsOf(queue.current), c.current);
    EXPECT_EQ(idsOf(queue.waiting), c.waiting);
    EXPECT_EQ(queue.total, c.total);
    const auto asked = server.received("GET", "/api/queue/live/");
    // Offline not one request may reach the server, online exactly one, even when its reply is
    // unusable: a failed queue is not asked for again.
    ASSERT_EQ(asked.size(), c.offline ? 0 : 1);
    if (!asked.isEmpty()) {
      EXPECT_EQ(asked[0].queryItem(u"doctor_id"_s), c.doctor ? u"7"_s : QString());
      // Checks the presence of the parameter too, since an empty value and a missing one would
      // both read as an empty string above.
      EXPECT_EQ(asked[0].query.contains("doctor_id"), c.doctor.has_value());
    }
    while (silent.hasPendingDatagrams()) silent.receiveDatagram();
  }
  strictHub.stop();
}

TEST_F(ReceptionRepositoryTest, TheHubIsAskedWithTheDaysTokenAndNothingOfTheSession) {
  offline = true;
  test::LoopbackServer impostor;  // answers in the hub's place and records what it is sent
  impostor.on("GET", "/api/queue/live", Reply::success({{"current", ServerJson::array()}}));
  // Discovery finds the real hub, but the HTTP request goes to the impostor, so the test can read
  // the headers that the hub would have been sent.
  const auto repo = makeRepository(hub->discoveryPort(), impostor.port());
  const LiveQueue queue = test::await(repo->loadLiveQueue(std::nullopt));
  EXPECT_EQ(queue.source, LiveQueueSource::hub);
  // The reply has no total and no waiting list. Both may be missing without the queue being given
  // up for the cached one.
  EXPECT_EQ(queue.total, 0);  // the hub gave none
  const auto asked = impostor.received("GET", "/api/queue/live");
  ASSERT_EQ(asked.size(), 1);
  EXPECT_FALSE(asked[0].header(kHubTokenHeader).isEmpty());
  // The session's sign-in and tenant belong to the server alone. The hub gets its own token, and
  // neither of these two headers may travel with it.
  EXPECT_FALSE(asked[0].hasHeader("Authorization"));
  EXPECT_FALSE(asked[0].hasHeader("X-Tenant-ID"));
}

// Being offline is the only reason to queue. Once online, a refusal or a lost connection is told
// to the caller and nothing is kept.
TEST_F(ReceptionRepositoryTest, CheckInAndStatusChangesAreQueuedOnlyWhileOffline) {
  offline = true;
  WriteOutcome in = test::await(repository->checkInPatient(42));
  EXPECT_TRUE(in.isQueued());
  EXPECT_EQ(in.reply, (Json{{"queue_number", 0}, {"offline", true}}));
  WriteOutcome moved = test::await(repository->updateAppointmentStatus(42, u"with_doctor"_s));
  EXPECT_TRUE(moved.isQueued());
  ASSERT_EQ(outbox->writes.size(), 2u);
  // The outbox keeps the path without the leading "/api/" that the same check-in has when it is
  // sent online further down.
  EXPECT_EQ(outbox->writes[0].endpoint, u"check-in-patient-ajax/42/"_s);
  EXPECT_EQ(outbox->writes[0].method, u"POST"_s);
  EXPECT_EQ(outbox->writes[0].priority, 90);
  EXPECT_EQ(outbox->writes[0].payload["appointment_id"], 42);
  EXPECT_EQ(outbox->writes[0].payload["is_paid"], false);
  EXPECT_EQ(outbox->writes[1].endpoint, u"appointments/42/status/"_s);
  EXPECT_EQ(outbox->writes[1].payload["status"], "with_doctor");
  EXPECT_EQ(outbox->writes[1].priority, 90);
  EXPECT_TRUE(server.received().isEmpty());

  // Online: sent, never queued, whatever the answer.
  offline = false;
  server.on("POST", "/api/check-in-patient-ajax/42/", Reply::success({{"queue_number", 5}}));
  in = test::await(repository->checkInPatient(42));
  EXPECT_TRUE(in.isPosted());
  EXPECT_EQ(in.reply["queue_number"], 5);
  EXPECT_EQ(server.received("POST", "/api/check-in-patient-ajax/42/")[0].json(),
            (ServerJson{{"appointment_id", 42}, {"is_paid", false}}));

  // The server has judged the change and said no. Queueing it would only send the same refused
  // change again later.
  server.on("POST", "/api/appointments/42/status/", Reply::error(409, u"Already with a doctor"_s));
  moved = test::await(repository->updateAppointmentStatus(42, u"with_doctor"_s));
  EXPECT_TRUE(moved.isRefused());
  EXPECT_EQ(moved.message(false), u"Already with a doctor"_s);
  server.on("POST", "/api/check-in-patient-ajax/42/", Reply::drop());
  // A dropped connection while online counts as refused as well, although no answer came, and the
  // write is not put into the outbox.
  EXPECT_TRUE(test::await(repository->checkInPatient(42)).isRefused());
  EXPECT_EQ(outbox->writes.size(), 2u);

  // The outbox keeping nothing is no queued write.
  offline = true;
  // Offline with an outbox that can't keep the write, the outcome must be a refusal, as "queued"
  // would promise a delivery that nothing will make.
  outbox->fails = true;
  EXPECT_TRUE(test::await(repository->checkInPatient(42)).isRefused());
}

TEST_F(ReceptionRepositoryTest, TheRowsOnlineCallsSendNothingOfflineAndKeepIdsInOneSegment) {
  using Call = std::function<QCoro::Task<Json>()>;
  // The id "P/7?x" holds two characters with a meaning in a URL. Unencoded, the slash would split
  // the path and the question mark would start a query; as P%2F7%3Fx it stays one segment.
  const struct {
    const char* name;
    const char* method;
    QByteArray rawPath;
    Call call;
    const char* body;  // as sent; "" for none
  } cases[] = {
      {"toggle vip", "POST", "/api/reception/appointments/42/toggle-vip/",
       [this] { return repository->toggleVip(42, u"Not updated"_s); }, ""},
      {"fast check-in", "POST", "/api/reception/appointments/42/fast-checkin-collect/",
       [this] { return repository->fastCheckinCollect(42, u"Not updated"_s); }, ""},
      {"quick update", "POST", "/api/patients/P%2F7%3Fx/quick-update/",
       [this] {
         return repository->postQuickPatientUpdate(u"P/7?x"_s, Json{{"full_name", "A"}});
       },
       R"({"full_name":"A"})"},
      {"insurance", "GET", "/api/reception/insurance/verify/P%2F7%3Fx/",
       [this] { return repository->fetchInsuranceEligibility(u"P/7?x"_s); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearReceived();
    offline = true;
    // The failure is raised on the device: the check that follows finds that the server received
    // nothing.
    EXPECT_THROW(test::await(c.call()), SocketError);
    EXPECT_TRUE(server.received().isEmpty());

    offline = false;
    // The server's replies are set under the decoded path, while the check on rawPath compares the
    // bytes as sent. Comparing decoded paths alone would miss an id that was not encoded.
    const QString path = QUrl::fromPercentEncoding(c.rawPath);
    // Three replies used up in this order by the three calls below: a success, a refusal with a
    // message and a refusal without one.
    server.once(c.method, path, Reply::success({{"k", 1}}, u"Done"_s));
    server.once(c.method, path, Reply::json(200, {{"status", "error"}, {"message", "X"}}));
    server.once(c.method, path, Reply::json(200, {{"status", "error"}}));
    const Json answer = test::await(c.call());
    ASSERT_EQ(server.received().size(), 1);
    EXPECT_EQ(server.received()[0].rawPath, c.rawPath);
    EXPECT_EQ(server.received()[0].body, QByteArray(c.body));
    // The read gives back only the "data" part, the writes the whole reply, because their caller
    // may also want its message.
    if (QByteArray(c.method) == "GET") {
      EXPECT_EQ(answer, (Json{{"k", 1}}));  // the checked reply's "data"
    } else {
      EXPECT_EQ(textOr(answer, "message"), u"Done"_s);  // the checked reply
    }
    // Caught by hand instead of with EXPECT_THROW, as the message has to be checked too.
    // ADD_FAILURE covers the case where nothing is thrown.
    try {
      test::await(c.call());
      ADD_FAILURE() << "a refusal was taken";
    } catch (const ApiReplyError&) {
      EXPECT_EQ(netErrorMessage(std::current_exception(), false), u"X"_s);
    }
    EXPECT_THROW(test::await(c.call()), ApiReplyError);
  }
  EXPECT_TRUE(outbox->writes.empty());
}

// Tells "the server says there is no shift" from "nobody said anything". The notifier relies on
// the difference: it clears the shift shown in the first case and keeps it in the second.
TEST_F(ReceptionRepositoryTest, TheShiftLookupTellsNoShiftFromNoAnswer) {
  const Json shift{{"id", 3}, {"starting_cash", 1000.0}};
  // The one-time replies are taken in the order given here, and the standing drop answers after
  // them. The labels in the loops below follow the same order, so a reply added here needs its
  // label there.
  server.once("GET", "/api/hospital/cashier/shifts/", Reply::success(shift));
  server.once("GET", "/api/hospital/cashier/shifts/", Reply::success(nullptr));
  server.once("GET", "/api/hospital/cashier/shifts/", Reply::error(404, u"No open shift"_s));
  server.once("GET", "/api/hospital/cashier/shifts/", Reply::json(200, {{"status", "error"}}));
  server.once("GET", "/api/hospital/cashier/shifts/", Reply::error(503, u"busy"_s));
  // Dropped every time (the network stack tries a dropped read twice).
  server.on("GET", "/api/hospital/cashier/shifts/", Reply::drop());

  ShiftLookup l = test::await(repository->loadActiveShift());
  EXPECT_TRUE(l.answered);
  EXPECT_EQ(l.shift, shift);
  // A 404 counts as an answer, just like a success without a map: in all three cases the lookup is
  // answered and the shift is empty.
  for (const char* answeredWithout : {"success without a map", "404", "status error"}) {
    l = test::await(repository->loadActiveShift());
    EXPECT_TRUE(l.answered) << answeredWithout;
    EXPECT_EQ(l.shift, std::nullopt) << answeredWithout;
  }
  for (const char* unanswered : {"503", "dropped"}) {
    EXPECT_FALSE(test::await(repository->loadActiveShift()).answered) << unanswered;
  }
}

TEST_F(ReceptionRepositoryTest, OpeningAndClosingAShiftAreOnlineOnly) {
  server.on("POST", "/api/hospital/cashier/shifts/", Reply::success({{"id", 8}}));
  WriteOutcome opened = test::await(repository->openShift(1500));
  ASSERT_TRUE(opened.isPosted());
  EXPECT_EQ(opened.reply, (Json{{"id", 8}}));
  // Compared as raw text, so the decimal point counts: the whole number 1500 goes out as 1500.0.
  EXPECT_EQ(server.received("POST", "/api/hospital/cashier/shifts/")[0].body,
            R"({"starting_cash":1500.0})");

  server.on("POST", "/api/hospital/cashier/shifts/8/close/", Reply::error(400, u"Count it"_s));
  WriteOutcome closed = test::await(repository->closeShift(8, u"end"_s, 1450.5));
  EXPECT_TRUE(closed.isRefused());
  EXPECT_EQ(closed.message(false), u"Count it"_s);
  // The notes come before the cash in the call, and the body must still hold "end" as notes and
  // 1450.5 as the counted cash.
  EXPECT_EQ(server.received("POST", "/api/hospital/cashier/shifts/8/close/")[0].json(),
            (ServerJson{{"counted_cash", 1450.5}, {"notes", "end"}}));
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(ReceptionRepositoryTest, OnlyACheckedDoctorsReplyReplacesTheStoredList) {
  const Json stored = Json::array({{{"id", 1}, {"full_name", "Dr. Stored"}}});
  emrCache().put(u"doctors_list"_s, stored);
  const auto doctors = [this] { return test::await(repository->loadDoctors()); };

  // Four replies that must not touch the stored list: data that is no list, a status of error, a
  // 500, and a 200 that is not JSON. The caller gets the stored doctors for all of them.
  for (const Reply& malformed :
       {Reply::success("not a list"), Reply::json(200, {{"status", "error"}}),
        Reply::error(500, u"down"_s), Reply::text(200, "<html>")}) {
    server.once("GET", "/api/catalog/doctors/", malformed);
    EXPECT_EQ(doctors(), std::vector<Json>{stored[0]});
    EXPECT_EQ(emrCache().get(u"doctors_list"_s), stored);
  }

  server.once("GET", "/api/catalog/doctors/",
              Reply::success({{{"id", 2}, {"full_name", "Dr. New"}}, "junk"}));
  const std::vector<Json> fresh{Json{{"id", 2}, {"full_name", "Dr. New"}}};
  EXPECT_EQ(doctors(), fresh);
  // The list is stored after filtering, so "junk" is missing from the cache as well as from the
  // result.
  EXPECT_EQ(emrCache().get(u"doctors_list"_s), Json(fresh));

  offline = true;
  server.clearReceived();
  // The new list comes back from the cache without a request, which shows that the last good reply
  // is what offline work goes on with.
  EXPECT_EQ(doctors(), fresh);
  EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(ReceptionRepositoryTest, PendingTasksAreAskedOnlyOnline) {
  server.on("GET", "/api/queue/tasks/",
            Reply::success({{{"id", 1}, {"task_type", "visit_fee"}}, 7}));
  // The entry 7 is no map and is dropped; the task beside it is kept.
  EXPECT_EQ(test::await(repository->loadPendingTasks()),
            std::vector<Json>{(Json{{"id", 1}, {"task_type", "visit_fee"}})});
  server.on("GET", "/api/queue/tasks/", Reply::error(500, u"down"_s));
  // Unlike the doctors, tasks have no stored copy to fall back on: the one loaded just before is
  // not shown again, and a failure gives an empty list instead of an exception.
  EXPECT_TRUE(test::await(repository->loadPendingTasks()).empty());
  offline = true;
  server.clearReceived();
  EXPECT_TRUE(test::await(repository->loadPendingTasks()).empty());
  EXPECT_TRUE(server.received().isEmpty());
}

TEST(FrontDeskPathsTest, IdentifiersStayOneSegment) {
  EXPECT_EQ(shiftClosePath(12), u"hospital/cashier/shifts/12/close/"_s);
  // A negative id keeps its minus sign in the path.
  EXPECT_EQ(checkInPath(-4), u"check-in-patient-ajax/-4/"_s);
  EXPECT_NO_THROW(checkFrontDeskReply(Json{{"status", "success"}}));
  // The status "failed" is refused just as "error" is in the tests above, and with no message in
  // the reply the text is "API Error".
  try {
    checkFrontDeskReply(Json{{"status", "failed"}});
    ADD_FAILURE() << "no failure";
  } catch (const ApiReplyError& e) {
    EXPECT_EQ(e.message(), u"API Error"_s);
  }
}

}  // namespace
}  // namespace hc
