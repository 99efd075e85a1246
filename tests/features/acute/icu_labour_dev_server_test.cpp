// The ICU flowsheet and the labour partogram against the development
// server, as ./run.sh serves them to the demo doctor: admission 5001's
// hourly rows and admission 5002's partogram.

#include "dev_server.h"

#include "features/acute/data/icu_flowsheet_entry.h"
#include "features/acute/data/specialty_clinical_repository.h"

#include "core/network/api_client.h"
#include "core/session_manager.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_secure_storage.h"
#include "support/recording_outbox.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Signs in to a development server owned by the fixture and drives the acute area's reads and
// writes through a real ApiClient. The constructor builds the client, signs in, stores the tokens
// and then wraps the client in a repository. The tests call either the free flowsheet functions on
// the client or the partogram methods on the repository. gtest builds a new fixture, and so a new
// server, for each test, which is why the expected row counts start from the demo data.
class IcuLabourDevServerTest : public ::testing::Test, public test::CacheBoxFixture {
 protected:
  IcuLabourDevServerTest() {
    ApiClientConfig config;
    config.serverAddress = dev.baseUrl();
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session);
    // The sign-in goes through the same client before any token is stored. The pair from its reply
    // is saved in the session that client was built with, so it has to be awaited before a test
    // makes its first call.
    const ApiReply signIn = test::await(
        client->post(u"token/"_s, Json{{"username", "doctor"}, {"password", "demo-pass"}}));
    test::await(session.saveTokens(textOr(signIn.body["data"], "access"),
                                   textOr(signIn.body["data"], "refresh")));
    repository = std::make_shared<SpecialtyClinicalRepository>(WriteChannel{
        .client = client, .outbox = outbox, .session = &session, .offline = [] { return false; }});
  }

  // The key and the password have to match what the constructor gives the client and the token
  // request.
  devserver::DevServer dev{devserver::DevServerOptions{0, test::LoopbackServer::testSigningKey(),
                                                       u"demo-pass"_s, std::chrono::seconds(60)}};
  std::shared_ptr<test::FakeSecureStorage> secure = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{secure};
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<test::RecordingOutbox> outbox = std::make_shared<test::RecordingOutbox>();
  std::shared_ptr<SpecialtyClinicalRepository> repository;
};

TEST_F(IcuLabourDevServerTest, TheDemoIcuChartHasASepsisRowAndTakesANewHour) {
  auto chart = test::await(fetchIcuFlowsheet(client, 5001));
  ASSERT_TRUE(chart.isSuccess());
  ASSERT_EQ(chart.data.size(), 3);
  EXPECT_TRUE(chart.data[0].isSepsisAlert());
  EXPECT_FALSE(chart.data[1].fio2Percentage);
  EXPECT_EQ(icuFluidBalanceOf(chart.data).net(), 470 - 280);

  IcuFlowsheetForm typed;
  typed.sbp = u"120"_s;
  typed.dbp = u"80"_s;
  const auto logged =
      test::await(postIcuFlowsheetEntry(client, 5001, icuFlowsheetPayload(typed).body));
  ASSERT_TRUE(logged.isSuccess());
  ASSERT_TRUE(logged.data);
  // The form carries no mean pressure, so it is derived from the other two: (120 + 2 × 80) / 3 =
  // 93.33, kept to one decimal.
  EXPECT_EQ(logged.data->meanArterialPressure, 93.3);
  // An hour without pressures is stored without a MAP.
  const auto bare = test::await(postIcuFlowsheetEntry(client, 5001, icuFlowsheetPayload({}).body));
  ASSERT_TRUE(bare.isSuccess());
  ASSERT_TRUE(bare.data);
  EXPECT_FALSE(bare.data->meanArterialPressure);
  EXPECT_FALSE(bare.data->arterialLineSbp);
  // Three demo rows plus the two hours just stored.
  EXPECT_EQ(test::await(fetchIcuFlowsheet(client, 5001)).data.size(), 5);

  IcuFlowsheetForm refused;
  refused.sbp = u"0"_s;
  refused.dbp = u"80"_s;
  const auto reply =
      test::await(postIcuFlowsheetEntry(client, 5001, icuFlowsheetPayload(refused).body));
  EXPECT_FALSE(reply.isSuccess());
  EXPECT_FALSE(reply.message.isEmpty());
  EXPECT_TRUE(test::await(fetchIcuFlowsheet(client, 6000)).data.isEmpty());
}

TEST_F(IcuLabourDevServerTest, TheDemoPartogramLagsAndTakesAnObservation) {
  const QList<PartogramEntry> entries = test::await(repository->fetchPartogram(5002));
  ASSERT_EQ(entries.size(), 6);
  // The argument is the entry's own position in the list, so index and argument have to agree.
  EXPECT_TRUE(entries[5].isDilatationAlert(5));
  EXPECT_FALSE(entries[0].isDilatationAlert(0));

  PartogramForm typed;
  typed.fetalHeartRate = u"140"_s;
  const WriteOutcome outcome =
      test::await(repository->logPartogramEntry(5002, partogramPayload(typed).body));
  EXPECT_TRUE(outcome.isPosted());
  // The channel's offline flag is fixed to false, so the write goes straight to the server and
  // nothing is queued.
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_EQ(test::await(repository->fetchPartogram(5002)).size(), 7);
}

}  // namespace
}  // namespace hc
