#pragma once
// The sync engine's world in one test: a server client wired to a loopback
// server (core/network/client_fixture.h), the encrypted storage of this
// "process" over a temporary folder (core boxes mounted, installed as the
// storage of the execution context), a connectivity source the test drives
// (online at first) and a sync engine over all of them.

#include "core/network/client_fixture.h"
#include "core/offline/connectivity_watcher.h"
#include "core/offline/outbox_boxes.h"
#include "core/offline/sync_engine.h"
#include "core/storage/encrypted_storage.h"
#include "support/fake_connectivity_source.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"

#include "store/zorel.h"

#include <QTemporaryDir>

#include <memory>

namespace hc::test {

class SyncFixture : public ClientFixture {
 protected:
  SyncFixture() {
    EncryptedStorage::Options options;
    options.secureStorage = storage;
    options.folders = StorageFolders{dir.path() + QStringLiteral("/support"),
                                     dir.path() + QStringLiteral("/documents")};
    options.flavor = AppFlavor::veltaris;
    options.zorel = zorel.get();
    options.clock = &clock;
    boxes = std::make_shared<EncryptedStorage>(std::move(options));
    // As in the application: cache boxes follow the session's tenant.
    boxes->setTenantSource([this] { return session.cachedTenantId(); });
    installEncryptedStorage(boxes);
    await(boxes->openEncryptedStorage());
    await(boxes->mountCoreBoxes());

    auto source = std::make_unique<FakeConnectivitySource>(QStringList{connection_kind::wifi});
    connectivity = source.get();
    testing::installConnectivitySource(std::move(source));
    // The fixture owns the client; the engine shares it without owning it.
    engine = std::make_shared<SyncEngine>(
        std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}), outboxBoxesOf(*boxes), session,
        clock, [this] { return QStringLiteral("uuid-%1").arg(++uuidCount); });
  }
  // A server with nothing new to pull that commits every pushed mutation.
  void answerEmptyPullsAndCommitPushes() {
    server.on("GET", "/api/sync/pull/",
              test::Reply::json(200, {{"status", "success"},
                                      {"delta", test::ServerJson::object()},
                                      {"tombstones", test::ServerJson::object()},
                                      {"server_timestamp", "t"}}));
    server.on("POST", "/api/sync/push/", [](const test::ReceivedRequest& r) {
      test::ServerJson results = test::ServerJson::array();
      const test::ServerJson body = r.json();
      for (const auto& m : body["mutations"])
        results.push_back({{"mutation_id", m["mutation_id"]}, {"status", "COMMITTED"}});
      return test::Reply::json(200, {{"status", "success"}, {"results", results}});
    });
  }
  ~SyncFixture() override {
    engine.reset();
    testing::installConnectivitySource(nullptr);
    installEncryptedStorage(nullptr);
  }

  JsonBox box(const QString& name) { return openCacheBox(name); }

  // A session of `tenant` (none: a session without a tenant).
  void useTenant(std::optional<QString> tenant) {
    if (tenant) {
      storage->values.insert(session_keys::tenantId, *tenant);
    } else {
      storage->values.remove(session_keys::tenantId);
    }
    session.setCachedTenantId(tenant);
  }

  QTemporaryDir dir;
  std::unique_ptr<store::Zorel> zorel = std::make_unique<store::Zorel>();
  std::shared_ptr<EncryptedStorage> boxes;
  FakeConnectivitySource* connectivity = nullptr;  // owned by the watcher
  std::shared_ptr<SyncEngine> engine;
  ScopedCrashReporter crashes;
  LogCapture log;
};

}  // namespace hc::test
