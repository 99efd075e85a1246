// The theatre board's operations of the hospital operations notifier against
// a loopback server: the board loads online first with a checked cache for
// offline use, and a milestone is sent, queued when the server cannot be
// reached, or refused without being kept.

#include "core/i18n/locale_notifier.h"
#include "core/network/client_fixture.h"
#include "core/offline/write_report.h"
#include "features/finance/state/hospital_operations_notifier.h"
#include "support/cache_box_fixture.h"
#include "support/log_capture.h"
#include "support/recording_outbox.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Drives the notifier with a real client, a loopback server, a cache box and an outbox that
// records writes instead of sending them. The board tests cover which board is shown and which one
// stays in the cache when a reply is good, malformed or absent. The milestone tests follow a write
// to its three ends: accepted with a reload, queued for later, or refused and dropped. Switching
// the offline flag or the stubbed reply between calls is enough to choose the path.
const Json kRoom{{"id", 1}, {"name", "OT-1"}, {"status", "sterile"}};
const Json kSurgery{{"id", 501}, {"surgery_case", 1}, {"anesthesia_start", nullptr}};
const Json kBoard{{"rooms", Json::array({kRoom})}, {"active_cases", Json::array({kSurgery})}};
// Differs from kBoard in its room and in having no cases, so a comparison tells at once which of
// the two boards is shown.
const Json kCachedBoard{{"rooms", Json::array({{{"id", 9}, {"name", "Cached"}}})},
                        {"active_cases", Json::array()}};

class TheatreBoardNotifierTest : public test::ClientFixture, public test::CacheBoxFixture {
 protected:
  void SetUp() override {
    // Messages are compared with their English text, so the language is switched here and the
    // previous one is put back in TearDown.
    language = currentLanguageCode();
    test::await(LocaleNotifier::instance().setLanguage(u"en"_s));
  }
  void TearDown() override { test::await(LocaleNotifier::instance().setLanguage(language)); }

  QString language;

  WriteChannel channel() {
    WriteChannel c;
    // The fixture owns the client. The empty deleter keeps the shared pointer from destroying it a
    // second time.
    c.client = std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {});
    c.outbox = outbox;
    c.session = &session;
    // Reads the flag at each call, so a test can go offline after the notifier has been built.
    c.offline = [this] { return offline; };
    // Numbers the ids from 1 within each test, which makes the first one "offline-1" and lets
    // payloads be compared exactly.
    c.uuids = [this] { return u"offline-%1"_s.arg(++offlineIds); };
    return c;
  }

  JsonBox box() { return openCacheBox(hospital_operations_cache::box); }
  std::optional<Json> cachedBoard() { return box().find(hospital_operations_cache::otBoard); }
  int boardRequests() { return static_cast<int>(server.received("GET", boardPath).size()); }
  QList<test::ReceivedRequest> milestonePosts() { return server.received("POST", milestonePath); }

  const QString boardPath = u"/api/hospital/ot-board/"_s;
  const QString milestonePath = u"/api/hospital/surgery/milestone/501/"_s;
  bool offline = false;
  int offlineIds = 0;
  std::shared_ptr<test::RecordingOutbox> outbox = std::make_shared<test::RecordingOutbox>();
  test::LogCapture log;
  // Must stay below the outbox and the flags: members are initialised in the order they are
  // declared, and channel() copies the outbox pointer while the notifier is being built. Being
  // destroyed in reverse order, the notifier is also gone before the things it uses.
  HospitalOperationsNotifier notifier{{.channel = channel()}};
};

TEST_F(TheatreBoardNotifierTest, OfflineShowsTheCachedBoardWithoutAsking) {
  box().put(hospital_operations_cache::otBoard, kCachedBoard);
  offline = true;
  test::await(notifier.loadOtBoard());
  EXPECT_EQ(notifier.state().otBoard, kCachedBoard);
  EXPECT_FALSE(notifier.state().isLoading);
  EXPECT_EQ(boardRequests(), 0);
}

// Being offline avoids the request when a cached board exists. With nothing cached the server is
// asked all the same, and a failure leaves the board unset and no longer loading.
TEST_F(TheatreBoardNotifierTest, OfflineWithoutACachedBoardStillAsksAndStaysEmptyOnFailure) {
  offline = true;
  server.on("GET", boardPath, Reply::drop());
  test::await(notifier.loadOtBoard());
  // A lower bound, since the transport may repeat a dropped request.
  EXPECT_GE(boardRequests(), 1);
  EXPECT_FALSE(notifier.state().otBoard.has_value());
  EXPECT_FALSE(notifier.state().isLoading);
  EXPECT_FALSE(cachedBoard().has_value());
}

// Separates three results of a reload: a reply that is not a success changes nothing, a malformed
// or missing reply falls back to the cached board, and a usable one replaces both the shown and
// the cached board.
TEST_F(TheatreBoardNotifierTest, RepliesAreCheckedBeforeTheyReplaceTheCachedBoard) {
  // Shown: kBoard (from the last load). Cached: kCachedBoard (written since).
  const Json filtered{{"rooms", Json::array({kRoom})}, {"active_cases", Json::array()}};
  struct Case {
    const char* name;
    Reply reply;
    Json shown;
    Json cached;
  };
  const Case cases[] = {
      {"a status other than success leaves board and cache",
       Reply::json(200, {{"status", "error"}, {"message", "Busy"}}), kBoard, kCachedBoard},
      {"a data list is a failure: the cache shows", Reply::success(ServerJson::array({kRoom})),
       kCachedBoard, kCachedBoard},
      {"rooms that are no list are a failure",
       Reply::success({{"rooms", "OT-1"}, {"active_cases", ServerJson::array()}}), kCachedBoard,
       kCachedBoard},
      {"a server error shows the cache", Reply::error(500, u"Down"_s), kCachedBoard, kCachedBoard},
      {"no answer shows the cache", Reply::drop(), kCachedBoard, kCachedBoard},
      {"rows that are not maps are left out; missing lists are empty",
       Reply::success({{"rooms", ServerJson::array({kRoom, 7, "x"})}}), filtered, filtered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts with kBoard on screen and kCachedBoard in the box. The load writes the
    // cache too, so the cached board has to be put back after it, or the two could not be told
    // apart.
    server.on("GET", boardPath, Reply::success(kBoard));
    test::await(notifier.loadOtBoard());
    ASSERT_EQ(notifier.state().otBoard, kBoard);
    box().put(hospital_operations_cache::otBoard, kCachedBoard);

    server.on("GET", boardPath, c.reply);
    test::await(notifier.loadOtBoard());
    EXPECT_EQ(notifier.state().otBoard, c.shown);
    EXPECT_EQ(cachedBoard(), c.cached);
    EXPECT_FALSE(notifier.state().isLoading);
    // Falling back to the cache happens without a message to the user.
    EXPECT_FALSE(notifier.state().message.has_value());
  }
}

// Checks the write that is kept as well as the moment of the message. Announcing it before the
// outbox holds the write would promise something that could still be lost.
TEST_F(TheatreBoardNotifierTest, OfflineMilestoneIsQueuedOnceAndThenAnnounced) {
  offline = true;
  std::vector<std::optional<QString>> messages;
  QObject::connect(&notifier, &HospitalOperationsNotifier::stateChanged,
                   [&](const HospitalOperationsState& s) { messages.push_back(s.message); });
  // An empty answer means "not refused", and it is the same for a queued milestone as for an
  // accepted one.
  EXPECT_FALSE(test::await(notifier.recordMilestone(501, u"incision_time"_s)).has_value());

  ASSERT_EQ(outbox->writes.size(), 1u);
  const test::RecordingOutbox::Write& queued = outbox->writes[0];
  EXPECT_EQ(queued.method, u"POST"_s);
  EXPECT_EQ(queued.endpoint, u"hospital/surgery/milestone/501/"_s);
  EXPECT_EQ(queued.priority, 90);
  EXPECT_EQ(queued.payload, (Json{{"milestone", "incision_time"}, {"offline_id", "offline-1"}}));
  EXPECT_EQ(notifier.state().message, write_texts::queued.en) << "queued, not recorded";
  // The message comes once the write is kept, never before.
  ASSERT_FALSE(messages.empty());
  // The first state sent out belongs to the start of the operation and must not carry the message
  // yet.
  EXPECT_FALSE(messages.front().has_value());
  EXPECT_TRUE(server.received().isEmpty());
}

// A 503 or a lost connection leaves open whether the server took the milestone. The queued copy
// therefore keeps the id of the attempt, so both can be recognised as the same write.
TEST_F(TheatreBoardNotifierTest, UnansweredMilestoneIsQueuedWithTheIdItWasSentWith) {
  for (const Reply& reply : {Reply::error(503, u"Down"_s), Reply::drop()}) {
    outbox->writes.clear();
    server.clearReceived();
    server.on("POST", milestonePath, reply);
    EXPECT_FALSE(test::await(notifier.recordMilestone(501, u"anesthesia_start"_s)).has_value());
    ASSERT_GE(milestonePosts().size(), 1);
    ASSERT_EQ(outbox->writes.size(), 1u);
    // The transport may have posted more than once; each of those posts must carry the queued id.
    for (const test::ReceivedRequest& post : milestonePosts()) {
      EXPECT_EQ(outbox->writes[0].payload["offline_id"], post.json()["offline_id"]);
    }
    EXPECT_EQ(outbox->writes[0].priority, 90);
    EXPECT_EQ(notifier.state().message, write_texts::queued.en);
    // Nothing was accepted, so there is no new board to fetch.
    EXPECT_EQ(boardRequests(), 0);
    // Cleared so that the second pass has to set the message itself.
    notifier.clearMessages();
  }
}

// A refusal is final whether it comes as a 200 with an error status or as a 400: queuing it would
// only repeat it. The reason is returned to the caller and not put in the state.
TEST_F(TheatreBoardNotifierTest, RefusedMilestoneKeepsNothingAndAnswersTheServersMessage) {
  for (const Reply& reply :
       {Reply::json(200, {{"status", "error"}, {"message", "Milestone already recorded."}}),
        Reply::error(400, u"Milestone already recorded."_s)}) {
    server.on("POST", milestonePath, reply);
    const std::optional<Bilingual> refusal =
        test::await(notifier.recordMilestone(501, u"closure_time"_s));
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->en, u"Milestone already recorded."_s);
    EXPECT_TRUE(outbox->writes.empty());
    EXPECT_FALSE(notifier.state().message.has_value());
    EXPECT_EQ(boardRequests(), 0);
  }
}

TEST_F(TheatreBoardNotifierTest, AcceptedMilestoneReloadsTheBoard) {
  server.on("POST", milestonePath, Reply::success({{"id", 501}}));
  server.on("GET", boardPath, Reply::success(kBoard));
  std::vector<std::optional<QString>> messages;
  QObject::connect(&notifier, &HospitalOperationsNotifier::stateChanged,
                   [&](const HospitalOperationsState& s) { messages.push_back(s.message); });
  EXPECT_FALSE(test::await(notifier.recordMilestone(501, u"anesthesia_start"_s)).has_value());
  EXPECT_EQ(milestonePosts().size(), 1);
  EXPECT_EQ(milestonePosts()[0].json(),
            (ServerJson{{"milestone", "anesthesia_start"}, {"offline_id", "offline-1"}}));
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_EQ(boardRequests(), 1);
  EXPECT_EQ(notifier.state().otBoard, kBoard);
  // Searched for among all the states sent out, because the reload that follows the milestone
  // changes the state again.
  EXPECT_NE(std::find(messages.begin(), messages.end(), u"Intra-op milestone recorded."_s),
            messages.end());
}

// The guard is keyed by case and milestone together, so another milestone of the same case is not
// blocked.
TEST_F(TheatreBoardNotifierTest, AMilestoneOnItsWayIsNotSentTwice) {
  server.on("POST", milestonePath,
            Reply::success({{"id", 501}}).after(std::chrono::milliseconds(150)));
  server.on("GET", boardPath, Reply::success(kBoard));
  // Not awaited yet: the call marks the milestone as being recorded before it returns, and the
  // delayed reply keeps it so for the checks below.
  auto first = notifier.recordMilestone(501, u"anesthesia_start"_s);
  EXPECT_TRUE(notifier.isRecordingMilestone(501, u"anesthesia_start"_s));
  EXPECT_FALSE(notifier.isRecordingMilestone(501, u"incision_time"_s));
  // The repeated call answers without a refusal although it sends nothing, so a double tap does
  // not show up as an error.
  EXPECT_FALSE(test::await(notifier.recordMilestone(501, u"anesthesia_start"_s)).has_value());
  test::await(std::move(first));
  EXPECT_FALSE(notifier.isRecordingMilestone(501, u"anesthesia_start"_s));
  EXPECT_EQ(milestonePosts().size(), 1);
}

}  // namespace
}  // namespace hc
