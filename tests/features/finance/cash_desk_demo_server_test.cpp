// The development server's cash desk: the discount, the commission payout,
// the refund and the settlement as `./run.sh` serves them to a cashier.

#include "features/finance/data/cash_desk_api.h"
#include "features/finance/state/cashier_shifts_notifier.h"
#include "finance_demo_fixture.h"

#include "core/network/api_response.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using CashDeskDemoServerTest = test::FinanceDemoFixture;

// The reply's "message", or the refusal's text.
QString cashDeskPost(ApiClient& client, const QString& path, const Json& body) {
  try {
    const Json reply = test::await(postCashDeskWrite(client, path, body, QStringLiteral("failed")));
    return QString::fromStdString(reply.value("message", std::string("ok")));
  } catch (const ApiReplyError& refused) {
    return u"refused: "_s + refused.message();
  } catch (const std::exception& failure) {
    return u"failed: "_s + QString::fromUtf8(failure.what());
  }
}

TEST_F(CashDeskDemoServerTest, DiscountsAndPayoutsAreBookedOnceAndRefusedWithAReason) {
  const auto post = [this](const char* path, const Json& body) {
    return cashDeskPost(*client, QString::fromLatin1(path), body);
  };
  EXPECT_EQ(post("finance/authorize-discount/",
                 {{"appointment_id", 57}, {"discount_amount", 500.0}, {"reason", "Courtesy"}}),
            u"Discount authorized."_s);
  EXPECT_TRUE(post("finance/authorize-discount/", {{"appointment_id", 0}, {"discount_amount", 5}})
                  .startsWith(u"failed"_s));

  // The primary surgeon's split (1) is paid out once.
  EXPECT_EQ(post("finance/quick-commission-payout/", {{"distribution_id", 1}}),
            u"Allocation settled."_s);
  EXPECT_TRUE(
      post("finance/quick-commission-payout/", {{"distribution_id", 1}}).startsWith(u"failed"_s));
}

}  // namespace
}  // namespace hc
