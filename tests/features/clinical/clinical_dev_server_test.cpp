// The consultation workspace against the development server, as ./run.sh
// serves it to the demo doctor: a visit of the demo day opens with its
// patient, vitals, macros and orders, and completing it reaches the server's
// record and the day.

#include "dev_server.h"

#include "features/acute/data/specialty_clinical_repository.h"
#include "features/clinical/data/specialist_referral_repository.h"
#include "features/clinical/state/clinical_workspace_notifier.h"
#include "features/practice/data/offline_doctor_emr_repository.h"
#include "features/practice/state/open_consultations.h"

#include "core/network/api_client.h"
#include "core/network/api_client_error.h"
#include "core/session_manager.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_secure_storage.h"
#include "support/recording_outbox.h"

#include <gtest/gtest.h>

#include <QDate>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Runs the consultation code against a development server started inside the test. The constructor
// signs the demo doctor in, stores the tokens in the session and builds a repository on the same
// client; open() then makes a workspace notifier for one visit. The tests load, change and read
// back through the server, so what they check has made the full trip. A recording outbox stands
// beside the client and must stay empty while writes go straight through.
class ClinicalDevServerTest : public ::testing::Test, protected test::CacheBoxFixture {
 protected:
  ClinicalDevServerTest() {
    ApiClientConfig config;
    config.serverAddress = dev.baseUrl();
    // The server below is started with the same key, so both ends sign and check alike.
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session);
    // Signing in must come before the other requests, since the tokens they need come from this
    // reply.
    const ApiReply signIn = test::await(
        client->post(u"token/"_s, Json{{"username", "doctor"}, {"password", "demo-pass"}}));
    test::await(session.saveTokens(textOr(signIn.body["data"], "access"),
                                   textOr(signIn.body["data"], "refresh")));
    // Offline is fixed to false, so a write that lands in the outbox means the direct request was
    // not used.
    repository = std::make_shared<OfflineDoctorEmrRepository>(
        OfflineDoctorEmrRepository::Dependencies{.channel = {.client = client,
                                                             .outbox = outbox,
                                                             .session = &session,
                                                             .offline = [] { return false; },
                                                             .uuids = {}}});
  }

  // Releases the objects from the outside in. The notifier goes first because it was given shared
  // pointers to both the repository and the client.
  void TearDown() override {
    notifier.reset();
    // A coroutine still finishing may hold a copy, so the test waits until the fixture's pointer
    // is the last one.
    EXPECT_TRUE(test::waitUntil([this] { return repository.use_count() == 1; }));
    // The repository holds the client through its channel, so the count below could not fall to
    // one before this.
    repository.reset();
    EXPECT_TRUE(test::waitUntil([this] { return client.use_count() == 1; }));
  }

  // Each call replaces the notifier and destroys the one before, so a reference returned earlier
  // is dead from then on.
  ClinicalWorkspaceNotifier& open(qint64 appointmentId) {
    notifier = std::make_unique<ClinicalWorkspaceNotifier>(
        appointmentId, ClinicalWorkspaceNotifier::Dependencies{
                           .repository = repository, .client = client, .consultations = &open_});
    return *notifier;
  }

  // Declared before the client and the repository, so the server is running when the constructor
  // asks for its address and is stopped after they are gone.
  devserver::DevServer dev{devserver::DevServerOptions{0, test::LoopbackServer::testSigningKey(),
                                                       u"demo-pass"_s, std::chrono::seconds(60)}};
  std::shared_ptr<test::FakeSecureStorage> secure = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{secure};
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<test::RecordingOutbox> outbox = std::make_shared<test::RecordingOutbox>();
  std::shared_ptr<OfflineDoctorEmrRepository> repository;
  OpenConsultations open_;
  // Declared after open_, whose address it holds, so it is destroyed before it.
  std::unique_ptr<ClinicalWorkspaceNotifier> notifier;
};

TEST_F(ClinicalDevServerTest, TheDemoDoctorOpensAndCompletesAVisit) {
  ClinicalWorkspaceNotifier& workspace = open(502);
  test::await(workspace.loadWorkspace());

  const ClinicalWorkspaceState& opened = workspace.state();
  // This and the vitals check are assertions because the lines after them dereference the
  // optional.
  ASSERT_TRUE(opened.patient.has_value());
  EXPECT_EQ((*opened.patient)["full_name"], "Mona Hassan");
  ASSERT_TRUE(opened.vitals.has_value());
  EXPECT_EQ(opened.vitals->bp, u"135/88"_s);
  EXPECT_EQ(opened.macros.size(), 3u);
  EXPECT_EQ(opened.labOrders.size(), 1u);
  EXPECT_EQ(opened.pastRecords.size(), 1u);
  // Loading a visit also enters it, with the patient's name, in the list of open consultations.
  EXPECT_EQ(open_.find(502)->patientName, u"Mona Hassan"_s);

  test::await(workspace.saveConsultation(Json{{"primary_diagnosis", "Essential hypertension"},
                                              {"icd_10_code", "I10"},
                                              {"treatment_notes", "Amlodipine 5 mg daily."}}));
  EXPECT_EQ(workspace.state().errorMessage, std::nullopt);
  EXPECT_TRUE(workspace.state().successMessage.has_value());
  // An empty outbox shows that the save reached the server and was not merely kept for later.
  EXPECT_TRUE(outbox->writes.empty());

  // The server keeps the record, and the day shows the visit completed.
  const ApiReply reloaded = test::await(client->get(u"doctor/workspace/502/"_s));
  EXPECT_EQ(reloaded.body["data"]["record"]["icd_10_code"], "I10");
  const Json day =
      test::await(repository->fetchTodayAppointments(QDate::currentDate().toString(Qt::ISODate)));
  // Stays false if visit 502 is absent from the day, so a missing row fails the test just as a
  // wrong status does.
  bool completed = false;
  for (const Json& row : day["appointments"]) {
    if (row["id"] == 502) completed = row["status"] == "completed";
  }
  EXPECT_TRUE(completed);

  // A visit the demo does not know leaves the workspace empty.
  ClinicalWorkspaceNotifier& unknown = open(999);
  test::await(unknown.loadWorkspace());
  EXPECT_EQ(unknown.state().record, std::nullopt);
}

TEST_F(ClinicalDevServerTest, SpecialistReferralsAreCheckedAndAccepted) {
  SpecialistReferralRepository referrals(client);
  // This call has no expectation around it: a refusal would throw and fail the test.
  test::await(referrals.dispatchReferral(specialistReferralBody(
      u"P-1001"_s, 500, u"neurology"_s, std::nullopt, u"Recurrent seizures"_s, u"urgent"_s)));
  // Here the refusal is expected, and it reaches the caller as an exception rather than as a
  // result to inspect.
  EXPECT_THROW(test::await(referrals.dispatchReferral(specialistReferralBody(
                   u"P-1001"_s, 500, u"dermatology"_s, std::nullopt, u"Rash"_s, u"routine"_s))),
               ApiClientError);
}

TEST_F(ClinicalDevServerTest, OrdersAreAuditedPricedAndKeptForTheVisit) {
  SpecialtyClinicalRepository specialty(
      WriteChannel{.client = client, .outbox = outbox, .session = &session});
  // Mona (502) is allergic to penicillin: a critical block; others a warning.
  const DrugSafetyAudit blocked =
      test::await(specialty.auditDrugSafety(u"Amoxicillin 500 mg"_s, u"502"_s));
  EXPECT_FALSE(blocked.passedSafetyAudit);
  EXPECT_TRUE(blocked.hasCriticalBlock);
  EXPECT_EQ(blocked.totalAlerts, 2);
  // The same drug under another id is no critical block, so the outcome depends on the patient and
  // not on the drug alone.
  const DrugSafetyAudit warned =
      test::await(specialty.auditDrugSafety(u"Amoxicillin 500 mg"_s, u"503"_s));
  EXPECT_FALSE(warned.passedSafetyAudit);
  EXPECT_FALSE(warned.hasCriticalBlock);
  // The patient blocked above passes with a different drug, so the allergy does not stop
  // everything.
  EXPECT_TRUE(
      test::await(specialty.auditDrugSafety(u"Paracetamol 500 mg"_s, u"502"_s)).passedSafetyAudit);

  const ApiReply offers = test::await(
      client->get(u"pharmacy/discover-pricing/"_s, QueryParams{{u"medication_id"_s, u"31"_s}}));
  EXPECT_EQ(offers.body["data"].size(), 3u);

  ClinicalWorkspaceNotifier& workspace = open(503);
  test::await(workspace.loadWorkspace());
  Json order = Json{{"service_id", 11}, {"service_name", "CBC"}, {"urgency", "stat"}};
  EXPECT_TRUE(test::await(workspace.addLabOrderItem(order)).isPosted());
  EXPECT_TRUE(outbox->writes.empty());
  // The reload replaces the local list with the server's, so the checks below see what was stored.
  test::await(workspace.loadWorkspace());
  ASSERT_EQ(workspace.state().labOrders.size(), 1u);
  // The order was sent without an id, so a whole number here was given by the server.
  EXPECT_TRUE(workspace.state().labOrders[0]["id"].is_number_integer());
  EXPECT_EQ(workspace.state().labOrders[0]["service_name"], "CBC");
}

}  // namespace
}  // namespace hc
