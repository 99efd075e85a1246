// The supplier's procurement grid and the contract toggle on the real outbox
// and sync engine against the development server: a fulfilment or toggle made
// while the server is away says it was kept on this device (never
// "fulfilled"), in Arabic and English, and goes out with the next push; made
// online, the fulfilment says fulfilled.

#include "features/partners/data/offline_partner_repository.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "features/partners/ui/supplier_procurement_screen.h"

#include "core/i18n/locale_notifier.h"
#include "core/offline/write_report.h"
#include "core/session_manager.h"
#include "shell/navigation/route_table.h"
#include "support/cache_box_fixture.h"
#include "support/fake_secure_storage.h"
#include "support/live_outbox.h"
#include "support/recording_message_bar.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableView>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::waitUntil;

class PartnersLiveOutboxTest : public ::testing::Test, protected test::CacheBoxFixture {
 protected:
  PartnersLiveOutboxTest() {
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<test::FakeSecureStorage>());
    hc::testing::resetLocaleNotifier();
  }
  ~PartnersLiveOutboxTest() override {
    notifier.reset();
    hc::testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }

  void useLanguage(const char* code) {
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(code)));
  }

  // Clicks the first open order's fulfil button and waits for what it says.
  AppMessage fulfilFirstOpenOrder(SupplierProcurementScreen& screen) {
    messages->clear();
    QPushButton* fulfil = nullptr;
    for (int row = 0; !fulfil && row < screen.table()->model()->rowCount(); ++row) {
      if (QWidget* cell = screen.actionsCell(row))
        fulfil = cell->findChild<QPushButton*>(u"fulfillOrderButton"_s);
    }
    if (!fulfil) return {};
    fulfil->click();
    EXPECT_TRUE(waitUntil([&] { return !messages->shown.empty(); }));
    return messages->last();
  }

  test::LiveOutbox live{storage(), u"supplier"_s};
  std::unique_ptr<PartnerPortalNotifier> notifier = std::make_unique<PartnerPortalNotifier>(
      std::make_shared<OfflinePartnerRepository>(live.channel()));
  Router router{appRouterConfig({{true, u"SUPPLIER"_s}, {}, std::nullopt})};
  test::ScopedMessageBar messages;
};

TEST_F(PartnersLiveOutboxTest, QueuedFulfilmentAndToggleSaySoUntilTheServerHasThem) {
  useLanguage("en");
  SupplierProcurementScreen screen(router, notifier.get());
  screen.show();
  ASSERT_TRUE(waitUntil([&] {
    return !notifier->state().pendingPurchaseOrders.empty() && !notifier->state().isLoading;
  }));

  live.offline = true;
  for (const char* code : {"ar", "en"}) {
    SCOPED_TRACE(code);
    useLanguage(code);
    const QString queued = write_texts::queued.pick(isArabicCode(QString::fromLatin1(code)));
    EXPECT_EQ(fulfilFirstOpenOrder(screen), successMessage(queued)) << "not \"fulfilled\"";

    notifier->clearSuccess();
    test::await(notifier->toggleContract(81));
    EXPECT_EQ(notifier->state().successMessage, queued) << "not \"toggled successfully\"";
  }
  ASSERT_EQ(live.waiting().size(), 4u);

  // The server is back: the next push delivers them.
  live.offline = false;
  live.push();
  EXPECT_TRUE(live.waiting().empty());
  EXPECT_EQ(live.pushed().size(), 4u);

  // Online, the fulfilment says what it did.
  EXPECT_EQ(fulfilFirstOpenOrder(screen).text, u"Order Fulfilled & Inventory Synced!"_s);
  EXPECT_TRUE(live.waiting().empty());
}

}  // namespace
}  // namespace hc
