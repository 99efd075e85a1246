// The inpatient board end to end: what the notifier publishes, what reaches
// the server or the outbox, and what the cache keeps, online and offline.

#include "ipd_board_fixture.h"

#include "core/offline/write_report.h"
#include "features/inpatient/state/ipd_home_figures.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

// Each test seeds the cache or the loopback replies, runs one or more board actions to their end,
// and compares the published state with what was sent, queued and cached. Together they pin the
// order of a write: device authentication comes first, then the local change and the request, and
// only a transport failure or being offline leads to the outbox. A refusal by the server undoes
// the local change. Successful bed writes are followed by a reload, so state checked after an
// action already reflects that second step.
class IpdBoardTest : public test::IpdBoardFixture {};

TEST_F(IpdBoardTest, OfflineAdmissionMarksTheCachedBedAndQueuesIt) {
  cacheStats(Json::array({bedRow(5, "available"), bedRow(6, "available")}));
  offline = true;

  // await runs the event loop until the action ends, so every check below sees the state after the
  // reload as well.
  EXPECT_TRUE(test::await(board.admitPatient(u"p-1"_s, 5, u"Chest pain"_s)));

  // ASSERT stops the test here when nothing was queued; calling front() on an empty vector would
  // be undefined.
  ASSERT_EQ(outbox->writes.size(), 1u);
  const auto& queued = outbox->writes.front();
  EXPECT_EQ(queued.endpoint, u"hospital/admit/"_s);
  EXPECT_EQ(queued.priority, 100);
  EXPECT_EQ(queued.payload, (Json{{"offline_id", "offline-1"},
                                  {"patient_id", "p-1"},
                                  {"bed_id", 5},
                                  {"admission_reason", "Chest pain"}}));
  // Being offline skips the request altogether instead of trying it and falling back.
  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_EQ(
      device->reasons,
      QStringList{u"Security Protocol: Biometric verification required for patient admission."_s});

  const IpdBoardState& state = board.state();
  EXPECT_EQ(state.successMessage, write_texts::queued.en) << "not admitted on the server yet";
  EXPECT_FALSE(state.isLoading);
  ASSERT_EQ(state.beds.size(), 2u) << "the reload reads the cache";
  EXPECT_EQ(state.beds[0].status, BedOccupancyStatus::occupied);
  // The admission call carries only a patient id, so the cached bed gets this placeholder as its
  // patient name.
  EXPECT_EQ(state.beds[0].activePatientName, u"Admitted Patient"_s);
  // Bed 6 was not the target and must keep its status, which shows that the local change is
  // matched by bed id.
  EXPECT_EQ(state.beds[1].status, BedOccupancyStatus::available);
}

TEST_F(IpdBoardTest, RefusedAuthenticationSendsAndChangesNothing) {
  cacheStats(Json::array({bedRow(5, "available")}));
  device->answer = test::FakeDeviceAuthenticator::Answer::no;

  EXPECT_FALSE(test::await(board.admitPatient(u"p-1"_s, 5, u"Chest pain"_s)));

  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_TRUE(outbox->writes.empty());
  // The bed is still available, so authentication comes before the local marking and a refusal has
  // nothing to undo.
  EXPECT_EQ(cachedBeds()[0]["status"], "available");
  EXPECT_EQ(board.state().errorMessage,
            u"Biometric authentication required to authorize admission."_s);
  EXPECT_FALSE(board.state().isLoading);

  // A device that cannot confirm anyone blocks the write the same way, and
  // the texts follow the language.
  device->answer = test::FakeDeviceAuthenticator::Answer::platformError;
  // A second notifier on the same repository differs only in its language callback, which returns
  // true here for Arabic. The arguments are admission 7 and target bed 5.
  IpdNotifier arabicBoard(repository, [] { return true; });
  EXPECT_FALSE(test::await(arabicBoard.transferPatient(7, 5)));
  EXPECT_EQ(arabicBoard.state().errorMessage, u"مطلوب التحقق الحيوي لاعتماد النقل."_s);
  EXPECT_TRUE(outbox->writes.empty());
}

// The cases separate an answer from no usable answer. A 400 or an error envelope is the server's
// decision, so the admission fails and is not queued. A 503 counts as the server being
// unavailable, so the admission is kept for later and reported as done. Success queues nothing,
// although its text mentions syncing.
TEST_F(IpdBoardTest, OnlyATransportFailureQueuesAnAdmission) {
  const struct {
    const char* name;
    Reply reply;
    bool admitted;
    // The text expected in successMessage when `admitted` is true, and in errorMessage otherwise.
    const char* message;
  } cases[] = {
      {"400", Reply::error(400, u"Bed is not available."_s), false, "Bed is not available."},
      {"envelope error",
       Reply::json(200, {{"status", "error"}, {"message", "Patient is admitted"}}), false,
       "Patient is admitted"},
      {"envelope without a message", Reply::json(200, {{"status", "error"}}), false,
       "IPD API Error"},
      {"503", Reply::error(503, u"Maintenance"_s), true,
       "Saved on this device; it will be sent when the server answers"},
      {"success", Reply::success({{"admission_id", 31}}), true,
       "Patient admitted to bed and queued for sync."},
  };
  // The reload after an admission finds the server unreachable and reads the cache.
  server.on("GET", u"/api/hospital-stats/"_s, Reply::error(503, u"Maintenance"_s));
  // The cases share one board and outbox, so cache, writes and messages are reset first; otherwise
  // a leftover text or write from the previous case could satisfy the checks.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cacheStats(Json::array({bedRow(5, "available")}));
    outbox->writes.clear();
    board.clearMessages();
    server.once("POST", u"/api/hospital/admit/"_s, c.reply);

    EXPECT_EQ(test::await(board.admitPatient(u"p-1"_s, 5, u"Chest pain"_s)), c.admitted);

    // Comparing with a string_view compares the characters; two const char pointers would compare
    // addresses.
    EXPECT_EQ(outbox->writes.size(), c.name == std::string_view("503") ? 1u : 0u);
    const IpdBoardState& state = board.state();
    EXPECT_EQ(c.admitted ? state.successMessage : state.errorMessage, fromStd(c.message));
    EXPECT_FALSE(state.isLoading);
    // The reload always fails here, so the status comes from the local change alone: 400 ends as
    // "available", while 503 and success end as "occupied".
    EXPECT_EQ(cachedBeds()[0]["status"], c.admitted ? "occupied" : "available")
        << "a refusal takes the bed back";
  }
}

TEST_F(IpdBoardTest, LoadsFallBackToTheCacheAndKeepItWhole) {
  // Offline with nothing cached: empty lists and no error.
  offline = true;
  test::await(board.loadHospitalStats());
  EXPECT_TRUE(board.state().beds.empty());
  EXPECT_TRUE(board.state().wards.empty());
  EXPECT_EQ(board.state().errorMessage, std::nullopt);
  EXPECT_FALSE(board.state().isLoading);

  // A good reply replaces the cache; a malformed one does not.
  offline = false;
  const Json ward{{"name", "General Ward A"}, {"total_beds", 2}, {"occupied", 1}};
  server.once("GET", u"/api/hospital-stats/"_s,
              Reply::success({{"beds", Json::array({bedRow(1, "occupied"), bedRow(2, "cleaning")})},
                              {"wards", Json::array({ward})}}));
  // Both fields have the wrong type, a string and a number where lists belong, although the
  // envelope itself reports success.
  server.once("GET", u"/api/hospital-stats/"_s, Reply::success({{"beds", "none"}, {"wards", 3}}));
  // The first load takes the good reply and stores it; the second meets the malformed one and
  // falls back to what the first stored. Two beds afterwards therefore prove that the bad reply
  // did not reach the cache.
  test::await(board.loadHospitalStats());
  test::await(board.loadHospitalStats());
  EXPECT_EQ(board.state().beds.size(), 2u);
  EXPECT_EQ(board.state().wards, std::vector<Json>{ward});
  EXPECT_EQ(cachedBeds().size(), 2u);
  EXPECT_TRUE(log.contains(LogLevel::warning,
                           u"Online hospital stats fetch failed, reading offline cache"_s));

  // A cache that does not read fails the load: the lists stay as they were.
  putRows(ipd_cache::box, {{ipd_cache::hospitalStatsKey, Json{{"beds", 5}}}});
  offline = true;
  test::await(board.loadHospitalStats());
  // These are still beds 1 and 2 from the earlier loads: a failed load adds an error text but does
  // not empty the lists.
  EXPECT_EQ(board.state().beds.size(), 2u);
  EXPECT_EQ(board.state().errorMessage, u"Operating offline with cached ward layout."_s);
}

TEST_F(IpdBoardTest, EmergencyCasesThatDoNotReadAreSkippedAndNotCached) {
  // The middle case has the string "2" as its id and does not read, so three entries arrive and
  // two remain. The other two lack different fields, which shows that a missing patient or triage
  // level is tolerated.
  server.once("GET", u"/api/hospital/er/triage/"_s,
              Reply::success(Json::array({{{"id", 1}, {"patient", {{"full_name", "Mona"}}}},
                                          {{"id", "2"}},
                                          {{"id", 3}, {"triage_level", "red"}}})));
  test::await(board.loadErTriage());
  ASSERT_EQ(board.state().erCases.size(), 2u);
  EXPECT_EQ(board.state().erCases[0].patient.fullName, u"Mona"_s);
  EXPECT_EQ(board.state().erCases[1].triageLevel, u"red"_s);
  // The size is taken from the stored rows, so the skipped case is known to be dropped before
  // caching and not merely hidden on the board.
  EXPECT_EQ(storedValue(ipd_cache::box, ipd_cache::erTriageKey)->size(), 2u);

  // Offline, the cached list reads back the same.
  offline = true;
  const auto online = board.state().erCases;
  // A fresh notifier has no cases of its own, so whatever it publishes must have come from the
  // cache.
  IpdNotifier later(repository, [] { return false; });
  test::await(later.loadErTriage());
  EXPECT_EQ(later.state().erCases, online);
}

TEST_F(IpdBoardTest, OfflineRoundPutsItsLocalRowFirst) {
  // One round is already cached for ward 3, so the test can tell a row put in front from a list
  // that was replaced.
  putRows(ipd_cache::box, {{ipd_cache::wardRoundsKey(3), Json::array({{{"id", 1}}})}});
  offline = true;
  const BedsideVitals vitals{.wardId = 3,
                             .patientId = 9,
                             .temperature = 37.5,
                             .systolicBp = 120,
                             .diastolicBp = 80,
                             .pulseRate = 72,
                             .respRate = 16,
                             .oxygenSaturation = 98,
                             .notes = u"Stable"_s};

  EXPECT_TRUE(test::await(board.logBedsideVitals(vitals)));

  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, u"hospital/ward/3/rounds/"_s);
  EXPECT_EQ(outbox->writes[0].priority, 90);
  EXPECT_EQ(outbox->writes[0].payload["patient_id"], 9);
  EXPECT_EQ(outbox->writes[0].payload["temperature"], 37.5);
  // Kept as a copy because the refusal further down must leave the cache equal to exactly these
  // two rows.
  const Json rows = *storedValue(ipd_cache::box, ipd_cache::wardRoundsKey(3));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["recorded_by_name"], "Nurse");
  EXPECT_EQ(rows[0]["_is_offline"], true);
  EXPECT_EQ(rows[0]["clinical_notes"], "Stable");
  // The local row and the queued write carry the same time, so both describe one recording rather
  // than two moments.
  EXPECT_EQ(rows[0]["recorded_at"], outbox->writes[0].payload["recorded_at"]);
  ASSERT_EQ(board.state().wardRounds.size(), 2u);
  // A local row has no server id yet and takes the clock's milliseconds instead; the test clock
  // moves only when told, so the value can be compared exactly.
  EXPECT_EQ(board.state().wardRounds[0].id, clock.now().toMSecsSinceEpoch());
  EXPECT_EQ(board.state().successMessage, write_texts::queued.en);

  // A round the server refuses leaves the cached rounds as they were.
  offline = false;
  // Moving the clock gives a second local row a different id and time, so a row wrongly left
  // behind could not pass for the first one.
  clock.advance(std::chrono::seconds(1));
  server.once("POST", u"/api/hospital/ward/3/rounds/"_s, Reply::error(422, u"Bad vitals"_s));
  EXPECT_FALSE(test::await(board.logBedsideVitals(vitals)));
  EXPECT_EQ(*storedValue(ipd_cache::box, ipd_cache::wardRoundsKey(3)), rows);
  EXPECT_EQ(board.state().errorMessage, u"Bad vitals"_s);
  // Still the one write from the offline round: a 422 is an answer from the server and is not
  // queued for another try.
  EXPECT_EQ(outbox->writes.size(), 1u);
}

TEST_F(IpdBoardTest, ASuccessfulTransferKeepsItsTextAfterTheReload) {
  // The refused discharge is there to leave an error text on the board, which the later successful
  // transfer has to clear.
  device->answer = test::FakeDeviceAuthenticator::Answer::no;
  EXPECT_FALSE(test::await(board.dischargePatient(7, u"Recovered"_s)));
  EXPECT_TRUE(board.state().errorMessage);

  device->answer = test::FakeDeviceAuthenticator::Answer::yes;
  server.once("POST", u"/api/hospital/beds/transfer-patient/"_s, Reply::success({}));
  server.on("GET", u"/api/hospital-stats/"_s,
            Reply::success({{"beds", Json::array({bedRow(5, "occupied")})}}));
  EXPECT_TRUE(test::await(board.transferPatient(7, 5)));

  const auto sent = server.received("POST", u"/api/hospital/beds/transfer-patient/"_s);
  ASSERT_EQ(sent.size(), 1);
  // The id is "offline-1" even though a discharge was tried before, so the refused action never
  // took an id.
  EXPECT_EQ(
      sent[0].json(),
      (test::ServerJson{{"offline_id", "offline-1"}, {"admission_id", 7}, {"target_bed_id", 5}}));
  // The reload publishes new state after the write, yet the success text must survive it while the
  // old error goes.
  EXPECT_EQ(board.state().successMessage, u"Patient transfer requested."_s);
  EXPECT_EQ(board.state().errorMessage, std::nullopt) << "cleared by the reload";
  EXPECT_EQ(board.state().beds.size(), 1u);

  board.clearMessages();
  EXPECT_EQ(board.state().successMessage, std::nullopt);
}

TEST_F(IpdBoardTest, HomeFiguresFollowTheBoard) {
  // Holds on to the board and turns its state into four numbers, so it reads zeros until something
  // has been loaded.
  IpdHomeFigures figures(board);
  int changes = 0;
  QObject::connect(&figures, &HomeFigureSource::figuresChanged, [&changes] { ++changes; });
  EXPECT_EQ(figures.figures().counts, (std::array<qint64, 4>{0, 0, 0, 0}));

  server.on("GET", u"/api/hospital-stats/"_s,
            Reply::success({{"beds", Json::array({bedRow(1, "occupied"), bedRow(2, "available"),
                                                  bedRow(3, "occupied")})},
                            {"wards", Json::array({{{"name", "A"}}, {{"name", "B"}}})}}));
  server.on("GET", u"/api/hospital/er/triage/"_s, Reply::success(Json::array({{{"id", 4}}})));
  figures.refresh();
  // refresh() is not awaited, so the test polls. The emergency count alone could arrive while the
  // statistics are still loading, which is why a second wait follows.
  ASSERT_TRUE(test::waitUntil([&] { return figures.figures().counts[2] == 1; }));
  ASSERT_TRUE(test::waitUntil([&] { return !board.state().isLoading; }));
  // Three beds and one emergency case give the 3 and the 1; two occupied beds and two wards give
  // the two 2s.
  EXPECT_EQ(figures.figures().counts, (std::array<qint64, 4>{3, 2, 1, 2}));
  // Statistics and triage arrive by separate requests, so at least two signals are due; the exact
  // number is left open.
  EXPECT_GE(changes, 2);
}

}  // namespace
}  // namespace hc
