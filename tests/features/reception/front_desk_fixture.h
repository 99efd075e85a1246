#pragma once
// The front desk's world in one test: the core boxes of a temporary store, a
// loopback server with a signed-in client, a recording outbox for check-ins
// and status changes, a sync engine that keeps registrations queued, a local
// hub on loopback ports (fed from "appointments_ssot"), the desk's
// repository over all of them and a notifier whose hub start and stop are
// counted. `offline` is the desk's connectivity check.

#include "core/app_settings.h"
#include "core/hub/lan_hub.h"
#include "core/network/api_client.h"
#include "core/offline/outbox_boxes.h"
#include "core/offline/patient_local_repository.h"
#include "core/offline/sync_engine.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "features/reception/data/reception_repository.h"
#include "features/reception/state/reception_notifier.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "support/recording_outbox.h"

#include <gtest/gtest.h>

#include <QUdpSocket>

#include <memory>

namespace hc::test {

class FrontDeskFixture : public ::testing::Test, protected CacheBoxFixture {
 protected:
  FrontDeskFixture() {
    AppSettings settings;
    settings.requestSigningKey = QStringLiteral("desk-test-key");
    setAppSettings(settings);
    secure->values.insert(session_keys::accessToken, QStringLiteral("access-1"));
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(LoopbackServer::testSigningKey());
    config.appVersion = [] { return QStringLiteral("1.0.0+1"); };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session, clock);

    hub = std::make_unique<LanHub>(hubOptions());
    await(hub->start());
    repository = makeRepository(hub->discoveryPort(), hub->httpPort());

    engine = std::make_shared<SyncEngine>(
        client, outboxBoxesOf(storage()), session, clock,
        [this] { return QStringLiteral("mutation-%1").arg(++mutationCount); },
        [] { return true; });  // registrations stay in the outbox
    patients = std::make_shared<PatientLocalRepository>(
        engine, [this] { return QStringLiteral("pat-%1").arg(++patientCount); },
        patientSsotRepository());
    notifier = makeNotifier();
  }
  ~FrontDeskFixture() override {
    notifier.reset();
    repository.reset();
    hub->stop();
    setAppSettings(AppSettings{});
  }

  LanHubOptions hubOptions() {
    LanHubOptions o;
    o.address = QHostAddress::LocalHost;
    o.httpPort = 0;
    o.discoveryPort = 0;
    o.clock = &clock;
    o.openBox = [this](const QString& name) { return openCacheBox(name); };
    return o;
  }

  // A repository whose discovery goes to `discoveryPort` and whose hub
  // fetch to `httpPort`.
  std::shared_ptr<ReceptionRepository> makeRepository(quint16 discoveryPort, quint16 httpPort) {
    HubClientOptions hubClient;
    hubClient.broadcastAddress = QHostAddress::LocalHost;
    hubClient.discoveryPort = discoveryPort;
    hubClient.httpPort = httpPort;
    hubClient.clock = &clock;
    return std::make_shared<ReceptionRepository>(ReceptionRepository::Dependencies{
        .channel = {.client = client,
                    .outbox = outbox,
                    .session = &session,
                    .offline = [this] { return offline; },
                    .uuids = [] { return QStringLiteral("uuid-1"); }},
        .hub = hubClient});
  }

  std::unique_ptr<ReceptionNotifier> makeNotifier() {
    return std::make_unique<ReceptionNotifier>(
        ReceptionNotifier::Dependencies{.repository = repository,
                                        .patients = patients,
                                        .session = &session,
                                        .startHub = [this]() -> QCoro::Task<> {
                                          ++hubStarts;
                                          co_return;
                                        },
                                        .stopHub = [this] { ++hubStops; }});
  }

  JsonBox emrCache() { return storage().coreBox(core_boxes::emrOfflineCache); }

  // Runs `task` while discovery waits in vain on `silent`, moving the clock
  // past the discovery wait.
  template <typename T>
  T awaitPastDiscovery(QCoro::Task<T> task, QUdpSocket& silent) {
    EXPECT_TRUE(waitUntil([&] { return silent.hasPendingDatagrams(); }));
    clock.advance(kHubDiscoveryWait);
    return await(std::move(task));
  }

  LogCapture log;
  LoopbackServer server;
  FakeClock clock;
  std::shared_ptr<FakeSecureStorage> secure = std::make_shared<FakeSecureStorage>();
  SessionManager session{secure};
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<RecordingOutbox> outbox = std::make_shared<RecordingOutbox>();
  bool offline = false;
  std::unique_ptr<LanHub> hub;
  std::shared_ptr<ReceptionRepository> repository;
  int mutationCount = 0;
  int patientCount = 0;
  std::shared_ptr<SyncEngine> engine;
  std::shared_ptr<PatientLocalRepository> patients;
  int hubStarts = 0;
  int hubStops = 0;
  std::unique_ptr<ReceptionNotifier> notifier;
};

}  // namespace hc::test
