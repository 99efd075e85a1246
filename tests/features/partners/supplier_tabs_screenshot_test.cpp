// Renders the aggregator's dashboard (its command centre and its direct
// booking) and the supplier's command centre, purchase orders, products,
// claims, market demand, contract pricing and turn-key tabs in Arabic and English into
// <build>/test-output/partners/ for people to look at.

#include "features/partners/ui/aggregator_dashboard.h"
#include "features/partners/ui/supplier_partner_dashboard.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/partners_fixture.h"
#include "shell/navigation/route_table.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/skeleton_list_loader.h"
#include "support/await.h"
#include "support/recording_message_bar.h"
#include "support/screenshot_look.h"
#include "support/test_output.h"

#include <QApplication>
#include <QFileInfo>
#include <QTabBar>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

// Holds the replies and the saving step for the pictures. The data is fixed and animations are
// switched off, so two runs can be compared; the test itself checks only that the right tab is in
// front.
class SupplierTabsScreenshotTest : public test::PartnersFixture {
 protected:
  test::ScreenshotLook look;

  SupplierTabsScreenshotTest() {
    // Without this a sheet could be caught halfway through its slide. The setting is static, so it
    // also applies to sheets opened after this fixture is gone.
    BottomSheet::setAnimationDuration(0);
    // One booking has Latin names and one mixes Arabic with Latin, so each picture shows text of
    // both directions in either language.
    server.on(
        "GET", "/api/partners/aggregator/",
        Reply::success({{"commission_earned", "48250"},
                        {"successful_visits", 37},
                        {"total_referrals", 52},
                        {"conversion_rate", 71},
                        {"recent_bookings", Json::array({Json{{"patient_name", "Mona Hassan"},
                                                              {"doctor_name", "Khaled Nasser"},
                                                              {"date", "2026-12-20"},
                                                              {"status", "confirmed"}},
                                                         Json{{"patient_name", "سالم عمر"},
                                                              {"doctor_name", "Huda Qasem"},
                                                              {"date", "2026-12-21"},
                                                              {"status", "pending"}}})}}));
    // One order has a phone and no status, the other is fulfilled and has no phone, so the
    // purchase orders tab is pictured with both kinds of card. The totals come as a string and as
    // a number.
    server.on("GET", "/api/partners/supplier/dashboard/",
              Reply::success(
                  {{"my_drugs_count", 14},
                   {"pending_purchase_orders",
                    Json::array({Json{{"id", 1},
                                      {"po_number", "PO-2026-0141"},
                                      {"buyer_name", "Al-Amal Family Clinic"},
                                      {"buyer_phone", "+967 733 100 400"},
                                      {"total_estimated_cost", "384500.75"},
                                      {"items", Json::array({Json{{"id", 1}}, Json{{"id", 2}}})}},
                                 Json{{"id", 2},
                                      {"po_number", "PO-2026-0139"},
                                      {"buyer_name", "مستشفى عدن التخصصي"},
                                      {"status", "fulfilled"},
                                      {"total_estimated_cost", 96000},
                                      {"items", Json::array({Json{{"id", 3}}})}}})},
                   {"top_drugs", Json::array({Json{{"name", "Amoxicillin"},
                                                   {"strength", "500 mg"},
                                                   {"category", "Antibiotic"}}})}}));
    // One drug carries a pending claim and the other no claim status, which gives the products and
    // claims tabs two different states to draw.
    server.on("GET", "/api/partners/drugs/claim-catalog/",
              Reply::success(
                  Json::array({Json{{"id", 31}, {"name", "Zinc"}},
                               Json{{"id", 32}, {"name", "Iron"}, {"claim_status", "pending"}}})));
    server.on("GET", "/api/b2b/contracts/",
              Reply::success(Json::array({Json{{"id", 81},
                                               {"buyer_partner_name", "Al-Amal Family Clinic"},
                                               {"medication_name", "Losartan 50 mg"},
                                               {"decrypted_price", "1200.00"},
                                               {"minimum_order_quantity", 10},
                                               {"payment_terms", "cod"},
                                               {"is_active", true}}})));
    // These lists are answered as empty, so a request to one of them gets a success and no error
    // ends up in a picture.
    for (const char* path : {"/api/partners/supplier/purchase-orders/", "/api/partners/branches/",
                             "/api/pharmacy/queue/", "/api/pharmacy/inventory/"}) {
      server.on("GET", QString::fromLatin1(path), Reply::success(Json::array()));
    }
  }
  void save(QWidget& widget, const QString& name, const char* language) {
    // A moving placeholder would look different at each capture. The search covers the whole
    // widget tree, including placeholders on tabs that are not in front.
    for (auto* skeleton : widget.findChildren<SkeletonListLoader*>()) skeleton->setAnimated(false);
    test::saveLanguageScreenshot(widget, u"partners"_s, name, language);
  }

  Router router{appRouterConfig({{true, u"SUPPLIER"_s}, {}, std::nullopt})};
  test::ScopedMessageBar messages;
};

TEST_F(SupplierTabsScreenshotTest, AggregatorAndSupplierTabsInBothLanguages) {
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    // Has to come before the loads and the widgets below, so that each dashboard is built from the
    // start in the language its file is named after.
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));

    test::await(notifier->loadDashboard(u"AGGREGATOR"_s));
    {
      // The inner scope destroys this dashboard before the notifier, which it refers to, is loaded
      // again for the supplier.
      AggregatorDashboard aggregator(*notifier);
      aggregator.resize(1000, 820);
      aggregator.show();
      save(aggregator, u"aggregator_command_centre"_s, language);
      // Both pictures come from the same widget; only the tab in front changes between them.
      aggregator.tabs()->setCurrentIndex(AggregatorDashboard::instantBooking);
      save(aggregator, u"aggregator_direct_booking"_s, language);
    }

    test::await(notifier->loadDashboard(u"SUPPLIER"_s));
    // Contracts have a load of their own. Waiting for it here means the contract pricing tab has
    // its row before it is drawn.
    test::await(notifier->loadContracts());
    SupplierPartnerDashboard supplier(router, *notifier);
    // With no duration the move is over at once, so the picture does not catch two tabs sliding
    // past each other.
    supplier.setTabMoveDuration(0);
    supplier.resize(1000, 820);
    supplier.show();
    // Pairs each tab with the stem of its picture's name. A new supplier tab needs a line here to
    // be pictured.
    const std::pair<int, QString> tabs[] = {
        {SupplierPartnerDashboard::commandCenter, u"supplier_command_centre"_s},
        {SupplierPartnerDashboard::purchaseOrders, u"supplier_purchase_orders"_s},
        {SupplierPartnerDashboard::productsCatalog, u"supplier_products"_s},
        {SupplierPartnerDashboard::claimsLog, u"supplier_catalogue_claims"_s},
        {SupplierPartnerDashboard::marketDemand, u"supplier_market_demand"_s},
        {SupplierPartnerDashboard::contractPricing, u"supplier_contract_pricing"_s},
        {SupplierPartnerDashboard::turnkeyNetwork, u"supplier_turnkey_network"_s},
    };
    for (const auto& [tab, name] : tabs) {
      supplier.moveToTab(tab);
      // Lets the layout and paint work caused by the move finish before the tab is checked and
      // saved.
      QCoreApplication::processEvents();
      // A mismatch is reported with the picture's name, but the loop goes on, so the remaining
      // tabs are still saved.
      EXPECT_EQ(supplier.currentTab(), tab) << name.toStdString();
      save(supplier, name, language);
    }
  }
}

}  // namespace
}  // namespace hc
