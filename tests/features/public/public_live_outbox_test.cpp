// A drug put on the pharmacy's shelf from the public catalogue, on the real
// outbox and sync engine against the development server: made while the
// server is away it is queued, said to be kept on this device, and reaches
// the shelf with the next push; the catalogue the pharmacy browses is the
// server's demo list, page by page, for anyone.

#include "features/partners/data/offline_partner_repository.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "features/public/state/public_catalog_notifier.h"

#include "core/i18n/locale_notifier.h"
#include "core/offline/write_report.h"
#include "core/session_manager.h"
#include "support/cache_box_fixture.h"
#include "support/fake_secure_storage.h"
#include "support/live_outbox.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::await;

class PublicLiveOutboxTest : public ::testing::Test, protected test::CacheBoxFixture {
 protected:
  PublicLiveOutboxTest() {
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<test::FakeSecureStorage>());
    hc::testing::resetLocaleNotifier();
    await(LocaleNotifier::instance().setLanguage(u"en"_s));
  }
  ~PublicLiveOutboxTest() override {
    hc::testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }

  bool onShelf(const PartnerPortalNotifier& n, long long medicationId) {
    const auto& shelf = n.state().pharmacyShelf;
    return std::any_of(shelf.begin(), shelf.end(),
                       [&](const auto& item) { return item.medicationId == medicationId; });
  }

  test::LiveOutbox live{storage(), u"pharmacy"_s};
};

TEST_F(PublicLiveOutboxTest, AShelfAdditionMadeOfflineIsQueuedThenReachesTheShelf) {
  PartnerPortalNotifier notifier(std::make_shared<OfflinePartnerRepository>(live.channel()));
  QStringList told;
  QObject::connect(&notifier, &PartnerPortalNotifier::stateChanged,
                   [&told](const PartnerPortalState& state) {
                     if (state.successMessage) told << *state.successMessage;
                   });
  live.offline = true;
  EXPECT_TRUE(await(notifier.addCatalogDrugToShelf(Json("33"))));
  EXPECT_EQ(told, QStringList{write_texts::queued.pick(false)})
      << "kept on this device, not yet on the shelf";
  const auto waiting = live.waiting();
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0]->endpoint, u"pharmacy/inventory/add/33/"_s);
  EXPECT_EQ(waiting[0]->priority, 50);

  live.offline = false;
  live.push();
  EXPECT_TRUE(live.waiting().empty()) << "the server took it";
  await(notifier.loadDashboard(u"PHARMACY"_s));
  EXPECT_TRUE(onShelf(notifier, 33));

  // Online, the same addition of another drug is posted at once.
  EXPECT_TRUE(await(notifier.addCatalogDrugToShelf(Json(34))));
  EXPECT_EQ(told.last(), u"Drug added to your shelf."_s);
  EXPECT_TRUE(onShelf(notifier, 34)) << "the shelf was reloaded";
  EXPECT_FALSE(await(notifier.addCatalogDrugToShelf(Json(999999))));
  EXPECT_TRUE(notifier.state().errorMessage.has_value()) << "the server's refusal";
  EXPECT_TRUE(live.waiting().empty()) << "a refusal is not queued";
}

TEST_F(PublicLiveOutboxTest, TheDemoCatalogueIsPagedAndSearchedForAnyone) {
  PublicCatalogNotifier catalogue(live.client, u"catalog/medications/"_s);
  await(catalogue.search());
  ASSERT_EQ(catalogue.state().items.size(), 10u);
  EXPECT_TRUE(catalogue.state().hasMore);
  EXPECT_TRUE(catalogue.state().items[0].contains("active_ingredient"));
  await(catalogue.search({.loadMore = true}));
  EXPECT_GT(catalogue.state().items.size(), 10u);
  EXPECT_FALSE(catalogue.state().hasMore);
  await(catalogue.search({.query = u"amox"_s}));
  ASSERT_EQ(catalogue.state().items.size(), 1u);
  EXPECT_EQ(catalogue.state().items[0]["id"], 32);
}

}  // namespace
}  // namespace hc
