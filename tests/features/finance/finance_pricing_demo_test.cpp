// The development server's price list and claims, read and written by the
// real notifiers: what `./run.sh` shows on the chargemaster and the claims
// list.

#include "features/finance/data/chargemaster_repository.h"
#include "features/finance/state/chargemaster_notifier.h"
#include "features/finance/state/hospital_operations_notifier.h"
#include "finance_demo_fixture.h"

namespace hc {
namespace {

using FinancePricingDemoTest = test::FinanceDemoFixture;

TEST_F(FinancePricingDemoTest, PricesChangeOneByOneAndInBulk) {
  ChargemasterNotifier prices{std::make_shared<ChargemasterRepository>(channel().client)};
  for (const char* type :
       {"procedure", "lab", "radiology", "medication", "package", "device", "instrument"}) {
    test::await(prices.selectTab(QString::fromLatin1(type)));
    EXPECT_FALSE(prices.state().items.empty()) << type;
    EXPECT_FALSE(prices.state().error) << type;
  }
  const ChargeItem first = prices.state().items.at(0);
  EXPECT_GT(first.price, Money());

  EXPECT_TRUE(test::await(prices.updatePrice(first.id, Money::whole(1234))));
  test::await(prices.loadCatalog());
  EXPECT_EQ(prices.state().items.at(0).price, Money::whole(1234));

  EXPECT_TRUE(test::await(prices.bulkAdjust(QStringLiteral("flat"), QStringLiteral("exact"), 6)));
  EXPECT_EQ(prices.state().items.at(0).price, Money::whole(1240));
  EXPECT_FALSE(test::await(prices.updatePrice(999, Money::whole(1))));
  EXPECT_TRUE(prices.state().error);
}

TEST_F(FinancePricingDemoTest, TheClaimsListShowsTheServersClaims) {
  HospitalOperationsNotifier operations{{.channel = channel()}};
  test::await(operations.loadRcmClaims());
  ASSERT_GE(operations.state().rcmClaims.size(), 4u);
  for (const Json& claim : operations.state().rcmClaims) {
    EXPECT_TRUE(claim.contains("patient_name"));
    EXPECT_TRUE(claim.contains("icd10_codes"));
  }
}

}  // namespace
}  // namespace hc
