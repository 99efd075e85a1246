// Dispensing on the real outbox and sync engine against the development
// server: both dispenses made while the server is away are marked on this
// device at once and reach the server with the next push, the controlled
// one with its audit token in the pushed payload; a controlled dispense the
// server refuses (a token under the wrong key) is shown as refused, queued
// nowhere, and its row is not dispensed.

#include "features/partners/data/offline_partner_repository.h"
#include "features/partners/state/partner_portal_notifier.h"

#include "core/app_settings.h"
#include "core/i18n/locale_notifier.h"
#include "core/session_manager.h"
#include "support/cache_box_fixture.h"
#include "support/fake_device_authenticator.h"
#include "support/fake_secure_storage.h"
#include "support/live_outbox.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class PharmacyLiveOutboxTest : public ::testing::Test, protected test::CacheBoxFixture {
 protected:
  PharmacyLiveOutboxTest() {
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<test::FakeSecureStorage>());
    hc::testing::resetLocaleNotifier();
    test::await(LocaleNotifier::instance().setLanguage(u"en"_s));
    useSigningKey(QString::fromLatin1(test::LoopbackServer::testSigningKey()));
  }
  ~PharmacyLiveOutboxTest() override {
    notifier.reset();
    useSigningKey({});
    hc::testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }
  static void useSigningKey(const QString& key) {
    AppSettings settings = appSettings();
    settings.requestSigningKey = key;
    setAppSettings(settings);
  }
  QString statusOf(long long id) const {
    for (const PharmacyPrescription& p : notifier->state().pharmacyQueue) {
      if (p.id == id) return p.status;
    }
    return {};
  }

  test::LiveOutbox live{storage(), u"pharmacy"_s};
  std::unique_ptr<PartnerPortalNotifier> notifier = std::make_unique<PartnerPortalNotifier>(
      std::make_shared<OfflinePartnerRepository>(live.channel()));
  std::shared_ptr<test::FakeDeviceAuthenticator> authenticator =
      std::make_shared<test::FakeDeviceAuthenticator>();
  test::ScopedDeviceAuthenticator scopedAuthenticator{authenticator};
};

TEST_F(PharmacyLiveOutboxTest, DispensesMadeOfflineReachTheServerWithTheirToken) {
  test::await(notifier->loadDashboard(u"PHARMACY"_s));
  ASSERT_EQ(statusOf(201), u"sent"_s);
  ASSERT_EQ(statusOf(202), u"sent"_s);

  live.offline = true;
  EXPECT_TRUE(test::await(notifier->dispensePrescription(201)));
  EXPECT_EQ(statusOf(201), u"dispensed"_s) << "marked on this device at once";
  EXPECT_TRUE(test::await(notifier->dispenseControlledPrescription(u"12"_s, u"P-1002"_s, 202)));
  EXPECT_EQ(statusOf(202), u"dispensed"_s);
  ASSERT_EQ(live.waiting().size(), 2u);

  live.offline = false;
  live.push();
  EXPECT_TRUE(live.waiting().empty()) << "the server took both, the token from the payload";
  test::await(notifier->loadDashboard(u"PHARMACY"_s));
  EXPECT_EQ(statusOf(201), u"dispensed"_s) << "now the server's own";
  EXPECT_EQ(statusOf(202), u"dispensed"_s);
}

TEST_F(PharmacyLiveOutboxTest, RefusedControlledDispenseIsNeitherQueuedNorMarked) {
  test::await(notifier->loadDashboard(u"PHARMACY"_s));
  useSigningKey(u"a key the server does not know"_s);
  EXPECT_FALSE(test::await(notifier->dispenseControlledPrescription(u"12"_s, u"P-1002"_s, 202)));
  EXPECT_EQ(notifier->state().errorMessage.value_or(QString()), u"Audit token rejected."_s);
  EXPECT_TRUE(live.waiting().empty());
  test::await(notifier->loadDashboard(u"PHARMACY"_s));
  EXPECT_EQ(statusOf(202), u"sent"_s);
}

}  // namespace
}  // namespace hc
