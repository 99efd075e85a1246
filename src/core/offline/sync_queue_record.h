#pragma once
// The outbox record: one server write that waits in "sync_queue_records" until
// the sync engine has delivered it, its stored form, and the small tables that
// queueing and pushing share.
//
// A SyncQueueRecord is a box-linked object: once stored under its mutation id
// it knows its box, and save() writes it back there. The box keeps the stored
// object itself in memory, so what a push changes on a record read from the
// box is seen by the next push of this process even before it is saved.
//
// Stored form (SyncQueueRecordAdapter, type id 2; the record form of
// store/type_adapter.h). Field numbers reach the disk and are never reused:
//
//   0 id (text)            5 retryCount (int)     10 errorMessage (text or null)
//   1 endpoint (text)      6 maxRetries (int)     11 (reserved, always null)
//   2 method (text)        7 priority (int)       12 tenantId (text or null)
//   3 payload (text)       8 status (SyncStatus)  13 userId (text or null)
//   4 createdAt (UTC)      9 (reserved, null)     14 offlineId (text or null)
//
// Reading is lenient: a field that is missing, or stored with another type,
// takes its default, so one odd record never makes the whole outbox box
// unreadable (a body cut short still fails, as any damaged value does).
// entityName and recordId are not stored; after a restart they are empty.

#include "core/json.h"

#include "store/type_adapter.h"
#include "store/zorel_object.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace hc {

// The state byte of a record (SyncStatusAdapter, type id 1). The engine
// assigns only pending (at creation) and failed (retry limit reached).
enum class SyncStatus : std::uint8_t {
  pending = 0,
  syncing = 1,
  completed = 2,
  failed = 3,
  conflicted = 4,
};

inline constexpr int kSyncStatusTypeId = 1;
inline constexpr int kSyncQueueRecordTypeId = 2;
inline constexpr std::int64_t kDefaultMaxRetries = 5;

struct SyncQueueRecord final : store::ZorelObject {
  QString id;                    // mutation id; the record's key in "sync_queue_records"
  QString endpoint;              // relative to the API base, as the caller gave it
  QString method;                // upper case
  QString payload;               // JSON text of the payload envelope
  std::int64_t createdAtUs = 0;  // microseconds since the epoch, UTC
  std::int64_t retryCount = 0;
  std::int64_t maxRetries = kDefaultMaxRetries;
  std::int64_t priority = 0;
  SyncStatus status = SyncStatus::pending;
  std::optional<QString> errorMessage;
  std::optional<QString> tenantId;
  std::optional<QString> userId;
  std::optional<QString> offlineId;

  // In memory only.
  QString entityName;
  QString recordId;

  // The key the record is stored under (its box key, else its id).
  QString mutationKey() const;
};

using SyncQueueRecordPtr = std::shared_ptr<SyncQueueRecord>;

class SyncStatusAdapter final : public store::TypeAdapter<SyncStatus> {
 public:
  SyncStatusAdapter() : TypeAdapter(kSyncStatusTypeId) {}
  // A byte other than 1 to 4 reads as pending.
  SyncStatus read(store::ValueReader& reader) const override;
  void write(store::ValueWriter& writer, const SyncStatus& status) const override;
};

class SyncQueueRecordAdapter final : public store::TypeAdapter<SyncQueueRecord> {
 public:
  SyncQueueRecordAdapter() : TypeAdapter(kSyncQueueRecordTypeId) {}
  std::shared_ptr<SyncQueueRecord> read(store::ValueReader& reader) const override;
  void write(store::ValueWriter& writer, const SyncQueueRecord& record) const override;
};

// --- shared tables ---------------------------------------------------------------

// The entity name of an endpoint: the first rule that holds ("patients" ->
// "patient", ..., "revenue"/"charge"/"pos" -> "revenue", "expense" ->
// "expense"), else "general". A rule's word must be a whole word of the path
// (segments split at "/", words at "-" and "_"), or that word with a plural
// "s"; case-sensitive. So "reception/pos/adhoc-charge/" is revenue and
// "ipd/5/discharge/" is not.
QString entityForEndpoint(const QString& endpoint);

// "POST" -> "INSERT"; "PUT", "PATCH" -> "UPDATE"; "DELETE" -> "DELETE"; any
// other method -> "INSERT". Case does not matter.
QString operationForMethod(const QString& method);

// The conflict policy recorded for an entity name (lower-cased, exact match).
QString conflictPolicyFor(const QString& entityName);

// Push order: higher priority first; equal priorities older first.
bool compareOutboxRecords(const SyncQueueRecord& a, const SyncQueueRecord& b);

// The order a push sends `records` in: compareOutboxRecords, except that a
// write never goes before
//   - an older write to the same endpoint, or with the same offline id, and
//   - the write of a record it names: a record created offline is named by
//     its offline id (a patient insert also by its payload's "patient_id"),
//     and a write names it when the id is a text value of its payload or a
//     segment of its endpoint (an admission for a patient registered
//     offline goes after the patient, whatever their priorities).
// Where these rules contradict each other (two writes that name each other)
// compareOutboxRecords decides. The records themselves are not changed.
std::vector<std::shared_ptr<SyncQueueRecord>> inPushOrder(
    std::vector<std::shared_ptr<SyncQueueRecord>> records);

// The names the push and the audit entries use for a record: the in-memory
// ones, else derived from what is stored.
QString pushedEntityName(const SyncQueueRecord& record);
QString pushedRecordId(const SyncQueueRecord& record);
// The endpoint of the direct request relative to the API base, as the
// mutation object carries it: the stored endpoint without leading "/" (the
// server client drops them too).
QString pushedEndpoint(const SyncQueueRecord& record);

// ISO-8601 in UTC with milliseconds ("2026-01-31T08:05:09.042Z"), and three
// more fraction digits when the instant carries microseconds.
QString isoUtc(std::int64_t microsecondsSinceEpoch);

// The entry stored in "sync_conflicts_log" for a record.
Json conflictLogEntry(const SyncQueueRecord& record, const Json& serverResponse,
                      std::int64_t resolvedAtUs);
// The entry stored in "dead_letter_queue" for a record.
Json deadLetterEntry(const SyncQueueRecord& record, const QString& reason,
                     std::int64_t quarantinedAtUs);

}  // namespace hc
