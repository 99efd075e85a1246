// The development server's ward demo speaks what the board expects: its
// statistics read, a free bed admits, a taken one is refused, and an
// admission pushed from the outbox lands on the board; a medication
// administration is taken only with its audit token.

#include "features/inpatient/data/barcode_administration.h"
#include "features/inpatient/data/bed_actions_repository.h"
#include "features/inpatient/data/discharge_charges.h"
#include "features/inpatient/state/inpatient_notifier.h"
#include "features/inpatient/state/ipd_notifier.h"

#include "core/network/client_fixture.h"
#include "dev_server.h"
#include "support/cache_box_fixture.h"
#include "support/fake_device_authenticator.h"
#include "support/recording_outbox.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Runs the ward repositories and notifiers against a development server started inside the test,
// and reads the results back through the board, the directory and plain requests. The constructor
// signs in over HTTP, stores both tokens in the session and builds the board last. The board
// starts unloaded, so a test that reads beds calls loadHospitalStats() first, and again after
// changing the server by a route other than the board.
class InpatientDevServerTest : public test::ClientFixture, public test::CacheBoxFixture {
 protected:
  InpatientDevServerTest() {
    auto c = config();
    c.serverAddress = dev.baseUrl();
    client = makeClient(c);
    const Json data = test::await(client->post(u"token/"_s, Json{{"username", "nurse"},
                                                                 {"password", "demo-pass"}}))
                          .body["data"];
    test::await(session.saveTokens(fromStd(data["access"].get<std::string>()),
                                   fromStd(data["refresh"].get<std::string>())));
    makeBoard();
  }

  void makeBoard() {
    // The deleter does nothing: the fixture keeps the client and only lends it here. The client
    // belongs to a base class and board to this one, so the board is destroyed first and is not
    // left with a dead client.
    WriteChannel channel{.client = std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}),
                         .outbox = outbox,
                         .session = &session,
                         .offline = [] { return false; }};
    // The last argument answers whether texts are Arabic; false keeps error messages in the
    // English that the tests compare.
    board = std::make_unique<IpdNotifier>(
        std::make_shared<IpdRepository>(std::move(channel), clock), [] { return false; });
  }

  // Searches the board's current list and gives nullptr when no bed has that number. The pointer
  // goes into that list, so look the bed up again after a load or an admission instead of keeping
  // it.
  const Bed* bedNumbered(const char* number) const {
    const auto& beds = board->state().beds;
    auto it = std::find_if(beds.begin(), beds.end(),
                           [number](const Bed& b) { return b.bedNumber == QLatin1String(number); });
    return it == beds.end() ? nullptr : &*it;
  }

  // The signer in the barcode test uses this same signing key, and the constructor logs in with
  // this password; change them together.
  devserver::DevServer dev{devserver::DevServerOptions{0, test::LoopbackServer::testSigningKey(),
                                                       u"demo-pass"_s, std::chrono::seconds(600)}};
  std::shared_ptr<test::RecordingOutbox> outbox = std::make_shared<test::RecordingOutbox>();
  test::ScopedDeviceAuthenticator device{std::make_shared<test::FakeDeviceAuthenticator>()};
  // Over the client of the development server (made in the constructor).
  std::unique_ptr<IpdNotifier> board;
};

TEST_F(InpatientDevServerTest, TheWardDemoServesTheBoard) {
  test::await(board->loadHospitalStats());
  ASSERT_EQ(board->state().errorMessage, std::nullopt);
  EXPECT_EQ(board->state().wards.size(), 3u);
  EXPECT_EQ(wardSummaryTotalBeds(board->state().wards[0]), 4);
  ASSERT_NE(bedNumbered("A-1"), nullptr);
  EXPECT_EQ(bedNumbered("A-1")->status, BedOccupancyStatus::available);
  EXPECT_EQ(bedNumbered("A-2")->status, BedOccupancyStatus::occupied);

  // The bed is read afterwards without a reload by the test, so admitPatient() has to bring the
  // board up to date itself.
  EXPECT_TRUE(test::await(
      board->admitPatient(u"demo-patient-2"_s, bedNumbered("A-1")->id, u"Observation"_s)));
  EXPECT_EQ(bedNumbered("A-1")->activePatientName, u"Mona Hassan"_s);
  EXPECT_TRUE(bedNumbered("A-1")->activeAdmissionId);

  // A-2 already has a patient. The refusal comes back as false with the reason in errorMessage,
  // and it is not kept in the outbox for a later try.
  EXPECT_FALSE(test::await(
      board->admitPatient(u"demo-patient-1"_s, bedNumbered("A-2")->id, u"Observation"_s)));
  EXPECT_EQ(board->state().errorMessage, u"Bed is not available."_s);
  EXPECT_TRUE(outbox->writes.empty());

  // An admission made offline arrives with the outbox push.
  test::await(client->post(u"sync/push/"_s, Json::parse(R"({"mutations":[
      {"mutation_id":"m-1","entity_name":"inpatient_admission","operation":"INSERT",
       "endpoint":"hospital/admit/","method":"POST",
       "payload":{"offline_id":"o-1","patient_id":"demo-patient-1","bed_id":9,
                  "admission_reason":"Sepsis"}}]})")));
  // The push went through the client directly, so the board learns of it only by loading again.
  // Bed id 9 in the payload is the bed numbered ICU-2.
  test::await(board->loadHospitalStats());
  EXPECT_EQ(bedNumbered("ICU-2")->status, BedOccupancyStatus::occupied);
  EXPECT_EQ(bedNumbered("ICU-2")->admissionReason, u"Sepsis"_s);

  const Json found =
      test::await(client->get(u"patients/search/"_s, {{u"q"_s, u"mona"_s}})).body["data"];
  ASSERT_EQ(found["results"].size(), 1u);
  EXPECT_EQ(found["results"][0]["patient_id"], "demo-patient-2");
}

TEST_F(InpatientDevServerTest, TheWardMapsBedCallsAndTheOneClickDischargeWork) {
  BedActionsRepository actions(std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}));
  test::await(board->loadHospitalStats());
  const Bed occupied = *bedNumbered("A-2");
  const ApiResponse<Json> telemetry = test::await(actions.fetchBedTelemetry(occupied.id));
  ASSERT_TRUE(telemetry.isSuccess());
  EXPECT_EQ(textOr(member(telemetry.data, "patient"), "full_name"), *occupied.activePatientName);
  EXPECT_FALSE(
      member(test::await(actions.fetchBedTelemetry(bedNumbered("A-1")->id)).data, "patient")
          .is_object());

  // A cleaning bed is sanitized; an occupied one cannot be flagged.
  EXPECT_TRUE(test::await(actions.sanitizeBed(bedNumbered("A-3")->id)).isSuccess());
  const ApiResponse<Json> refused =
      test::await(actions.toggleBedStatus(occupied.id, u"cleaning"_s));
  EXPECT_FALSE(refused.isSuccess());
  EXPECT_FALSE(refused.message.isEmpty());

  const ApiResponse<Json> charges =
      test::await(actions.fetchUnbilledCharges(*occupied.activePatientId));
  ASSERT_TRUE(charges.isSuccess());
  EXPECT_GT(chargeSummaryFromJson(charges.data).items.size(), 0u);
  EXPECT_TRUE(
      test::await(actions.requestFastDischarge(*occupied.activeAdmissionId, u"ok"_s)).isSuccess());
  // The repository calls changed the server without telling the board. A-2 went from occupied to
  // cleaning, not straight to available, while sanitizeBed() took A-3 from cleaning to available.
  test::await(board->loadHospitalStats());
  EXPECT_EQ(bedNumbered("A-2")->status, BedOccupancyStatus::cleaning);
  EXPECT_EQ(bedNumbered("A-3")->status, BedOccupancyStatus::available);
}

TEST_F(InpatientDevServerTest, BarcodeAdministrationIsTakenOnlyWithItsAuditToken) {
  test::await(board->loadHospitalStats());
  // The bed whose patient the nursing station can file vitals for.
  const Bed* numbered = bedNumbered("B-4");
  ASSERT_NE(numbered, nullptr);
  EXPECT_EQ(numbered->activePatientId, u"1042"_s);
  ASSERT_TRUE(numbered->activeAdmissionId);
  const qint64 admission = *numbered->activeAdmissionId;
  const std::shared_ptr<ApiClient> shared(client.get(), [](ApiClient*) {});
  BarcodeAdministrationRepository signer(shared, test::LoopbackServer::testSigningKey(),
                                         appClock());
  EXPECT_EQ(test::await(signer.postBarcodeAdministration(admission, u"00123"_s))["status"],
            "success");
  // A barcode the server turns down is answered with status error and a message; it does not
  // throw, unlike the wrong key below.
  const Json expired = test::await(signer.postBarcodeAdministration(admission, u"99912"_s));
  EXPECT_EQ(expired["status"], "error");
  EXPECT_FALSE(textOr(expired, "message").isEmpty());

  // The client and admission are the signer's, and the barcode is the one accepted above, so the
  // key alone accounts for the 403.
  BarcodeAdministrationRepository forger(shared, "another key", appClock());
  try {
    test::await(forger.postBarcodeAdministration(admission, u"00123"_s));
    // Reached only if the call returns normally; without it the test would pass when nothing is
    // thrown.
    ADD_FAILURE() << "a token under another key was taken";
  } catch (const ApiClientError& e) {
    EXPECT_EQ(e.status(), 403);
  }
}

TEST_F(InpatientDevServerTest, TheDirectoryListsTheAdmittedPatientsByNameAndWard) {
  WriteChannel channel{.client = std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}),
                       .outbox = outbox,
                       .session = &session,
                       .offline = [] { return false; }};
  InpatientNotifier inpatients(std::make_shared<InpatientDirectoryRepository>(std::move(channel)),
                               [] { return false; });
  test::await(inpatients.loadDirectory(u"mona"_s, QString()));
  ASSERT_EQ(inpatients.state().inpatients.size(), 1u);
  EXPECT_EQ(inpatients.state().inpatients[0]["bed_number"], "A-2");
  const Json admission = inpatients.state().inpatients[0]["id"];
  ASSERT_TRUE(admission.is_number_integer());
  test::await(inpatients.loadChart(admission.get<qint64>()));
  ASSERT_TRUE(inpatients.state().chart.has_value());
  EXPECT_EQ((*inpatients.state().chart)["patient"]["full_name"], "Mona Hassan");
  EXPECT_EQ((*inpatients.state().chart)["bed_number"], "A-2");
  // Each test has its own server, so the ICU-2 admission made in the first test is absent and
  // ICU-1 is the sole match.
  test::await(inpatients.loadDirectory(QString(), u"icu"_s));
  ASSERT_EQ(inpatients.state().inpatients.size(), 1u);
  EXPECT_EQ(inpatients.state().inpatients[0]["bed_number"], "ICU-1");
}

}  // namespace
}  // namespace hc
