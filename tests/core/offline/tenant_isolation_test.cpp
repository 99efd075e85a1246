// Two facilities on one workstation: what one facility's users cached, saved
// and queued is neither shown, counted nor pushed while the other's user is
// signed in, and is all there again when the first signs in again.

#include "sync_fixture.h"

#include "core/storage/json_value.h"

namespace hc {
namespace {

using test::Reply;
using test::ServerJson;

class TenantIsolationTest : public test::SyncFixture {
 protected:
  TenantIsolationTest() { answerEmptyPullsAndCommitPushes(); }

  void signInTo(const QString& tenant, const QString& user) {
    signIn(QStringLiteral("access-") + tenant, QStringLiteral("refresh-") + tenant);
    storage->values.insert(session_keys::userId, user);
    useTenant(tenant);
  }

  // What a facility's screens read: the three boxes that hold its data.
  Json shown() {
    Json all = Json::object();
    for (const std::string_view name : core_boxes::tenantBoxes) {
      Json values = Json::array();
      for (const Json& value : coreBox(name).values()) values.push_back(value);
      all[std::string(name)] = std::move(values);
    }
    return all;
  }

  std::vector<test::ReceivedRequest> pushes() {
    const auto requests = server.received("POST", "/api/sync/push/");
    return {requests.begin(), requests.end()};
  }
};

// The three core boxes used to be shared by every facility signed in on the
// machine: B's doctor saw A's cached visits, and A's revenue counted in B's.
TEST_F(TenantIsolationTest, AnotherFacilitySeesCountsAndPushesNoneOfTheFirstsData) {
  signInTo(QStringLiteral("facility-a"), QStringLiteral("11"));
  coreBox(core_boxes::emrOfflineCache)
      .put(QStringLiteral("appointments"), Json::array({Json{{"id", 7}, {"patient", "Huda"}}}));
  coreBox(core_boxes::offlineClinicalRecords).box().put(7, jsonToValue(Json{{"record", "A's"}}));
  coreBox(core_boxes::posRevenueSsot).put(QStringLiteral("rev-1"), Json{{"amount", 5000.0}});
  connectivity->setCurrent({connection_kind::none});
  Json payload{{"patient_id", 7}, {"chief_complaint", "cough"}};
  const QueuedMutation write = test::await(engine->queueOfflineMutation(
      QStringLiteral("appointments/"), QStringLiteral("POST"), payload, 90));
  const Json ofA = shown();

  // Signed out, then forced out by the server (a tenant left behind either way
  // would be a leak): B signs in on the same machine.
  test::await(session.clearSession());
  signInTo(QStringLiteral("facility-a"), QStringLiteral("11"));
  test::await(session.clearSession(SessionManager::SessionEnd::refusedByServer));
  EXPECT_EQ(shown(), (Json{{"emr_offline_cache", Json::array()},
                           {"offline_clinical_records", Json::array()},
                           {"pos_revenue_ssot", Json::array()}}));
  signInTo(QStringLiteral("facility-b"), QStringLiteral("21"));
  connectivity->setCurrent({connection_kind::wifi});
  EXPECT_EQ(shown(), (Json{{"emr_offline_cache", Json::array()},
                           {"offline_clinical_records", Json::array()},
                           {"pos_revenue_ssot", Json::array()}}));
  EXPECT_EQ(test::await(engine->waitingWrites()), (WaitingWrites{0, 0}));
  test::await(engine->flushOutbox());
  EXPECT_TRUE(pushes().empty());

  // A again: everything of its own, and its write pushed once, under A.
  signInTo(QStringLiteral("facility-a"), QStringLiteral("11"));
  EXPECT_EQ(shown(), ofA);
  EXPECT_EQ(ofA["pos_revenue_ssot"], Json::array({Json{{"amount", 5000.0}}}));
  test::await(engine->flushOutbox());
  test::await(engine->flushOutbox());
  const auto sent = pushes();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("X-Tenant-ID"), "facility-a");
  ASSERT_EQ(sent[0].json()["mutations"].size(), 1u);
  EXPECT_EQ(sent[0].json()["mutations"][0]["mutation_id"], toStd(write.mutationId));
}

}  // namespace
}  // namespace hc
