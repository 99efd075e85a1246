// The development server's price list and claims, read and written by the
// real notifiers: what `./run.sh` shows on the chargemaster and the claims
// list.

#include "features/finance/data/chargemaster_repository.h"
#include "features/finance/state/chargemaster_notifier.h"
#include "features/finance/state/hospital_operations_notifier.h"
#include "finance_demo_fixture.h"
#include "print_through_server.h"

namespace hc {
namespace {

using FinancePricingDemoTest = test::FinanceDemoFixture;

// Works the price and claims notifiers against the development server, so the figures checked come
// through real requests. Each test builds its own notifier over the fixture's channel and awaits a
// call before reading the state its reply filled. The price steps depend on their order, since the
// amount written first is the base of the bulk change. The export is followed in two halves: the
// address that gets opened, then the file a client without a session receives.
TEST_F(FinancePricingDemoTest, PricesChangeOneByOneAndInBulk) {
  ChargemasterNotifier prices{std::make_shared<ChargemasterRepository>(channel().client)};
  for (const char* type :
       {"procedure", "lab", "radiology", "medication", "package", "device", "instrument"}) {
    test::await(prices.selectTab(QString::fromLatin1(type)));
    EXPECT_FALSE(prices.state().items.empty()) << type;
    EXPECT_FALSE(prices.state().error) << type;
  }
  // The last tab chosen was "instrument", so this is its first item, copied because later calls
  // refill the list.
  const ChargeItem first = prices.state().items.at(0);
  EXPECT_GT(first.price, Money());

  EXPECT_TRUE(test::await(prices.updatePrice(first.id, Money::whole(1234))));
  test::await(prices.loadCatalog());
  EXPECT_EQ(prices.state().items.at(0).price, Money::whole(1234));

  // The flat 6 goes on top of the 1234 just written: 1234 + 6 = 1240.
  EXPECT_TRUE(test::await(prices.bulkAdjust(QStringLiteral("flat"), QStringLiteral("exact"), 6)));
  EXPECT_EQ(prices.state().items.at(0).price, Money::whole(1240));
  EXPECT_FALSE(test::await(prices.updatePrice(999, Money::whole(1))));
  EXPECT_TRUE(prices.state().error);
}

TEST_F(FinancePricingDemoTest, TheExportDownloadsTheShownCatalogAsASpreadsheet) {
  test::ScopedPrintThroughServer print(dev.baseUrl(), channel().client);
  ChargemasterNotifier prices{std::make_shared<ChargemasterRepository>(channel().client)};
  test::await(prices.selectTab(QStringLiteral("radiology")));
  prices.exportCsv();
  // exportCsv gives nothing to await, so the test polls until an address has been recorded.
  ASSERT_TRUE(test::waitUntil([&] { return !print.opened().isEmpty(); }));
  EXPECT_EQ(print.opened(), QStringList{chargemasterExportAddress(QStringLiteral("radiology"))});

  // What the browser then downloads, without the client's token.
  SessionManager signedOut{std::make_shared<test::FakeSecureStorage>()};
  auto browserConfig = config();
  browserConfig.serverAddress = dev.baseUrl();
  ApiClient browser(browserConfig, signedOut, clock, [] { return QStringLiteral("uuid"); });
  const ApiReply csv =
      test::await(browser.get(QStringLiteral("chargemaster/export-csv/"),
                              {{QStringLiteral("catalog"), QStringLiteral("radiology")}}));
  // Stops here unless the body came as text, since get<std::string>() throws for another JSON
  // type.
  ASSERT_TRUE(csv.body.is_string());
  const QString text = fromStd(csv.body.get<std::string>());
  EXPECT_TRUE(text.startsWith(QStringLiteral("id,name,name_ar,category,price,currency\r\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\"21\",\"Chest XRAY\",\"أشعة صدر\",\"X-Ray\"")));
}

TEST_F(FinancePricingDemoTest, TheClaimsListShowsTheServersClaims) {
  HospitalOperationsNotifier operations{{.channel = channel()}};
  test::await(operations.loadRcmClaims());
  // Without a minimum, an empty list would pass the loop below with nothing checked.
  ASSERT_GE(operations.state().rcmClaims.size(), 4u);
  for (const Json& claim : operations.state().rcmClaims) {
    EXPECT_TRUE(claim.contains("patient_name"));
    EXPECT_TRUE(claim.contains("icd10_codes"));
  }
}

}  // namespace
}  // namespace hc
