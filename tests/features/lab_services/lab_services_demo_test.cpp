// The development server's dictionary, sync and formula endpoints, driven by
// the area's repository as a signed-in laboratory technician would.

#include "dev_server.h"

#include "core/network/api_client.h"
#include "core/network/api_client_error.h"
#include "core/session_manager.h"
#include "features/lab_services/data/analyte_dictionary.h"
#include "features/lab_services/data/commissions_repository.h"
#include "features/lab_services/data/lab_services_repository.h"
#include "support/await.h"
#include "support/fake_secure_storage.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Runs the lab repositories against an in-process development server, so that request bodies,
// server rules and reply readers are tried together. The constructor signs in and puts the access
// token into the fake storage behind the session; the tests then build their repository on the
// shared client. The members are declared in the order in which they depend on each other, storage
// before session and the client last, and are destroyed in reverse. Each test gets a new fixture
// with its own server, so the counts start from the same demo data.
class LabServicesDemoTest : public ::testing::Test {
 protected:
  // The sign-in is done by hand through the client, and the token is written straight into the
  // storage map. It has to be there before a test sends its first request, which is why this
  // happens in the constructor.
  LabServicesDemoTest() {
    ApiClientConfig config;
    config.serverAddress = dev.baseUrl();
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64(0); };
    client = std::make_shared<ApiClient>(config, session);
    const ApiReply signIn =
        test::await(client->post(u"token/"_s, Json{{"username", "lab_tech"}, {"password", "pw"}}));
    storage->values.insert(session_keys::accessToken,
                           textOr(member(signIn.body, "data"), "access"));
  }

  devserver::DevServer dev{devserver::DevServerOptions{0, test::LoopbackServer::testSigningKey(),
                                                       u"pw"_s, std::chrono::seconds(600)}};
  std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{storage};
  std::shared_ptr<ApiClient> client;
};

TEST_F(LabServicesDemoTest, TheDictionaryIsEditedSyncedAndImported) {
  LabServicesRepository lab(client);
  std::vector<Json> analytes = test::await(lab.loadAnalytes());
  ASSERT_EQ(analytes.size(), 6u);
  EXPECT_EQ(textOr(analytes[0], "short_code"), u"GLU"_s);

  AnalyteDraft draft = AnalyteDraft::of(nullptr);
  draft.name = u"Urea"_s;
  draft.shortCode = u"urea"_s;
  test::await(lab.saveAnalyte(std::nullopt, std::get<Json>(analyteBody(draft))));
  // The same short code again is refused, and that reaches the caller.
  EXPECT_THROW(test::await(lab.saveAnalyte(std::nullopt, std::get<Json>(analyteBody(draft)))),
               ApiClientError);
  // The interval is saved for analyte 6, which is the sixth entry of the list, analytes[5]. Urea,
  // just added, is the seventh.
  IntervalDraft interval;
  test::await(lab.saveReferenceInterval(std::get<Json>(intervalBody(Json(6), interval))));
  analytes = test::await(lab.loadAnalytes());
  ASSERT_EQ(analytes.size(), 7u);
  EXPECT_EQ(referenceIntervals(analytes[5]).size(), 1u);

  EXPECT_EQ(catalogSyncedMessage(test::await(lab.syncCatalog(clinicSyncBody()))),
            u"✅ Synced: 3 Analytes & 3 Prices."_s);
  // Running the same sync again adds nothing, because its three analytes are already in the
  // dictionary.
  EXPECT_EQ(analytesSynced(test::await(lab.syncCatalog(clinicSyncBody()))), 0);
  EXPECT_EQ(csvImportedMessage(test::await(lab.syncCatalog(csvImportBody(csvImportTemplate())))),
            u"✅ Imported: 2 new, 0 updated."_s);
  // Six demo analytes, Urea, three from the sync and two from the import make twelve. The refused
  // duplicate and the repeated sync add none.
  EXPECT_EQ(test::await(lab.loadAnalytes()).size(), 12u);
}

TEST_F(LabServicesDemoTest, AFormulaIsDeployedForItsTarget) {
  LabServicesRepository lab(client);
  ASSERT_EQ(test::await(lab.loadFormulas()).size(), 1u);
  // Only the id of the target is sent; the name checked below, that of analyte 1, is filled in by
  // the server.
  test::await(lab.saveCalculatedFormula(*formulaBody(1, u"{CHOL} / 2"_s)));
  const std::vector<Json> formulas = test::await(lab.loadFormulas());
  ASSERT_EQ(formulas.size(), 2u);
  EXPECT_EQ(textOr(formulas[1], "target_analyte_name"), u"Glucose (Fasting)"_s);
}

TEST_F(LabServicesDemoTest, CommissionsAreSettledByDoctorAndRangeAndRecalculated) {
  CommissionsRepository commissions(client);
  std::vector<CommissionLedgerEntry> lines = test::await(commissions.fetchLedgers());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_FALSE(lines[0].isPaidOut);
  const Json settled = test::await(commissions.settleBatch(1, u"2026-01-01"_s, u"2026-12-31"_s));
  // Two of the five lines match doctor 1 and the range. The third line must stay unpaid, which
  // shows that the settlement does not take in the whole ledger.
  EXPECT_EQ(settled.value("settled", 0), 2);
  lines = test::await(commissions.fetchLedgers());
  EXPECT_TRUE(lines[0].isPaidOut && lines[1].isPaidOut);
  EXPECT_FALSE(lines[2].isPaidOut);
  // A bare year is not accepted as a start date, and the refusal reaches the caller as an
  // exception.
  EXPECT_THROW(test::await(commissions.settleBatch(1, u"2026"_s, u"2026-12-31"_s)), ApiClientError);

  const ApiReply recalculated = test::await(client->post(u"lis/commissions/recalculate/7/"_s));
  EXPECT_EQ(textOr(recalculated.body, "commission_earned_yer"), u"1250.05"_s);
  EXPECT_THROW(test::await(client->post(u"lis/commissions/recalculate/404/"_s)), ApiClientError);
}

}  // namespace
}  // namespace hc
