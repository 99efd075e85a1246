/*
 * Stores outbox records and reads them back, and checks the tables that label and order queued
 * writes. The storage tests fill a box through one store and read it through a second one over the
 * same folder, so what they check has gone through the stored form. One of them writes record
 * bodies field by field, to show what the reading adapter does with fields that are missing,
 * unknown or of an unexpected type. The remaining tests call free functions with no store:
 * endpoint to entity, method to operation, entity to conflict policy, timestamp to text, and the
 * order in which writes are pushed.
 */
#include "core/offline/sync_queue_record.h"
#include "core/offline/outbox_types.h"

#include "store/zorel.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

namespace hc {
namespace {

// Writes a record body with exactly the given fields under type id 2, to
// stand in for records written by another version of the program.
struct RawRecord : store::CustomValue {
  // Number and value pairs, written in this order; a number left out here is simply absent from
  // the stored body.
  std::vector<store::RecordField> fields;
};

// Shares the type id of the real record adapter, so a body written here is handed to that adapter
// when the second store reads the box. The layout has to match what it expects: a count byte, then
// for each field its number and its value.
class RawRecordAdapter final : public store::TypeAdapter<RawRecord> {
 public:
  RawRecordAdapter() : TypeAdapter(kSyncQueueRecordTypeId) {}
  // The store with this adapter only writes, so nothing needs to be read back as a RawRecord.
  std::shared_ptr<RawRecord> read(store::ValueReader&) const override { return nullptr; }
  void write(store::ValueWriter& writer, const RawRecord& r) const override {
    // The count is a single byte, so a body can hold at most 255 fields, and it must equal the
    // number of pairs the loop writes.
    writer.writeByte(static_cast<std::uint8_t>(r.fields.size()));
    for (const auto& f : r.fields) {
      writer.writeByte(f.number);
      writer.write(f.value);
    }
  }
};

class RecordStore : public ::testing::Test {
 protected:
  // Runs `fill` on the box "sync_queue_records" of a store with `adapters`,
  // then opens the box afresh with the outbox adapters.
  std::shared_ptr<store::Box<>> roundTrip(const std::function<void(store::Zorel&)>& adapters,
                                          const std::function<void(store::Box<>&)>& fill) {
    {
      // The inner block destroys this store before the second one opens the same folder, so the
      // two never hold the box at the same time.
      store::Zorel writer;
      writer.init(dir.path().toStdString());
      adapters(writer);
      fill(*writer.openBox("sync_queue_records"));
    }
    // Kept in a member because the test goes on using the returned box after this function has
    // ended.
    reader = std::make_unique<store::Zorel>();
    reader->init(dir.path().toStdString());
    registerOutboxAdapters(*reader);
    return reader->openBox("sync_queue_records");
  }

  // Declared before the reader: members are destroyed in reverse order, so the store is gone
  // before its folder is removed.
  QTemporaryDir dir;
  std::unique_ptr<store::Zorel> reader;
};

// Builds a new object on each call, so the expected record in a test is not the one that was put
// in the box. The entity name and record id are filled in on purpose: they must come back empty,
// which shows that they are not stored.
std::shared_ptr<SyncQueueRecord> fullRecord() {
  auto r = std::make_shared<SyncQueueRecord>();
  r->id = QStringLiteral("1768467600000000_42");
  r->endpoint = QStringLiteral("appointments/");
  r->method = QStringLiteral("PUT");
  r->payload = QStringLiteral(R"({"_is_multipart":false,"data":{"a":1}})");
  r->createdAtUs = 1768467600123000;
  r->retryCount = 3;
  r->maxRetries = 5;
  r->priority = 90;
  r->status = SyncStatus::failed;
  r->errorMessage = QStringLiteral("boom");
  r->tenantId = QStringLiteral("tenant-a");
  r->userId = QStringLiteral("user-7");
  r->offlineId = QStringLiteral("off-1");
  r->entityName = QStringLiteral("appointment");
  r->recordId = QStringLiteral("off-1");
  return r;
}

TEST_F(RecordStore, ARecordReadsBackWithItsFifteenFieldsAndEmptyMemoryFields) {
  auto box = roundTrip([](store::Zorel& z) { registerOutboxAdapters(z); },
                       [](store::Box<>& b) { b.put("k", store::Value(fullRecord())); });
  auto r = box->get("k").object<SyncQueueRecord>();
  ASSERT_TRUE(r);
  const auto want = fullRecord();
  EXPECT_EQ(r->id, want->id);
  EXPECT_EQ(r->endpoint, want->endpoint);
  EXPECT_EQ(r->method, want->method);
  EXPECT_EQ(r->payload, want->payload);
  EXPECT_EQ(r->createdAtUs, want->createdAtUs);
  EXPECT_EQ(r->retryCount, 3);
  EXPECT_EQ(r->maxRetries, 5);
  EXPECT_EQ(r->priority, 90);
  EXPECT_EQ(r->status, SyncStatus::failed);
  EXPECT_EQ(r->errorMessage, want->errorMessage);
  EXPECT_EQ(r->tenantId, want->tenantId);
  EXPECT_EQ(r->userId, want->userId);
  EXPECT_EQ(r->offlineId, want->offlineId);
  EXPECT_TRUE(r->entityName.isEmpty());
  EXPECT_TRUE(r->recordId.isEmpty());
  // Saved back in place, under its key.
  r->retryCount = 4;
  r->save();
  EXPECT_EQ(box->get("k").object<SyncQueueRecord>()->retryCount, 4);
}

TEST_F(RecordStore, OddStoredBodiesReadWithDefaultsInsteadOfFailingTheBox) {
  using store::Value;
  // A status byte outside 1..4, no field 14, no field 5, a field of another
  // type, and a field number this version does not know.
  auto box = roundTrip(
      [](store::Zorel& z) {
        // The real status adapter is needed to write field 8 as a status. The record adapter must
        // not be registered here, as the raw one takes its type id.
        z.registerAdapter(std::make_shared<SyncStatusAdapter>());
        z.registerAdapter(std::make_shared<RawRecordAdapter>());
      },
      [](store::Box<>& b) {
        auto raw = std::make_shared<RawRecord>();
        // Field 5 is absent, so the retry count reads as 0. Field 6 holds a text where a number
        // belongs, so the maximum falls back to kDefaultMaxRetries. Status 7 becomes pending, and
        // field 20 is skipped. Field 7 is well formed and keeps its 50, so one odd field does not
        // reset its neighbours.
        raw->fields = {{0, Value("m1")},
                       {1, Value("patients/")},
                       {2, Value("POST")},
                       {3, Value("{}")},
                       {4, Value(store::DateTime{1000, true, false})},
                       {6, Value("five")},
                       {7, Value(50)},
                       {8, Value::held(static_cast<SyncStatus>(7))},
                       {12, Value(nullptr)},
                       {20, Value("from a later version")}};
        b.put("m1", Value(raw));
        // A value of another kind in the same box must survive beside the odd record, hence the
        // length of 2 below.
        b.put("other", Value("not a record"));
      });
  ASSERT_EQ(box->length(), 2u);
  auto r = box->get("m1").object<SyncQueueRecord>();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->id, "m1");
  EXPECT_EQ(r->retryCount, 0);
  EXPECT_EQ(r->maxRetries, kDefaultMaxRetries);
  EXPECT_EQ(r->priority, 50);
  EXPECT_EQ(r->status, SyncStatus::pending);
  EXPECT_FALSE(r->tenantId);
  EXPECT_FALSE(r->offlineId);
  EXPECT_FALSE(r->errorMessage);
}

TEST_F(RecordStore, AdaptersAreStoredUnderTheirIdsOnceOnly) {
  store::Zorel z;
  registerOutboxAdapters(z);
  registerOutboxAdapters(z);  // a second call finds them registered
  // Literal ids rather than the constants: they are part of the stored format, so changing a
  // constant would cut the program off from boxes already written and should fail here.
  EXPECT_TRUE(z.isAdapterRegistered(1));
  EXPECT_TRUE(z.isAdapterRegistered(2));
}

// Every endpoint the repositories write to (queued when the server is away),
// with the examples of the rule table. Whole words only: ".../discharge/" holds
// "charge" and "hospital/..." holds "pos" as substrings, neither as a word.
TEST(OutboxTables, EntityForEndpointMatchesWholeWords) {
  // "general" is the answer when no rule matches. Hyphens separate words as slashes do, so
  // "department-revenue" yields revenue. Singular and plural are different words:
  // "patients/upload-external/" is a patient, while "doctor/patient/P-1/update-alerts/" is
  // general. Where several rules could apply their order counts: "hospital/admit/" is an
  // admission, but "hospital/er/triage/9/admit/" stays a triage.
  const std::pair<const char*, const char*> cases[] = {
      // the rule table's own examples
      {"reception/pos/adhoc-charge/", "revenue"},
      {"chargemaster/update/procedure/", "treatment_procedure"},
      {"sync/push/", "general"},
      {"finance/reports/department-revenue/", "revenue"},
      {"doctor/labs/review/", "lab_order"},
      {"patients/upload-external/", "patient"},
      {"pharmacy/prescription/3/", "prescription"},
      {"radiology/orders/", "radiology_order"},
      {"Patients/", "general"},  // case-sensitive
      {"laboratory/results/", "general"},
      {"hospital/er/triage/?charge=1", "emergency_triage"},  // the query is no part of the path
      // practice and clinical
      {"appointments/", "appointment"},
      {"appointments/5/status/", "appointment"},
      {"doctor/workspace/5/", "general"},
      {"doctor/workspace/12/add-prescription-ajax/", "prescription"},
      {"doctor/workspace/12/add-lab-ajax/", "lab_order"},
      {"doctor/workspace/12/add-radiology-ajax/", "radiology_order"},
      {"doctor/workspace/12/add-procedure/", "treatment_procedure"},
      {"doctor/workspace/12/add-device/", "general"},
      {"doctor/workspace/delete-lab-ajax/3/", "lab_order"},
      {"doctor/workspace/delete-prescription-ajax/3/", "prescription"},
      {"doctor/referrals/", "general"},
      {"doctor/referrals/4/counter-report/", "general"},
      {"doctor/patient/P-1/update-alerts/", "general"},
      // reception
      {"check-in-patient-ajax/5/", "general"},
      // acute
      {"hospital/er/triage/calculate/", "emergency_triage"},
      {"hospital/er/triage/9/admit/", "emergency_triage"},
      {"specialties/workspace-assessment/7/", "general"},
      {"specialties/cure-certificates/P-1/", "general"},
      {"specialties/protocols/P-1/", "general"},
      {"specialties/partogram/3/", "general"},
      {"hospital/surgery/milestone/4/", "general"},
      // inpatient
      {"hospital/admit/", "inpatient_admission"},
      {"hospital/beds/transfer-patient/", "general"},
      {"hospital/ward/2/rounds/", "general"},
      {"hospital/discharge/8/", "general"},
      // finance
      {"hospital/cashier/shifts/", "general"},
      {"hospital/cashier/shifts/3/close/", "general"},
      {"finance/shifts/3/reconcile/", "general"},
      {"finance/expenses/", "expense"},
      {"finance/expense/approve/6/", "expense"},
      {"finance/journal-entries/", "general"},
      {"finance/waterfall/2/settle/", "general"},
      // partners and the laboratory
      {"partners/aggregator/quick-book-ajax/", "general"},
      {"management/contract-pricing/7/toggle-ajax/", "general"},
      {"partners/drugs/claim-ajax/5/", "general"},
      {"partners/drugs/add/medicine/", "general"},
      {"partners/supplier/po/9/fulfill/", "general"},
      {"partners/rads/upload-ajax/4/", "general"},
      {"partners/labs/upload-ajax/4/", "lab_order"},
      {"partners/branches/deploy/", "general"},
  };
  for (const auto& [endpoint, entity] : cases) {
    EXPECT_EQ(entityForEndpoint(QString::fromLatin1(endpoint)), QString::fromLatin1(entity))
        << endpoint;
  }
}

// Methods are matched in either case, and one that is not listed, such as GET, counts as INSERT.
// Policies ignore case too, unlike endpoints, but need the exact entity name: "revenues" misses
// the revenue rule and gets the client's last write.
TEST(OutboxTables, OperationAndConflictPolicy) {
  EXPECT_EQ(operationForMethod("POST"), "INSERT");
  EXPECT_EQ(operationForMethod("patch"), "UPDATE");
  EXPECT_EQ(operationForMethod("PUT"), "UPDATE");
  EXPECT_EQ(operationForMethod("Delete"), "DELETE");
  EXPECT_EQ(operationForMethod("GET"), "INSERT");

  EXPECT_EQ(conflictPolicyFor("Revenue"), "APPEND_ONLY_IMMUTABLE_PRESERVE");
  EXPECT_EQ(conflictPolicyFor("invoice_item"), "APPEND_ONLY_IMMUTABLE_PRESERVE");
  EXPECT_EQ(conflictPolicyFor("radiology_order"), "SERVER_POST_VERIFICATION_WINS");
  EXPECT_EQ(conflictPolicyFor("patient"), "CLIENT_LAST_WRITE_WINS");
  EXPECT_EQ(conflictPolicyFor("revenues"), "CLIENT_LAST_WRITE_WINS");
}

// The fraction has three digits unless microseconds remain below the millisecond: 042000 gives
// ".042" and 042017 gives ".042017". A whole second still shows ".000".
TEST(OutboxTables, IsoTextsCarryMillisecondsAndMicrosecondsWhenThereAreSome) {
  EXPECT_EQ(isoUtc(1769846709042000), "2026-01-31T08:05:09.042Z");
  EXPECT_EQ(isoUtc(1769846709042017), "2026-01-31T08:05:09.042017Z");
  EXPECT_EQ(isoUtc(0), "1970-01-01T00:00:00.000Z");
}

TEST(OutboxTables, HigherPriorityFirstThenOlderFirst) {
  SyncQueueRecord a, b, c;
  a.priority = 90;
  a.createdAtUs = 1;
  b.priority = 100;
  b.createdAtUs = 2;
  c.priority = 90;
  c.createdAtUs = 0;
  // Priority 100 goes before 90 although it was created later; between the two records of 90,
  // creation time 0 goes before 1.
  EXPECT_TRUE(compareOutboxRecords(b, a));
  EXPECT_TRUE(compareOutboxRecords(c, a));
  EXPECT_FALSE(compareOutboxRecords(a, c));
  // A record never precedes itself, as a sort needs a strict ordering.
  EXPECT_FALSE(compareOutboxRecords(a, a));
}

// Two writes that name each other (or a longer ring) cannot both wait: the
// priorities decide, and every record is listed once.
TEST(OutboxTables, WritesThatNameEachOtherKeepThePriorityOrder) {
  // Makes a write whose payload refers to another one by offline id. Creation times are left
  // unset, so only priorities and references can decide the order.
  const auto write = [](const char* id, int priority, const char* names) {
    auto r = std::make_shared<SyncQueueRecord>();
    r->id = QString::fromLatin1(id);
    r->endpoint = QStringLiteral("items/%1/").arg(QString::fromLatin1(id));
    r->offlineId = QStringLiteral("off-") + r->id;
    r->priority = priority;
    // The payload carries the record's own offline id as well as the one it refers to.
    r->payload = QString::fromStdString(
        dumpCompact(Json{{"data", {{"ref", names}, {"offline_id", toStd(*r->offlineId)}}}}));
    return r;
  };
  // Here a and b name each other, and c names b. The ring is broken by priority, so b (90) goes
  // first; c (70) then has what it names ahead of it and precedes a (50).
  const std::vector<SyncQueueRecordPtr> records = {write("a", 50, "off-b"), write("b", 90, "off-a"),
                                                   write("c", 70, "off-b")};
  std::vector<QString> order;
  for (const SyncQueueRecordPtr& r : inPushOrder(records)) order.push_back(r->id);
  EXPECT_EQ(order, (std::vector<QString>{"b", "c", "a"}));
}

}  // namespace
}  // namespace hc
