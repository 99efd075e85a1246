// The referral network's doctors: the row reading and photo addresses, the
// repository's fetch with its cache fallbacks against the loopback server,
// and the notifier's shared list.

#include "features/practice/data/network_doctor.h"
#include "features/practice/data/offline_doctor_emr_repository.h"
#include "features/practice/state/doctor_dashboard_notifier.h"

#include "fake_doctor_emr_repository.h"

#include "core/network/api_client.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/gate.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "support/recording_outbox.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Follows a doctor's row from the catalogue reply to the published list, one layer at a time. The
// reading tests call plain functions; the repository tests send real requests to a local server
// and look into the cache box, so the reply decides whether the network, the specialty's copy or
// the general list answers. The notifier tests use a fake repository with gates, which lets two
// loads overlap in a fixed order. Rows stay Json up to the repository's answer and are
// NetworkDoctor values in the notifier's state.
const QString kNetworkPath = u"/api/catalog/network-doctors/"_s;

// An empty object and a value that is no object both give the default doctor; neither throws.
TEST(NetworkDoctorTest, RowsAreReadLenientlyWithDefaults) {
  const NetworkDoctor bare = NetworkDoctor::fromJson(Json::object());
  EXPECT_EQ(bare, NetworkDoctor{});
  EXPECT_EQ(bare.fullName, u"Doctor"_s);
  EXPECT_EQ(NetworkDoctor::fromJson(Json::array()), NetworkDoctor{});

  // Numbers and flags may come as text: "42" is read as 42, " 12 " as 12 after trimming, "true" as
  // true. image_url wins over avatar, and the unreadable rating and fee do not spoil the other
  // fields.
  const NetworkDoctor read = NetworkDoctor::fromJson(Json{{"id", "42"},
                                                          {"full_name", "Sami Nasser"},
                                                          {"full_name_ar", "سامي ناصر"},
                                                          {"department_name", "Cardiology"},
                                                          {"experience_years", " 12 "},
                                                          {"is_promoted", "true"},
                                                          {"image_url", "media/sami.png"},
                                                          {"avatar", "ignored.png"},
                                                          {"rating", "n/a"},
                                                          {"consultation_fee", "free"}});
  EXPECT_EQ(read.id, 42);
  EXPECT_EQ(read.experienceYears, 12);
  EXPECT_TRUE(read.isPromoted);
  EXPECT_EQ(read.photoPath, u"media/sami.png"_s);
  EXPECT_EQ(read.displayName(), u"سامي ناصر"_s);

  struct Case {
    Json row;
    qint64 id;
    int years;
    bool promoted;
  };
  // What cannot be read falls back to 0 or false. The id 7.5 is not whole and -3 years is below
  // zero, so both become 0; "yes" and the number 1 do not count as true.
  const Case cases[] = {
      {{{"id", "x7"}, {"experience_years", "ten"}, {"is_promoted", "yes"}}, 0, 0, false},
      {{{"id", 7.5}, {"experience_years", -3}, {"is_promoted", 1}}, 0, 0, false},
      {{{"id", 9}, {"experience_years", 4}, {"is_promoted", true}}, 9, 4, true},
  };
  for (const Case& c : cases) {
    const NetworkDoctor doctor = NetworkDoctor::fromJson(c.row);
    EXPECT_EQ(doctor.id, c.id) << c.row.dump();
    EXPECT_EQ(doctor.experienceYears, c.years) << c.row.dump();
    EXPECT_EQ(doctor.isPromoted, c.promoted) << c.row.dump();
  }
  // The Arabic name is shown when there is one, as above; without it the plain full name is used.
  EXPECT_EQ(NetworkDoctor::fromJson(Json{{"full_name", "Ali"}}).displayName(), u"Ali"_s);
}

TEST(NetworkDoctorTest, PhotoAddresses) {
  struct Case {
    std::optional<QString> path;
    QString site;
    std::optional<QString> expected;
  };
  const Case cases[] = {
      {std::nullopt, u"https://h.example"_s, std::nullopt},
      {u"   "_s, u"https://h.example"_s, std::nullopt},
      {u"https://cdn.example/a.png"_s, u"https://h.example"_s, u"https://cdn.example/a.png"_s},
      {u"http://cdn.example/a.png"_s, u"https://h.example"_s, u"http://cdn.example/a.png"_s},
      {u"media/a.png"_s, u"https://h.example/"_s, u"https://h.example/media/a.png"_s},
      {u"/media/a.png"_s, u"https://h.example/api/"_s, u"https://h.example/media/a.png"_s},
      {u"media/a.png"_s, u"https://h.example//"_s, u"https://h.example/media/a.png"_s},
  };
  for (const Case& c : cases)
    EXPECT_EQ(networkDoctorPhotoUrl(c.path, c.site), c.expected)
        << c.path.value_or(u"none"_s).toStdString();
}

class NetworkDoctorsRepositoryTest : public ::testing::Test, protected test::CacheBoxFixture {
 protected:
  NetworkDoctorsRepositoryTest() {
    // The token is stored before the client is built, so the session has one to read when the
    // first request goes out.
    secure->values.insert(session_keys::accessToken, u"access-1"_s);
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session, clock);
    // The offline probe says the device is online, so a fallback to the cache in these tests comes
    // from the reply alone. Session and clock are passed by address and must outlive the
    // repository; being declared above it, they are destroyed after it.
    repo = std::make_unique<OfflineDoctorEmrRepository>(
        OfflineDoctorEmrRepository::Dependencies{.channel = {.client = client,
                                                             .outbox = outbox,
                                                             .session = &session,
                                                             .offline = [] { return false; },
                                                             .uuids = [] { return u"uuid-1"_s; }},
                                                 .clock = &clock});
  }

  // Opens the box the repository also uses, so a test can plant rows before a fetch and look at
  // what was stored after it.
  JsonBox cache() { return storage().coreBox(core_boxes::emrOfflineCache); }
  std::vector<Json> doctors(const QString& specialty) {
    return test::await(repo->getNetworkDoctors(specialty));
  }

  test::LogCapture log;
  test::LoopbackServer server;
  test::FakeClock clock;
  std::shared_ptr<test::FakeSecureStorage> secure = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{secure};
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<test::RecordingOutbox> outbox = std::make_shared<test::RecordingOutbox>();
  std::unique_ptr<OfflineDoctorEmrRepository> repo;
};

TEST_F(NetworkDoctorsRepositoryTest, FetchedRowsAreCheckedCachedAndAnswered) {
  // The text between the two rows is not an object and is dropped, so three entries give two rows
  // and B moves up to index 1.
  server.on("GET", kNetworkPath,
            Reply::success(ServerJson::array(
                {{{"id", 1}, {"full_name", "A"}}, "not a row", {{"id", 2}, {"full_name", "B"}}})));
  const std::vector<Json> rows = doctors(u"cardiology"_s);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]["full_name"], "B");
  EXPECT_EQ(server.received("GET", kNetworkPath).last().queryItem(u"specialty"_s), u"cardiology"_s);
  // The checked rows are stored, not the raw reply: the stray text must not come back from the
  // cache later.
  EXPECT_EQ(cache().get(u"doctors_list_cardiology"_s), Json(rows));

  // An empty key sends no query and caches under "doctors_list_".
  server.on("GET", kNetworkPath, Reply::json(200, {{"status", "success"}}));
  // A success without any "data" counts as an empty list and is stored as one, unlike "data" of
  // the wrong kind, which is not stored.
  EXPECT_TRUE(doctors(QString()).empty());
  EXPECT_TRUE(server.received("GET", kNetworkPath).last().query.isEmpty());
  EXPECT_EQ(cache().get(u"doctors_list_"_s), Json::array());
}

TEST_F(NetworkDoctorsRepositoryTest, WithoutAUsableReplyTheCachesAnswer) {
  // Different ids and names tell which of the two copies gave the answer.
  const Json general = Json::array({{{"id", 5}, {"full_name", "General"}}});
  const Json cardiology = Json::array({{{"id", 6}, {"full_name", "Cached"}}});
  cache().put(u"doctors_list"_s, general);
  cache().put(u"doctors_list_cardiology"_s, cardiology);

  // A reply whose "data" is no list leaves the cache alone.
  server.on("GET", kNetworkPath, Reply::success({{"unexpected", true}}));
  EXPECT_EQ(Json(doctors(u"cardiology"_s)), cardiology);
  EXPECT_EQ(cache().get(u"doctors_list_cardiology"_s), cardiology);

  // A refusal and a server fault: the specialty's copy, else the general list.
  server.on("GET", kNetworkPath, Reply::json(200, {{"status", "error"}, {"message", "no"}}));
  // An error status refuses even with HTTP 200. Neurology has no copy of its own, so the general
  // list answers.
  EXPECT_EQ(Json(doctors(u"neurology"_s)), general);
  server.on("GET", kNetworkPath, Reply::error(503, u"down"_s));
  // The general list is there too, but the specialty's own copy comes first.
  EXPECT_EQ(Json(doctors(u"cardiology"_s)), cardiology);
  EXPECT_TRUE(log.allText().contains(u"getNetworkDoctors fetch failed: "_s));

  cache().remove(u"doctors_list"_s);
  // With neither copy left the answer is an empty list, not an exception.
  EXPECT_TRUE(doctors(u"neurology"_s).empty());
}

class NetworkDoctorsNotifierTest : public ::testing::Test {
 protected:
  std::shared_ptr<test::FakeDoctorEmrRepository> repo =
      std::make_shared<test::FakeDoctorEmrRepository>();
  test::FakeClock clock;
  std::shared_ptr<test::FakeSecureStorage> secure = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{secure};
  DoctorDashboardNotifier notifier{{.repository = repo, .session = session, .clock = clock}};
};

TEST_F(NetworkDoctorsNotifierTest, OnlyTheLatestSpecialtysListIsPublished) {
  // The two ids, 3 and 4, show whose rows were published.
  repo->networkDoctors[u"cardiology"_s] = {Json{{"id", "3"}, {"full_name", "Slow"}}};
  repo->networkDoctors[u"neurology"_s] = {Json{{"id", 4}, {"is_promoted", "true"}}};
  auto slow = std::make_shared<test::Gate>();
  slow->close();
  repo->networkDoctorGates[u"cardiology"_s] = slow;

  // The task starts running at once and stops at the closed gate, so cardiology is asked first but
  // finishes last. It is kept for later, because awaiting it here would not return.
  auto first = notifier.loadNetworkDoctors(u"cardiology"_s);
  test::await(notifier.loadNetworkDoctors(u"neurology"_s));
  ASSERT_EQ(notifier.state().networkDoctors.size(), 1u);
  EXPECT_EQ(notifier.state().networkDoctors[0].id, 4);
  EXPECT_TRUE(notifier.state().networkDoctors[0].isPromoted);

  slow->open();
  // Lets the overtaken load run to its end; if it still published its rows, the id below would be
  // 3.
  test::await(std::move(first));
  EXPECT_EQ(notifier.state().networkDoctors[0].id, 4);

  // A failure keeps the list.
  test::await(notifier.loadNetworkDoctors(u"unknown"_s));
  EXPECT_EQ(notifier.state().networkDoctors.size(), 1u);
}

}  // namespace
}  // namespace hc
