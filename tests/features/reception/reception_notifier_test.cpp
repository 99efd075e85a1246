// The front desk's notifier over its real repositories: the loopback server,
// a hub on loopback ports, the local patient store and a sync engine that
// keeps registrations in the outbox.

#include "front_desk_fixture.h"

#include "core/i18n/locale_notifier.h"
#include "core/offline/sync_queue_record.h"
#include "features/reception/state/reception_home_figures.h"
#include "features/reception/state/reception_provider.h"

#include "store/box.h"

#include <QSignalSpy>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Drives the notifier that the fixture builds and checks three things: its state, the requests the
// loopback server received and the writes left in the outbox. The constructor gives the server
// standing replies for the queue, the tasks, the shift and the doctors, and a test replaces one by
// calling server.on again for the same path. Tests await a notifier call and then read state().
// The order of steps matters, since replies, state and recorded requests carry over from one step
// to the next within a test.
class ReceptionNotifierTest : public test::FrontDeskFixture {
 protected:
  // The counts here are the numbers later tests expect: one current row, one waiting row, a total
  // of 2, one task, shift 3 and one doctor. Changing a reply changes those tests too.
  ReceptionNotifierTest() {
    server.on("GET", "/api/queue/live/",
              Reply::success({{"current", {{{"id", 1}, {"status", "with_doctor"}}}},
                              {"waiting", {{{"id", 2}, {"status", "waiting"}}}},
                              {"total", 2}}));
    server.on("GET", "/api/queue/tasks/", Reply::success({{{"id", 9}, {"task_type", "fee"}}}));
    server.on("GET", "/api/hospital/cashier/shifts/", Reply::success({{"id", 3}}));
    server.on("GET", "/api/catalog/doctors/", Reply::success({{{"id", 5}, {"full_name", "Dr"}}}));
  }

  // Reads through notifier, so it can't be used once a test has reset that pointer. It hands out a
  // reference; a test that compares before and after an action has to take a copy first.
  const ReceptionState& state() const { return notifier->state(); }

  // The outbox records of patient inserts.
  std::vector<SyncQueueRecordPtr> queuedPatients() {
    // Collects whatever sync records the box holds, without looking at entity or method. That is
    // why the registration test checks both on the records it gets back.
    std::vector<SyncQueueRecordPtr> records;
    for (const store::Value& v : storage().coreBox(core_boxes::syncQueueRecords).box().values()) {
      // A value that holds no SyncQueueRecord gives a null pointer here and is passed over.
      if (auto r = v.object<SyncQueueRecord>()) records.push_back(r);
    }
    return records;
  }
};

// The hub's start and stop are counted by the fixture, so the test can tell that one initialize
// gives one start and that destroying the notifier gives the matching stop.
TEST_F(ReceptionNotifierTest, InitializeStartsTheHubAndLoadsEverythingDisposalStopsIt) {
  std::vector<bool> loading;
  // Notes isLoading at every state change, because the final state alone could not show that
  // loading was ever switched on.
  QObject::connect(notifier.get(), &ReceptionNotifier::stateChanged,
                   [&](const ReceptionState& s) { loading.push_back(s.isLoading); });
  test::await(notifier->initialize());
  EXPECT_EQ(hubStarts, 1);
  EXPECT_EQ(state().current.size(), 1u);
  EXPECT_EQ(state().waiting.size(), 1u);
  EXPECT_EQ(state().total, 2);
  EXPECT_EQ(state().pendingTasks.size(), 1u);
  EXPECT_EQ(state().activeShift, (Json{{"id", 3}}));
  EXPECT_EQ(state().doctors.size(), 1u);
  // How many changes lie between is left open, since several loads report into the same state.
  // Only the first (loading) and the last (done) are fixed. The size check also keeps front() and
  // back() off an empty vector.
  ASSERT_GE(loading.size(), 2u);
  EXPECT_TRUE(loading.front());
  EXPECT_FALSE(loading.back());
  EXPECT_FALSE(state().isLoading);

  EXPECT_EQ(hubStops, 0);
  notifier.reset();
  EXPECT_EQ(hubStops, 1);

  // A notifier that never started the hub leaves it alone.
  makeNotifier().reset();
  // The count stays at 1 although a second notifier was just destroyed: stopping depends on having
  // started, not on destruction alone.
  EXPECT_EQ(hubStops, 1);
}

// A reply can arrive with success and still not fit the state. The rows on screen must then
// survive whole, with no half of the new reply mixed in.
TEST_F(ReceptionNotifierTest, AQueueThatCannotBeAppliedIsReportedAndTheQueueShownStays) {
  // Loads a good queue first, so there is something to lose: one current row, one waiting row and
  // a total of 2.
  test::await(notifier->loadLiveQueue());
  const ReceptionState before = state();
  // The total comes as the text "3" instead of a number, and current is empty. Had any of it been
  // taken over, the comparison with the copy below would fail.
  server.on("GET", "/api/queue/live/",
            Reply::success({{"current", ServerJson::array()}, {"total", "3"}}));
  test::await(notifier->loadLiveQueue());
  EXPECT_EQ(state(), before);
  EXPECT_TRUE(log.contains(LogLevel::error, u"Failed to load queue"_s));
}

// Registers four patients, the seed and three from the table, then searches among them. The
// searches rely on exactly these rows, so a new registration can change the expected names further
// down.
TEST_F(ReceptionNotifierTest, RegistrationAndSearchUseTheLocalStoreOnly) {
  // A row already on screen stays after every new one.
  test::await(notifier->registerPatient({{"full_name", "Seed"}, {"phone", "700"}}));

  struct Registration {
    Json form;
    std::optional<int> storedAge;
  };
  // The forms differ in how the age arrives: the text "42" is stored as 42, the text "abc" as no
  // age at all, and the number 30 as it is. An unreadable age doesn't stop the registration.
  const std::vector<Registration> registrations{
      {{{"full_name", "Ali Hassan"}, {"phone", "777100"}, {"age", "42"}}, 42},
      {{{"full_name", "MONA ALIYU"}, {"phone", "777200"}, {"age", "abc"}, {"gender", "F"}},
       std::nullopt},
      {{{"full_name", "Khaled"}, {"phone", "777300"}, {"national_id", "NID-ALI-9"}, {"age", 30}},
       30},
  };
  for (const Registration& r : registrations) {
    SCOPED_TRACE(r.form.dump());
    const std::vector<Json> before = state().searchResults;
    const WriteOutcome outcome = test::await(notifier->registerPatient(r.form));
    ASSERT_TRUE(outcome.isQueued());
    // Checked with ASSERT because the comparison two lines down starts at the second row and needs
    // that many rows to exist.
    ASSERT_EQ(state().searchResults.size(), before.size() + 1);
    EXPECT_EQ(state().searchResults.front(), outcome.reply);
    // The new patient goes to the front and the older rows keep their order behind it. After Seed
    // and Ali, registering Mona gives Mona, Ali, Seed.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), state().searchResults.begin() + 1));
    EXPECT_EQ(outcome.reply["id"], outcome.reply["patient_id"]);
    // A form without a gender is stored as "M"; only Mona's form names one, "F".
    EXPECT_EQ(outcome.reply["gender"], r.form.value("gender", "M"));
    const QString id = textFormQ(outcome.reply["patient_id"]);
    EXPECT_EQ(patientSsotRepository().find(id)->age, r.storedAge);
  }
  // Each one waits in the outbox as a patient insert.
  const auto queued = queuedPatients();
  // Four records: the three from the table and the seed registered before them.
  ASSERT_EQ(queued.size(), 4u);
  for (const SyncQueueRecordPtr& record : queued) {
    EXPECT_EQ(pushedEntityName(*record), u"patient"_s);
    EXPECT_EQ(operationForMethod(record->method), u"INSERT"_s);
    EXPECT_EQ(record->priority, 90);
  }

  struct Search {
    const char* query;
    std::vector<std::string> names;
  };
  // Expected names stand in the order of registration, not in the newest-first order that the list
  // shows after registering. "7772" fits 777200 alone, as the other phones begin 7771, 7773 and
  // 700.
  const std::vector<Search> searches{
      {" a ", {}},                                         // too short: the store is not read
      {"  ALI ", {"Ali Hassan", "MONA ALIYU", "Khaled"}},  // any case; Khaled by his national id
      {"nid-ali", {"Khaled"}},                             // a national id only
      {"7772", {"MONA ALIYU"}},                            // a phone
      {"pat-2", {}},                                       // identifiers are not searched
  };
  for (const Search& s : searches) {
    SCOPED_TRACE(s.query);
    std::vector<bool> searching;
    // The connection is cut after each search, because the vector it writes to lives only for this
    // turn of the loop.
    const auto watch =
        QObject::connect(notifier.get(), &ReceptionNotifier::stateChanged,
                         [&](const ReceptionState& st) { searching.push_back(st.isSearching); });
    test::await(notifier->searchPatients(QString::fromUtf8(s.query)));
    QObject::disconnect(watch);
    std::vector<std::string> names;
    for (const Json& row : state().searchResults) names.push_back(row.value("full_name", ""));
    EXPECT_EQ(names, s.names);
    // The length counts after trimming: " a " is three characters long but leaves one, so it falls
    // under the limit of two.
    const bool read = QString::fromUtf8(s.query).trimmed().size() >= 2;
    // A query that is read switches isSearching on and off again, two changes. One that is too
    // short makes a single change, which leaves the flag off and the results empty.
    const std::vector<bool> expected =
        read ? std::vector<bool>{true, false} : std::vector<bool>{false};
    EXPECT_EQ(searching, expected);
  }
  test::await(notifier->searchPatients(u"hassan"_s));
  ASSERT_EQ(state().searchResults.size(), 1u);
  // Ali was registered second, after the seed, and carries the id pat-2. The row shows the stored
  // form: the age is a number although the form gave text, and the missing national id is null,
  // not left out.
  EXPECT_EQ(state().searchResults[0], (Json{{"id", "pat-2"},
                                            {"patient_id", "pat-2"},
                                            {"full_name", "Ali Hassan"},
                                            {"phone", "777100"},
                                            {"gender", "M"},
                                            {"age", 42},
                                            {"national_id", nullptr}}));
  EXPECT_TRUE(server.received().isEmpty());  // never the server
}

// Three ways to fall short: no name, a phone given as a number instead of text, and a name of
// blanks only. All are refused with the same message.
TEST_F(ReceptionNotifierTest, ARegistrationWithoutNameOrPhoneKeepsNothing) {
  test::await(notifier->searchPatients(u"zz"_s));
  for (const Json& form : {Json{{"phone", "777"}}, Json{{"full_name", "Ali"}, {"phone", 777}},
                           Json{{"full_name", "   "}, {"phone", "777"}}}) {
    const WriteOutcome outcome = test::await(notifier->registerPatient(form));
    EXPECT_TRUE(outcome.isRefused()) << form.dump();
    EXPECT_EQ(outcome.message(false),
              u"The full name and the phone number are required to register a patient."_s);
    EXPECT_TRUE(state().error.has_value());
    EXPECT_FALSE(state().isLoading);
  }
  // A refusal must leave no trace in any of three places: the patient store, the outbox and the
  // list on screen.
  EXPECT_TRUE(patientSsotRepository().readAll().empty());
  EXPECT_TRUE(queuedPatients().empty());
  EXPECT_TRUE(state().searchResults.empty());
}

TEST_F(ReceptionNotifierTest, CheckInOfflineIsQueuedAndRefreshesARefusalOnlineDoesNeither) {
  // The hub serves this box, so the row is what the refresh after the offline check-in will find.
  putRows("appointments_ssot", {{"7", Json{{"id", 7}, {"status", "waiting"}}}});
  offline = true;
  WriteOutcome outcome = test::await(notifier->checkInPatient(7));
  EXPECT_TRUE(outcome.isQueued());
  // No server has given a queue number yet, so the reply is made on the device, with 0 in its
  // place and a mark that it was offline.
  EXPECT_EQ(outcome.reply, (Json{{"queue_number", 0}, {"offline", true}}));
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, u"check-in-patient-ajax/7/"_s);
  EXPECT_EQ(outbox->writes[0].priority, 90);
  ASSERT_EQ(state().waiting.size(), 1u);  // refreshed from the hub
  EXPECT_EQ(state().waiting[0].id, 7);

  offline = false;
  // Forgets the requests so far, so the last check of this test sees only what the refused change
  // caused.
  server.clearReceived();
  server.on("POST", "/api/appointments/7/status/", Reply::error(400, u"Not checked in"_s));
  outcome = test::await(notifier->updateAppointmentStatus(7, u"with_doctor"_s));
  EXPECT_TRUE(outcome.isRefused());
  EXPECT_EQ(outcome.message(false), u"Not checked in"_s);
  EXPECT_EQ(state().error, outcome.message(isArabicUi()));
  // Still the one write from the check-in: a change the server refused is not kept for a later
  // push.
  EXPECT_EQ(outbox->writes.size(), 1u);
  EXPECT_TRUE(server.received("GET", "/api/queue/live/").isEmpty());  // no refresh
}

TEST_F(ReceptionNotifierTest, TheShiftShownFollowsWhatTheServerSaysAndSilenceKeepsIt) {
  struct Step {
    const char* name;
    Reply reply;
    bool shown;
  };
  // The order matters, as each step starts from the shift the one before left. The two silent
  // steps follow an open shift, so that keeping it can be seen, and a shift is opened again before
  // the refusal so that there is one to clear.
  const std::vector<Step> steps{
      {"an open shift", Reply::success({{"id", 3}}), true},
      {"no answer", Reply::drop(), true},
      {"a 503", Reply::error(503, u"busy"_s), true},
      {"a success without a shift", Reply::success(nullptr), false},
      {"an open shift again", Reply::success({{"id", 4}}), true},
      {"a refusal", Reply::error(403, u"Not a cashier"_s), false},
  };
  for (const Step& step : steps) {
    server.on("GET", "/api/hospital/cashier/shifts/", step.reply);
    test::await(notifier->loadActiveShift());
    EXPECT_EQ(state().activeShift.has_value(), step.shown) << step.name;
  }

  server.on("POST", "/api/hospital/cashier/shifts/", Reply::error(400, u"Already open"_s));
  EXPECT_TRUE(test::await(notifier->openShift(100)).isRefused());
  EXPECT_FALSE(state().activeShift.has_value());
  server.on("POST", "/api/hospital/cashier/shifts/", Reply::success({{"id", 6}}));
  EXPECT_TRUE(test::await(notifier->openShift(100)).isPosted());
  // The lookup still answers 403 from the last step, so shift 6 can only have come from the reply
  // to opening it.
  EXPECT_EQ(state().activeShift, (Json{{"id", 6}}));
  server.on("POST", "/api/hospital/cashier/shifts/6/close/", Reply::success({{"id", 6}}));
  EXPECT_TRUE(test::await(notifier->closeShift(6, u"done"_s, 100)).isPosted());
  // The reply to closing also carries a shift map, yet the state must end without one.
  EXPECT_FALSE(state().activeShift.has_value());
}

TEST_F(ReceptionNotifierTest, TheDoctorFilterReloadsOnlyWhenItChanges) {
  // Lists the doctor each queue request asked for, in order, with "-" for a request that had no
  // doctor_id at all.
  const auto asked = [this] {
    QStringList doctors;
    for (const auto& r : server.received("GET", "/api/queue/live/"))
      doctors << (r.query.contains("doctor_id") ? r.queryItem(u"doctor_id"_s) : u"-"_s);
    return doctors;
  };
  test::await(notifier->selectDoctorFilter(std::nullopt));  // the filter already
  test::await(notifier->selectDoctorFilter(5));
  test::await(notifier->selectDoctorFilter(5));
  test::await(notifier->selectDoctorFilter(std::nullopt));
  // Four calls, two requests: none to none is no change, none to 5 asks for "5", 5 to 5 is no
  // change, and 5 to none asks without a doctor.
  EXPECT_EQ(asked(), (QStringList{u"5"_s, u"-"_s}));
  EXPECT_EQ(state().selectedDoctorId, std::nullopt);
  EXPECT_FALSE(state().isLoading);
}

TEST_F(ReceptionNotifierTest, ASignOutEmptiesTheStateAndDropsRepliesOfTheEndedSession) {
  test::await(notifier->initialize());
  // Set after initialize, so only the load below is held back for 30 ms and its answer arrives
  // when the session is already gone.
  server.on("GET", "/api/queue/tasks/",
            Reply::success({{{"id", 1}}}).after(std::chrono::milliseconds(30)));
  // The task is started but not awaited here. Awaiting it before clearSession would end the
  // request within the session and test nothing.
  QCoro::Task<> late = notifier->loadPendingTasks();
  test::await(session.clearSession());
  EXPECT_EQ(state(), ReceptionState{});
  test::await(std::move(late));
  // The late answer held one task. It must not put anything back into a state that the sign-out
  // has emptied.
  EXPECT_EQ(state(), ReceptionState{});
}

// In copyWith a field left out means "keep", so it can't also mean "empty"; the clear flags exist
// for that. The error is the exception: leaving it out empties it.
TEST(ReceptionStateTest, FlagsEmptyTheirFieldsAndErrorsAreNeverCarriedOver) {
  ReceptionState s;
  s = s.copyWith({.activeShift = Json{{"id", 1}}, .selectedDoctorId = 4, .error = u"boom"_s});
  EXPECT_EQ(s.error, u"boom"_s);
  s = s.copyWith({.total = 3});
  EXPECT_EQ(s.error, std::nullopt);
  EXPECT_EQ(s.activeShift, (Json{{"id", 1}}));  // none given: kept
  EXPECT_EQ(s.selectedDoctorId, 4);
  s = s.copyWith({.activeShift = Json{{"id", 2}}, .clearActiveShift = true});
  EXPECT_EQ(s.activeShift, std::nullopt);  // the flag wins
  s = s.copyWith({.selectedDoctorId = 9, .clearSelectedDoctor = true});
  EXPECT_EQ(s.selectedDoctorId, std::nullopt);
  EXPECT_EQ(s.total, 3);
}

TEST_F(ReceptionNotifierTest, TheHomeFiguresFollowTheDesk) {
  // The provider makes a notifier of its own through the factory, so the figures don't come from
  // the fixture's notifier or from state().
  ReceptionProvider provider([this] { return makeNotifier(); });
  ReceptionHomeFigures figures(provider);
  EXPECT_EQ(figures.figures(), HomeFigureValues{});
  QSignalSpy changed(&figures, &HomeFigureSource::figuresChanged);
  figures.refresh();
  // refresh() gives nothing to await, so the test waits for the drawer, which shows open once the
  // shift reply has been taken in.
  ASSERT_TRUE(test::waitUntil([&] { return figures.figures().cashDrawerOpen; }));
  const HomeFigureValues values = figures.figures();
  EXPECT_EQ(values.counts[0], 1);  // waiting
  EXPECT_EQ(values.counts[1], 2);  // total
  EXPECT_EQ(values.counts[2], 1);  // pending tasks
  EXPECT_GE(changed.count(), 2);
  EXPECT_EQ(hubStarts, 0);  // the home does not start the hub
}

// The 200 status alone doesn't make a success: the reply's own "status" decides as well. Only a
// posted resolution reloads the tasks.
TEST_F(ReceptionNotifierTest, AResolvedTaskReloadsTheDeskARefusedOneOnlyTellsWhy) {
  server.on("POST", "/api/queue/tasks/9/resolve/", Reply::success({{"receipt", "R-1"}}));
  // The next load finds no tasks, so an emptied list proves that the reload took place.
  server.on("GET", "/api/queue/tasks/", Reply::success(ServerJson::array()));
  const Json payload{{"amount_collected", 7500.0}, {"reception_note", "paid"}};
  const WriteOutcome posted = test::await(notifier->resolveTask(9, payload));
  ASSERT_TRUE(posted.isPosted());
  EXPECT_EQ(posted.reply, (Json{{"receipt", "R-1"}}));
  EXPECT_EQ(server.received("POST", "/api/queue/tasks/9/resolve/")[0].json(),
            (ServerJson{{"amount_collected", 7500.0}, {"reception_note", "paid"}}));
  // Answered only once the desk has reloaded: the task is gone.
  EXPECT_EQ(server.received("GET", "/api/queue/tasks/").size(), 1);
  EXPECT_TRUE(state().pendingTasks.empty());
  EXPECT_FALSE(state().error);

  // A refusal without a message falls back to "API Error"; otherwise the server's own words are
  // passed on, whether they came with a 200 or a 400.
  const struct {
    const char* name;
    Reply reply;
    const char* message;
  } refusals[] = {
      {"status error", Reply::json(200, {{"status", "error"}, {"message", "Already paid"}}),
       "Already paid"},
      {"no message", Reply::json(200, {{"status", "error"}}), "API Error"},
      {"400", Reply::error(400, u"No such task"_s), "No such task"},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.name);
    server.on("POST", "/api/queue/tasks/10/resolve/", c.reply);
    const WriteOutcome refused = test::await(notifier->resolveTask(10, payload));
    EXPECT_TRUE(refused.isRefused());
    EXPECT_EQ(refused.message(false), QString::fromUtf8(c.message));
    EXPECT_EQ(state().error, refused.message(isArabicUi()));
  }
  // Still the single reload of the posted task: none of the three refusals asked for the list
  // again.
  EXPECT_EQ(server.received("GET", "/api/queue/tasks/").size(), 1);
  EXPECT_TRUE(outbox->writes.empty());
}

}  // namespace
}  // namespace hc
