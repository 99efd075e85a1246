/*
 * Gives patient tests a signed-in portal whose network, storage and outbox are under the test's
 * control. The constructor replaces the process-wide session, locale and connectivity objects and
 * signs in; a test then calls makePortal, or builds its own notifier from channel. Writes that are
 * kept for later end up in the recording outbox, where a test can inspect them. The destructor
 * drops the portal first and then puts the process-wide objects back.
 */
#pragma once
// The patient portal over a loopback server: a signed-in client, real cache
// boxes, a connectivity source the test switches and a recording outbox.
// The interface speaks English.

#include "core/i18n/locale_notifier.h"
#include "core/network/client_fixture.h"
#include "core/offline/connectivity_watcher.h"
#include "features/patient/state/patient_portal_notifier.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_connectivity_source.h"
#include "support/recording_outbox.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace hc::test {

class PatientPortalFixture : public ClientFixture, public CacheBoxFixture {
 protected:
  PatientPortalFixture() {
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<FakeSecureStorage>());
    hc::testing::resetLocaleNotifier();
    await(LocaleNotifier::instance().setLanguage(QStringLiteral("en")));
    signIn(QStringLiteral("acc"), QStringLiteral("ref"));
    auto source = std::make_unique<FakeConnectivitySource>(QStringList{QStringLiteral("wifi")});
    // The raw pointer is taken before the source is moved away. The installed source is owned
    // elsewhere, so the pointer holds only until the destructor installs null.
    connectivity_ = source.get();
    hc::testing::installConnectivitySource(std::move(source));
  }
  ~PatientPortalFixture() override {
    // The portal goes before the connectivity source, locale and session are reset, so it never
    // runs on without them.
    portal.reset();
    hc::testing::installConnectivitySource(nullptr);
    hc::testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }

  WriteChannel channel() {
    // The fixture keeps ownership of the client, hence the deleter that does nothing. The channel
    // also points to the session and captures this, so it must not outlive the fixture.
    return WriteChannel{.client = std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}),
                        .outbox = outbox,
                        .session = &session,
                        .offline = {},
                        .uuids = [this] { return QStringLiteral("offline-%1").arg(++offlineIds); }};
  }

  PatientPortalNotifier& makePortal() {
    // A second call destroys the earlier portal, so references from the first call are no longer
    // valid.
    portal = std::make_unique<PatientPortalNotifier>(channel());
    return *portal;
  }

  void setOffline(bool offline) {
    connectivity_->setCurrent(offline ? QStringList{QStringLiteral("none")}
                                      : QStringList{QStringLiteral("wifi")});
  }

  // The file lies in a temporary folder that is removed with the fixture. It is closed, and its
  // content written out, when this method returns.
  QString localFile(const QString& name) {
    const QString path = files_.path() + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 report");
    return path;
  }

  std::shared_ptr<RecordingOutbox> outbox = std::make_shared<RecordingOutbox>();
  std::unique_ptr<PatientPortalNotifier> portal;
  // Counted up before use, so the ids of one test run offline-1, offline-2 and so on and can be
  // predicted.
  int offlineIds = 0;

 private:
  FakeConnectivitySource* connectivity_ = nullptr;
  QTemporaryDir files_;
};

}  // namespace hc::test
