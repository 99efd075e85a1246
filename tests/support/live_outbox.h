#pragma once
// The real outbox in a feature test: the development server (tools/devserver)
// with a server client signed in as one of its demo users, and a SyncEngine
// over the outbox boxes of the test's own storage that pushes to it. Writes
// made through channel() go where the application's go: posted to the
// server, or queued in "sync_queue_records" and pushed by the engine.
//
// `offline` is the connectivity check of the writes and of the engine alike:
// while it is set the server is away for this client, writes are queued and
// pushes wait. push() delivers what waits once it is cleared.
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

#include <memory>
#include <vector>

namespace hc::test {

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
    engine = std::make_shared<SyncEngine>(client, outboxBoxesOf(storage), session, appClock(),
                                          defaultUuidGenerator(), [this] { return offline; });
  }

  // The channel a repository under test writes through.
  WriteChannel channel() {
    return WriteChannel{.client = client,
                        .outbox = outboxOf(engine),
                        .session = &session,
                        .offline = [this] { return offline; },
                        .uuids = {}};
  }

  // The writes waiting in the outbox.
  std::vector<SyncQueueRecordPtr> waiting() {
    const OutboxBox box = await(engine->boxes().openOutboxBox(outbox_box::records));
    std::vector<SyncQueueRecordPtr> records;
    for (const store::Value& value : box->values()) {
      if (auto record = value.object<SyncQueueRecord>()) records.push_back(std::move(record));
    }
    return records;
  }

  // Pushes the outbox now and waits until the push has ended.
  void push() { await(engine->flushOutbox()); }

  // The mutations the server was pushed, in the order they arrived.
  std::vector<Json> pushed() {
    std::vector<Json> mutations;
    for (const ReceivedRequest& request :
         dev.server().received("POST", QStringLiteral("/api/sync/push/"))) {
      const Json body = tryParseJson(request.body.toStdString()).value_or(Json());
      for (const Json& mutation : member(body, "mutations")) mutations.push_back(mutation);
    }
    return mutations;
  }

  devserver::DevServer dev{devserver::DevServerOptions{
      0, LoopbackServer::testSigningKey(), QStringLiteral("demo-pass"), std::chrono::seconds(600)}};
  SessionManager session{std::make_shared<FakeSecureStorage>()};
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<SyncEngine> engine;
  bool offline = false;
};

}  // namespace hc::test
