// The emergency board end to end: what the notifier publishes, what reaches
// the server or the outbox, and what the cache keeps, online and offline.

#include "er_board_fixture.h"

#include "core/offline/write_report.h"
#include "support/recording_haptics.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

class ErTriageNotifierTest : public test::ErBoardFixture {
 protected:
  // Only the oxygen saturation decides the level here, as the other readings are fixed: 89 makes
  // the case red and is queued at priority 100, while 98 is queued at 90.
  static TriageIntake intake(const char* name, std::optional<int> spo2) {
    TriageIntake in;
    in.chiefComplaint = u"Chest pain"_s;
    in.name = QString::fromUtf8(name);
    in.phone = u"777123"_s;
    in.age = u"45y"_s;
    in.bloodPressure = u"120/80"_s;
    in.heartRate = 80;
    in.respiratoryRate = 16;
    in.spo2 = spo2;
    in.temperature = 37.0;
    return in;
  }
};

TEST_F(ErTriageNotifierTest, LoadsSortsAndSkipsAMalformedCase) {
  // Five entries go in and four cases come out: the bare text is dropped without failing the load.
  // One status is written "Admitted" with a capital, which still has to count as admitted.
  serveCases(Json::array({caseRow(1, "green", "Ali", "2026-03-01T09:01:00"), "not a case",
                          caseRow(2, "red", "Mona", "2026-03-01T09:20:00"),
                          caseRow(3, "red", "Omar", "2026-03-01T09:05:00", "Admitted"),
                          caseRow(4, "red", "Sara", "2026-03-01T09:10:00")}));

  test::await(er.loadTriageCases());

  const ErBoardState& state = er.state();
  EXPECT_EQ(state.errorMessage, std::nullopt);
  EXPECT_FALSE(state.isLoading);
  EXPECT_EQ(state.lastSyncedAt, clock.now());
  // The state keeps the server's order; sorting and filtering happen in visibleCases(), where
  // 09:10 comes before 09:20 among the red cases.
  EXPECT_EQ(caseIds(state.cases), (std::vector<qint64>{1, 2, 3, 4}));
  // Waiting: red by arrival, then green; the admitted case is hidden.
  EXPECT_EQ(caseIds(state.visibleCases()), (std::vector<qint64>{4, 2, 1}));
  ASSERT_TRUE(cachedCases().is_array());
  // The entry that could not be read is left out of the cache as well, so it does not come back
  // with the next offline load.
  EXPECT_EQ(cachedCases().size(), 4u);
  EXPECT_EQ(cachedCases()[0]["patient_name"], "Ali");
}

TEST_F(ErTriageNotifierTest, AFailedLoadShowsTheCacheAndKeepsTheSyncTime) {
  cacheCases(Json::array({caseRow(9, "orange", "Cached", "2026-03-01T08:00:00")}));
  // Data that is an object instead of a list fails the read.
  server.once("GET", u"/api/hospital/er/triage/"_s, Reply::success(Json{{"id", 1}}));

  test::await(er.loadTriageCases());

  EXPECT_EQ(caseIds(er.state().cases), (std::vector<qint64>{9}));
  EXPECT_TRUE(er.state().errorMessage.has_value());
  // Showing cached rows after a failure is not a sync, so the time stays unset even though the
  // board has a case.
  EXPECT_EQ(er.state().lastSyncedAt, std::nullopt);
  EXPECT_FALSE(er.state().isLoading);

  // Offline, the cache answers and counts as a sync.
  offline = true;
  test::await(er.loadTriageCases());
  EXPECT_EQ(caseIds(er.state().cases), (std::vector<qint64>{9}));
  EXPECT_EQ(er.state().errorMessage, std::nullopt);
  EXPECT_EQ(er.state().lastSyncedAt, clock.now());
  // Still the one request from the first load: the offline load did not try the server.
  EXPECT_EQ(server.received("GET", u"/api/hospital/er/triage/"_s).size(), 1);
}

TEST_F(ErTriageNotifierTest, OfflineRegistrationIsFirstInListAndCacheAndQueuedOnce) {
  test::ScopedHaptics haptics;
  cacheCases(Json::array({caseRow(9, "orange", "Older", "2026-03-01T08:00:00")}));
  offline = true;
  test::await(er.loadTriageCases());

  // A saturation of 89 is computed as red on the device, which leads to the heavy impact and to
  // priority 100 below.
  EXPECT_TRUE(test::await(er.calculateAndSubmitTriage(intake("Mona", 89))));

  const ErBoardState& state = er.state();
  ASSERT_EQ(state.cases.size(), 2u);
  const TriageCase& local = state.cases.front();
  EXPECT_EQ(local.level, TriageAcuityLevel::red);
  EXPECT_EQ(local.patientName, u"Mona"_s);
  EXPECT_EQ(local.patientId, u"offline-1"_s);
  // The server has given no id yet, so the case takes the clock's milliseconds as its own; the
  // fake clock makes that value exact.
  EXPECT_EQ(local.id, clock.now().toMSecsSinceEpoch());
  EXPECT_TRUE(local.isOfflineMock);
  EXPECT_EQ(state.successMessage, write_texts::queued.en) << "not registered on the server yet";
  EXPECT_FALSE(state.isSubmitting);
  EXPECT_EQ(haptics->played, std::vector<HapticKind>{HapticKind::heavyImpact});

  ASSERT_EQ(cachedCases().size(), 2u);
  // The new case is written ahead of the older one in the cache too, so an offline reload would
  // show the same order.
  EXPECT_EQ(cachedCases()[0]["patient_name"], "Mona");
  EXPECT_EQ(cachedCases()[0]["_is_offline_mock"], true);

  ASSERT_EQ(outbox->writes.size(), 1u);
  const auto& queued = outbox->writes[0];
  EXPECT_EQ(queued.endpoint, u"hospital/er/triage/calculate/"_s);
  EXPECT_EQ(queued.priority, 100);
  EXPECT_EQ(queued.payload["triage_level"], "red");
  EXPECT_EQ(queued.payload["new_patient_age"], "45y");
  // The same id as the local case's patientId above. The fixture counts up with each id it hands
  // out, so this also shows that only one was drawn for the whole registration.
  EXPECT_EQ(queued.payload["offline_id"], "offline-1");
  // Takes in every method and path, so neither the load nor the registration reached the server.
  EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(ErTriageNotifierTest, ARefusedRegistrationLeavesListAndCache) {
  serveCases(Json::array({caseRow(9, "orange", "Older", "2026-03-01T08:00:00")}));
  test::await(er.loadTriageCases());
  // The refusal arrives with HTTP 200 and an error status in the body. It is an answer, so it must
  // not be queued: sending it again later would only repeat a registration the server has turned
  // down.
  server.on("POST", u"/api/hospital/er/triage/calculate/"_s,
            Reply::json(200, {{"status", "error"}, {"message", "Duplicate arrival"}}));

  EXPECT_FALSE(test::await(er.calculateAndSubmitTriage(intake("Mona", 98))));

  EXPECT_EQ(caseIds(er.state().cases), (std::vector<qint64>{9}));
  // The cache must not keep a row for Mona either, or the refused case would show up again at the
  // next offline load.
  EXPECT_EQ(cachedCases().size(), 1u);
  EXPECT_EQ(er.state().errorMessage, u"Duplicate arrival"_s);
  EXPECT_EQ(er.state().successMessage, std::nullopt);
  EXPECT_FALSE(er.state().isSubmitting);
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(ErTriageNotifierTest, AnUnansweredRegistrationIsQueuedAndAnAnsweredOneReloads) {
  serveCases(Json::array());
  // A 503 is handled like no answer at all: the call still reports true and the write goes to the
  // outbox, unlike the refusals elsewhere in this file.
  server.once("POST", u"/api/hospital/er/triage/calculate/"_s, Reply::error(503, u"busy"_s));
  EXPECT_TRUE(test::await(er.calculateAndSubmitTriage(intake("Mona", 98))));
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].priority, 90);
  EXPECT_EQ(er.state().successMessage, write_texts::queued.en);
  EXPECT_EQ(er.state().cases.size(), 1u) << "the queued case stays on the board";

  // Posted: the board reloads and shows the server's list.
  serveCases(Json::array({caseRow(31, "green", "Mona", "2026-03-01T09:00:00")}));
  // From here the same path answers with success; the 503 above was set for one request only.
  server.on("POST", u"/api/hospital/er/triage/calculate/"_s,
            Reply::success(caseRow(31, "green", "Mona", "2026-03-01T09:00:00")));
  EXPECT_TRUE(test::await(er.calculateAndSubmitTriage(intake("Mona", 98))));
  // Only case 31 is left: the reload replaces the whole list, including the case queued in the
  // first half.
  EXPECT_EQ(caseIds(er.state().cases), (std::vector<qint64>{31}));
  EXPECT_EQ(er.state().successMessage, u"Triage Acuity [GREEN] registered successfully."_s);
  // Still the single write from the first half, so an answered registration is not queued as well.
  EXPECT_EQ(outbox->writes.size(), 1u);
}

TEST_F(ErTriageNotifierTest, OfflineAdmissionMarksTheCaseAndQueuesAtPriority100) {
  cacheCases(Json::array({caseRow(9, "orange", "Older", "2026-03-01T08:00:00")}));
  offline = true;
  test::await(er.loadTriageCases());

  // The bed comes before the case: 5 is the bed and 9 the case. Swapped numbers would still
  // compile, and the endpoint and bed_id below would then fail.
  EXPECT_TRUE(test::await(er.admitPatientToIPD(u"[ER Transfer]: Fall"_s, 5, 9)));

  EXPECT_TRUE(er.state().cases[0].isAdmitted());
  EXPECT_EQ(cachedCases()[0]["status"], "admitted");
  EXPECT_EQ(er.state().successMessage, write_texts::queued.en);
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, u"hospital/er/triage/9/admit/"_s);
  EXPECT_EQ(outbox->writes[0].priority, 100);
  // The payload is compared as a whole, so an additional key fails too. The doctor is sent as an
  // explicit null, and the offline id belongs to the write, since the case itself came from the
  // cache.
  EXPECT_EQ(outbox->writes[0].payload, (Json{{"bed_id", 5},
                                             {"admitting_diagnosis", "[ER Transfer]: Fall"},
                                             {"admitting_doctor_id", nullptr},
                                             {"offline_id", "offline-1"}}));
}

TEST_F(ErTriageNotifierTest, ARefusedAdmissionRestoresTheStatus) {
  // Starts from "in_treatment" and not from "waiting", so a rollback that simply reset the case to
  // waiting would be noticed.
  serveCases(Json::array({caseRow(9, "orange", "Older", "2026-03-01T08:00:00", "in_treatment")}));
  test::await(er.loadTriageCases());
  server.on("POST", u"/api/hospital/er/triage/9/admit/"_s,
            Reply::error(400, u"Bed is not available."_s));

  EXPECT_FALSE(test::await(er.admitPatientToIPD(u"Fall"_s, 5, 9)));

  EXPECT_EQ(er.state().cases[0].status, u"in_treatment"_s);
  // The cached row has to be put back together with the state; otherwise the next offline load
  // would show the patient as admitted.
  EXPECT_EQ(cachedCases()[0]["status"], "in_treatment");
  EXPECT_EQ(er.state().errorMessage, u"Bed is not available."_s);
  EXPECT_FALSE(er.state().isSubmitting);
  EXPECT_TRUE(outbox->writes.empty());
}

}  // namespace
}  // namespace hc
