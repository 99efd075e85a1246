/*
 * The constructor replaces process-wide state (session, language, connectivity source) and the
 * destructor resets it, so tests do not leak into each other. A test may switch to offline first
 * and then calls makeNotifier(), which fills `notifier`; until then that pointer is null.
 */
#pragma once
// The helpdesk over a loopback server: a signed-in client, real cache boxes,
// a connectivity source the test switches, a recording outbox, and the
// repository and notifier built on them. The interface speaks English.

#include "core/i18n/locale_notifier.h"
#include "core/network/client_fixture.h"
#include "core/offline/connectivity_watcher.h"
#include "features/support/data/support_repository.h"
#include "features/support/state/support_notifier.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_connectivity_source.h"
#include "support/recording_outbox.h"

#include <QStringList>

#include <memory>

namespace hc::test {

class SupportFixture : public ClientFixture, public CacheBoxFixture {
 protected:
  SupportFixture() {
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<FakeSecureStorage>());
    hc::testing::resetLocaleNotifier();
    await(LocaleNotifier::instance().setLanguage(QStringLiteral("en")));
    signIn(QStringLiteral("acc"), QStringLiteral("ref"));
    auto source = std::make_unique<FakeConnectivitySource>(QStringList{QStringLiteral("wifi")});
    // Kept before the move hands over ownership. The pointer is valid until another source is
    // installed, which the destructor does.
    connectivity_ = source.get();
    hc::testing::installConnectivitySource(std::move(source));
    repository = std::make_shared<SupportRepository>(channel());
  }
  ~SupportFixture() override {
    // The notifier goes first, while the state it was built on is still in place.
    notifier.reset();
    hc::testing::installConnectivitySource(nullptr);
    hc::testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }

  WriteChannel channel() {
    // The no-op deleter makes this a borrowed pointer: the base fixture still owns the client, so
    // the channel must not outlive it. Offline ids count up as offline-1, offline-2 and so on,
    // which lets tests predict them.
    return WriteChannel{.client = std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}),
                        .outbox = outbox,
                        .session = &session,
                        .offline = {},
                        .uuids = [this] { return QStringLiteral("offline-%1").arg(++offlineIds); }};
  }

  void setOffline(bool offline) {
    connectivity_->setCurrent(offline ? QStringList{QStringLiteral("none")}
                                      : QStringList{QStringLiteral("wifi")});
  }

  // The notifier, after its own first load has ended.
  SupportNotifier& makeNotifier() {
    notifier = std::make_unique<SupportNotifier>(repository);
    EXPECT_TRUE(waitUntil([&] { return !notifier->state().isLoading; }));
    return *notifier;
  }

  // Gives a null Json when nothing is stored under the key.
  Json kept(const QString& key) {
    return storedValue(support_cache::box.toString(), key).value_or(Json());
  }

  std::shared_ptr<RecordingOutbox> outbox = std::make_shared<RecordingOutbox>();
  std::shared_ptr<SupportRepository> repository;
  std::unique_ptr<SupportNotifier> notifier;
  int offlineIds = 0;

 private:
  FakeConnectivitySource* connectivity_ = nullptr;
};

}  // namespace hc::test
