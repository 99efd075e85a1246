// Adding orders to a visit: the payload each kind of form becomes, and the
// workspace notifier's additions against the loopback server (the path of
// each kind, the outbox when offline, a refusal taking the item back, the
// visit's stored copy of a prescription).

#include "clinical_workspace_fixture.h"

#include "features/clinical/state/clinical_order_payloads.h"
#include "features/practice/data/doctor_emr_repository.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Checks how a filled order form becomes a payload and how the workspace notifier then adds it to
// a visit. The payload tests are plain functions over a form, with no server or storage. The
// notifier tests store visit 7, create the notifier, add an item, and compare four places that
// must agree: the shown rows, the stored copy, the request body and the outbox. Online, an
// accepted item is posted under the record's id; offline it is queued; a refusal leaves neither a
// row nor a queued write. The form built here is the common input, with padded text so that
// trimming shows in the results.
ClinicalOrderComposerState formOf(const char* kind) {
  ClinicalOrderComposerState form;
  form.kind = QString::fromLatin1(kind);
  form.appointmentId = 7;
  form.selectedItemId = 31;
  form.selectedItemName = u"Paracetamol 500 mg"_s;
  form.dose = u" 1 tablet "_s;
  form.frequency = u"every 8 hours"_s;
  form.duration = u"5 days"_s;
  form.notes = u"  after food "_s;
  return form;
}

// --- payloads --------------------------------------------------------------------

TEST(ClinicalOrderPayloadTest, PrescriptionKeysInOrderAndWholeNumbersWithFallbacks) {
  ClinicalOrderComposerState form = formOf("prescription");
  form.quantity = u" 3 "_s;
  form.refills = u""_s;
  form.route = u"iv"_s;
  form.mealTiming = u"after_meals"_s;
  form.prnCondition = u"fever"_s;  // PRN is off: not sent
  form.daw = true;
  const Json payload = clinicalOrderPayload(form, 72);
  // Comparing the compact text rather than single keys also pins the order of the keys. The padded
  // " 3 " arrives as the number 3, the empty refills as 0, and the fever condition as an empty
  // reason.
  EXPECT_EQ(dumpCompact(payload),
            R"({"medication_id":31,"medication_name":"Paracetamol 500 mg","dose":"1 tablet",)"
            R"("frequency":"every 8 hours","duration":"5 days","route":"iv",)"
            R"("meal_timing":"after_meals","quantity_to_dispense":3,"refills_allowed":0,)"
            R"("prn_reason":"","instructions":"after food","is_daw":true,"sent_to_pharmacy":72})");

  // Left empty, the quantity is one pack and the refills none; what cannot
  // be read, or makes no sense, is refused before anything is composed.
  const struct {
    const char* quantity;
    const char* refills;
    std::optional<long long> quantitySent;  // none: refused
    std::optional<long long> refillsSent;
  } cases[] = {{"", "", 1, 0},
               {" 3 ", "2", 3, 2},
               {"two", "x", std::nullopt, std::nullopt},
               {"2.5", "1.0", std::nullopt, std::nullopt},
               {"0", "-1", std::nullopt, std::nullopt}};
  // Each row is checked twice: first which numbers are refused, then, if neither is, what is sent.
  // For "2.5" and "1.0" both are refused, since even a whole value written with a decimal point
  // does not count as a whole number.
  for (const auto& c : cases) {
    form.quantity = QString::fromUtf8(c.quantity);
    form.refills = QString::fromUtf8(c.refills);
    const ComposerNumberRefusals refusals = composerNumberRefusals(form);
    EXPECT_EQ(refusals.quantity.has_value(), !c.quantitySent) << c.quantity;
    EXPECT_EQ(refusals.refills.has_value(), !c.refillsSent) << c.refills;
    if (refusals.quantity) {
      EXPECT_EQ(refusals.quantity->en, u"Quantity must be a whole number of at least 1."_s);
    }
    // A refused form is never turned into a payload here, because composing one presumes numbers
    // that can be read.
    if (!c.quantitySent || !c.refillsSent) continue;
    const Json item = clinicalOrderPayload(form, std::nullopt);
    EXPECT_EQ(item["quantity_to_dispense"], *c.quantitySent) << c.quantity;
    EXPECT_EQ(item["refills_allowed"], *c.refillsSent) << c.refills;
    // Without a chosen pharmacy the key is still sent, holding null.
    EXPECT_TRUE(item["sent_to_pharmacy"].is_null());
  }
  // The last row left "0" and "-1" in the form, both refused, so valid numbers are put back before
  // more payloads are composed.
  form.quantity = u"1"_s;
  form.refills = u"0"_s;

  // With PRN on, the condition typed is sent, trimmed; with it off, the same field was left out
  // above.
  form.prn = true;
  form.prnCondition = u" if temp > 38.5 "_s;
  EXPECT_EQ(clinicalOrderPayload(form, std::nullopt)["prn_reason"], "if temp > 38.5");

  // A catalogue row without a name: null, and audited as "Selected Drug".
  form.selectedItemName.reset();
  EXPECT_TRUE(clinicalOrderPayload(form, std::nullopt)["medication_name"].is_null());
  EXPECT_EQ(auditedMedicationName(form), u"Selected Drug"_s);
  EXPECT_EQ(auditedMedicationName(formOf("prescription")), u"Paracetamol 500 mg"_s);
}

TEST(ClinicalOrderPayloadTest, OtherKinds) {
  // Laboratory and radiology orders share the service keys but carry the notes under different
  // names, "instructions" and "radiologist_notes". The stat flag turns the urgency from "routine"
  // to "stat".
  ClinicalOrderComposerState lab = formOf("lab");
  lab.stat = true;
  EXPECT_EQ(dumpCompact(clinicalOrderPayload(lab, std::nullopt)),
            R"({"service_id":31,"service_name":"Paracetamol 500 mg",)"
            R"("instructions":"after food","urgency":"stat"})");
  ClinicalOrderComposerState radiology = formOf("radiology");
  EXPECT_EQ(dumpCompact(clinicalOrderPayload(radiology, std::nullopt)),
            R"({"service_id":31,"service_name":"Paracetamol 500 mg",)"
            R"("radiologist_notes":"after food","urgency":"routine"})");
  ClinicalOrderComposerState device = formOf("device");
  // A pharmacy is passed on purpose: it belongs to prescriptions, so the device payload must not
  // mention it.
  EXPECT_EQ(dumpCompact(clinicalOrderPayload(device, 5)),
            R"({"device_id":31,"device_name":"Paracetamol 500 mg","instructions":"after food"})");

  ClinicalOrderComposerState procedure = formOf("procedure");
  // The fee is trimmed but stays text, so "15000.50" keeps its last zero, while the hospital days
  // become a number.
  procedure.procedureFee = u" 15000.50 "_s;
  procedure.preOpPreparations = u"Fasting 8 h"_s;
  procedure.recoveryProtocol = u"Walk on day 1"_s;
  procedure.hospitalDays = u"2"_s;
  EXPECT_EQ(dumpCompact(clinicalOrderPayload(procedure, std::nullopt)),
            R"({"name":"Paracetamol 500 mg","details":"after food","cost":"15000.50",)"
            R"("preop_preparations":"Fasting 8 h","recovery_protocol":"Walk on day 1",)"
            R"("expected_hospital_days":2})");
  // The name falls back to the id's text, then to "Procedure"; days to 0.
  procedure.selectedItemName.reset();
  procedure.hospitalDays = u""_s;
  EXPECT_EQ(clinicalOrderPayload(procedure, std::nullopt)["name"], "31");
  EXPECT_EQ(clinicalOrderPayload(procedure, std::nullopt)["expected_hospital_days"], 0);
  procedure.selectedItemId.reset();
  EXPECT_EQ(clinicalOrderPayload(procedure, std::nullopt)["name"], "Procedure");

  // The fee may stay empty; typed, it must be an amount of 0 or more.
  for (const char* fee : {"", "0", "1,500", "٢٠٠٠"}) {
    procedure.procedureFee = QString::fromUtf8(fee);
    EXPECT_FALSE(composerNumberRefusals(procedure).any()) << fee;
  }
  // The loop left its last fee in the form, so this shows that Arabic-Indic digits are sent as the
  // plain text "2000".
  EXPECT_EQ(clinicalOrderPayload(procedure, std::nullopt)["cost"], "2000");
  // Exponent notation is refused too, although many number parsers would read 1e3 as 1000.
  for (const char* fee : {"abc", "-5", "1e3"}) {
    procedure.procedureFee = QString::fromUtf8(fee);
    const ComposerNumberRefusals refusals = composerNumberRefusals(procedure);
    ASSERT_TRUE(refusals.procedureFee) << fee;
    EXPECT_EQ(refusals.procedureFee->en, u"Enter the fee as an amount of 0 or more."_s);
  }
  procedure.procedureFee.clear();
  procedure.hospitalDays = u"three"_s;
  EXPECT_TRUE(composerNumberRefusals(procedure).hospitalDays);
  // Another kind's numbers are not its concern.
  EXPECT_FALSE(composerNumberRefusals(procedure).quantity);
}

// A missing record and a record without an id both fall back to visit 7. An id that is there but
// is no integer, such as text or 70.5, gives nothing instead: falling back to the visit would
// address the order to the wrong number.
TEST(ClinicalOrderPayloadTest, TheRecordIdIsTheRecordsIntegerIdElseTheVisit) {
  const struct {
    const char* record;  // nullptr: no record
    std::optional<qint64> id;
  } cases[] = {{nullptr, 7},
               {R"({"appointment_id": 7})", 7},
               {R"({"id": 70})", 70},
               {R"({"id": "b3f1c0de-offline"})", std::nullopt},
               {R"({"id": 70.5})", std::nullopt}};
  for (const auto& c : cases) {
    ClinicalWorkspaceState state;
    if (c.record) state.record = parseJson(c.record);
    EXPECT_EQ(workspaceRecordId(state, 7), c.id) << (c.record ? c.record : "none");
  }
}

// --- the notifier's additions -------------------------------------------------------

class WorkspaceOrderAdditionTest : public test::ClinicalWorkspaceFixture {
 protected:
  // The visit as stored on this machine, with a record numbered 70.
  void storeVisit(const char* record = R"({"id": 70, "appointment_id": 7})") {
    Json workspace = Json::object();
    workspace["record"] = parseJson(record);
    workspace["prescriptions"] = parseJson(R"([{"id": 1, "medication_name": "Old"}])");
    storeClinicalWorkspace(7, workspace);
  }
  std::vector<Json> storedPrescriptions() {
    // The visit must already be stored, by the test or by an addition, because the result is
    // dereferenced without a check. The list is copied out, so later writes do not change what a
    // test holds.
    const Json list = (*storedClinicalWorkspace(7))["prescriptions"];
    return std::vector<Json>(list.begin(), list.end());
  }
};

TEST_F(WorkspaceOrderAdditionTest, EachKindPostsToItsPathUnderTheRecordId) {
  // Stored before the notifier is made, so that the notifier knows record 70 and the paths carry
  // 70 rather than the visit's 7.
  storeVisit();
  const struct {
    const char* kind;
    const char* path;
    // A pointer to the member names the list each kind is shown in, which lets one loop check five
    // different lists.
    std::vector<Json> ClinicalWorkspaceState::*rows;
    QString text;
  } cases[] = {
      {"prescription", "/api/doctor/workspace/70/add-prescription-ajax/",
       &ClinicalWorkspaceState::prescriptions, u"تم إدراج الوصفة الطبية."_s},
      {"lab", "/api/doctor/workspace/70/add-lab-ajax/", &ClinicalWorkspaceState::labOrders,
       u"تم إصدار طلب الفحص المخبري."_s},
      {"radiology", "/api/doctor/workspace/70/add-radiology-ajax/",
       &ClinicalWorkspaceState::radiologyOrders, u"تم إصدار طلب الأشعة."_s},
      {"procedure", "/api/doctor/workspace/70/add-procedure/", &ClinicalWorkspaceState::procedures,
       u"تم توثيق الإجراء الطبي."_s},
      {"device", "/api/doctor/workspace/70/add-device/", &ClinicalWorkspaceState::deviceOrders,
       u"تم طلب الدعامة/الجهاز."_s},
  };
  auto& workspace = makeNotifier(7);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const QString path = QString::fromLatin1(c.path);
    server.on("POST", path, Reply::success(ServerJson::object()));
    // Counted rather than assumed to be 0, since the prescriptions already hold the stored row.
    const std::size_t before = (workspace.state().*c.rows).size();
    // The previous kind's success text would otherwise still be there and fail the check made
    // before the server answers.
    workspace.clearMessages();

    // A QCoro task runs at once up to its first real suspension, so the row can be checked before
    // the task is awaited. Awaiting it straight away would hide whether the item was shown before
    // the answer.
    QCoro::Task<WriteOutcome> adding = workspace.addOrderItem(
        QString::fromLatin1(c.kind), clinicalOrderPayload(formOf(c.kind), {}));
    // Shown at once; the success text waits for the server.
    ASSERT_EQ((workspace.state().*c.rows).size(), before + 1);
    EXPECT_EQ(workspace.state().successMessage, std::nullopt);
    const WriteOutcome outcome = test::await(std::move(adding));

    EXPECT_TRUE(outcome.isPosted());
    ASSERT_EQ(server.received("POST", path).size(), 1);
    const Json shown = (workspace.state().*c.rows).back();
    // What the server got is the very row on display, with the ids the notifier added, not just
    // the payload handed in.
    EXPECT_EQ(Json(server.received("POST", path)[0].json()), shown);
    EXPECT_EQ(shown["id"], shown["offline_id"]);
    EXPECT_EQ(workspace.state().successMessage, c.text);
  }
  // The outbox is for writes that could not be sent; five accepted posts must leave nothing to be
  // sent again.
  EXPECT_TRUE(outbox->writes.empty());
}

// Follows a single prescription through state, stored copy and request body. If the ids differed
// between them, the same prescription could later be taken for two.
TEST_F(WorkspaceOrderAdditionTest, APrescriptionCarriesTheSameIdsInStateRecordAndBody) {
  storeVisit();
  const QString path = u"/api/doctor/workspace/70/add-prescription-ajax/"_s;
  server.on("POST", path, Reply::success(ServerJson::object()));
  auto& workspace = makeNotifier(7);
  test::await(workspace.addPrescriptionItem(clinicalOrderPayload(formOf("prescription"), 72)));

  ASSERT_EQ(workspace.state().prescriptions.size(), 2u);
  const Json item = workspace.state().prescriptions.back();
  // The status is set when the item is made, before any answer, so it reads as queued even though
  // this one was posted.
  EXPECT_EQ(item["status"], "queued (offline)");
  EXPECT_TRUE(item["rx_id"].is_string());
  // The prescription has a number of its own next to the offline id, and the two must not be the
  // same; the row's plain id, on the other hand, is the offline id.
  EXPECT_NE(item["rx_id"], item["offline_id"]);
  EXPECT_EQ(item["id"], item["offline_id"]);
  EXPECT_EQ(item["sent_to_pharmacy"], 72);
  // The stored copy holds the earlier row and the new item once.
  const std::vector<Json> stored = storedPrescriptions();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0]["medication_name"], "Old");
  EXPECT_EQ(stored[1], item);
  EXPECT_EQ(Json(server.received("POST", path)[0].json()), item);
}

// Prescriptions and procedures are queued at priority 90, the other three kinds at 50. The
// endpoints are written without the leading "/api/" that the posted paths have.
TEST_F(WorkspaceOrderAdditionTest, OfflineEachKindIsQueuedOnceAtItsPriority) {
  offline = true;
  const struct {
    const char* kind;
    const char* endpoint;
    int priority;
  } cases[] = {{"prescription", "doctor/workspace/7/add-prescription-ajax/", 90},
               {"lab", "doctor/workspace/7/add-lab-ajax/", 50},
               {"radiology", "doctor/workspace/7/add-radiology-ajax/", 50},
               {"procedure", "doctor/workspace/7/add-procedure/", 90},
               {"device", "doctor/workspace/7/add-device/", 50}};
  // No stored record: the visit's own id names the path.
  auto& workspace = makeNotifier(7);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Emptied on every pass, so that a size of one means this kind was queued exactly once.
    outbox->writes.clear();
    workspace.clearMessages();
    const WriteOutcome outcome = test::await(workspace.addOrderItem(
        QString::fromLatin1(c.kind), clinicalOrderPayload(formOf(c.kind), {})));
    EXPECT_TRUE(outcome.isQueued());
    ASSERT_EQ(outbox->writes.size(), 1u);
    EXPECT_EQ(outbox->writes[0].endpoint, QString::fromLatin1(c.endpoint));
    EXPECT_EQ(outbox->writes[0].priority, c.priority);
    EXPECT_TRUE(workspace.state().successMessage.has_value());
  }
  // While offline no request may even be tried; the one prescription among the five kinds is then
  // found once in the state and once in the stored copy, although no visit had been stored
  // beforehand.
  EXPECT_TRUE(server.received().isEmpty());
  ASSERT_EQ(workspace.state().prescriptions.size(), 1u);
  EXPECT_EQ(storedPrescriptions().size(), 1u);
  EXPECT_EQ(storedPrescriptions()[0]["status"], "queued (offline)");
}

TEST_F(WorkspaceOrderAdditionTest, TheQueuedPrescriptionIsTheShownOne) {
  offline = true;
  auto& workspace = makeNotifier(7);
  test::await(workspace.addPrescriptionItem(clinicalOrderPayload(formOf("prescription"), {})));
  ASSERT_EQ(outbox->writes.size(), 1u);
  // The whole payload is compared, so the queued write, when sent later, carries the same ids and
  // status as the row the doctor saw.
  EXPECT_EQ(outbox->writes[0].payload, workspace.state().prescriptions.back());
  EXPECT_EQ(outbox->writes[0].payload["status"], "queued (offline)");
}

TEST_F(WorkspaceOrderAdditionTest, ARefusalTakesTheItemBackAndQueuesNothing) {
  storeVisit();
  const QString path = u"/api/doctor/workspace/70/add-prescription-ajax/"_s;
  // A refusal comes in two shapes: an HTTP error, and a 200 whose body says "status": "error".
  // Both must undo the addition, so the second may not pass for a success.
  const struct {
    const char* name;
    Reply reply;
    QString message;
  } cases[] = {
      {"400", Reply::error(400, u"Medication is discontinued"_s), u"Medication is discontinued"_s},
      {"status error", Reply::json(200, {{"status", "error"}, {"message", "Visit is closed"}}),
       u"Visit is closed"_s}};
  auto& workspace = makeNotifier(7);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("POST", path, c.reply);
    const WriteOutcome outcome = test::await(
        workspace.addPrescriptionItem(clinicalOrderPayload(formOf("prescription"), {})));
    EXPECT_TRUE(outcome.isRefused());
    // Back to one row, and it is the old one: the refused item is gone and nothing else went with
    // it.
    ASSERT_EQ(workspace.state().prescriptions.size(), 1u);
    EXPECT_EQ(workspace.state().prescriptions[0]["medication_name"], "Old");
    // The stored copy is rolled back as well, otherwise the refused prescription would return when
    // the visit is next loaded.
    ASSERT_EQ(storedPrescriptions().size(), 1u);
    EXPECT_EQ(workspace.state().successMessage, std::nullopt);
    ASSERT_TRUE(workspace.state().errorMessage);
    EXPECT_TRUE(workspace.state().errorMessage->contains(c.message));
    // Cleared so that the second case is judged by its own message and not by the first one's.
    workspace.clearMessages();
  }
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(WorkspaceOrderAdditionTest, AnOutboxThatCannotKeepItCountsAsRefused) {
  offline = true;
  // Offline, the outbox is the last place the order could be kept. When that fails too, the row is
  // removed and an error shown, so the doctor does not believe it was ordered.
  outbox->fails = true;
  auto& workspace = makeNotifier(7);
  const WriteOutcome outcome =
      test::await(workspace.addLabOrderItem(clinicalOrderPayload(formOf("lab"), {})));
  EXPECT_TRUE(outcome.isRefused());
  EXPECT_TRUE(workspace.state().labOrders.empty());
  EXPECT_TRUE(workspace.state().errorMessage.has_value());
}

TEST_F(WorkspaceOrderAdditionTest, AFailingRecordsBoxStillPosts) {
  storeVisit();
  const QString path = u"/api/doctor/workspace/70/add-prescription-ajax/"_s;
  server.on("POST", path, Reply::success(ServerJson::object()));
  auto& workspace = makeNotifier(7);
  // Closed after the notifier has loaded the visit, so just the writing of the new item fails, not
  // the reading of the old one. Two prescriptions at the end show that the old row had been
  // loaded.
  storage().zorel().box(core_boxes::offlineClinicalRecords)->close();

  const WriteOutcome outcome =
      test::await(workspace.addPrescriptionItem(clinicalOrderPayload(formOf("prescription"), {})));
  EXPECT_TRUE(outcome.isPosted());
  EXPECT_EQ(server.received("POST", path).size(), 1);
  EXPECT_EQ(workspace.state().prescriptions.size(), 2u);
  EXPECT_TRUE(workspace.state().successMessage.has_value());
  // The failed local copy is reported in the log alone; for the doctor the order counts as posted.
  EXPECT_FALSE(log.messages(LogLevel::warning).isEmpty());
}

TEST_F(WorkspaceOrderAdditionTest, ARecordWaitingForItsNumberTakesNoOrders) {
  // A text id is one the server has not numbered yet, so there is no record number to build a path
  // from.
  storeVisit(R"({"id": "c0ffee-offline", "appointment_id": 7})");
  auto& workspace = makeNotifier(7);
  const WriteOutcome outcome =
      test::await(workspace.addDeviceOrderItem(clinicalOrderPayload(formOf("device"), {})));
  // Refused up front, although the fixture is online: no row is shown, nothing is sent, and
  // nothing is queued that would later go to a path without a valid number.
  EXPECT_TRUE(outcome.isRefused());
  EXPECT_TRUE(workspace.state().deviceOrders.empty());
  EXPECT_EQ(workspace.state().errorMessage, clinical_texts::recordPendingSync.ar);
  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_TRUE(outbox->writes.empty());
}

TEST(OrderAdditionPathTest, PathsOfTheFiveKinds) {
  // The paths are relative, without "/api/", in the form the outbox keeps as its endpoint.
  // Prescription, laboratory and radiology end in "-ajax/"; procedure and device do not.
  EXPECT_EQ(addPrescriptionPath(70), u"doctor/workspace/70/add-prescription-ajax/"_s);
  EXPECT_EQ(addLabPath(70), u"doctor/workspace/70/add-lab-ajax/"_s);
  EXPECT_EQ(addRadiologyPath(70), u"doctor/workspace/70/add-radiology-ajax/"_s);
  EXPECT_EQ(addProcedurePath(70), u"doctor/workspace/70/add-procedure/"_s);
  EXPECT_EQ(addDevicePath(70), u"doctor/workspace/70/add-device/"_s);
}

}  // namespace
}  // namespace hc
