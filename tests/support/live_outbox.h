#pragma once
// The real outbox in a feature test, instead of the recording double: a
// SyncEngine over the outbox boxes of the test's own storage, pushing to the
// test's server.
//
// RealOutbox works over any server client (a loopback server too; answer its
// pushes with commitPushes). LiveOutbox brings its own: the development
// server (tools/devserver) and a client signed in as one of its demo users.
// Writes made through the channel go where the application's go: posted to
// the server, or queued in "sync_queue_records" and pushed by the engine.
//
// The offline check is that of the writes and of the engine alike: while it
// says offline the server is away for this client, writes are queued and
// pushes wait; push() delivers what waits once it no longer does.
//
//   test::LiveOutbox live(storage(), u"cashier"_s);
//   live.offline = true;
//   ... the write, through a repository over live.channel() ...
//   ASSERT_EQ(live.waiting().size(), 1u);
//   live.offline = false;
//   live.push();
//   EXPECT_TRUE(live.waiting().empty());   // the server committed it
//
// A test target that uses it links devserver_lib.

#include "core/network/api_client.h"
#include "core/offline/outbox_boxes.h"
#include "core/offline/sync_engine.h"
#include "core/offline/sync_queue_record.h"
#include "core/offline/write_outcome.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "dev_server.h"
#include "support/await.h"
#include "support/fake_secure_storage.h"
#include "support/loopback_server.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace hc::test {

// The mutations pushed to `server` ("sync/push/"), in the order they arrived.
inline std::vector<Json> pushedMutations(const LoopbackServer& server) {
  std::vector<Json> mutations;
  for (const ReceivedRequest& request :
       server.received("POST", QStringLiteral("/api/sync/push/"))) {
    const Json body = tryParseJson(request.body.toStdString()).value_or(Json());
    for (const Json& mutation : member(body, "mutations")) mutations.push_back(mutation);
  }
  return mutations;
}

// Answers "sync/push/" on `server` as a server that commits every mutation
// ("IGNORED_IDEMPOTENT" for one it has committed already).
inline void commitPushes(LoopbackServer& server) {
  auto committed = std::make_shared<std::set<std::string>>();
  server.on("POST", QStringLiteral("/api/sync/push/"), [committed](const ReceivedRequest& r) {
    ServerJson results = ServerJson::array();
    const ServerJson body = r.json();
    for (const ServerJson& m : body.value("mutations", ServerJson::array())) {
      const std::string id = m.value("mutation_id", std::string());
      const bool repeat = !committed->insert(id).second;
      results.push_back({{"mutation_id", id},
                         {"status", repeat ? "IGNORED_IDEMPOTENT" : "COMMITTED"},
                         {"error", nullptr}});
    }
    return Reply::json(200, {{"status", "success"}, {"results", results}});
  });
}

class RealOutbox {
 public:
  RealOutbox(std::shared_ptr<ApiClient> client, SessionManager& session, EncryptedStorage& storage,
             std::function<bool()> offline)
      : engine(std::make_shared<SyncEngine>(client, outboxBoxesOf(storage), session, appClock(),
                                            defaultUuidGenerator(), std::move(offline))) {}

  std::shared_ptr<WriteOutbox> outbox() const { return outboxOf(engine); }

  // The writes waiting in the outbox.
  std::vector<SyncQueueRecordPtr> waiting() const {
    const OutboxBox box = await(engine->boxes().openOutboxBox(outbox_box::records));
    std::vector<SyncQueueRecordPtr> records;
    for (const store::Value& value : box->values()) {
      if (auto record = value.object<SyncQueueRecord>()) records.push_back(std::move(record));
    }
    return records;
  }

  // Pushes the outbox now and waits until the push has ended.
  void push() const { await(engine->flushOutbox()); }

  std::shared_ptr<SyncEngine> engine;
};

class LiveOutbox {
 public:
  LiveOutbox(EncryptedStorage& storage, const QString& username) {
    ApiClientConfig config;
    config.serverAddress = dev.baseUrl();
    config.signingKey = QString::fromLatin1(LoopbackServer::testSigningKey());
    config.appVersion = [] { return QStringLiteral("1.0.0+1"); };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session);
    const ApiReply signedIn = await(client->post(
        QStringLiteral("token/"), Json{{"username", toStd(username)}, {"password", "demo-pass"}}));
    const Json& data = member(signedIn.body, "data");
    await(session.saveTokens(textOr(data, "access"), textOr(data, "refresh")));
    real = std::make_unique<RealOutbox>(client, session, storage, [this] { return offline; });
  }

  // The channel a repository under test writes through.
  WriteChannel channel() {
    return WriteChannel{.client = client,
                        .outbox = real->outbox(),
                        .session = &session,
                        .offline = [this] { return offline; },
                        .uuids = {}};
  }

  std::vector<SyncQueueRecordPtr> waiting() const { return real->waiting(); }
  void push() const { real->push(); }
  std::vector<Json> pushed() { return pushedMutations(dev.server()); }

  devserver::DevServer dev{devserver::DevServerOptions{
      0, LoopbackServer::testSigningKey(), QStringLiteral("demo-pass"), std::chrono::seconds(600)}};
  SessionManager session{std::make_shared<FakeSecureStorage>()};
  std::shared_ptr<ApiClient> client;
  std::unique_ptr<RealOutbox> real;
  bool offline = false;
};

}  // namespace hc::test
