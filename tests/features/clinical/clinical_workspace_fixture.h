#pragma once
// The consultation workspace against the loopback server: real core boxes in
// a temporary folder, the practice's EMR repository over a recording outbox,
// and a registry of open consultations of its own.
//
//   auto& workspace = makeNotifier(7);        // hydrates from the boxes
//   server.on("GET", workspaceUrl(7), Reply::success(...));
//   test::await(workspace.loadWorkspace());

#include "features/clinical/state/clinical_workspace_notifier.h"
#include "features/practice/data/clinical_record_store.h"
#include "features/practice/data/offline_doctor_emr_repository.h"
#include "features/practice/state/open_consultations.h"

#include "core/network/api_client.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "support/recording_outbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace hc::test {

// The server, boxes, client and repository; widget tests mix it into their
// WidgetTest and call tearDownWorkspace() from their TearDown.
class ClinicalWorkspaceServer : protected CacheBoxFixture {
 protected:
  ClinicalWorkspaceServer() {
    secure->values.insert(session_keys::accessToken, QStringLiteral("access-1"));
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(LoopbackServer::testSigningKey());
    config.appVersion = [] { return QStringLiteral("1.0.0+1"); };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session, clock);
    repository =
        std::make_shared<OfflineDoctorEmrRepository>(OfflineDoctorEmrRepository::Dependencies{
            .channel = {.client = client,
                        .outbox = outbox,
                        .session = &session,
                        .offline = [this] { return offline; },
                        .uuids = [this] { return QStringLiteral("uuid-%1").arg(++uuidCount); }}});
  }

  void tearDownWorkspace() {
    notifiers.clear();
    // A load or save still on its way holds the repository and the client
    // (and through them this fixture's clock and session): let it end first.
    EXPECT_TRUE(waitUntil([this] { return repository.use_count() == 1; }));
    repository.reset();
    EXPECT_TRUE(waitUntil([this] { return client.use_count() == 1; }));
  }

  ClinicalWorkspaceNotifier::Dependencies dependencies() {
    return {.repository = repository, .client = client, .consultations = &consultations};
  }

  ClinicalWorkspaceNotifier& makeNotifier(qint64 appointmentId) {
    notifiers.push_back(std::make_unique<ClinicalWorkspaceNotifier>(appointmentId, dependencies()));
    return *notifiers.back();
  }

  static QString workspaceUrl(qint64 id) {
    return QStringLiteral("/api/doctor/workspace/%1/").arg(id);
  }
  static QString statusUrl(qint64 id) {
    return QStringLiteral("/api/appointments/%1/status/").arg(id);
  }

  JsonBox cache() { return storage().coreBox(core_boxes::emrOfflineCache); }
  JsonBox revenue() { return storage().coreBox(core_boxes::posRevenueSsot); }
  std::vector<Json> revenueEntries() { return revenue().values(); }

  LogCapture log;
  LoopbackServer server;
  FakeClock clock;
  ScopedAppClock appClockScope{clock};
  std::shared_ptr<FakeSecureStorage> secure = std::make_shared<FakeSecureStorage>();
  SessionManager session{secure};
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<RecordingOutbox> outbox = std::make_shared<RecordingOutbox>();
  bool offline = false;
  int uuidCount = 0;
  std::shared_ptr<OfflineDoctorEmrRepository> repository;
  OpenConsultations consultations;
  std::vector<std::unique_ptr<ClinicalWorkspaceNotifier>> notifiers;
};

class ClinicalWorkspaceFixture : public ::testing::Test, public ClinicalWorkspaceServer {
 protected:
  void TearDown() override { tearDownWorkspace(); }
};

}  // namespace hc::test
