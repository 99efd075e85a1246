// Completing a visit: the three local copies, the record and status posts,
// the outbox when the server gives no answer, and a refusal that takes the
// local copies back.

#include "clinical_workspace_fixture.h"

#include <algorithm>
#include <string>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Saves visit 7 through the notifier, or through the repository directly, and then compares what
// the save left behind: the notifier's state, the stored workspace, the cached appointment rows,
// the revenue entries, and what reached the server or the outbox. The server's reply or the
// offline flag is set before each save, because that choice decides the path it takes. Each test
// starts from the data the constructor stores. Tests that loop over several cases clear what an
// earlier case would otherwise add to the counts.
const QString kSaved = u"تم حفظ وتحديث السجل السريري بنجاح."_s;

// Holds only clinical fields. appointment_status, appointment_id and offline_id are missing on
// purpose, so finding them in a sent body proves that the save added them.
Json form() {
  return parseJson(R"({"history_of_present_illness": "Fever for two days",
                       "general_examination": "Throat congested",
                       "primary_diagnosis": "Acute pharyngitis", "icd_10_code": "J02.9",
                       "treatment_notes": "Fluids and rest"})");
}

class ConsultationSaveTest : public test::ClinicalWorkspaceFixture {
 protected:
  // googletest builds a new fixture object for each test, so this data is written again before
  // each one. In the stored record, "old" has to give way to the form, while educational_notes,
  // which the form lacks, has to survive.
  ConsultationSaveTest() {
    storeClinicalWorkspace(7, parseJson(R"({"record": {"id": 70, "history_of_present_illness":
                                                       "old", "educational_notes": "Rest"},
                                            "patient": {"patient_id": "p-9",
                                                        "full_name": "Mona Hassan"}})"));
    // Visit 7 is the second row, so the row of visit 6 in front of it shows whether a save touches
    // a neighbour. The fee is a whole number here, but the revenue entry has to hold it as 7500.0.
    cache().put(u"appointments"_s, parseJson(R"([{"id": 6, "status": "waiting"},
                              {"id": 7, "status": "with_doctor", "patient_name": "Mona Hassan",
                               "fees_collected": 7500, "primary_diagnosis": "Sore throat"}])"));
  }

  // The stored record after the form was written over it.
  static Json mergedRecord() {
    Json record = parseJson(R"({"id": 70, "history_of_present_illness": "old",
                                "educational_notes": "Rest"})");
    // Kept in a named variable because items() refers to the object it is called on. Called on a
    // temporary, it could leave the loop reading a destroyed object.
    const Json written = form();
    // Form keys win and the others stay: history_of_present_illness goes from "old" to "Fever for
    // two days", and educational_notes remains "Rest".
    for (const auto& [key, value] : written.items()) record[key] = value;
    // These two keys are stored with the record, but offline_id is not. Since the tests compare
    // whole records, an offline_id left in the stored copy would fail them.
    record["appointment_status"] = "completed";
    record["appointment_id"] = 7;
    return record;
  }

  // Reads the cache again on each call, so it shows the rows as they are after a save. The index
  // is a position, not a visit id: 0 is visit 6 and 1 is visit 7.
  Json cachedRow(std::size_t index) { return cache().get(u"appointments"_s)[index]; }
};

TEST_F(ConsultationSaveTest, OnlineTheRecordAndThenTheStatusArePostedAndEveryCopyShowsTheVisit) {
  server.on("POST", workspaceUrl(7), Reply::success(ServerJson::object()));
  server.on("POST", statusUrl(7), Reply::success(ServerJson::object()));
  auto& workspace = makeNotifier(7);

  test::await(workspace.saveConsultation(form()));

  const auto& sent = server.received();
  // Has to stop the test on a wrong count, because sent[0] and sent[1] are read below.
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[0].path, workspaceUrl(7));
  Json expectedBody = form();
  expectedBody["appointment_status"] = "completed";
  expectedBody["appointment_id"] = 7;
  const Json body = sent[0].json();
  EXPECT_FALSE(textOr(body, "offline_id").isEmpty());
  // The test cannot predict the offline_id, so it is only checked for being there and then
  // removed. The rest of the body must match exactly, which also catches extra keys.
  Json withoutId = body;
  withoutId.erase("offline_id");
  EXPECT_EQ(withoutId, expectedBody);
  EXPECT_EQ(sent[1].path, statusUrl(7));
  EXPECT_EQ(sent[1].json(), Json({{"status", "completed"}}));
  EXPECT_TRUE(log.contains(LogLevel::info, u"Successfully finalized encounter 7 on backend."_s));
  EXPECT_TRUE(outbox->writes.empty());

  const ClinicalWorkspaceState& state = workspace.state();
  EXPECT_FALSE(state.isSaving);
  EXPECT_EQ(state.successMessage, kSaved);
  EXPECT_EQ(state.errorMessage, std::nullopt);
  // The whole stored record, so that a reopened form and a second save keep
  // every field.
  EXPECT_EQ(state.record, mergedRecord());
  EXPECT_EQ((*storedClinicalWorkspace(7))["record"], mergedRecord());
  // The save replaces the record inside the stored workspace; the patient beside it has to stay.
  EXPECT_EQ((*storedClinicalWorkspace(7))["patient"]["patient_id"], "p-9");

  EXPECT_EQ(cachedRow(1)["status"], "completed");
  EXPECT_EQ(cachedRow(1)["primary_diagnosis"], "Acute pharyngitis");
  EXPECT_EQ(cachedRow(0)["status"], "waiting");
  const std::vector<Json> entries = revenueEntries();
  ASSERT_EQ(entries.size(), 1u);
  const Json& entry = entries[0];
  EXPECT_EQ(entry["appointment_id"], 7);
  // Compared as text because JSON numbers compare by value: 7500 and 7500.0 are equal, and only
  // the text shows that the amount is a floating-point number.
  EXPECT_EQ(dumpCompact(entry["amount"]), "7500.0");
  EXPECT_EQ(entry["net_amount"], entry["amount"]);
  EXPECT_EQ(entry["currency"], "YER");
  EXPECT_EQ(entry["source_type"], "appointment");
  EXPECT_EQ(entry["description"], "كشفية سريرية: Mona Hassan - Acute pharyngitis");
  // The entry is stored under the text of its own revenue_id, which is also how other tests here
  // find the entry to remove.
  EXPECT_EQ(revenue().get(textFormQ(entry["revenue_id"])), entry);
}

TEST_F(ConsultationSaveTest, AStatusPostThatFailsAfterAPostedRecordIsIgnoredAndNeverQueued) {
  // (A dropped connection is sent again by the network layer itself.)
  for (const Reply& statusReply :
       {Reply::error(500, u"down"_s), Reply::error(404, u"no such appointment"_s),
        Reply::json(200, {{"status", "error"}})}) {
    SCOPED_TRACE(statusReply.status);
    // Without this the requests would add up over the loop, and the count of one status post below
    // would fail from the second reply on.
    server.clearReceived();
    outbox->writes.clear();
    server.on("POST", workspaceUrl(7), Reply::success(ServerJson::object()));
    server.on("POST", statusUrl(7), statusReply);
    auto& workspace = makeNotifier(7);

    test::await(workspace.saveConsultation(form()));

    // Exactly one request: an answered failure of the status post is not tried again. By then the
    // record has been accepted, so the visit still counts as saved.
    EXPECT_EQ(server.received("POST", statusUrl(7)).size(), 1);
    EXPECT_TRUE(outbox->writes.empty());
    EXPECT_EQ(workspace.state().successMessage, kSaved);
  }
}

TEST_F(ConsultationSaveTest, WithoutAnAnswerTheRecordAndThenItsStatusWaitInTheOutbox) {
  // reply is empty for the offline case, where no request is expected to need one. warns tells
  // whether the save must log that the direct attempt failed; offline there is no such attempt.
  struct Case {
    const char* name;
    bool offline;
    std::optional<Reply> reply;
    bool warns;
  };
  const std::vector<Case> cases{
      {"offline", true, std::nullopt, false},
      {"a server error", false, Reply::error(503, u"maintenance"_s), true},
      {"no connection", false, Reply::drop(), true},
  };
  // The order of the cases matters. The loop clears the outbox and the received requests but not
  // the log, so the case that expects no warning has to run before those that cause one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    outbox->writes.clear();
    server.clearReceived();
    // Set in each round, so that the cases after the first go online again.
    offline = c.offline;
    if (c.reply) server.on("POST", workspaceUrl(7), *c.reply);
    auto& workspace = makeNotifier(7);

    test::await(workspace.saveConsultation(form()));

    // The record must be queued before its status. Both have priority 90, so the priority does not
    // put one ahead of the other.
    ASSERT_EQ(outbox->writes.size(), 2u);
    const auto& record = outbox->writes[0];
    EXPECT_EQ(record.endpoint, u"doctor/workspace/7/"_s);
    EXPECT_EQ(record.method, u"POST"_s);
    EXPECT_EQ(record.priority, 90);
    EXPECT_EQ(record.payload["primary_diagnosis"], "Acute pharyngitis");
    EXPECT_EQ(record.payload["appointment_id"], 7);
    const auto& status = outbox->writes[1];
    EXPECT_EQ(status.endpoint, u"appointments/7/status/"_s);
    EXPECT_EQ(status.priority, 90);
    EXPECT_EQ(status.payload["status"], "completed");
    // Once the record is waiting in the outbox, the status is not posted directly either;
    // otherwise the server could see a completed visit before its record.
    EXPECT_TRUE(server.received("POST", statusUrl(7)).isEmpty());
    // A queued save counts as a success with its own message, and the local copies keep the new
    // values, unlike after a refusal.
    EXPECT_EQ(workspace.state().successMessage, write_texts::queued.ar);
    EXPECT_EQ(workspace.state().record, mergedRecord());
    EXPECT_EQ(cachedRow(1)["status"], "completed");
    const QStringList warnings = log.messages(LogLevel::warning);
    const bool warned = std::any_of(warnings.begin(), warnings.end(), [](const QString& m) {
      return m.startsWith(u"Direct HTTP save failed. Queuing for background sync: "_s);
    });
    EXPECT_EQ(warned, c.warns);
  }
}

TEST_F(ConsultationSaveTest, ARefusalShowsTheServersReasonPutsTheCopiesBackAndQueuesNothing) {
  // Whole snapshots from before the save, so the checks below find any leftover change and not
  // just one in a chosen field.
  const Json workspaceBefore = *storedClinicalWorkspace(7);
  const Json rowsBefore = cache().get(u"appointments"_s);
  // A refusal is an answer about the data itself, so it is not queued, whereas the 503 in the test
  // above is. An error status inside a 200 reply counts the same as a 400.
  const std::vector<std::pair<const char*, Reply>> refusals{
      {"a 400", Reply::error(400, u"Visit is already closed"_s)},
      {"an error inside 200",
       Reply::json(200, {{"status", "error"}, {"message", "Visit is already closed"}})},
  };
  for (const auto& [name, reply] : refusals) {
    SCOPED_TRACE(name);
    server.clearReceived();
    server.on("POST", workspaceUrl(7), reply);
    auto& workspace = makeNotifier(7);

    test::await(workspace.saveConsultation(form()));

    const ClinicalWorkspaceState& state = workspace.state();
    EXPECT_FALSE(state.isSaving);
    EXPECT_EQ(state.successMessage, std::nullopt);
    ASSERT_TRUE(state.errorMessage.has_value());
    // Only the server's reason is required, so the message may carry other words around it.
    EXPECT_TRUE(state.errorMessage->contains(u"Visit is already closed"_s))
        << state.errorMessage->toStdString();
    EXPECT_EQ(state.record, workspaceBefore["record"]);
    EXPECT_EQ(*storedClinicalWorkspace(7), workspaceBefore);
    EXPECT_EQ(cache().get(u"appointments"_s), rowsBefore);
    EXPECT_TRUE(revenueEntries().empty());
    EXPECT_TRUE(outbox->writes.empty());
    EXPECT_TRUE(server.received("POST", statusUrl(7)).isEmpty());
  }
}

TEST_F(ConsultationSaveTest, AStoredConsultationThatIsNotAMapEndsInAnErrorBeforeAnythingIsSent) {
  // An array cannot take the form's keys, so the save has to fail at the stored record.
  storeClinicalWorkspace(7, Json::array({1, 2}));
  auto& workspace = makeNotifier(7);

  test::await(workspace.saveConsultation(form()));

  EXPECT_TRUE(workspace.state().errorMessage.has_value());
  EXPECT_FALSE(workspace.state().isSaving);
  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_TRUE(revenueEntries().empty());
  // The cached row still has its old status, so a failed save leaves no half-finished visit
  // behind.
  EXPECT_EQ(cachedRow(1)["status"], "with_doctor");
}

// --- the revenue entry and the cached row (offline, so nothing is sent) ---------

TEST_F(ConsultationSaveTest, TheFeeAndThePatientComeFromTheCachedRow) {
  // rows replaces the whole cached list for the case. description is compared only when an amount
  // is expected, so the cases without one leave it empty.
  struct Case {
    const char* name;
    const char* rows;
    Json payload;
    std::optional<double> amount;  // none: no revenue is booked
    const char* description;
  };
  // In the third case 5 and "x" are skipped, the text "7" still matches visit 7, and the name 42
  // gives way to patient.full_name, "Ali". A fee written as "1500.25" is read as 1500.25, while a
  // missing fee, "n/a" and 0.0 book nothing.
  const std::vector<Case> cases{
      {"the fee collected", R"([{"id": 7, "patient_name": "Mona", "fees_collected": 7500}])",
       form(), 7500.0, "كشفية سريرية: Mona - Acute pharyngitis"},
      {"a fee written as text",
       R"([{"id": 7, "patient_name": "Mona", "fees_collected": "1500.25"}])", form(), 1500.25,
       "كشفية سريرية: Mona - Acute pharyngitis"},
      {"rows that are not maps and a name that is not text are passed over",
       R"([5, "x", {"appointment_id": "7", "patient_name": 42,
                   "patient": {"full_name": "Ali"}, "fees_collected": 300}])",
       form(), 300.0, "كشفية سريرية: Ali - Acute pharyngitis"},
      {"no diagnosis", R"([{"id": 7, "patient_name": "Mona", "fees_collected": 2000}])",
       Json::object(), 2000.0, "كشفية سريرية: Mona - معاينة مكتملة"},
      // Nothing was entered for these: no amount is made up.
      {"no fee", R"([{"id": 7, "patient": {"full_name": "Ali"}}])", form(), std::nullopt, ""},
      {"a fee that is no number", R"([{"id": 7, "patient_name": "Mona", "fees_collected": "n/a"}])",
       form(), std::nullopt, ""},
      {"nothing collected yet", R"([{"id": 7, "patient_name": "Mona", "fees_collected": 0.0}])",
       form(), std::nullopt, ""},
  };
  offline = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An entry left from the case before would make the cases that expect no revenue fail.
    for (const Json& entry : revenueEntries()) revenue().remove(textFormQ(entry["revenue_id"]));
    cache().put(u"appointments"_s, parseJson(c.rows));

    const ClinicalRecordSave saved = test::await(repository->saveClinicalRecord(7, c.payload));

    EXPECT_TRUE(saved.outcome.isQueued());
    const std::vector<Json> entries = revenueEntries();
    if (c.amount) {
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0]["amount"], *c.amount);
      // The comparison above would also accept a whole number such as 300, so the type is checked
      // separately.
      EXPECT_TRUE(entries[0]["amount"].is_number_float());
      EXPECT_EQ(entries[0]["description"], c.description);
    } else {
      EXPECT_TRUE(entries.empty());
    }
    const Json rows = cache().get(u"appointments"_s);
    // In each case the visit's row is the last one, behind any entries that have to be skipped.
    const Json& row = rows[rows.size() - 1];
    // The row is completed even when no fee was found; a missing amount only stops the revenue
    // entry.
    EXPECT_EQ(row["status"], "completed");
    // With no diagnosis in the payload, the row must not gain an empty key.
    if (c.payload.empty()) {
      EXPECT_FALSE(row.contains("primary_diagnosis"));
    }
  }
}

TEST_F(ConsultationSaveTest, AVisitMissingFromTheCacheBooksNoRevenue) {
  offline = true;
  const Json rowsBefore = cache().get(u"appointments"_s);

  // Visit 8 has no cached row, so there is no fee to read and no row to complete, but its record
  // is still stored and queued.
  const ClinicalRecordSave saved = test::await(repository->saveClinicalRecord(8, form()));

  EXPECT_TRUE(saved.outcome.isQueued()) << "the record itself is kept";
  EXPECT_EQ(cache().get(u"appointments"_s), rowsBefore);
  EXPECT_TRUE(revenueEntries().empty()) << "no fee was entered for this visit";
  EXPECT_EQ((*storedClinicalWorkspace(8))["record"]["primary_diagnosis"], "Acute pharyngitis");
}

TEST_F(ConsultationSaveTest, SavingAVisitTwiceKeepsOneRevenueEntry) {
  offline = true;
  auto& workspace = makeNotifier(7);
  test::await(workspace.saveConsultation(form()));
  const std::vector<Json> first = revenueEntries();
  // Sends only a diagnosis, so any other field found afterwards must come from the stored record.
  test::await(workspace.saveConsultation(Json{{"primary_diagnosis", "Tonsillitis"}}));

  const std::vector<Json> entries = revenueEntries();
  ASSERT_EQ(entries.size(), 1u);
  // The second save reuses the entry's id and rewrites its description. A new id would count the
  // fee of one visit twice.
  EXPECT_EQ(entries[0]["revenue_id"], first[0]["revenue_id"]);
  EXPECT_EQ(entries[0]["description"], "كشفية سريرية: Mona Hassan - Tonsillitis");
  // The second save kept what the first wrote.
  EXPECT_EQ((*workspace.state().record)["treatment_notes"], "Fluids and rest");
  // This value was in the record before either save, so it has now survived two merges.
  EXPECT_EQ((*workspace.state().record)["educational_notes"], "Rest");
}

}  // namespace
}  // namespace hc
