#pragma once
// A sync engine over a store in a temporary folder, a loopback server, a fake
// secure store with a signed-in session and a fake clock. restart() drops the
// engine and the store and opens both again on the same files, as a new
// process would.

#include "core/network/api_client.h"
#include "core/offline/outbox_boxes.h"
#include "core/offline/outbox_types.h"
#include "core/offline/outbox_values.h"
#include "core/offline/sync_engine.h"
#include "core/session_manager.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "support/recording_crash_reporter.h"

#include "store/aes_box_cipher.h"
#include "store/zorel.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <array>
#include <memory>
#include <stdexcept>

namespace hc::test {

// Counts the delta pulls that end each push.
class CountingSyncEngine final : public SyncEngine {
 public:
  using SyncEngine::SyncEngine;
  QCoro::Task<> pullDelta() override {
    ++pulls;
    co_return;
  }
  int pulls = 0;
};

class OutboxFixture : public ::testing::Test {
 protected:
  OutboxFixture() {
    storage->values.insert(session_keys::accessToken, QStringLiteral("access-1"));
    storage->values.insert(session_keys::refreshToken, QStringLiteral("refresh-1"));
    storage->values.insert(session_keys::tenantId, QStringLiteral("tenant-a"));
    storage->values.insert(session_keys::userId, QStringLiteral("user-7"));
    ApiClientConfig c;
    c.serverAddress = server.baseUrl();
    c.signingKey = QString::fromLatin1(LoopbackServer::testSigningKey());
    c.appVersion = [] { return QStringLiteral("1.0.0+7"); };
    c.clockOffset = [] { return qint64(0); };
    client = std::make_shared<ApiClient>(std::move(c), session, clock);
    // The refresh endpoint refuses by default: a 401 ends the session.
    server.on("POST", "/api/token/refresh/", Reply::error(401, QStringLiteral("expired")));
    openStore();
  }

  ~OutboxFixture() override {
    engine.reset();
    boxes.reset();
    zorel.reset();
  }

  void openStore() {
    zorel = std::make_unique<store::Zorel>();
    zorel->init(dir.path().toStdString(), fileSystem);
    registerOutboxAdapters(*zorel);
    boxes = std::make_shared<OutboxBoxes>(
        *zorel,
        [this]() -> QCoro::Task<std::shared_ptr<store::BoxCipher>> {
          ++cipherRequests;
          if (cipherFails) throw std::runtime_error("master key unavailable");
          co_return std::make_shared<store::AesBoxCipher>(key);
        },
        dir.filePath(QStringLiteral("documents")));
    engine = std::make_shared<CountingSyncEngine>(
        client, boxes, session, clock, [this] { return QStringLiteral("uuid-%1").arg(++uuids); },
        [this] { return offline; });
  }

  // As after a restart: a new store instance and a new engine over the same files.
  void restart() {
    engine.reset();
    boxes.reset();
    zorel.reset();
    openStore();
  }

  OutboxBox box(const QString& name) { return await(boxes->openOutboxBox(name)); }

  std::vector<SyncQueueRecordPtr> records() {
    std::vector<SyncQueueRecordPtr> out;
    for (const auto& v : box(outbox_box::records)->values())
      out.push_back(v.object<SyncQueueRecord>());
    return out;
  }
  SyncQueueRecordPtr record(const QString& id) {
    auto v = box(outbox_box::records)->find(id.toStdString());
    return v ? v->object<SyncQueueRecord>() : nullptr;
  }
  // An entry of a map box as JSON (null when absent).
  Json entry(const QString& boxName, const QString& key) {
    auto v = box(boxName)->find(key.toStdString());
    return v ? outbox_values::toJson(*v) : Json(nullptr);
  }

  QueuedMutation queue(const QString& endpoint, const QString& method, Json payload,
                       int priority = 90) {
    return await(engine->queueOfflineMutation(endpoint, method, payload, priority));
  }
  // Queues while the server is unreachable from the engine's point of view, so
  // the push that the enqueue starts does nothing.
  QueuedMutation queueQuietly(const QString& endpoint, const QString& method, Json payload,
                              int priority = 90) {
    const bool was = offline;
    offline = true;
    QueuedMutation q = queue(endpoint, method, std::move(payload), priority);
    offline = was;
    return q;
  }

  void flush() { await(engine->flushOutbox()); }

  // The mutations of the n-th push request.
  Json pushed(int n = 0) {
    const auto requests = server.received("POST", "/api/sync/push/");
    if (n >= requests.size()) return nullptr;
    return requests.at(n).json()["mutations"];
  }

  // Answers every push with `status` for each mutation.
  void answerEach(const char* status) {
    server.on("POST", "/api/sync/push/", [status](const ReceivedRequest& r) {
      ServerJson results = ServerJson::array();
      const ServerJson body = r.json();
      for (const auto& m : body["mutations"])
        results.push_back(
            {{"mutation_id", m["mutation_id"]}, {"status", status}, {"error", nullptr}});
      return Reply::json(200, {{"status", "success"}, {"results", results}});
    });
  }

  QTemporaryDir dir;
  LoopbackServer server;
  std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>();
  SessionManager session{storage};
  FakeClock clock;
  ScopedCrashReporter crashes;
  std::shared_ptr<ApiClient> client;
  std::array<std::uint8_t, 32> key{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                   17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
  std::shared_ptr<store::FileSystem> fileSystem;  // null: the real one
  std::unique_ptr<store::Zorel> zorel;
  std::shared_ptr<OutboxBoxes> boxes;
  std::shared_ptr<CountingSyncEngine> engine;
  bool offline = false;
  bool cipherFails = false;
  int cipherRequests = 0;
  int uuids = 0;
};

}  // namespace hc::test
