// The outbox push against the loopback server: 10,000 queued writes delivered
// by one flush (batch request, settling each result, removing each record),
// beside the server's own ceiling: the same request body posted by the same
// client without the outbox around it. Figures in bench/README.md.

#include "core/app_logger.h"
#include "core/network/api_client.h"
#include "core/offline/outbox_boxes.h"
#include "core/offline/outbox_types.h"
#include "core/offline/sync_engine.h"
#include "core/platform/secure_storage.h"
#include "core/session_manager.h"
#include "support/await.h"
#include "support/loopback_server.h"

#include "store/aes_box_cipher.h"
#include "store/zorel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMap>
#include <QTemporaryDir>

#include <memory>

namespace {

using hc::Json;
using hc::test::LoopbackServer;
using hc::test::ReceivedRequest;
using hc::test::Reply;
using hc::test::ServerJson;

// Sets how many writes QueuedOutbox queues and also scales the rate in both benchmarks, so the two
// rates stay comparable.
constexpr int kWrites = 10000;

// Holds the session's values in memory; reads and writes finish without suspending, so storage
// adds no waiting to the measured requests.
class MemoryStorage final : public hc::SecureStorage {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override {
    auto it = values.constFind(key);
    co_return it == values.cend() ? std::nullopt : std::optional<QString>(*it);
  }
  QCoro::Task<> write(QString key, QString value) override {
    values.insert(key, value);
    co_return;
  }
  QCoro::Task<> remove(QString key) override {
    values.remove(key);
    co_return;
  }
  QMap<QString, QString> values;
};

// The loopback server answering the push as the real one does, and a client
// signed in to it.
struct Rig {
  Rig() {
    storage->values.insert(hc::session_keys::accessToken, QStringLiteral("access"));
    storage->values.insert(hc::session_keys::tenantId, QStringLiteral("tenant-a"));
    // Every mutation is answered as committed under the id it came with, one result for each, so
    // that the engine can settle them all in one flush.
    server.on("POST", "/api/sync/push/", [this](const ReceivedRequest& r) {
      // Keeps only the first body received. BM_LoopbackCeiling10k posts it again, and later
      // pushes, its own included, do not replace it.
      if (lastBody.isEmpty()) lastBody = r.body;
      ServerJson results = ServerJson::array();
      const ServerJson body = r.json();
      for (const auto& m : body["mutations"])
        results.push_back({{"mutation_id", m["mutation_id"]}, {"status", "COMMITTED"}});
      return Reply::json(200, {{"status", "success"}, {"results", results}});
    });
    hc::ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(LoopbackServer::testSigningKey());
    config.appVersion = [] { return QStringLiteral("1.0.0+1"); };
    config.clockOffset = [] { return qint64(0); };
    client = std::make_shared<hc::ApiClient>(config, session);
  }

  LoopbackServer server;
  // Declared before session, whose initialiser uses it: members are built in the order of their
  // declaration.
  std::shared_ptr<MemoryStorage> storage = std::make_shared<MemoryStorage>();
  hc::SessionManager session{storage};
  std::shared_ptr<hc::ApiClient> client;
  QByteArray lastBody;
};

// Built on the first call and shared by both benchmarks, so the body captured by one is there for
// the other.
Rig& rig() {
  static Rig r;
  return r;
}

// A fixed key, the same in every run; it only covers records in temporary folders.
std::array<std::uint8_t, 32> benchKey() {
  std::array<std::uint8_t, 32> key{};
  key.fill(7);
  return key;
}

// A store in a fresh folder with kWrites queued writes.
struct QueuedOutbox {
  // The adapters are registered before any box is opened, and the writes are queued one after
  // another while offline is true, so filling the outbox belongs to the set-up and not to the
  // flush.
  QueuedOutbox() {
    zorel.init(dir.path().toStdString());
    hc::registerOutboxAdapters(zorel);
    auto boxes = std::make_shared<hc::OutboxBoxes>(
        zorel,
        []() -> QCoro::Task<std::shared_ptr<hc::store::BoxCipher>> {
          co_return std::make_shared<hc::store::AesBoxCipher>(benchKey());
        },
        dir.path());
    // The callback reads the member through this, so the object must not move after construction.
    engine =
        std::make_shared<hc::SyncEngine>(rig().client, boxes, rig().session, hc::systemClock(),
                                         hc::defaultUuidGenerator(), [this] { return offline; });
    for (int i = 0; i < kWrites; ++i) {
      // The amounts run from 1500 to 11499, so no two payloads are equal.
      Json payload{{"amount", 1500 + i}, {"category", "supplies"}, {"note", "bench write"}};
      hc::test::await(engine->queueOfflineMutation(QStringLiteral("finance/expenses/"),
                                                   QStringLiteral("POST"), payload, 50));
    }
    // From here on the engine sees itself online, and flushOutbox() can deliver what was queued.
    offline = false;
  }
  std::size_t left() { return zorel.box("sync_queue_records")->length(); }

  // Declared first and so destroyed last, after the store and the engine that use the folder.
  QTemporaryDir dir;
  hc::store::Zorel zorel;
  std::shared_ptr<hc::SyncEngine> engine;
  bool offline = true;
};

void BM_OutboxPush10k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration needs an outbox of its own, because a flush empties it. Building and
    // destroying it happen while the timing is paused.
    auto outbox = std::make_unique<QueuedOutbox>();
    state.ResumeTiming();
    hc::test::await(outbox->engine->flushOutbox(), std::chrono::minutes(5));
    state.PauseTiming();
    // A flush that leaves records behind would look faster than it is, so it is reported as an
    // error.
    if (outbox->left() != 0) state.SkipWithError("the outbox was not emptied");
    outbox.reset();
    state.ResumeTiming();
  }
  // kIsRate divides by the measured time: three iterations in 6 s are 30,000 writes, or 5,000 per
  // second.
  state.counters["writes_per_s"] =
      benchmark::Counter(double(kWrites) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// Wall-clock time, because part of a push is spent waiting for the reply, which processor time
// would leave out.
BENCHMARK(BM_OutboxPush10k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same 10,000-mutation body posted straight through the client.
void BM_LoopbackCeiling10k(benchmark::State& state) {
  // If no push has been recorded yet, for instance when a filter selects this benchmark alone, one
  // flush outside the timed loop provides the body.
  if (rig().lastBody.isEmpty()) {
    QueuedOutbox outbox;
    hc::test::await(outbox.engine->flushOutbox(), std::chrono::minutes(5));
  }
  const Json body = Json::parse(rig().lastBody.toStdString());
  for (auto _ : state) {
    hc::ApiReply reply = hc::test::await(rig().client->post(QStringLiteral("sync/push/"), body));
    benchmark::DoNotOptimize(reply.status);
  }
  state.counters["writes_per_s"] =
      benchmark::Counter(double(kWrites) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoopbackCeiling10k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

// The application object comes first because the network client and the awaits need Qt's event
// loop. Console logging is off so that printing does not weigh on the times.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  hc::appLogger().setConsoleEnabled(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
