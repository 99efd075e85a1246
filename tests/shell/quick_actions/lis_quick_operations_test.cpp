/*
 * Runs the laboratory's one-tap operations against a fake server and checks the messages built
 * from their replies. Each operation is a coroutine that posts to a route holding the requisition
 * number and hands back the reply's JSON, or throws when the server answers with an error. The
 * message functions take that JSON and need no server, so they are tested without the fixture.
 */
#include "shell/quick_actions/lis_quick_operations.h"

#include "core/network/client_fixture.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

class LisQuickOperationsTest : public test::ClientFixture {
 protected:
  LisQuickOperationsTest() {
    signIn(u"access-1"_s, u"refresh-1"_s);
    // The fixture's client already has an owner, so this pointer gets a deleter that does nothing.
    // With the default deleter the client would be destroyed twice.
    shared = std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {});
  }
  std::shared_ptr<ApiClient> shared;
};

TEST_F(LisQuickOperationsTest, EachOperationPostsWithoutABodyAndAnswersTheReply) {
  ApiLisQuickOperations lab(shared);
  server.on("POST", u"/api/lis/quick/receive-all/12/"_s, Reply::json(200, {{"received_count", 4}}));
  server.on("POST", u"/api/lis/quick/draw-all/12/"_s, Reply::json(200, {{"collected_count", 3}}));
  server.on("POST", u"/api/lis/quick/verify-normals/12/"_s,
            Reply::json(200, {{"verified_normal_count", 9}}));
  server.on("POST", u"/api/lis/commissions/recalculate/12/"_s,
            Reply::json(200, {{"commission_earned_yer", 1500.5}}));

  // Each reply has its own key and value, so an operation posting to a neighbour's route would
  // fail its comparison.
  EXPECT_EQ(test::await(lab.receiveAllTubes(u"12"_s)), (Json{{"received_count", 4}}));
  EXPECT_EQ(test::await(lab.drawAllTubes(u"12"_s)), (Json{{"collected_count", 3}}));
  EXPECT_EQ(test::await(lab.verifyNormalResults(u"12"_s)), (Json{{"verified_normal_count", 9}}));
  EXPECT_EQ(test::await(lab.recalculateReferralCommission(u"12"_s)),
            (Json{{"commission_earned_yer", 1500.5}}));
  // Four calls must leave exactly four requests: nothing is repeated and no extra lookup is sent.
  ASSERT_EQ(server.received().size(), 4);
  for (const auto& request : server.received()) {
    EXPECT_TRUE(request.body.isEmpty()) << request.path.toStdString();
    EXPECT_EQ(request.signatureValid, true);
  }
}

TEST_F(LisQuickOperationsTest, AFailedReplyIsThrownToTheCaller) {
  ApiLisQuickOperations lab(shared);
  server.on("POST", u"/api/lis/quick/draw-all/5/"_s, Reply::error(404, u"No such requisition"_s));
  EXPECT_THROW(test::await(lab.drawAllTubes(u"5"_s)), ApiClientError);
}

// A number 4 and a string "3" both print bare, without JSON quotes. A null value and an absent key
// both give "--", and 1500.0 keeps its decimal because the value is a floating-point number.
TEST(LisQuickMessagesTest, ReplyValuesInTheirTextFormAndADashForAMissingOne) {
  EXPECT_EQ(tubesAccessionedMessage(Json{{"received_count", 4}}), u"✅ Accessioned 4 tubes."_s);
  EXPECT_EQ(tubesCollectedMessage(Json{{"collected_count", "3"}}), u"✅ Collected 3 tubes."_s);
  EXPECT_EQ(normalResultsVerifiedMessage(Json{{"verified_normal_count", nullptr}}),
            u"✅ Verified -- normal results."_s);
  EXPECT_EQ(commissionRecalculatedMessage(Json::object()), u"✅ Commission Recalculated: -- YER"_s);
  EXPECT_EQ(commissionRecalculatedMessage(Json{{"commission_earned_yer", 1500.0}}),
            u"✅ Commission Recalculated: 1500.0 YER"_s);
}

}  // namespace
}  // namespace hc
