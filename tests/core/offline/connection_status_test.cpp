// The connection state the app bar shows: offline only once the server was
// found silent, the writes kept meanwhile counted, and "syncing" until the
// push has delivered them.

#include "core/offline/connection_status.h"

#include "sync_fixture.h"

#include <vector>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// With no delivered list yet the state counts as online, and a "none" anywhere in the list makes
// it offline. Waiting writes turn online into syncing but leave offline as it is. A negative count
// is treated as 0. Writes of other users are shown in the text yet never cause syncing: wifi with
// 0 waiting and 2 for others stays online.
TEST(ConnectionStatusValues, StateAndTextFromTheDeliveredListAndTheWaitingWrites) {
  const QStringList none{connection_kind::none};
  const QStringList wifi{connection_kind::wifi};
  // otherUsers comes last and has a default, so rows that do not concern other users can leave it
  // out.
  const struct {
    std::optional<QStringList> delivered;
    int waiting;
    ConnectionStatusValue value;
    const char* en;
    const char* ar;
    int otherUsers = 0;
  } cases[] = {
      {std::nullopt, 0, {ConnectionState::online, 0}, "Online", "متصل"},
      {std::nullopt,
       2,
       {ConnectionState::syncing, 2},
       "Syncing · 2 waiting",
       "مزامنة · 2 بانتظار الإرسال"},
      {wifi, 0, {ConnectionState::online, 0}, "Online", "متصل"},
      {none, 0, {ConnectionState::offline, 0}, "Offline", "غير متصل"},
      {QStringList{connection_kind::wifi, connection_kind::none},
       3,
       {ConnectionState::offline, 3},
       "Offline · 3 waiting",
       "غير متصل · 3 بانتظار الإرسال"},
      {wifi, -1, {ConnectionState::online, 0}, "Online", "متصل"},
      {wifi,
       0,
       {ConnectionState::online, 0, 2},
       "Online · 2 for another user",
       "متصل · 2 لمستخدم آخر",
       2},
      {none,
       1,
       {ConnectionState::offline, 1, 4},
       "Offline · 1 waiting · 4 for another user",
       "غير متصل · 1 بانتظار الإرسال · 4 لمستخدم آخر",
       4},
  };
  for (const auto& c : cases) {
    const ConnectionStatusValue value = connectionStatusOf(c.delivered, c.waiting, c.otherUsers);
    EXPECT_EQ(value, c.value) << c.en;
    EXPECT_EQ(connectionStatusText(value, u"en"_s), QString::fromUtf8(c.en));
    EXPECT_EQ(connectionStatusText(value, u"ar"_s), QString::fromUtf8(c.ar));
  }
}

// Attaches the fixture's engine for the length of one test. The attachment is static and outlives
// any single status object, so it has to be undone.
class ConnectionStatusTest : public test::SyncFixture {
 protected:
  ConnectionStatusTest() {
    answerEmptyPullsAndCommitPushes();
    ConnectionStatus::attachSyncEngine(engine);
  }
  // This body runs before the base class is destroyed, so the engine is detached while the fixture
  // still holds it, and the next test does not inherit it.
  ~ConnectionStatusTest() override { ConnectionStatus::attachSyncEngine(nullptr); }
};

TEST_F(ConnectionStatusTest, OfflineWritesAreCountedAndTheReturnSyncsThemAway) {
  engine->start();
  ConnectionStatus status;
  std::vector<ConnectionStatusValue> seen;
  QObject::connect(&status, &ConnectionStatus::changed,
                   [&seen](const ConnectionStatusValue& v) { seen.push_back(v); });
  EXPECT_EQ(status.value(), (ConnectionStatusValue{ConnectionState::online, 0}))
      << "nothing is offline before the server was found silent";

  ConnectivityWatcher::instance().reportServerSilent();
  ASSERT_TRUE(test::waitUntil([&] { return status.value().state == ConnectionState::offline; }));
  test::await(engine->queuePatientInsert({{"patient_id", "p-1"}}, "p-1"));
  test::await(engine->queuePatientInsert({{"patient_id", "p-2"}}, "p-2"));
  ASSERT_TRUE(test::waitUntil([&] { return status.value().waitingWrites == 2; }));
  EXPECT_EQ(status.value().state, ConnectionState::offline);
  // Queuing while the server is silent only stores the writes. A push at this point would make the
  // count of 2 above meaningless.
  EXPECT_TRUE(server.received("POST", "/api/sync/push/").isEmpty());

  // The server answers again: syncing the two, then online.
  seen.clear();
  ConnectivityWatcher::instance().reportServerAnswered();
  ASSERT_TRUE(test::waitUntil([&] {
    return status.value() == ConnectionStatusValue{ConnectionState::online, 0};
  }));
  ASSERT_FALSE(seen.empty());
  // The first change after the return must already be syncing with both writes counted, so the
  // display does not jump straight from offline to online.
  EXPECT_EQ(seen.front(), (ConnectionStatusValue{ConnectionState::syncing, 2}));
  // Both writes travel in one push request.
  EXPECT_EQ(server.received("POST", "/api/sync/push/").size(), 1);

  // A status made now starts from what is known.
  ConnectionStatus later;
  EXPECT_EQ(later.value().state, ConnectionState::online);
}

}  // namespace
}  // namespace hc
