// Kills a process that queues and pushes writes at random moments, and checks
// after each kill that no write the application was told is kept got lost,
// duplicated, or delivered under another tenant.

#include "core/offline/outbox_boxes.h"
#include "core/offline/outbox_types.h"
#include "core/offline/sync_queue_record.h"
#include "support/await.h"
#include "support/loopback_server.h"

#include "store/aes_box_cipher.h"
#include "store/zorel.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <map>
#include <random>
#include <set>

#ifndef HC_OUTBOX_CHILD
#error "HC_OUTBOX_CHILD names the helper program"
#endif

namespace hc::test {
namespace {

std::array<std::uint8_t, 32> childKey() {
  std::array<std::uint8_t, 32> key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return key;
}

// The server side: commits each mutation id once and answers repeats as
// idempotent, remembering under which tenant header each write arrived.
struct PushLedger {
  std::map<std::string, std::string> committedOfflineId;          // mutation id -> offline id
  std::map<std::string, std::set<std::string>> mutationsOfWrite;  // offline id -> mutation ids
  std::vector<std::string> wrongTenant;
  int pushes = 0;
  int repeats = 0;  // mutations that arrived again after a lost reply
};

struct RoundResult {
  std::map<QString, QString> acked;  // mutation id -> offline id
  bool done = false;
  int exitCode = -1;
  bool killed = false;
};

class Durability : public ::testing::Test {
 protected:
  Durability() {
    server.on("POST", "/api/sync/push/", [this](const ReceivedRequest& r) {
      ++ledger.pushes;
      const std::string tenantHeader = r.header("X-Tenant-ID").toStdString();
      ServerJson results = ServerJson::array();
      const ServerJson body = r.json();
      for (const auto& m : body["mutations"]) {
        const std::string id = m["mutation_id"].get<std::string>();
        const ServerJson& payload = m["payload"];
        const std::string offlineId = payload.value("offline_id", std::string());
        if (payload.value("tenant", std::string()) != tenantHeader)
          ledger.wrongTenant.push_back(id + " under " + tenantHeader);
        const bool seen = ledger.committedOfflineId.count(id) != 0;
        ledger.repeats += seen ? 1 : 0;
        if (!seen) {
          ledger.committedOfflineId[id] = offlineId;
          ledger.mutationsOfWrite[offlineId].insert(id);
        }
        results.push_back(
            {{"mutation_id", id}, {"status", seen ? "IGNORED_IDEMPOTENT" : "COMMITTED"}});
      }
      // A reply that takes a moment leaves room for kills while a push is out.
      return Reply::json(200, {{"status", "success"}, {"results", results}})
          .after(std::chrono::milliseconds(ledger.pushes % 4 * 5));
    });
  }

  // Runs the helper; kills it with SIGKILL after `killAfterMs` (< 0: never).
  RoundResult runChild(const QString& tenant, const QString& label, int count, int killAfterMs) {
    RoundResult result;
    QProcess child;
    child.setProgram(QStringLiteral(HC_OUTBOX_CHILD));
    child.setArguments({dir.path(), server.baseUrl(), tenant, label, QString::number(count)});
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start();
    EXPECT_TRUE(child.waitForStarted(10000));
    QTimer killer;
    killer.setSingleShot(true);
    QObject::connect(&killer, &QTimer::timeout, &child, [&] {
      if (child.state() == QProcess::Running) {
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        result.killed = true;
      }
    });
    // The clock starts with the first acknowledged write, so that kills land
    // while writes are queued and pushed rather than while the child starts.
    if (killAfterMs >= 0) {
      QObject::connect(&child, &QProcess::readyReadStandardOutput, &killer, [&] {
        if (!killer.isActive() && !result.killed) killer.start(killAfterMs);
      });
    }
    EXPECT_TRUE(
        waitUntil([&] { return child.state() == QProcess::NotRunning; }, std::chrono::seconds(60)));
    result.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    if (!result.killed) {
      EXPECT_EQ(result.exitCode, 0) << child.readAllStandardError().toStdString();
    }
    // Only whole lines count: a line cut by the kill was never acknowledged.
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i) {
      const QList<QByteArray> parts = lines[i].split(' ');
      if (parts.size() == 3 && parts[0] == "ACK")
        result.acked[QString::fromUtf8(parts[1])] = QString::fromUtf8(parts[2]);
      if (lines[i] == "DONE") result.done = true;
    }
    return result;
  }

  // The mutation ids in the outbox, read by a store instance of this process.
  std::set<std::string> outboxIds() {
    store::Zorel zorel;
    zorel.init(dir.path().toStdString());
    registerOutboxAdapters(zorel);
    auto box = zorel.openBox(outbox_box::records.toStdString(),
                             std::make_shared<store::AesBoxCipher>(childKey()));
    std::set<std::string> ids;
    for (const auto& v : box->values()) {
      auto r = v.object<SyncQueueRecord>();
      if (r) ids.insert(r->id.toStdString());
    }
    return ids;
  }

  QTemporaryDir dir;
  LoopbackServer server;
  PushLedger ledger;
};

TEST_F(Durability, KilledWritersLoseNothingAndDeliverEachWriteOnceUnderItsTenant) {
  std::mt19937 random(20260115);
  std::uniform_int_distribution<int> killAt(0, 250);
  std::map<QString, QString> acked;
  int kills = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const QString tenant = round % 3 == 2 ? QStringLiteral("tenant-b") : QStringLiteral("tenant-a");
    const RoundResult r = runChild(tenant, QStringLiteral("r%1").arg(round), 120, killAt(random));
    kills += r.killed ? 1 : 0;
    for (const auto& [id, offlineId] : r.acked) acked[id] = offlineId;

    const std::set<std::string> queued = outboxIds();
    for (const auto& [id, offlineId] : acked) {
      const std::string key = id.toStdString();
      EXPECT_TRUE(queued.count(key) || ledger.committedOfflineId.count(key))
          << "acknowledged write lost: " << key;
    }
  }
  EXPECT_GE(kills, 10);  // most rounds were cut short
  // Kills between the server's commit and the outbox's delete: those writes
  // arrived twice and were answered as idempotent.
  RecordProperty("repeated_mutations", ledger.repeats);

  // Both tenants sign in once more, without kills: everything drains.
  runChild(QStringLiteral("tenant-a"), QStringLiteral("final-a"), 0, -1);
  runChild(QStringLiteral("tenant-b"), QStringLiteral("final-b"), 0, -1);
  EXPECT_TRUE(outboxIds().empty());
  for (const auto& [id, offlineId] : acked) {
    const auto it = ledger.committedOfflineId.find(id.toStdString());
    ASSERT_NE(it, ledger.committedOfflineId.end()) << "never delivered: " << id.toStdString();
    EXPECT_EQ(it->second, offlineId.toStdString());
  }
  for (const auto& [offlineId, ids] : ledger.mutationsOfWrite)
    EXPECT_EQ(ids.size(), 1u) << "write delivered under several mutation ids: " << offlineId;
  EXPECT_TRUE(ledger.wrongTenant.empty()) << ledger.wrongTenant.front();
  // Enough acknowledged writes for the rounds to mean something; how many a
  // round gets before its kill depends on the machine's speed and load.
  EXPECT_GT(acked.size(), 100u);
}

}  // namespace
}  // namespace hc::test
