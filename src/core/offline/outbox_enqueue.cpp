// The queueing half of the sync engine: records into the outbox, buffered
// copies of upload files, and the optimistic local copies.

#include "core/app_logger.h"
#include "core/async.h"
#include "core/error_reporter.h"
#include "core/errors.h"
#include "core/network/multipart_form.h"
#include "core/offline/outbox_values.h"
#include "core/offline/sync_engine.h"
#include "core/session_manager.h"

#include "store/zorel.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <atomic>

namespace hc {

namespace {

// Shown for each failure that does not bring a message of its own (see throwNotSaved).
const Bilingual kNotSavedMessage{
    QStringLiteral("تعذّر حفظ الإدخال على هذا الجهاز. لم يُحفظ شيء منه، فأعد المحاولة."),
    QStringLiteral("The entry could not be saved on this device. Nothing of it was kept; "
                   "please try again.")};

Bilingual missingFileMessage(const QString& path) {
  const QString name = uploadFileName(path);
  return {QStringLiteral("لم يُعثر على الملف المرفق \"%1\"، فلم يُحفظ الإدخال.").arg(name),
          QStringLiteral("The attached file \"%1\" was not found, so the entry was not saved.")
              .arg(name)};
}

// The failure handed to the caller after it was reported.
[[noreturn]] void throwNotSaved(const std::exception_ptr& failure) {
  // Rethrowing is how the type behind the exception_ptr is found. An OutboxWriteError passes
  // unchanged and keeps its own message, such as the one naming a missing file; anything else is
  // wrapped with its text and the general message.
  try {
    std::rethrow_exception(failure);
  } catch (const OutboxWriteError&) {
    throw;
  } catch (...) {
    throw OutboxWriteError(errorText(failure), kNotSavedMessage);
  }
}

// Gives `payload` its "offline_id" (the one it has, as text, else a new
// UUID) and returns it. A null payload becomes an object.
QString takeOfflineId(Json& payload, const UuidGenerator& uuids) {
  if (payload.is_null()) payload = Json::object();
  if (!payload.is_object())
    throw FormatError("The payload of an offline write is not a JSON object.");
  const Json& given = member(payload, "offline_id");
  // A null id and an empty one are treated alike: both get a new UUID.
  QString id = given.is_null() ? QString() : textFormQ(given);
  if (id.isEmpty()) id = uuids();
  // Written back into the caller's own object, so caller, stored payload and optimistic copy all
  // carry the same id, as text.
  payload["offline_id"] = toStd(id);
  return id;
}

// 32-bit FNV-1a: XOR the byte, then multiply, with unsigned overflow wrapping modulo 2^32. The
// cast keeps bytes above 0x7F, as in non-ASCII UTF-8, from being sign-extended. Empty input gives
// 2166136261.
std::uint32_t fnv1a(const QByteArray& bytes) {
  std::uint32_t h = 2166136261u;
  for (char c : bytes) {
    h ^= static_cast<std::uint8_t>(c);
    h *= 16777619u;
  }
  return h;
}

// A mutation id that the outbox does not hold yet.
QString freshId(const OutboxBox& box, const Clock& clock,
                const std::function<QString(std::int64_t)>& format) {
  // Ends because each pass draws a higher stamp. A clash is possible since the stamp counter
  // starts from 0 in each process: after the clock was set back, the box may still hold ids from
  // an earlier run.
  for (;;) {
    QString id = format(nextMutationStamp(clock));
    if (!box->containsKey(id.toStdString())) return id;
  }
}

void removeFiles(const QStringList& paths) {
  for (const QString& p : paths) QFile::remove(p);
}

}  // namespace

// Gives microsecond stamps that strictly rise within the process, although the clock counts only
// milliseconds. At 1000 ms the first call gives 1000000; a second call in the same millisecond
// gives max(1000000, 1000001) = 1000001. A clock that jumps back also just continues from the last
// stamp.
std::int64_t nextMutationStamp(const Clock& clock) {
  static std::atomic<std::int64_t> last{0};
  const std::int64_t now = clock.nowMs() * 1000;
  std::int64_t prev = last.load();
  std::int64_t next = 0;
  do {
    // When the exchange fails, compare_exchange_weak has reloaded prev with the current value, so
    // the maximum must be computed again inside the loop.
    next = std::max(now, prev + 1);
  } while (!last.compare_exchange_weak(prev, next));
  return next;
}

// Joins the stamp and the hash of the endpoint: stamp 1000000 with an empty endpoint would give
// "1000000_2166136261". The stamp alone makes ids differ within one run.
QString mutationIdFor(std::int64_t stamp, const QString& endpoint) {
  return QStringLiteral("%1_%2").arg(stamp).arg(fnv1a(endpoint.toUtf8()));
}

// Builds the record in memory only; the callers store it. The offline id serves as record id too,
// and is copied to the first field before it is moved into the second, so these two assignments
// must keep their order.
SyncQueueRecordPtr SyncEngine::newRecord(QString id, const QString& endpoint, const QString& method,
                                         QString payloadText, int priority,
                                         const std::optional<QString>& tenant,
                                         const std::optional<QString>& user,
                                         QString offlineId) const {
  auto record = std::make_shared<SyncQueueRecord>();
  record->id = std::move(id);
  record->endpoint = endpoint;
  record->method = method.toUpper();
  record->payload = std::move(payloadText);
  record->createdAtUs = nowUs();
  record->priority = priority;
  record->tenantId = tenant;
  record->userId = user;
  record->offlineId = offlineId;
  record->entityName = entityForEndpoint(endpoint);
  record->recordId = std::move(offlineId);
  return record;
}

// Passes on the reference to the caller's payload, which storeMutation uses only before its first
// wait. The write is not held, so it also gets its optimistic local copy and starts a push.
QCoro::Task<QueuedMutation> SyncEngine::queueOfflineMutation(QString endpoint, QString method,
                                                             Json& payload, int priority) {
  return storeMutation(std::move(endpoint), std::move(method), payload, priority, false);
}

// Same path as queueOfflineMutation, but the id enters held_ before the record is stored, and
// neither a local copy nor a push is started.
QCoro::Task<QueuedMutation> SyncEngine::queueHeldMutation(QString endpoint, QString method,
                                                          Json& payload, int priority) {
  return storeMutation(std::move(endpoint), std::move(method), payload, priority, true);
}

// Runs in three stages: take the offline id and a private copy of the payload, store the record,
// then (unless held) write the local copy and start a push. A failure in the first two stages is
// reported and thrown as OutboxWriteError; the last stage comes after the write is stored.
QCoro::Task<QueuedMutation> SyncEngine::storeMutation(QString endpoint, QString method,
                                                      Json& payload, int priority, bool held) {
  // Keeps the engine alive while the coroutine is suspended, even if its last outside owner lets
  // go meanwhile.
  const std::shared_ptr<SyncEngine> keepAlive = weak_from_this().lock();
  QueuedMutation queued;
  Json body;
  // Failures are carried out of the catch blocks in this pointer because C++ does not allow
  // co_await inside a handler, and reporting has to be awaited.
  std::exception_ptr failure;
  try {
    // The caller's map is touched only here, before the first wait.
    queued.offlineId = takeOfflineId(payload, uuids_);
    // The rest works on this copy: once the coroutine has suspended, the caller may have changed
    // or destroyed the payload.
    body = payload;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    try {
      // Tenant and user are read at queueing time and stored in the record, so it keeps who
      // entered it even if another user signs in before it is sent.
      const std::optional<QString> tenant = co_await session_.readTenantId();
      const std::optional<QString> user = co_await session_.readUserId();
      OutboxBox box = co_await recordsBox();
      // The id is drawn after the last wait before the put. With no suspension in between, no
      // other coroutine on this thread can store the same id first.
      queued.mutationId = freshId(
          box, clock_, [&endpoint](std::int64_t stamp) { return mutationIdFor(stamp, endpoint); });
      // The stored text is an envelope, not the bare payload:
      // {"_is_multipart":false,"data":{...}}. The multipart variant sets the flag and adds
      // "files".
      Json envelope = Json::object();
      envelope["_is_multipart"] = false;
      envelope["data"] = body;
      SyncQueueRecordPtr record =
          newRecord(queued.mutationId, endpoint, method, fromStd(dumpCompact(envelope)), priority,
                    tenant, user, queued.offlineId);
      // Held before it is stored: no push started meanwhile may send it.
      if (held) held_.insert(queued.mutationId);
      try {
        box->put(queued.mutationId.toStdString(), store::Value(record));
      } catch (...) {
        // The record was not stored, so its id must not linger in held_. For a write that is not
        // held this removes nothing.
        held_.remove(queued.mutationId);
        throw;
      }
      if (held) {
        logInfo(QStringLiteral("Outbox Action Held [P%1]: %2").arg(priority).arg(endpoint));
      } else {
        logWarning(QStringLiteral("⏳ Outbox Action Queued [P%1]: %2").arg(priority).arg(endpoint));
      }
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) {
    co_await reportError(QStringLiteral("Failed to queue offline action"), failure);
    throwNotSaved(failure);
  }
  // A held write ends here, stored but with no visible local effect.
  if (held) co_return queued;
  co_await applyOptimisticLocalCopy(endpoint, method, std::move(body));
  // Not awaited: the caller gets its result once the write is stored, whatever becomes of the
  // push.
  fireAndForget(flushOutbox());
  co_return queued;
}

// Follows the stages of storeMutation with the files added: check them all, copy them, then store
// the record that names the copies. The paths collected in `copies` let a failure at any later
// step of storing remove what was already copied.
QCoro::Task<QueuedMutation> SyncEngine::queueOfflineMultipartMutation(QString endpoint,
                                                                      QString method, Json& fields,
                                                                      FormFiles files,
                                                                      int priority) {
  const std::shared_ptr<SyncEngine> keepAlive = weak_from_this().lock();
  QueuedMutation queued;
  Json body;
  QStringList copies;
  std::exception_ptr failure;
  try {
    queued.offlineId = takeOfflineId(fields, uuids_);
    body = fields;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    try {
      const std::optional<QString> tenant = co_await session_.readTenantId();
      const std::optional<QString> user = co_await session_.readUserId();

      // Every named file must be there: a write without its file is not kept.
      QSet<QString> names;
      // A separate pass before any copying, so a missing file is found before disk work starts. A
      // repeated field name is refused because "files" is a JSON object keyed by that name, where
      // the second path would replace the first.
      for (const auto& [name, path] : files) {
        if (names.contains(name))
          throw OutboxWriteError("Two files under the form field " + name.toStdString(),
                                 kNotSavedMessage);
        names.insert(name);
        if (!QFileInfo(path).isFile())
          throw OutboxWriteError("File to upload not found: " + path.toStdString(),
                                 missingFileMessage(path));
      }
      // Each copy is on disk before the record that names it is stored.
      Json copied = Json::object();
      for (const auto& [name, path] : files) {
        // The stamp in front keeps two uploads of the same file name apart in the shared folder,
        // for example "1000000_scan.pdf" and "1000001_scan.pdf".
        const QString target = boxes_->keepBufferedCopy(
            path, QStringLiteral("%1_%2").arg(nextMutationStamp(clock_)).arg(uploadFileName(path)));
        // Noted right after each copy, so that a failure on the second file still removes the
        // first. The file that failed was already cleaned up by keepBufferedCopy.
        copies << target;
        copied[toStd(name)] = toStd(target);
      }

      OutboxBox box = co_await recordsBox();
      // The suffix stands where plain mutations have the endpoint hash, giving ids such as
      // "1000002_MULTIPART".
      queued.mutationId = freshId(box, clock_, [](std::int64_t stamp) {
        return QStringLiteral("%1_MULTIPART").arg(stamp);
      });
      Json envelope = Json::object();
      envelope["_is_multipart"] = true;
      envelope["data"] = body;
      envelope["files"] = std::move(copied);
      SyncQueueRecordPtr record =
          newRecord(queued.mutationId, endpoint, method, fromStd(dumpCompact(envelope)), priority,
                    tenant, user, queued.offlineId);
      box->put(queued.mutationId.toStdString(), store::Value(record));
      logWarning(
          QStringLiteral("⏳ Outbox MULTIPART Action Queued [P%1]: %2").arg(priority).arg(endpoint));
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) {
    // Copies of a write that was not kept would be orphans.
    removeFiles(copies);
    co_await reportError(QStringLiteral("Failed to queue multipart action"), failure);
    throwNotSaved(failure);
  }
  co_await applyOptimisticLocalCopy(endpoint, method, std::move(body));
  fireAndForget(flushOutbox());
  co_return queued;
}

// Stores the patient JSON bare, without the envelope of the other queue functions, and lets
// failures reach the caller as they are, neither reported nor wrapped. One UUID is both the box
// key and the offline id, and is returned.
QCoro::Task<QString> SyncEngine::queuePatientInsert(Json patient, QString patientId) {
  const std::shared_ptr<SyncEngine> keepAlive = weak_from_this().lock();
  OutboxBox box = co_await recordsBox();
  const QString id = uuids_();
  const std::optional<QString> tenant = co_await session_.readTenantId();
  const std::optional<QString> user = co_await session_.readUserId();
  SyncQueueRecordPtr record = newRecord(id, QStringLiteral("sync/push/"), QStringLiteral("POST"),
                                        fromStd(dumpCompact(patient)), 90, tenant, user, id);
  // Replaces what newRecord derived: the entity is fixed instead of taken from the endpoint, and
  // the record id is the patient's, not the outbox UUID.
  record->entityName = QStringLiteral("patient");
  record->recordId = patientId;
  box->put(id.toStdString(), store::Value(record));
  logInfo(QStringLiteral("Outbox Enqueued: patient [INSERT] (ID: %1)").arg(patientId));
  fireAndForget(flushOutbox());
  co_return id;
}

// Reads the patient ids back out of the stored payloads. Entries of another type, for another
// endpoint, with text that is not a JSON object or without "patient_id" are skipped, so one odd
// entry does not spoil the answer. The set counts a patient queued twice once.
QCoro::Task<QSet<QString>> SyncEngine::queuedPatientInserts() {
  const std::shared_ptr<SyncEngine> keepAlive = weak_from_this().lock();
  OutboxBox box = co_await recordsBox();
  QSet<QString> patients;
  for (const store::Value& value : box->values()) {
    const auto record = value.object<SyncQueueRecord>();
    if (!record || record->endpoint != u"sync/push/") continue;
    const std::optional<Json> payload = tryParseJson(toStd(record->payload));
    if (payload && payload->is_object()) {
      const QString id = textOr(*payload, "patient_id");
      if (!id.isEmpty()) patients.insert(id);
    }
  }
  co_return patients;
}

// Lets a queued POST show up in the local boxes before the server has seen it. Any failure is
// swallowed, since the write is already stored and must not be reported as lost.
QCoro::Task<> SyncEngine::applyOptimisticLocalCopy(QString endpoint, QString method, Json payload) {
  const std::shared_ptr<SyncEngine> keepAlive = weak_from_this().lock();
  try {
    // The copies go to the boxes of the facility the write was queued under.
    const std::optional<QString> tenant = co_await requestTenant();
    OutboxBox cache = co_await boxes_->openTenantBox(outbox_box::offlineCache, tenant);
    if (method != u"POST") co_return;
    const QString offlineId = textOr(payload, "offline_id");
    // A null value counts as not given and yields the fallback; an empty text or 0 is kept.
    const auto orDefault = [&payload](const char* key, Json fallback) -> Json {
      const Json& v = member(payload, key);
      return v.is_null() ? fallback : v;
    };

    // Matches by substring, first hit wins: an endpoint containing both words is treated as a
    // patient. Other endpoints get no local copy.
    if (endpoint.contains(u"patients")) {
      Json rows = outbox_values::toJson(cache->get("patients", store::Value(store::List{})));
      if (!rows.is_array()) co_return;  // not ours to overwrite
      Json row = Json::object();
      row["id"] = toStd(offlineId);
      row["patient_id"] = toStd(offlineId);
      row["full_name"] = orDefault("full_name", nullptr);
      row["phone"] = orDefault("phone", nullptr);
      row["gender"] = orDefault("gender", "M");
      row["age"] = orDefault("age", "");
      row["_is_offline_mock"] = true;
      // Put at the front, so the newest entry leads the list. The whole list is read, changed and
      // written back without a wait in between, which keeps two copies on this thread from
      // overwriting each other.
      rows.insert(rows.begin(), std::move(row));
      cache->put("patients", outbox_values::fromJson(rows));
    } else if (endpoint.contains(u"appointments")) {
      OutboxBox records = co_await boxes_->openTenantBox(outbox_box::clinicalRecords, tenant);
      // The offline id stands in wherever the payload has no id: without "patient_id", the record
      // and its patient both carry it.
      const Json key = toStd(offlineId);
      const Json complaint = orDefault("chief_complaint", "");
      Json record = Json::object();
      record["id"] = orDefault("id", key);
      record["appointment_id"] = key;
      record["primary_diagnosis"] = complaint;
      record["history_of_present_illness"] = complaint;
      record["general_examination"] = "";
      record["treatment_notes"] = "";
      record["educational_notes"] = "";
      Json patient = Json::object();
      patient["id"] = orDefault("patient_id", key);
      patient["patient_id"] = orDefault("patient_id", key);
      patient["full_name"] = orDefault("patient_name", "Walk-in Patient");
      patient["phone"] = orDefault("patient_phone", "");
      patient["gender"] = "M";
      Json placeholder = Json::object();
      placeholder["record"] = std::move(record);
      placeholder["patient"] = std::move(patient);
      placeholder["vitals"] = Json::object();
      placeholder["macros"] = Json::object();
      for (const char* list : {"prescriptions", "lab_orders", "radiology_orders", "procedures",
                               "device_orders", "referrals", "past_records"})
        placeholder[list] = Json::array();
      // Stored under the offline id, so a second copy with the same id replaces the first instead
      // of adding to it.
      records->put(offlineId.toStdString(), outbox_values::fromJson(placeholder));
    }
  } catch (...) {
    // A placeholder is a convenience: the queued write stands without it.
  }
}

}  // namespace hc
