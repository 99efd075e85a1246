/*
 * Wires a profile settings notifier to dependencies that a test can prepare beforehand and inspect
 * afterwards. A test fills the cache boxes, asks for a notifier, acts on it, then reads the boxes
 * or the queued writes. The client, outbox and auth repository are shared pointers, so the fixture
 * and the notifier work on the same objects.
 */
#pragma once
// A profile settings notifier over real core boxes in a temporary folder, the
// loopback server, a recording outbox, the fake auth repository and a fake
// secure store; the network is up until a test takes it down.

#include "shell/profile/profile_settings_notifier.h"

#include "core/network/api_client.h"
#include "core/session_manager.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_auth_repository.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity_source.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"
#include "support/recording_crash_reporter.h"
#include "support/recording_outbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace hc::test {

// The fee is text while the id is a number, so code reading this reply meets both forms. Only the
// city can vary, which lets a test tell two profiles apart.
inline ServerJson serverProfile(const char* city = "Aden") {
  return {{"id", 31},
          {"username", "+967771234567"},
          {"email", "sara@example.com"},
          {"role", "DOCTOR"},
          {"full_name", "Sara Ali"},
          {"bio", "Cardiology"},
          {"consultation_fee", "2500"},
          {"phone_number", "771234567"},
          {"city", city},
          {"country", "Yemen"},
          {"doctor_specialty", "cardiology"},
          {"clinic_name", "Al Noor"},
          {"clinic_primary_color", "#10B981"}};
}

class ProfileFixture : public CacheBoxFixture {
 public:
  ProfileFixture() {
    auto source = std::make_unique<FakeConnectivitySource>(QStringList{QStringLiteral("wifi")});
    // The raw pointer is taken before the move, because ownership then passes to the installed
    // source; it is valid only while that source stays installed.
    connectivity = source.get();
    hc::testing::installConnectivitySource(std::move(source));
    storage->values.insert(session_keys::accessToken, QStringLiteral("access-1"));
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    // The client signs with the loopback server's own test key, so both ends agree on it.
    config.signingKey = QString::fromLatin1(LoopbackServer::testSigningKey());
    config.appVersion = [] { return QStringLiteral("1.0.0+1"); };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session, clock);
    clock.setNow(QDateTime::fromMSecsSinceEpoch(1765872000000));
  }
  ~ProfileFixture() { hc::testing::installConnectivitySource(nullptr); }

  // The uuid callback captures the fixture, so the notifier must not outlive it. Ids count up from
  // "uuid-1" across all notifiers of one fixture, which makes them predictable.
  std::unique_ptr<ProfileSettingsNotifier> makeNotifier() {
    return std::make_unique<ProfileSettingsNotifier>(ProfileSettingsNotifier::Dependencies{
        .client = client,
        .outbox = outbox,
        .session = session,
        .auth = auth,
        .mediaFolder = media(),
        .clock = clock,
        .uuids = [this] { return QStringLiteral("uuid-%1").arg(++uuidCount); },
    });
  }

  // Gives only the path; nothing here creates the folder.
  QString media() const { return files.path() + QStringLiteral("/offline_profile_media"); }

  // A picked image on disk.
  QString pickedFile(const QString& name) {
    // The file is flushed and closed when it goes out of scope on return, so the caller can read
    // it at once. Reusing a name overwrites the earlier file.
    const QString path = files.path() + u'/' + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("\x89PNG fake image bytes");
    return path;
  }

  void cacheUser(const ServerJson& user) {
    coreBox(QStringLiteral("user_profiles")).put(QStringLiteral("current_user"), Json(user));
  }
  void cacheProfile(const ServerJson& profile) {
    coreBox(QStringLiteral("emr_offline_cache"))
        .put(QStringLiteral("detailed_user_profile"), Json(profile));
  }
  std::optional<Json> storedUser() {
    return coreBox(QStringLiteral("user_profiles")).find(QStringLiteral("current_user"));
  }
  std::optional<Json> storedProfile() {
    return coreBox(QStringLiteral("emr_offline_cache"))
        .find(QStringLiteral("detailed_user_profile"));
  }

  void goOffline() { connectivity->setCurrent({QStringLiteral("none")}); }

  LogCapture log;
  ScopedCrashReporter crash;
  LoopbackServer server;
  FakeClock clock;
  std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>();
  SessionManager session{storage};
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<FakeAuthRepository> auth = std::make_shared<FakeAuthRepository>();
  FakeConnectivitySource* connectivity = nullptr;
  QTemporaryDir files;
  std::shared_ptr<RecordingOutbox> outbox = std::make_shared<RecordingOutbox>();
  // A reference into the outbox, so it must be declared after it; replacing the outbox pointer
  // would not redirect it.
  std::vector<RecordingOutbox::Write>& queued = outbox->writes;
  int uuidCount = 0;
};

}  // namespace hc::test
