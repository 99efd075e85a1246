// The specialty care calls against the development server, as ./run.sh
// serves them to the demo doctor: Mona Hassan's sealed certificate and
// running regimen, a new certificate and regimen sealed and scheduled by the
// server, the refusals, and an examination saved and read back.

#include "dev_server.h"

#include "features/acute/data/specialty_clinical_repository.h"

#include "core/network/api_client.h"
#include "core/session_manager.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_secure_storage.h"
#include "support/recording_outbox.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Runs the specialty repository against a development server started by the fixture, with nothing
// faked between them but the secure storage and the outbox. The constructor signs in, keeps both
// tokens in the session and then builds the repository on the same client and session. The single
// test works through certificates, regimens and an assessment, writing and then reading back from
// the server. Its counts build on the server's demo data and on the steps before, so the order of
// the steps matters. Members are declared before those that use them: the session outlives the
// client and the repository.
class SpecialtyCareDevServerTest : public ::testing::Test, public test::CacheBoxFixture {
 protected:
  SpecialtyCareDevServerTest() {
    ApiClientConfig config;
    config.serverAddress = dev.baseUrl();
    // Must be the same key the server is started with in the dev member, as both sides sign or
    // check requests with it.
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session);
    // The client already holds the session, which has no tokens yet. They are saved from this
    // reply, so the repository calls that follow run as the signed-in doctor.
    const ApiReply signIn = test::await(
        client->post(u"token/"_s, Json{{"username", "doctor"}, {"password", "demo-pass"}}));
    test::await(session.saveTokens(textOr(signIn.body["data"], "access"),
                                   textOr(signIn.body["data"], "refresh")));
    // The channel holds a plain pointer to the session, so the session must live longer than the
    // repository. The offline callback answers false throughout, which keeps the test on the
    // network path.
    repo = std::make_shared<SpecialtyClinicalRepository>(WriteChannel{
        .client = client, .outbox = outbox, .session = &session, .offline = [] { return false; }});
  }

  devserver::DevServer dev{devserver::DevServerOptions{0, test::LoopbackServer::testSigningKey(),
                                                       u"demo-pass"_s, std::chrono::seconds(60)}};
  std::shared_ptr<test::FakeSecureStorage> secure = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{secure};
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<test::RecordingOutbox> outbox = std::make_shared<test::RecordingOutbox>();
  std::shared_ptr<SpecialtyClinicalRepository> repo;
};

TEST_F(SpecialtyCareDevServerTest, TheDemoDoctorIssuesDeploysAndExamines) {
  const QString mona = u"demo-patient-2"_s;
  std::vector<CureCertificate> certificates = test::await(repo->loadCureCertificates(mona));
  // One certificate comes with the demo data; the count of two further down is this one plus the
  // one issued here.
  ASSERT_EQ(certificates.size(), 1u);
  EXPECT_FALSE(certificates[0].pendingSync);
  EXPECT_TRUE(test::await(repo->issueCureCertificate(
                              mona, Json{{"disease_condition_name", "Femur Fracture"},
                                         {"cure_classification", "radiographic_union"},
                                         {"objective_proof_summary", "Union on X-ray"},
                                         {"surveillance_recall_months", 6}}))
                  .isPosted());
  certificates = test::await(repo->loadCureCertificates(mona));
  ASSERT_EQ(certificates.size(), 2u);
  // The newest certificate comes first, so index 0 is the one just issued.
  EXPECT_EQ(certificates[0].diseaseConditionName, u"Femur Fracture"_s);
  EXPECT_FALSE(certificates[0].pendingSync) << "the server's own certificate replaced ours";
  EXPECT_EQ(certificates[0].verificationHash.size(), 32);
  // An empty condition name is turned down by the server and reported as refused, not queued for
  // another try.
  EXPECT_TRUE(test::await(repo->issueCureCertificate(mona, Json{{"disease_condition_name", ""}}))
                  .isRefused());

  std::vector<CareProtocol> protocols = test::await(repo->fetchProtocols(mona));
  ASSERT_EQ(protocols.size(), 1u);
  EXPECT_EQ(protocols[0].currentCycle, 3);
  // Uses another patient, so the list read afterwards holds this regimen alone and not the running
  // one checked above.
  EXPECT_TRUE(test::await(repo->deployProtocol(u"demo-patient-3"_s,
                                               Json{{"regimen_name", "R-CHOP Lymphoma"},
                                                    {"planned_cycles_count", 6},
                                                    {"cycle_interval_days", 21},
                                                    {"protocol_type", "chemotherapy"}}))
                  .isPosted());
  protocols = test::await(repo->fetchProtocols(u"demo-patient-3"_s));
  ASSERT_EQ(protocols.size(), 1u);
  // Six planned cycles come back as six scheduled ones. The server lays out the whole plan,
  // whereas a regimen stored offline starts with a single cycle.
  EXPECT_EQ(protocols[0].cycles.size(), 6u);
  EXPECT_TRUE(test::await(repo->deployProtocol(mona, Json{{"regimen_name", ""}})).isRefused());

  EXPECT_EQ(test::await(repo->fetchAssessment(501))["specialty_key"], "obgyn");
  Json body = Json::object();
  // Sent as text and expected back as text: the server must not turn the value into a number.
  body["gestational_age_weeks"] = "30";
  EXPECT_TRUE(test::await(repo->saveAssessment(501, body, u"obgyn"_s)).isPosted());
  const Json saved = test::await(repo->fetchAssessment(501));
  EXPECT_EQ(saved["assessment"]["gestational_age_weeks"], "30");
  // Covers all the writes above, the two refused ones included: none of them may end up waiting in
  // the outbox.
  EXPECT_TRUE(outbox->writes.empty());
}

}  // namespace
}  // namespace hc
