// The doctor's team of receptionists in the auth repository, against the
// loopback server, a recording outbox and real cache boxes: the roster and
// its cache, suspending an account, hiring and the quick create with their
// local rows, queueing and refusals. No password reaches the log.

#include "shell/auth/auth_repository.h"

#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "support/recording_outbox.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Drives a ServerAuthRepository built by the fixture through three inputs: the replies scripted on
// the loopback server, the `offline` flag and the rows seeded in the cache box. Reads are judged
// by the members returned and by what the cache box holds afterwards. Writes are judged by three
// outcomes: posted when the server accepts, queued in the recording outbox when it is offline or
// answers 503, and thrown as an error when it refuses, with the cached roster back as it was. The
// fixture and the repository share the clock, the outbox and the cache box, so a test must script
// the server and set the flag before it awaits a call.
const QString kRosterPath = u"/api/doctor/receptionists/"_s;
const QString kQuickPath = u"/api/doctor/receptionists/quick-create/"_s;
const QString kSecret = u"Zq7kPw9x"_s;

ServerJson rosterRow(long long id, const char* name, bool active = true) {
  return {{"id", id},
          {"username", "+96777" + std::to_string(id)},
          {"email", std::string(name) + "@clinic.test"},
          {"full_name", name},
          {"is_active", active}};
}

// A JSON list of rows (a braced single row would be the row itself).
Json rosterList(std::initializer_list<ServerJson> rows) {
  // Starting from an explicit array keeps an empty or one-row list an array, and each row is
  // converted from the server's JSON type to the one the cache box stores.
  Json list = Json::array();
  for (const ServerJson& row : rows) list.push_back(Json(row));
  return list;
}

// Wires a real ApiClient and SessionManager to the fakes. The repository gets lambdas that capture
// `this`, so the flag, the uuid counter and the cache box are looked up when a call needs them,
// and a test can change them after construction. Members are built in declaration order and
// destroyed in reverse, which the references between them depend on.
class TeamRosterTest : public ::testing::Test, protected test::CacheBoxFixture {
 protected:
  TeamRosterTest() {
    // The session was already built over this same shared store, so the token put here is in the
    // store it holds before a test makes its first request.
    secure->values.insert(session_keys::accessToken, u"access-1"_s);
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session, clock);
    // A fixed time makes locally made ids predictable: an offline hire takes these milliseconds,
    // 1760000000000, as its id.
    clock.setNow(QDateTime::fromMSecsSinceEpoch(1'760'000'000'000));
    repo = std::make_unique<ServerAuthRepository>(ServerAuthRepository::Dependencies{
        .client = *client,
        .session = session,
        .queueMutation = {},
        .clock = clock,
        .uuids = [this] { return u"uuid-%1"_s.arg(++uuidCount); },
        .writeChannel =
            [this] {
              // Built anew on each call, with the offline check as a nested lambda, so a test that
              // flips `offline` halfway needs no new repository.
              return WriteChannel{
                  .client = client, .outbox = outbox, .session = &session, .offline = [this] {
                    return offline;
                  }};
            },
        .offlineCache = [this] { return cache(); }});
  }
  ~TeamRosterTest() override {
    // Runs after every test of this fixture, passed or failed. The destructor body executes before
    // any member is destroyed, so the captured log is still there to read.
    EXPECT_FALSE(log.allText().contains(kSecret)) << "a password reached the log";
  }

  JsonBox cache() { return storage().coreBox(core_boxes::emrOfflineCache); }
  Json cachedRoster() { return cache().get(team_roster::cacheKey); }
  // Writes under the same key the repository reads, bypassing it, so a test can start from a known
  // roster without a server round trip.
  void seedCache(std::initializer_list<ServerJson> rows) {
    cache().put(team_roster::cacheKey, rosterList(rows));
  }

  static QStringList namesOf(const std::vector<TeamMember>& members) {
    QStringList names;
    for (const TeamMember& m : members) names << m.fullName;
    return names;
  }
  // Awaits the task and turns its exception into the message netErrorMessage gives for it. A task
  // that succeeds yields the marker text "<no failure>", so a missing failure shows up as a text
  // mismatch in the caller's expectation.
  static QString failureOf(QCoro::Task<Json> task) {
    try {
      test::await(std::move(task));
    } catch (const std::exception&) {
      return netErrorMessage(std::current_exception(), false);
    }
    return u"<no failure>"_s;
  }

  // Declared first, so it is built before the other members of this class and destroyed after
  // them, and captures what they log in between.
  test::LogCapture log;
  test::LoopbackServer server;
  test::FakeClock clock;
  // Must stay above `session`, whose initializer copies this pointer.
  std::shared_ptr<test::FakeSecureStorage> secure = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{secure};
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<test::RecordingOutbox> outbox = std::make_shared<test::RecordingOutbox>();
  bool offline = false;
  int uuidCount = 0;
  // Declared last so that it is destroyed first, while the client, session and clock it was given
  // still exist.
  std::unique_ptr<ServerAuthRepository> repo;
};

// Missing and null fields both fall back to the defaults, and a member counts as active unless
// told otherwise. A present value of the wrong type is an error instead: the text "7" and the
// fraction 7.5 are both refused as ids.
TEST(TeamMemberFromJson, ReadsDefaultsAndRefusesWrongTypes) {
  const TeamMember bare = teamMemberFromJson(Json::object());
  EXPECT_EQ(bare, TeamMember{});
  EXPECT_TRUE(bare.isActive);
  const TeamMember nulls = teamMemberFromJson(parseJson(R"({"email": null, "is_active": null})"));
  EXPECT_TRUE(nulls.email.isEmpty());
  EXPECT_TRUE(nulls.isActive);
  for (const char* bad : {R"({"id": "7"})", R"({"id": 7.5})", R"({"full_name": 3})",
                          R"({"is_active": "yes"})", "[1]"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(teamMemberFromJson(parseJson(bad)), FormatError);
  }
}

// Blanks, tabs and dashes go wherever they stand, while zeros go only from the front. " 0-777 123
// " becomes "0777123" and then "777123", whereas "7 0 0" keeps its zeros as "700". A number made
// of zeros ends up empty.
TEST(TeamRosterPhone, BlanksDashesAndLeadingZerosGo) {
  const std::vector<std::pair<QString, QString>> cases{
      {u" 0-777 123 "_s, u"777123"_s}, {u"000"_s, QString()},  {u"00967-1"_s, u"9671"_s},
      {u"770\t100"_s, u"770100"_s},    {QString(), QString()}, {u"7 0 0"_s, u"700"_s}};
  for (const auto& [typed, cleaned] : cases) {
    SCOPED_TRACE(typed.toStdString());
    EXPECT_EQ(team_roster::cleanPhone(typed), cleaned);
  }
}

// One unreadable row, here the one whose id is "bad", is dropped without failing the load. The
// cache is replaced rather than merged: the old row 1 is gone, and the dropped row is not stored
// either.
TEST_F(TeamRosterTest, AServerRosterReplacesTheCacheWithTheRowsThatRead) {
  seedCache({rosterRow(1, "Old")});
  server.on("GET", kRosterPath,
            Reply::success({rosterRow(7, "Sara"), {{"id", "bad"}}, rosterRow(8, "Nada", false)}));
  const std::vector<TeamMember> members = test::await(repo->loadMyTeamRoster());
  EXPECT_EQ(namesOf(members), (QStringList{u"Sara"_s, u"Nada"_s}));
  EXPECT_FALSE(members[1].isActive);
  EXPECT_EQ(cachedRoster(), rosterList({rosterRow(7, "Sara"), rosterRow(8, "Nada", false)}));
}

TEST_F(TeamRosterTest, TheCachedRosterServesWhenTheServerDoesNot) {
  seedCache({rosterRow(1, "Cached")});
  // Each case is a way for the server to give no usable list. Two of them arrive as well-formed
  // replies, so an answer alone is not enough to replace the cache.
  struct Case {
    const char* name;
    std::optional<Reply> reply;  // none: offline, nothing sent
  };
  const std::vector<Case> cases{
      {"offline", std::nullopt},
      {"data is a map", Reply::success({{"rows", ServerJson::array()}})},
      {"refused", Reply::json(200, {{"status", "error"}, {"message", "no"}})},
      {"server error", Reply::error(500, u"down"_s)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    offline = !c.reply;
    if (c.reply) server.on("GET", kRosterPath, *c.reply);
    // The server keeps its requests across the loop, so the count is taken before each load. The
    // offline case must add none and the others exactly one.
    const int before = static_cast<int>(server.received("GET", kRosterPath).size());
    EXPECT_EQ(namesOf(test::await(repo->loadMyTeamRoster())), QStringList{u"Cached"_s});
    EXPECT_EQ(server.received("GET", kRosterPath).size(), before + (c.reply ? 1 : 0));
    // A failed load must leave the box untouched, and the next case relies on it, since the cache
    // is seeded once before the loop.
    EXPECT_EQ(cachedRoster(), rosterList({rosterRow(1, "Cached")}));
  }
}

// The cached flag turns from true to false at once, although the server has not heard of the
// change. The queued endpoint is relative, without the "/api/" prefix that the server's own paths
// carry.
TEST_F(TeamRosterTest, AnOfflineToggleIsQueuedAtFiftyAndShownAsMade) {
  seedCache({rosterRow(5, "Sara")});
  offline = true;
  EXPECT_EQ(test::await(repo->toggleStaffStatus(5)), WriteStatus::queued);
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, u"doctor/receptionists/5/toggle-status/"_s);
  EXPECT_EQ(outbox->writes[0].priority, 50);
  EXPECT_EQ(cachedRoster(), rosterList({rosterRow(5, "Sara", false)}));
  EXPECT_TRUE(server.received().isEmpty());
}

// The steps build on one another through the cached flag: the accepted toggle takes it from true
// to false, the two refusals leave it false, and the queued one takes it back to true.
TEST_F(TeamRosterTest, AnOnlineToggleIsPostedRefusedInTheServersWordsOrQueued) {
  const QString path = u"/api/doctor/receptionists/5/toggle-status/"_s;
  seedCache({rosterRow(5, "Sara")});
  // The reply carries no is_active, so the false found in the cache later comes from the toggle
  // made locally, not from the server's data.
  server.on("POST", path, Reply::success({{"id", 5}}));
  EXPECT_EQ(test::await(repo->toggleStaffStatus(5)), WriteStatus::posted);
  // A refusal throws in the server's words (its own when it gave none).
  server.on("POST", path,
            Reply::json(200, {{"status", "error"}, {"message", "Not your receptionist."}}));
  try {
    test::await(repo->toggleStaffStatus(5));
    ADD_FAILURE() << "a refusal must throw";
  } catch (const ApiReplyError& refused) {
    EXPECT_EQ(refused.message(), u"Not your receptionist."_s);
  }
  server.on("POST", path, Reply::json(200, {{"status", "error"}}));
  try {
    test::await(repo->toggleStaffStatus(5));
    ADD_FAILURE() << "a refusal must throw";
  } catch (const ApiReplyError& refused) {
    // Without a message from the server, the text is the repository's own, picked by the current
    // interface language, so the expectation asks for the same pick.
    EXPECT_EQ(refused.message(), team_roster::toggleRefused.pick(isArabicUi()));
  }
  EXPECT_TRUE(outbox->writes.empty());
  // The refusals set the flag back: the cache is where the posted toggle left it.
  EXPECT_EQ(cachedRoster(), rosterList({rosterRow(5, "Sara", false)}));
  // No answer: it waits in the outbox, told as queued.
  server.on("POST", path, Reply::error(503, u"busy"_s));
  // A 503 is handled like being offline, so the write waits and the new flag stays. A reply with
  // status "error" is a decision by the server, and is thrown instead of queued.
  EXPECT_EQ(test::await(repo->toggleStaffStatus(5)), WriteStatus::queued);
  EXPECT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(cachedRoster(), rosterList({rosterRow(5, "Sara", true)}));
}

// The names are trimmed and joined, " Huda" and "Ali " giving "Huda Ali". The local row goes at
// the end of the roster, marked as local both in the returned member and in the cache.
TEST_F(TeamRosterTest, AnOfflineHireStandsLastWithItsClockIdAndIsQueuedAtNinety) {
  seedCache({rosterRow(1, "Sara")});
  offline = true;
  const TeamMember hired = test::await(repo->hireReceptionist({.email = u"huda@clinic.test"_s,
                                                               .firstName = u" Huda"_s,
                                                               .lastName = u"Ali "_s,
                                                               .password = kSecret,
                                                               .username = u"+967771000111"_s}));
  EXPECT_EQ(hired.id, 1'760'000'000'000);
  EXPECT_EQ(hired.fullName, u"Huda Ali"_s);
  EXPECT_TRUE(hired.isOfflineMock);
  const Json roster = cachedRoster();
  ASSERT_EQ(roster.size(), 2u);
  EXPECT_EQ(roster[1]["id"], 1'760'000'000'000);
  EXPECT_EQ(roster[1]["_is_offline_mock"], true);
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, u"doctor/receptionists/"_s);
  EXPECT_EQ(outbox->writes[0].priority, 90);
  // The payload's keys are collected in iteration order, so this pins their sequence as well as
  // their presence; a reordered payload would fail the comparison.
  std::vector<std::string> keys;
  for (const auto& [key, value] : outbox->writes[0].payload.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"username", "password", "first_name", "last_name",
                                            "email", "offline_id"}));
  // The next online roster replaces the local row.
  offline = false;
  server.on("GET", kRosterPath, Reply::success({rosterRow(1, "Sara"), rosterRow(9, "Huda Ali")}));
  EXPECT_EQ(namesOf(test::await(repo->loadMyTeamRoster())),
            (QStringList{u"Sara"_s, u"Huda Ali"_s}));
  EXPECT_FALSE(cachedRoster()[1].contains("_is_offline_mock"));
}

// The same request meets three server replies in turn. The outbox carries over between the steps,
// so its count of one after the queued hire must still be one after the refusal.
TEST_F(TeamRosterTest, HireOutcomes) {
  const HireRequest request{.firstName = u"Huda"_s, .password = kSecret, .username = u"+9677"_s};
  // Posted: the server's member.
  server.on("POST", kRosterPath, Reply::success(rosterRow(12, "Huda")));
  EXPECT_EQ(test::await(repo->hireReceptionist(request)).id, 12);
  EXPECT_TRUE(outbox->writes.empty());
  // No answer from the server: queued, the local member.
  server.on("POST", kRosterPath, Reply::error(503, u"busy"_s));
  EXPECT_TRUE(test::await(repo->hireReceptionist(request)).isOfflineMock);
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].priority, 90);
  // Refused: the server's message, the local row taken back, nothing queued.
  cache().put(team_roster::cacheKey, Json::array());
  server.on("POST", kRosterPath, Reply::error(400, u"This username is already registered."_s));
  try {
    test::await(repo->hireReceptionist(request));
    ADD_FAILURE() << "a refused hire did not fail";
  } catch (const std::exception&) {
    EXPECT_EQ(netErrorMessage(std::current_exception(), false),
              u"This username is already registered."_s);
  }
  EXPECT_EQ(cachedRoster(), Json::array());
  EXPECT_EQ(outbox->writes.size(), 1u);
}

// The login is the dial code followed by the cleaned number: "+967" and "777123" give
// "+967777123". Unlike a hire, the new row goes to the front of the roster. The returned
// credentials include the password, so the caller can pass them on before the server has answered.
TEST_F(TeamRosterTest, AQuickCreateCleansThePhoneAndInsertsItsRowFirst) {
  seedCache({rosterRow(1, "Sara")});
  offline = true;
  const Json credentials =
      test::await(repo->quickCreateReceptionist({.firstName = u" Amal "_s,
                                                 .lastName = u""_s,
                                                 .password = kSecret,
                                                 .dialCode = u"+967"_s,
                                                 .phoneNumber = u" 0-777 123 "_s}));
  ASSERT_EQ(outbox->writes.size(), 1u);
  const test::RecordingOutbox::Write& write = outbox->writes[0];
  EXPECT_EQ(write.endpoint, u"doctor/receptionists/quick-create/"_s);
  EXPECT_EQ(write.priority, 100);
  EXPECT_EQ(write.payload["phone_number"], "777123");
  EXPECT_EQ(write.payload["username"], "+967777123");
  EXPECT_EQ(write.payload["first_name"], "Amal");
  // The payload leaves the email out, while the cached row below holds a placeholder address made
  // from the login.
  EXPECT_FALSE(write.payload.contains("email"));
  EXPECT_EQ(credentials, parseJson(R"({"id": 1760000000000, "name": "Amal",
      "username": "+967777123", "password": "Zq7kPw9x", "phone": "+967777123",
      "is_offline": true})"));
  const Json roster = cachedRoster();
  ASSERT_EQ(roster.size(), 2u);
  EXPECT_EQ(roster[0]["email"], "+967777123@local.invalid");
  EXPECT_EQ(roster[0]["full_name"], "Amal");
  EXPECT_EQ(roster[1]["full_name"], "Sara");

  // Zeros only: an empty number, the dial code alone as the login.
  test::await(repo->quickCreateReceptionist(
      {.firstName = u"B"_s, .password = kSecret, .dialCode = u"+967"_s, .phoneNumber = u"000"_s}));
  // Still offline, so this is the second queued write. Cleaning "000" leaves nothing, yet the
  // request is queued rather than refused.
  EXPECT_EQ(outbox->writes[1].payload["phone_number"], "");
  EXPECT_EQ(outbox->writes[1].payload["username"], "+967");
}

// The scripted reply holds no password, so the one in the result must be added from the request.
TEST_F(TeamRosterTest, APostedQuickCreateAnswersTheServerDataWithThePasswordSent) {
  server.on("POST", kQuickPath,
            Reply::success({{"id", 44}, {"name", "Amal"}, {"username", "+967777"}}));
  const Json credentials = test::await(repo->quickCreateReceptionist({.firstName = u"Amal"_s,
                                                                      .password = kSecret,
                                                                      .dialCode = u"+967"_s,
                                                                      .phoneNumber = u"777"_s}));
  EXPECT_EQ(credentials["id"], 44);
  EXPECT_EQ(credentials["password"], toStd(kSecret));
  EXPECT_TRUE(outbox->writes.empty());
}

// The roster must equal the seeded one exactly, so removing the local row may not disturb the row
// that was there before.
TEST_F(TeamRosterTest, ARefusedQuickCreateTakesItsRowBackAndQueuesNothing) {
  seedCache({rosterRow(1, "Sara")});
  server.on("POST", kQuickPath, Reply::error(400, u"Phone already in use."_s));
  EXPECT_EQ(failureOf(repo->quickCreateReceptionist({.firstName = u"Amal"_s,
                                                     .password = kSecret,
                                                     .dialCode = u"+967"_s,
                                                     .phoneNumber = u"777"_s})),
            u"Phone already in use."_s);
  EXPECT_EQ(cachedRoster(), rosterList({rosterRow(1, "Sara")}));
  EXPECT_TRUE(outbox->writes.empty());
}

}  // namespace
}  // namespace hc
