// The insurance claims over the ledger repository: the totals and the filter
// keys, the cached list, and appeals posted, queued and refused with the
// cached rows they mark or leave.

#include "features/finance/state/tpa_claims_notifier.h"
#include "ledger_fixture.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Drives TpaClaimsNotifier over the fixture's ledger and compares three results: the notifier's
// state, the claims list in the cache and the writes held in the outbox. A three-claim reply is
// registered before a test body runs, and a later server.on for the same method and path replaces
// it. The tests load first, so that an appeal has a held row to mark. Setting offline,
// outbox->fails or an error reply then decides whether the appeal is posted, queued or refused.
const QString kTpaClaimsPath = u"/api/finance/tpa-claims/"_s;
const QString kTpaAppealPath = u"/api/finance/tpa-claims/2/appeal/"_s;

// Amounts travel as strings, so one row can send "200.00" and another "300", and both compare
// equal to whole Money values.
ServerJson claimRow(long long id, const char* status, const char* billed, const char* approved) {
  return {{"id", id},
          {"claim_reference", "CLM-" + std::to_string(id)},
          {"patient_name", "Patient " + std::to_string(id)},
          {"company_name", "Yemen Insurance"},
          {"total_billed_amount", billed},
          {"approved_amount", approved},
          {"status", status},
          {"denial_code", "CO-50"},
          {"denial_reason", "Not medically necessary"}};
}

class TpaClaimsNotifierTest : public test::LedgerFixture {
 protected:
  // Claim 2, the denied one, sits at index 1, which is why the appeal tests read claims.at(1) and
  // cachedClaims()[1].
  TpaClaimsNotifierTest() {
    server.on(
        "GET", kTpaClaimsPath,
        Reply::success({claimRow(1, "SUBMITTED", "100", "0"), claimRow(2, "DENIED", "200.00", "0"),
                        claimRow(3, "APPROVED", "300", "250")}));
  }

  // A missing cache entry becomes a null Json of size 0, so the size checks fail cleanly instead
  // of reading an empty optional.
  Json cachedClaims() {
    return cached(ledger_cache::tpaClaimsBox, ledger_cache::tpaClaims).value_or(Json());
  }

  // Members are built before the constructor body, so the notifier exists before the GET reply is
  // registered. The tests therefore call loadClaims themselves.
  TpaClaimsNotifier notifier{ledger};
};

TEST_F(TpaClaimsNotifierTest, TotalsSumEveryClaimAndTheDeniedBilled) {
  test::await(notifier.loadClaims());
  const TpaClaimsState& s = notifier.state();
  ASSERT_EQ(s.claims.size(), 3u);
  // 100 + 200.00 + 300 gives 600 billed, and 0 + 0 + 250 gives 250 approved. The denied total
  // takes the billed amount of the DENIED row, 200, not its approved 0.
  EXPECT_EQ(s.totalBilled, Money::whole(600));
  EXPECT_EQ(s.totalApproved, Money::whole(250));
  EXPECT_EQ(s.totalDenied, Money::whole(200));
  EXPECT_FALSE(s.isLoading);
  EXPECT_EQ(cachedClaims().size(), 3u);
}

TEST_F(TpaClaimsNotifierTest, FilterKeysMatchServerCodesAndLeaveDraftAndPartialUnderAll) {
  server.on("GET", kTpaClaimsPath,
            Reply::success({claimRow(1, "PENDING", "1", "0"), claimRow(2, "IN_REVIEW", "1", "0"),
                            claimRow(3, "PARTIAL", "1", "0"), claimRow(4, "DRAFT", "1", "0"),
                            claimRow(5, "rejected", "1", "0"), claimRow(6, "APPEALED", "1", "0")}));
  test::await(notifier.loadClaims());
  // "in_review" gathers both PENDING and IN_REVIEW, and lower-case "rejected" lands under
  // "denied". Claims 3 and 4 appear under "all" alone, and the two empty lists show that they do
  // not slip into "submitted" or "approved".
  const struct {
    const char* key;
    std::vector<qint64> ids;
  } cases[] = {{"all", {1, 2, 3, 4, 5, 6}}, {"in_review", {1, 2}}, {"denied", {5}},
               {"appealed", {6}},           {"submitted", {}},     {"approved", {}}};
  for (const auto& c : cases) {
    notifier.setStatusFilter(QString::fromLatin1(c.key));
    std::vector<qint64> ids;
    for (const TpaClaim& claim : tpaVisibleClaims(notifier.state())) ids.push_back(claim.id);
    EXPECT_EQ(ids, c.ids) << c.key;
  }
  EXPECT_EQ(server.received("GET", kTpaClaimsPath).size(), 1) << "a filter loads nothing";
}

TEST_F(TpaClaimsNotifierTest, MalformedRowIsSkippedAndTheRestCached) {
  ServerJson bad = claimRow(9, "DENIED", "1", "0");
  // Row 9 differs from a well-formed claim just here, with a plain string in the codes field, so
  // this value is what gets it dropped.
  bad["icd10_diagnosis_codes"] = "J18";
  server.on("GET", kTpaClaimsPath, Reply::success({claimRow(1, "SUBMITTED", "100", "0"), bad}));
  test::await(notifier.loadClaims());
  ASSERT_EQ(notifier.state().claims.size(), 1u);
  ASSERT_EQ(cachedClaims().size(), 1u);
  EXPECT_EQ(cachedClaims()[0]["id"], 1);

  // Offline, or with the server failing, the cached list answers.
  offline = true;
  test::await(notifier.loadClaims());
  EXPECT_EQ(notifier.state().claims.size(), 1u);
  offline = false;
  server.on("GET", kTpaClaimsPath, Reply::error(500, u"Down"_s));
  test::await(notifier.loadClaims());
  EXPECT_EQ(notifier.state().claims.size(), 1u);
  // An answer from the cache counts as a successful load, so the 500 is not reported as an error.
  EXPECT_FALSE(notifier.state().error);
}

TEST_F(TpaClaimsNotifierTest, OfflineAppealQueuesOnceAndKeepsTheClaimsOwnData) {
  test::await(notifier.loadClaims());
  offline = true;
  // A queued appeal returns true, just as a posted one does.
  EXPECT_TRUE(test::await(notifier.appealClaim(2, u"Imaging shows necessity"_s)));

  ASSERT_EQ(outbox->writes.size(), 1u);
  // The queued endpoint is relative: it has no "/api/" prefix, unlike the path the server sees.
  EXPECT_EQ(outbox->writes[0].endpoint, u"finance/tpa-claims/2/appeal/"_s);
  EXPECT_EQ(outbox->writes[0].priority, 90);
  EXPECT_EQ(outbox->writes[0].payload["appeal_justification"], "Imaging shows necessity");
  const TpaClaim& shown = notifier.state().claims.at(1);
  EXPECT_EQ(shown.patientName, u"Patient 2"_s);
  EXPECT_EQ(shown.companyName, u"Yemen Insurance"_s);
  EXPECT_EQ(shown.totalBilledAmount, Money::whole(200));
  EXPECT_EQ(shown.status, ClaimStatus::appealed);
  EXPECT_EQ(shown.statusDisplay, u"Under Appeal"_s);
  // No server answered, so the message carries a fixed reference in place of the claim's own
  // CLM-2.
  EXPECT_EQ(notifier.state().success, u"Claim #CLM-APPEAL-QUEUED dispute appeal submitted."_s);
  // Claim 2 is no longer denied, so a fresh sum would give 0; the 200 from the last load stays.
  EXPECT_EQ(notifier.state().totalDenied, Money::whole(200)) << "totals are not summed again";
  EXPECT_EQ(cachedClaims()[1]["status"], "APPEALED");
  EXPECT_EQ(cachedClaims()[1]["patient_name"], "Patient 2");

  // Still offline, a reload shows the claim under "appealed" with its data.
  test::await(notifier.loadClaims());
  notifier.setStatusFilter(u"appealed"_s);
  ASSERT_EQ(tpaVisibleClaims(notifier.state()).size(), 1u);
  EXPECT_EQ(tpaVisibleClaims(notifier.state())[0].patientName, u"Patient 2"_s);
}

TEST_F(TpaClaimsNotifierTest, PostedAppealTakesTheServersClaim) {
  test::await(notifier.loadClaims());
  ServerJson answered = claimRow(2, "APPEALED", "200", "0");
  // The reference differs from the loaded CLM-2, so finding it in the state and the cache proves
  // that the answer replaced the row.
  answered["claim_reference"] = "CLM-2-A";
  server.on("POST", kTpaAppealPath, Reply::success(answered));
  EXPECT_TRUE(test::await(notifier.appealClaim(2, u"Reviewed"_s)));

  EXPECT_EQ(notifier.state().claims.at(1).claimReference, u"CLM-2-A"_s);
  EXPECT_EQ(notifier.state().success, u"Claim #CLM-2-A dispute appeal submitted."_s);
  EXPECT_EQ(cachedClaims()[1]["claim_reference"], "CLM-2-A");
  ASSERT_EQ(server.received("POST", kTpaAppealPath).size(), 1);
  // The whole body is compared, so an extra key would fail too. The offline id goes along even
  // when the appeal is posted directly.
  EXPECT_EQ(server.received("POST", kTpaAppealPath)[0].json(),
            (ServerJson{{"appeal_justification", "Reviewed"}, {"offline_id", "offline-1"}}));
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(TpaClaimsNotifierTest, RefusedAppealLeavesTheCachedRowUnmarked) {
  test::await(notifier.loadClaims());
  server.on("POST", kTpaAppealPath, Reply::error(400, u"Appeal window closed"_s));
  EXPECT_FALSE(test::await(notifier.appealClaim(2, u"Late"_s)));

  const TpaClaimsState& s = notifier.state();
  EXPECT_EQ(s.claims.at(1).status, ClaimStatus::denied);
  EXPECT_EQ(cachedClaims()[1]["status"], "DENIED");
  EXPECT_EQ(s.error, u"Appeal window closed"_s);
  EXPECT_FALSE(s.success);
  EXPECT_FALSE(s.isSubmitting);
  EXPECT_TRUE(outbox->writes.empty());

  // An outbox that cannot keep the appeal marks nothing either.
  offline = true;
  outbox->fails = true;
  EXPECT_FALSE(test::await(notifier.appealClaim(2, u"Again"_s)));
  EXPECT_EQ(cachedClaims()[1]["status"], "DENIED");
  EXPECT_EQ(notifier.state().claims.at(1).status, ClaimStatus::denied);
}

TEST_F(TpaClaimsNotifierTest, NoAnswerQueuesTheAppeal) {
  test::await(notifier.loadClaims());
  // A 503 is handled like being offline: the appeal is queued and reported as submitted, whereas
  // the 400 in the test above is final and queues nothing.
  server.on("POST", kTpaAppealPath, Reply::error(503, u"Maintenance"_s));
  EXPECT_TRUE(test::await(notifier.appealClaim(2, u"Reviewed"_s)));
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(notifier.state().claims.at(1).status, ClaimStatus::appealed);
  EXPECT_EQ(notifier.state().success, u"Claim #CLM-APPEAL-QUEUED dispute appeal submitted."_s);
}

}  // namespace
}  // namespace hc
