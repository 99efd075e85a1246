// The development server's emergency demo speaks what the board expects:
// its list reads, a registration and an admission land on it (the admitted
// patient in the chosen ward bed), a refusal can be tried, the alarms answer and a registration
// pushed from the outbox joins the list.

#include "features/acute/state/er_triage_notifier.h"

#include "core/network/client_fixture.h"
#include "dev_server.h"
#include "support/cache_box_fixture.h"
#include "support/recording_haptics.h"
#include "support/recording_outbox.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Joins a running development server, a signed-in client and the real repository and notifier, so
// the test goes through actual requests. Members are destroyed in reverse order: the notifier and
// repository go first and the server last, while the inherited client and session outlive them
// all.
class AcuteDevServerTest : public test::ClientFixture, public test::CacheBoxFixture {
 protected:
  AcuteDevServerTest() {
    auto c = config();
    // The server is a member, so it is already constructed when this body asks for its address.
    c.serverAddress = dev.baseUrl();
    client = makeClient(c);
    // Signs in with the password the server was given in its options below, then stores both
    // tokens in the session before the repository is built on it.
    const Json data = test::await(client->post(u"token/"_s, Json{{"username", "nurse"},
                                                                 {"password", "demo-pass"}}))
                          .body["data"];
    test::await(session.saveTokens(fromStd(data["access"].get<std::string>()),
                                   fromStd(data["refresh"].get<std::string>())));
    // The empty deleter makes a shared_ptr that does not own the client, which still belongs to
    // the fixture. The offline callback answers false, so writes are treated as made online.
    WriteChannel channel{.client = std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}),
                         .outbox = outbox,
                         .session = &session,
                         .offline = [] { return false; }};
    repository = std::make_shared<ErTriageRepository>(std::move(channel), clock);
    // The callback tells the notifier whether to speak Arabic. It answers false, which is why the
    // messages below are compared in English.
    er = std::make_unique<ErTriageNotifier>(repository, [] { return false; });
  }

  // Returns a pointer into the notifier's current list, or null when the name is absent. A later
  // load or write may replace that list, so look the case up again after such a call instead of
  // keeping the pointer.
  const TriageCase* caseNamed(const QString& name) const {
    const auto& cases = er->state().cases;
    auto it = std::find_if(cases.begin(), cases.end(),
                           [&name](const TriageCase& c) { return c.patientName == name; });
    return it == cases.end() ? nullptr : &*it;
  }

  devserver::DevServer dev{devserver::DevServerOptions{0, test::LoopbackServer::testSigningKey(),
                                                       u"demo-pass"_s, std::chrono::seconds(600)}};
  std::shared_ptr<test::RecordingOutbox> outbox = std::make_shared<test::RecordingOutbox>();
  test::ScopedHaptics haptics;
  std::shared_ptr<ErTriageRepository> repository;
  std::unique_ptr<ErTriageNotifier> er;
};

TEST_F(AcuteDevServerTest, TheEmergencyDemoServesTheBoard) {
  test::await(er->loadTriageCases());
  ASSERT_EQ(er->state().errorMessage, std::nullopt);
  ASSERT_NE(caseNamed(u"Yousef Ali"_s), nullptr);
  EXPECT_EQ(caseNamed(u"Yousef Ali"_s)->level, TriageAcuityLevel::red);
  EXPECT_EQ(caseNamed(u"Yousef Ali"_s)->heartRate, 134);
  const std::size_t before = er->state().cases.size();

  TriageIntake intake;
  intake.name = u"Nadia Omar"_s;
  intake.chiefComplaint = u"Asthma attack"_s;
  intake.spo2 = 91;
  EXPECT_TRUE(test::await(er->calculateAndSubmitTriage(intake)));
  // The count grows by exactly one, so the new case is neither missing nor listed twice.
  EXPECT_EQ(er->state().cases.size(), before + 1);
  const TriageCase* added = caseNamed(u"Nadia Omar"_s);
  ASSERT_NE(added, nullptr);
  // The test sets no level on the intake; orange is what comes back for this complaint with an
  // SpO2 of 91.
  EXPECT_EQ(added->level, TriageAcuityLevel::orange);
  EXPECT_FALSE(added->isOfflineMock);

  // The id is copied because the admissions below may replace the list that added points into.
  const qint64 id = added->id;
  // A bed that is not free takes nobody, and the case keeps waiting.
  EXPECT_FALSE(test::await(er->admitPatientToIPD(u"Observation"_s, 2, id)));
  EXPECT_EQ(er->state().errorMessage, u"Bed is not available."_s);
  EXPECT_FALSE(caseNamed(u"Nadia Omar"_s)->isAdmitted());
  EXPECT_TRUE(test::await(er->admitPatientToIPD(u"Observation"_s, 1, id)));
  EXPECT_TRUE(caseNamed(u"Nadia Omar"_s)->isAdmitted());
  // The ward map shows the admitted patient in the chosen bed, beside the
  // arrival admitted before the demo started.
  const Json beds = test::await(client->get(u"hospital-stats/"_s)).body["data"]["beds"];
  // Searches the one reply fetched above, so it shows the beds as they were at that moment. An
  // unknown bed id gives an empty string, which fails the comparisons.
  const auto patientIn = [&beds](long long bedId) {
    for (const Json& bed : beds) {
      if (bed["id"] == bedId) return textOr(bed, "active_patient_name");
    }
    return QString();
  };
  EXPECT_EQ(patientIn(1), u"Nadia Omar"_s);
  EXPECT_EQ(patientIn(4), u"Ali Hassan"_s);
  // Bed 1 is now occupied too, yet the refusal speaks of the case, so an admitted case is reported
  // ahead of a taken bed.
  EXPECT_FALSE(test::await(er->admitPatientToIPD(u"Observation"_s, 1, id)));
  EXPECT_EQ(er->state().errorMessage, u"Case is already admitted."_s);
  EXPECT_TRUE(caseNamed(u"Nadia Omar"_s)->isAdmitted()) << "the refusal restores its status";

  // These two alarms go straight through the repository and their replies are read directly,
  // without passing through the notifier's state.
  EXPECT_EQ(
      textOr(test::await(repository->broadcastCodeBlue(u"CODE_BLUE"_s, u"Bay 2"_s)), "status"),
      u"success"_s);
  EXPECT_EQ(textOr(test::await(repository->dispatchBedCodeBlue(4)), "message"),
            u"🚨 CODE BLUE dispatched to bed #4"_s);

  // A registration made offline arrives with the outbox push.
  test::await(client->post(u"sync/push/"_s, Json::parse(R"({"mutations":[
      {"mutation_id":"m-er-1","entity_name":"emergency_triage","record_id":"x",
       "endpoint":"hospital/er/triage/calculate/","method":"POST",
       "operation":"INSERT","payload":{"patient_mode":"new","new_patient_name":"Queued Patient",
       "triage_level":"yellow","chief_complaint":"Burn"},"client_timestamp":"2026-03-01T09:00:00Z"}]})")));
  // The push went through the client, behind the notifier's back, so the list has to be loaded
  // again before the queued patient can appear. Its yellow level is the one sent in the payload.
  test::await(er->loadTriageCases());
  ASSERT_NE(caseNamed(u"Queued Patient"_s), nullptr);
  EXPECT_EQ(caseNamed(u"Queued Patient"_s)->level, TriageAcuityLevel::yellow);
}

}  // namespace
}  // namespace hc
