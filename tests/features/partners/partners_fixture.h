#pragma once
// The partner workspace over a loopback server: a signed-in client, real
// cache boxes, a connectivity source the test switches, a recording outbox,
// and the repository and notifier built on them.

#include "core/i18n/locale_notifier.h"
#include "core/network/client_fixture.h"
#include "core/offline/connectivity_watcher.h"
#include "features/partners/data/offline_partner_repository.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "support/cache_box_fixture.h"
#include "support/fake_connectivity_source.h"
#include "support/recording_outbox.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace hc::test {

class PartnersFixture : public ClientFixture, public CacheBoxFixture {
 protected:
  PartnersFixture() {
    // The interface language: the write texts are checked in English.
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<FakeSecureStorage>());
    hc::testing::resetLocaleNotifier();
    await(LocaleNotifier::instance().setLanguage(QStringLiteral("en")));
    signIn(QStringLiteral("acc"), QStringLiteral("ref"));
    auto source = std::make_unique<FakeConnectivitySource>(QStringList{QStringLiteral("wifi")});
    connectivity_ = source.get();
    hc::testing::installConnectivitySource(std::move(source));
    repository = std::make_shared<OfflinePartnerRepository>(channel());
    notifier = std::make_unique<PartnerPortalNotifier>(repository);
    QObject::connect(notifier.get(), &PartnerPortalNotifier::stateChanged,
                     [this](const PartnerPortalState& state) { states.push_back(state); });
  }
  ~PartnersFixture() override {
    notifier.reset();
    hc::testing::installConnectivitySource(nullptr);
    hc::testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }

  WriteChannel channel() {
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

  // Every success or error text the notifier showed since the last clear.
  QStringList successTexts() const {
    QStringList texts;
    for (const PartnerPortalState& s : states) {
      if (s.successMessage && (texts.isEmpty() || texts.back() != *s.successMessage))
        texts << *s.successMessage;
    }
    return texts;
  }
  QStringList errorTexts() const {
    QStringList texts;
    for (const PartnerPortalState& s : states) {
      if (s.errorMessage && (texts.isEmpty() || texts.back() != *s.errorMessage))
        texts << *s.errorMessage;
    }
    return texts;
  }

  std::shared_ptr<RecordingOutbox> outbox = std::make_shared<RecordingOutbox>();
  std::shared_ptr<OfflinePartnerRepository> repository;
  std::unique_ptr<PartnerPortalNotifier> notifier;
  std::vector<PartnerPortalState> states;  // every state the notifier emitted
  int offlineIds = 0;

 private:
  FakeConnectivitySource* connectivity_ = nullptr;
};

}  // namespace hc::test
