// Opening a visit: the local read, the load from the server and how a
// workspace is applied, the holder's ten minutes, and the open visit that
// other areas see.

#include "clinical_workspace_fixture.h"

#include "features/clinical/state/clinical_workspace_provider.h"

#include <chrono>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Checks what a visit's notifier shows from local storage when it is made, what a load does to its
// state and its stored copy, and how the provider holds, drops and publishes visits. This
// workspace serves as stored copy, as server reply and as expected value, and variants of it with
// one broken part must be refused. The visit is 7 and its record is 70, so a mix-up of the two
// shows. Boxes have to be filled before the notifier is made, because it reads them at that
// moment.
ServerJson fullWorkspace() {
  return parseJson(R"({
    "record": {"id": 70, "primary_diagnosis": "Asthma", "treatment_notes": "Inhaler"},
    "patient": {"patient_id": "p-9", "full_name": "Mona Hassan", "allergies": "Penicillin"},
    "vitals": {"appointment_id": 7, "systolic_bp": 135, "diastolic_bp": 88, "spo2": 96},
    "macros": {"treatment_notes": [{"id": 3, "en": "Rest", "ar": "راحة"}], "notes": "ignored"},
    "prescriptions": [{"id": 11}], "lab_orders": [{"id": 12}], "radiology_orders": [],
    "procedures": [{"id": 14}], "device_orders": [], "referrals": [{"id": 16}],
    "past_records": [{"id": 60, "primary_diagnosis": "Flu"}]})");
}

class WorkspaceNotifierTest : public test::ClinicalWorkspaceFixture {};

// --- the local read ---------------------------------------------------------

TEST_F(WorkspaceNotifierTest, AVisitInNeitherBoxStartsEmpty) {
  auto& workspace = makeNotifier(7);
  EXPECT_EQ(workspace.state(), ClinicalWorkspaceState{});
  // The visit counts as open as soon as its notifier exists, but there is nothing to find until it
  // has data.
  EXPECT_FALSE(consultations.find(7).has_value());
  EXPECT_TRUE(consultations.isOpen(7));
}

TEST_F(WorkspaceNotifierTest, ACachedRowOpensTheVisitWithWhatItHasAndInventsNothing) {
  // A row is chosen by its id, not by its appointment_id: the first row has appointment 7 but id 5
  // and is passed over, the text entry is skipped, and the third matches although its id is the
  // text "7".
  cache().put(u"appointments"_s, parseJson(R"([
      {"id": 5, "appointment_id": 7, "patient_name": "Wrong row"},
      "not a row",
      {"id": "7", "chief_complaint": "Cough", "patient_id": 31, "patient_name": "Ali",
       "patient_phone": "777", "vitals_pulse_rate": 88, "vitals_temperature": 38.2}])"));

  auto& workspace = makeNotifier(7);

  const ClinicalWorkspaceState& state = workspace.state();
  ASSERT_TRUE(state.record.has_value());
  // The one complaint fills both the diagnosis and the history of the provisional record.
  EXPECT_EQ((*state.record)["primary_diagnosis"], "Cough");
  EXPECT_EQ((*state.record)["history_of_present_illness"], "Cough");
  EXPECT_EQ((*state.record)["id"], 7);
  EXPECT_EQ(state.patient, parseJson(R"({"id": 31, "patient_id": 31, "full_name": "Ali",
                                         "phone": "777"})"));
  ASSERT_TRUE(state.vitals.has_value());
  EXPECT_EQ(state.vitals->pulseRate, 88);
  EXPECT_EQ(state.vitals->temperature, 38.2);
  // Readings that the row lacks stay unset instead of becoming zero, so they cannot pass for
  // measurements.
  EXPECT_EQ(state.vitals->systolicBp, std::nullopt);
  EXPECT_EQ(state.vitals->spo2, std::nullopt);
  EXPECT_EQ(state.vitals->appointmentId, 7);
  // With no real record yet, the visit's own number is published as the record's, and the
  // patient's number 31 becomes text.
  EXPECT_EQ(consultations.find(7),
            (OpenConsultation{
                .appointmentId = 7, .recordId = 7, .patientId = u"31"_s, .patientName = u"Ali"_s}));
}

TEST_F(WorkspaceNotifierTest, AStoredWorkspaceWinsOverTheCachedRow) {
  storeClinicalWorkspace(7, fullWorkspace());
  cache().put(u"appointments"_s, parseJson(R"([{"id": 7, "chief_complaint": "Cough"}])"));

  auto& workspace = makeNotifier(7);

  EXPECT_EQ(workspace.state().record, fullWorkspace()["record"]);
  // The cached row has no past records, so this one can only come from the stored workspace.
  EXPECT_EQ(workspace.state().pastRecords.size(), 1u);
}

TEST_F(WorkspaceNotifierTest, AStoredWorkspaceThatCannotBeAppliedIsLoggedAndLeavesTheStateEmpty) {
  ServerJson broken = fullWorkspace();
  // One list of the wrong type spoils the whole workspace: the valid record and patient beside it
  // are not applied either.
  broken["prescriptions"] = "none";
  storeClinicalWorkspace(7, broken);

  auto& workspace = makeNotifier(7);

  EXPECT_EQ(workspace.state(), ClinicalWorkspaceState{});
  const QStringList warnings = log.messages(LogLevel::warning);
  ASSERT_FALSE(warnings.isEmpty());
  EXPECT_TRUE(warnings.last().startsWith(u"Instant memory hydration skipped: "_s));
}

// --- loading ----------------------------------------------------------------

TEST_F(WorkspaceNotifierTest, ALoadedWorkspaceIsAppliedStoredAndReadBackOffline) {
  server.on("GET", workspaceUrl(7), Reply::success(fullWorkspace()));
  auto& online = makeNotifier(7);
  test::await(online.loadWorkspace());

  const ClinicalWorkspaceState& state = online.state();
  EXPECT_EQ(state.record, fullWorkspace()["record"]);
  EXPECT_EQ(state.vitals->bp, u"135/88"_s);
  // The "notes" entry is text and not a list, so it is left out of the state. The stored copy
  // below still has it, since the reply is stored as it came.
  EXPECT_EQ(state.macros,
            parseJson(R"({"treatment_notes": [{"id": 3, "en": "Rest", "ar": "راحة"}]})"));
  EXPECT_EQ(state.prescriptions.size(), 1u);
  EXPECT_EQ(state.labOrders.size(), 1u);
  EXPECT_EQ(state.procedures.size(), 1u);
  EXPECT_EQ(state.referrals.size(), 1u);
  EXPECT_EQ(state.pastRecords.size(), 1u);
  EXPECT_EQ(storedClinicalWorkspace(7), fullWorkspace());
  const auto requests = server.received("GET", workspaceUrl(7));
  ASSERT_EQ(requests.size(), 1);

  // Later, without the server: the next notifier of the visit shows the same.
  const ClinicalWorkspaceState loaded = state;
  server.on("GET", workspaceUrl(7), Reply::drop());
  // Destroys the first notifier and the state that the reference above points into, which is why
  // the state was copied first.
  notifiers.clear();
  auto& offlineCopy = makeNotifier(7);
  test::await(offlineCopy.loadWorkspace());
  EXPECT_EQ(offlineCopy.state(), loaded);
}

TEST_F(WorkspaceNotifierTest, MissingPartsOfAReplyKeepVitalsEmptyMacrosAndClearTheRecord) {
  server.once("GET", workspaceUrl(7), Reply::success(fullWorkspace()));
  auto& workspace = makeNotifier(7);
  test::await(workspace.loadWorkspace());
  const ClinicalWorkspaceState before = workspace.state();

  // This reply has a patient and nothing else. The earlier vitals survive it, but record and
  // macros become empty objects and the order lists become empty, so a missing part does not mean
  // "unchanged" for those.
  server.once("GET", workspaceUrl(7), Reply::success({{"patient", fullWorkspace()["patient"]}}));
  test::await(workspace.loadWorkspace());

  const ClinicalWorkspaceState& after = workspace.state();
  EXPECT_EQ(after.vitals, before.vitals);
  EXPECT_EQ(after.macros, Json::object());
  EXPECT_EQ(after.record, Json::object());
  EXPECT_EQ(after.patient, before.patient);
  EXPECT_TRUE(after.prescriptions.empty());
  EXPECT_TRUE(after.pastRecords.empty());
}

TEST_F(WorkspaceNotifierTest, RepliesThatCannotBeAppliedChangeNothingAndAreNotStored) {
  // Starting from a full workspace makes "nothing changed" visible; from an empty state a wrongly
  // cleared one would look the same.
  storeClinicalWorkspace(7, fullWorkspace());
  auto& workspace = makeNotifier(7);
  const ClinicalWorkspaceState before = workspace.state();

  ServerJson listAsRecord = fullWorkspace();
  listAsRecord["record"] = ServerJson::array({1});
  ServerJson macroNotAMap = fullWorkspace();
  macroNotAMap["macros"] = {{"treatment_notes", {"Rest"}}};
  // In the error inside 200 the data itself is complete and valid, so the status field alone has
  // to cause the refusal.
  const std::vector<std::pair<const char*, Reply>> replies{
      {"a record that is a list", Reply::success(listAsRecord)},
      {"a macro that is not a map", Reply::success(macroNotAMap)},
      {"data that is not a map", Reply::success(ServerJson::array())},
      {"an error inside 200", Reply::json(200, {{"status", "error"}, {"data", fullWorkspace()}})},
      {"a server error", Reply::error(500, u"down"_s)},
  };
  for (const auto& [name, reply] : replies) {
    SCOPED_TRACE(name);
    server.once("GET", workspaceUrl(7), reply);
    test::await(workspace.loadWorkspace());
    EXPECT_EQ(workspace.state(), before);
    EXPECT_EQ(storedClinicalWorkspace(7), fullWorkspace());
  }
}

// --- the holder -------------------------------------------------------------

class WorkspaceProviderTest : public test::ClinicalWorkspaceFixture {
 protected:
  WorkspaceProviderTest() {
    server.on("GET", workspaceUrl(7), Reply::success(fullWorkspace()));
    testing::installClinicalWorkspaceProvider(
        makeClinicalWorkspaceProvider([this] { return dependencies(); }));
  }
  void TearDown() override {
    // The provider goes first, because its notifiers hold the repository and the client, and the
    // base teardown waits until the fixture is the last holder of both.
    testing::installClinicalWorkspaceProvider(nullptr);
    ClinicalWorkspaceFixture::TearDown();
  }

  qsizetype loads() const { return server.received("GET", workspaceUrl(7)).size(); }
};

TEST_F(WorkspaceProviderTest, AVisitIsHeldTenMinutesThenGoesWhenNothingWatchesIt) {
  auto screen = std::make_unique<QObject>();
  ClinicalWorkspaceNotifier* first = &clinicalWorkspaceProvider().watch(7, screen.get());
  ASSERT_TRUE(test::waitUntil([&] { return first->state().record.has_value(); }));
  EXPECT_EQ(loads(), 1);

  // Closed and opened again within the ten minutes: the same notifier, as it
  // was left, and no new load.
  screen.reset();
  // Moves no time, but gives work that is due at once after the screen's end a chance to run
  // before the long step.
  clock.advance(0ms);
  clock.advance(kClinicalWorkspaceHold - 1s);
  auto reopened = std::make_unique<QObject>();
  EXPECT_EQ(&clinicalWorkspaceProvider().watch(7, reopened.get()), first);
  // The condition is never true, so this just runs the event loop for 50 ms, time for an unwanted
  // second request to arrive.
  test::waitUntil([] { return false; }, 50ms);
  EXPECT_EQ(loads(), 1);

  // Past the ten minutes it stays while watched, and goes once it is not.
  clock.advance(2s);
  EXPECT_EQ(clinicalWorkspaceProvider().peek(7), first);
  // Reopening did not start a new hold: let go at ten minutes and one second, the notifier is
  // dropped at once.
  reopened.reset();
  clock.advance(0ms);
  EXPECT_EQ(clinicalWorkspaceProvider().peek(7), nullptr);
  EXPECT_FALSE(consultations.isOpen(7));

  ClinicalWorkspaceNotifier& fresh = clinicalWorkspaceProvider().read(7);
  EXPECT_EQ(fresh.state().record, fullWorkspace()["record"]);  // from the stored copy
  // Making the notifier through the provider also starts a load, the second request after the one
  // at the first opening.
  EXPECT_TRUE(test::waitUntil([&] { return loads() == 2; }));
}

// --- the open visit other areas see ------------------------------------------

TEST_F(WorkspaceProviderTest, AnAppliedVisitIsPublishedAndAReloadRequestLoadsItAgain) {
  std::vector<OpenConsultation> published;
  QObject::connect(&consultations, &OpenConsultations::published, &consultations,
                   [&](const OpenConsultation& visit) { published.push_back(visit); });
  auto screen = std::make_unique<QObject>();
  clinicalWorkspaceProvider().watch(7, screen.get());
  ASSERT_TRUE(test::waitUntil([&] { return !published.empty(); }));

  // Here the record's own number 70 is published, unlike a visit known from a cached row, which
  // uses the visit's number.
  const OpenConsultation expected{
      .appointmentId = 7, .recordId = 70, .patientId = u"p-9"_s, .patientName = u"Mona Hassan"_s};
  EXPECT_EQ(published.back(), expected);
  EXPECT_EQ(consultations.find(7), expected);

  EXPECT_TRUE(consultations.requestReload(7));
  EXPECT_TRUE(test::waitUntil([&] { return loads() == 2; }));

  // Visit 8 is not open, so the request is turned down and no load starts for it.
  EXPECT_FALSE(consultations.requestReload(8));
  test::waitUntil([] { return false; }, 50ms);
  EXPECT_TRUE(server.received("GET", workspaceUrl(8)).isEmpty());
}

}  // namespace
}  // namespace hc
