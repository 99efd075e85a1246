/*
 * Reads and writes the practice's data against the server while keeping copies on this machine in
 * two boxes, the cache and the clinical records. The day's appointments are asked of the server
 * first and fall back to the cached copies. Status changes, bookings and finished consultations
 * alter the local copy first, then post with an undo step that is handed on to sendOrQueue. The
 * appointment rows sit under one key and are replaced as a whole, so an undo step reads them anew
 * instead of writing back a list from before the request. Catalogues, referrals and credential
 * resets leave no local copy.
 */
#include "features/practice/data/offline_doctor_emr_repository.h"

#include "core/app_logger.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "core/uuid.h"
#include "features/practice/data/clinical_record_store.h"

#include <QDateTime>

#include <chrono>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QString kTodayPath = u"doctor/appointments/today/"_s;
const QString kReferralsPath = u"doctor/referrals/"_s;
const QString kRowsKey = u"appointments"_s;
const QString kLegacyDayKey = u"appointments_payload"_s;
const QString kDateParam = u"date"_s;
const QString kAppointmentsPath = u"appointments/"_s;
const QString kPatientsKey = u"patients"_s;

QString dayKey(const QString& date) {
  return u"today_appointments_"_s + date;
}

// The cached rows; a value that is not a list counts as none.
Json cachedRows(const JsonBox& box) {
  Json rows = box.get(kRowsKey, Json::array());
  return rows.is_array() ? rows : Json::array();
}

// The day inside a reply body, checked; null when the body holds none.
Json dayOfReply(const Json& body) {
  if (!body.is_object()) return nullptr;
  Json day;
  // Two shapes are accepted: a body with "kpis" is itself the day, otherwise the day is the map in
  // "data". In the second shape a missing "status" passes, but one other than "success" rejects
  // the body.
  if (body.contains("kpis")) {
    day = body;
  } else {
    const Json& status = member(body, "status");
    if (!status.is_null() && status != "success") return nullptr;
    const Json& data = member(body, "data");
    if (!data.is_object()) return nullptr;
    day = data;
  }
  // An empty map counts as no day, so the caller falls back to its cache instead of storing a
  // blank day over it.
  if (day.empty()) return nullptr;
  const Json& rows = member(day, "appointments");
  // A day without "appointments" is still valid; fetchTodayAppointments then leaves the cached
  // rows as they are.
  if (rows.is_null()) return day;
  if (!rows.is_array()) return nullptr;
  // A row that is not a map is dropped alone, whereas an "appointments" that is not a list has
  // already rejected the whole day.
  Json kept = Json::array();
  for (const Json& row : rows) {
    if (row.is_object()) kept.push_back(row);
  }
  day["appointments"] = std::move(kept);
  return day;
}

// The reply a day without server or cache gets: totals counted from the rows.
Json dayFromRows(Json rows) {
  // Rows with the statuses "completed", "waiting", "scheduled" and "cancelled" give a total of 4,
  // with 1 completed and 2 pending: other statuses count in the total alone. Revenue stays 0.0, as
  // it is not derived from the rows.
  qint64 completed = 0;
  qint64 pending = 0;
  for (const Json& row : rows) {
    const QString status = textOr(row, "status");
    if (status == u"completed"_s) ++completed;
    if (status == u"waiting"_s || status == u"scheduled"_s) ++pending;
  }
  // Taken before the rows are moved into the result below, after which their size could no longer
  // be relied on.
  const auto total = static_cast<qint64>(rows.size());
  return Json{{"appointments", std::move(rows)},
              {"kpis",
               {{"total_for_day", total},
                {"completed_count", completed},
                {"pending_count", pending},
                {"total_revenue", 0.0}}}};
}

// Compares numbers only: 12 and 12.0 both match 12, the text "12" does not. A local booking
// carries its UUID text as "appointment_id", so that field cannot match a number and the row is
// found by its "id".
bool holdsNumber(const Json& row, std::string_view key, qint64 id) {
  const Json& value = member(row, key);
  if (value.is_number_integer() || value.is_number_unsigned()) return value.get<qint64>() == id;
  if (value.is_number_float()) return value.get<double>() == static_cast<double>(id);
  return false;
}

// The index of the first row of `id`, or -1.
qsizetype rowOf(const Json& rows, qint64 id) {
  // Either field may hold the number, and the first row that matches wins, so a new booking at the
  // front is met before older rows.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (holdsNumber(rows[i], "id", id) || holdsNumber(rows[i], "appointment_id", id)) {
      return static_cast<qsizetype>(i);
    }
  }
  return -1;
}

// Who a booking is for: the booking's own texts, overridden by the cached
// patient of that id.
struct BookedPatient {
  QString id;
  QString name;
  QString phone;
  QString gender;
};

// A booking without "patient_id" takes its own UUID as the patient's id, so a walk-in still has
// one. Only the first cached patient with the same id is used, matched on "patient_id" or "id".
BookedPatient bookedPatient(const Json& booking, const QString& uuid, const Json& cachedPatients) {
  BookedPatient p{.id = textOr(booking, "patient_id", uuid),
                  .name = textOr(booking, "patient_name", u"Walk-in Patient"_s),
                  .phone = textOr(booking, "patient_phone"),
                  .gender = u"U"_s};
  if (!cachedPatients.is_array()) return p;
  for (const Json& cached : cachedPatients) {
    if (!cached.is_object()) continue;
    if (textOr(cached, "patient_id") != p.id && textOr(cached, "id") != p.id) continue;
    // An empty cached text counts as unknown, so it cannot wipe out what the booking gave: with
    // "777" in the booking and "" in the cache, the phone stays "777".
    const auto known = [&cached](std::string_view key) {
      const QString text = textOr(cached, key);
      return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    p.name = known("full_name").value_or(p.name);
    p.phone = known("phone").value_or(p.phone);
    p.gender = known("gender").value_or(p.gender);
    break;
  }
  return p;
}

// The booking's value of `key`, else `fallback`.
Json bookedOr(const Json& booking, std::string_view key, Json fallback) {
  // Only null or a missing key takes the fallback; an empty text given by the booking is kept.
  const Json& value = member(booking, key);
  return value.is_null() ? std::move(fallback) : value;
}

Json localBookingRow(const Json& booking, const BookedPatient& patient, qint64 localId,
                     std::size_t queueNumber, const QDateTime& now) {
  const Json time = bookedOr(booking, "time", "09:00:00");
  Json row = Json::object();
  row["id"] = localId;
  // The booking must already hold this key, since a lookup in a const map cannot add it.
  // bookAppointmentLocalFirst sets it to the UUID, by which the undo step finds the row again.
  row["appointment_id"] = booking["appointment_id"];
  row["patient_id"] = toStd(patient.id);
  row["patient"] = Json{{"patient_id", toStd(patient.id)},
                        {"full_name", toStd(patient.name)},
                        {"phone", toStd(patient.phone)},
                        {"gender", toStd(patient.gender)}};
  row["doctor_id"] = bookedOr(booking, "doctor_id", 1);
  row["doctor_name"] = bookedOr(booking, "doctor_name", "Doctor");
  // The default day is the local date, not the UTC one, which can differ around midnight.
  row["date"] = bookedOr(booking, "date", toStd(now.toLocalTime().date().toString(Qt::ISODate)));
  row["time"] = time;
  // The first five characters are the hours and minutes: "09:00:00" becomes "09:00".
  row["time_slot"] = toStd(textFormQ(time).left(5));
  row["queue_number"] = static_cast<qint64>(queueNumber);
  row["status"] = "scheduled";
  row["visit_type"] = "new";
  row["chief_complaint"] = bookedOr(booking, "chief_complaint", "");
  row["fees_collected"] = 0.0;
  row["is_paid"] = false;
  row["_is_offline"] = true;
  return row;
}

// What the doctor's workspace shows of a local booking until the server's
// record arrives: the complaint and the patient; no vitals were taken.
Json placeholderRecord(const Json& booking, const BookedPatient& patient, qint64 localId) {
  const Json complaint = bookedOr(booking, "chief_complaint", "");
  // The complaint fills both the diagnosis and the history, and both ids are the local number, the
  // same one under which the caller stores this entry.
  Json record{{"id", localId},
              {"appointment_id", localId},
              {"primary_diagnosis", complaint},
              {"history_of_present_illness", complaint},
              {"general_examination", ""},
              {"treatment_notes", ""},
              {"educational_notes", ""}};
  Json entry = Json::object();
  entry["record"] = std::move(record);
  entry["patient"] = Json{{"id", toStd(patient.id)},
                          {"patient_id", toStd(patient.id)},
                          {"full_name", toStd(patient.name)},
                          {"phone", toStd(patient.phone)},
                          {"gender", toStd(patient.gender)}};
  entry["vitals"] = Json{{"appointment_id", localId}};
  entry["macros"] = Json::object();
  for (const char* list : {"prescriptions", "lab_orders", "radiology_orders", "procedures",
                           "device_orders", "referrals", "past_records"}) {
    entry[list] = Json::array();
  }
  return entry;
}

}  // namespace

OfflineDoctorEmrRepository::OfflineDoctorEmrRepository(Dependencies deps)
    : deps_(std::move(deps)) {}

// A provider set in the dependencies takes precedence over the application's box. It is asked on
// every call, so a method takes its box once and works with that one to its end.
JsonBox OfflineDoctorEmrRepository::cache() const {
  return deps_.cache ? deps_.cache() : coreBox(core_boxes::emrOfflineCache);
}

JsonBox OfflineDoctorEmrRepository::clinicalRecords() const {
  return deps_.clinicalRecords ? deps_.clinicalRecords()
                               : coreBox(core_boxes::offlineClinicalRecords);
}

Clock& OfflineDoctorEmrRepository::clock() const {
  return deps_.clock ? *deps_.clock : appClock();
}

QCoro::Task<Json> OfflineDoctorEmrRepository::fetchTodayAppointments(QString date) {
  JsonBox box = cache();
  // Read before the request and outside the try, so that a box that cannot be opened or read
  // throws to the caller instead of passing for a network failure.
  std::optional<Json> cached = box.find(dayKey(date));
  if (!cached) cached = box.find(kLegacyDayKey);
  Json rows = cachedRows(box);

  try {
    RequestOptions options{.headers = {}, .sendTimeout = 15s, .receiveTimeout = 20s};
    QueryParams query{{kDateParam, date}};
    const ApiReply reply =
        co_await deps_.channel.client->get(kTodayPath, std::move(query), std::move(options));
    Json day = dayOfReply(reply.body);
    if (!day.is_null()) {
      // The reply is kept twice, whole under its date and as bare rows under the shared key that
      // status changes and bookings edit. Both go into one putAll call.
      std::vector<std::pair<QString, Json>> entries{{dayKey(date), day}};
      if (day.contains("appointments")) entries.emplace_back(kRowsKey, day["appointments"]);
      box.putAll(entries);
      co_return day;
    }
  } catch (...) {
    logInfo(u"getTodayAppointments network sync skipped: "_s +
            QString::fromStdString(errorText(std::current_exception())));
  }

  // Reached after a failed request and also after a reply without a usable day. A cached value
  // that is not a map is passed over in favour of totals counted from the rows.
  if (cached && cached->is_object()) co_return *cached;
  co_return dayFromRows(std::move(rows));
}

QCoro::Task<WriteOutcome> OfflineDoctorEmrRepository::updateAppointmentStatus(qint64 appointmentId,
                                                                              QString status) {
  JsonBox box = cache();
  Json rows = cachedRows(box);
  const qsizetype index = rowOf(rows, appointmentId);
  std::function<void()> rollback;
  // When no cached row has this id there is nothing to undo: the rollback stays empty and the
  // change is still posted.
  if (index >= 0) {
    Json& row = rows[static_cast<std::size_t>(index)];
    // A copy taken before the next line overwrites the field; it is null when the row had no
    // status.
    const Json previous = member(row, "status");
    row["status"] = toStd(status);
    // A refusal puts the previous status back, unless the row changed since.
    rollback = [box, appointmentId, previous, status]() mutable {
      // This runs after the request, when the list may have been replaced or reordered, so the
      // rows are read again and the appointment is looked up by id, not by its old index.
      Json current = cachedRows(box);
      const qsizetype at = rowOf(current, appointmentId);
      if (at < 0) return;
      Json& changed = current[static_cast<std::size_t>(at)];
      // If "waiting" was refused but the row has meanwhile become "completed", it stays
      // "completed".
      if (textOr(changed, "status") != status) return;
      // A row that had no status loses the key again, rather than keeping one with a null value.
      if (previous.is_null()) {
        changed.erase("status");
      } else {
        changed["status"] = previous;
      }
      box.put(kRowsKey, current);
    };
  }
  box.put(kRowsKey, rows);
  Json body{{"status", toStd(status)}};
  co_return co_await send(appointmentStatusPath(appointmentId), std::move(body),
                          kStatusChangePriority, std::move(rollback));
}

QCoro::Task<WriteOutcome> OfflineDoctorEmrRepository::postOrQueue(QString path, Json body,
                                                                  int priority) {
  // No rollback is passed because nothing is changed locally here; a caller that has edited a
  // local copy must undo that itself on a refusal.
  return send(std::move(path), std::move(body), priority, {});
}

RequestOptions OfflineDoctorEmrRepository::shortWriteOptions() {
  return {.headers = {}, .sendTimeout = 2s, .receiveTimeout = 3s};
}

QCoro::Task<WriteOutcome> OfflineDoctorEmrRepository::send(QString path, Json body, int priority,
                                                           std::function<void()> rollback,
                                                           RequestOptions options) {
  WriteRequest request{.endpoint = path,
                       .payload = std::move(body),
                       .priority = priority,
                       .options = std::move(options),
                       .rollback = std::move(rollback)};
  // An exception from sendOrQueue is turned into a refused outcome that carries it. Callers such
  // as updateAppointmentStatus therefore check one result and need no try block around a write.
  std::exception_ptr failure;
  try {
    co_return co_await sendOrQueue(deps_.channel, std::move(request));
  } catch (...) {
    failure = std::current_exception();
  }
  // Neither sent nor kept in the outbox (the outbox reported why).
  WriteOutcome outcome;
  outcome.status = WriteStatus::refused;
  outcome.failure = failure;
  co_return outcome;
}

QCoro::Task<Json> OfflineDoctorEmrRepository::fetchReferrals() {
  // Stays empty when the server refused the request, which leads to the empty lists at the end.
  // Any other failure leaves through the rethrow, so the caller can tell an empty inbox from an
  // unreachable server.
  std::optional<ApiReply> reply;
  try {
    RequestOptions options{.headers = {}, .sendTimeout = 2s, .receiveTimeout = 2s};
    QueryParams none;
    reply = co_await deps_.channel.client->get(kReferralsPath, std::move(none), std::move(options));
  } catch (...) {
    // Without an answer nothing is known of the inbox: the caller keeps its lists.
    if (!isServerRefusal(std::current_exception())) throw;
    logInfo(u"Referrals inbox refused: "_s +
            QString::fromStdString(errorText(std::current_exception())));
  }
  if (reply) {
    const Json& data = member(reply->body, "data");
    if (member(reply->body, "status") == "success" && data.is_object()) co_return data;
  }
  co_return Json{{"incoming", Json::array()}, {"outgoing", Json::array()}};
}

QCoro::Task<WriteOutcome> OfflineDoctorEmrRepository::postCounterReport(qint64 referralId,
                                                                        QString text) {
  return send(counterReportPath(referralId), Json{{"counter_report", toStd(text)}},
              kCounterReportPriority, {});
}

QCoro::Task<Written<Json>> OfflineDoctorEmrRepository::bookAppointmentLocalFirst(Json payload) {
  // Null is taken as a booking with no fields, since each has a default; any other value that is
  // not a map is an error.
  if (payload.is_null()) payload = Json::object();
  if (!payload.is_object()) throw FormatError("A booking is not a JSON object.");
  const Json& givenTime = member(payload, "time");
  // "9:30" has four characters and is rejected, "09:30" passes. A missing time passes too, and the
  // local row then shows "09:00:00". The check comes before the boxes are touched, so a rejected
  // booking leaves nothing to undo.
  if (!givenTime.is_null() && textFormQ(givenTime).size() < 5) {
    throw UserFacingError("A booking's time holds no hours and minutes",
                          {u"وقت الموعد يجب أن يحمل الساعة والدقائق (HH:mm)."_s,
                           u"The appointment time must give hours and minutes (HH:mm)."_s});
  }

  // One UUID ties the local row to the request sent for it, and it also stands in for a missing
  // patient id.
  const QString uuid = deps_.channel.uuids ? deps_.channel.uuids() : newUuidV4();
  payload["offline_id"] = toStd(uuid);
  payload["appointment_id"] = toStd(uuid);

  JsonBox box = cache();
  JsonBox records = clinicalRecords();
  Json rows = cachedRows(box);
  const BookedPatient patient = bookedPatient(payload, uuid, box.get(kPatientsKey, Json::array()));
  const QDateTime now = clock().now();
  // Milliseconds are cut to whole seconds: 5999 gives 5, and if a row or a record already uses 5,
  // the next free number is taken. Both boxes are checked because the row and the placeholder
  // share this number, and an existing visit's record must not be overwritten.
  qint64 localId = now.toMSecsSinceEpoch() / 1000;
  while (rowOf(rows, localId) >= 0 || records.contains(QString::number(localId))) ++localId;

  // The queue number is counted before the row is inserted: with four cached rows the new one gets
  // 5.
  Json row = localBookingRow(payload, patient, localId, rows.size() + 1, now);
  // Inserted as a copy, because the row is needed again as the answer to the caller.
  rows.insert(rows.begin(), row);
  box.put(kRowsKey, rows);
  records.put(QString::number(localId), placeholderRecord(payload, patient, localId));
  // Takes the row and the placeholder back.
  auto takeBack = [box, records, uuid, localId]() mutable {
    try {
      // The list is read again, since other rows may have changed while the post ran, and the
      // booking is found by its UUID because its position may have moved.
      Json current = cachedRows(box);
      for (auto it = current.begin(); it != current.end(); ++it) {
        if (textOr(*it, "appointment_id") == uuid) {
          current.erase(it);
          // Erasing invalidates the iterator, so the loop has to end here.
          break;
        }
      }
      box.put(kRowsKey, current);
      records.remove(QString::number(localId));
    } catch (...) {
      // A failure to undo is only logged, so it cannot take the place of the refusal that the
      // caller needs to see.
      logWarning(u"A refused booking could not be taken back from this machine"_s,
                 std::current_exception());
    }
  };

  // Kept in the outbox while the direct post runs, and dropped again when the
  // server answers it: a refused booking never reaches the server.
  WriteRequest request{.endpoint = kAppointmentsPath,
                       .payload = std::move(payload),
                       .priority = kLocalBookingPriority,
                       .options = shortWriteOptions(),
                       .rollback = std::move(takeBack)};
  // Calls sendOrQueue directly instead of send, so an exception from it reaches the caller
  // unchanged. The payload has been moved into the request by now; only the row and the UUID may
  // be used below.
  const WriteOutcome outcome = co_await sendOrQueue(deps_.channel, std::move(request));
  // Passes on the original exception with its type and message. This relies on a refused outcome
  // having its failure set, as a null pointer must not be rethrown.
  if (outcome.isRefused()) std::rethrow_exception(outcome.failure);
  if (outcome.isPosted()) {
    const Json& data = member(outcome.reply, "data");
    // A server that took the booking but sent no map in "data" is answered with the local row.
    Written<Json> taken{.value = data.is_object() ? data : row};
    co_return taken;
  }
  // A queued outcome carries a failure only when the server was tried, so a booking made offline
  // skips this message.
  if (outcome.failure) {
    logInfo(u"Backend server is down. Appointment "_s + uuid + u" safely stored in local SSOT."_s);
  }
  // The status must be set here, because the posted branch above relies on the default.
  Written<Json> kept{.value = std::move(row), .status = WriteStatus::queued};
  co_return kept;
}

// Posts through the client and not through send, so a failure throws at once and the credential is
// not left waiting in the outbox.
QCoro::Task<Json> OfflineDoctorEmrRepository::resetPatientPortalPassword(
    QString patientId, std::optional<QString> newPassword) {
  Json body = Json::object();
  if (newPassword) body["new_password"] = toStd(*newPassword);
  const std::shared_ptr<ApiClient> client = deps_.channel.client;
  const ApiReply reply =
      co_await client->post(patientPasswordResetPath(patientId), std::move(body));
  checkApiReply(reply.body);
  const Json& data = member(reply.body, "data");
  if (!data.is_object()) throw FormatError("The credential reset's reply holds no map.");
  co_return data;
}

QCoro::Task<ClinicalRecordSave> OfflineDoctorEmrRepository::saveClinicalRecord(qint64 appointmentId,
                                                                               Json payload) {
  // Anything but a map is replaced by an empty one, so the visit can still be completed. The two
  // fields set next override whatever the payload held under those names.
  Json body = payload.is_object() ? std::move(payload) : Json::object();
  body["appointment_status"] = "completed";
  body["appointment_id"] = appointmentId;
  const QString revenueId = deps_.channel.uuids ? deps_.channel.uuids() : newUuidV4();
  // The body is stored while it is still whole, as it is moved into the request further down. The
  // result supplies the undo step given to send and the record returned at the end.
  LocalConsultationSave local =
      storeConsultationLocally(appointmentId, body, cache(), appClock().now(), revenueId);

  // Copied into locals before the first co_await, which keeps both objects alive; the steps after
  // the record's post use these and no member.
  const std::shared_ptr<ApiClient> client = deps_.channel.client;
  const std::shared_ptr<WriteOutbox> outbox = deps_.channel.outbox;
  const QString statusPath = appointmentStatusPath(appointmentId);
  RequestOptions recordOptions{.headers = {}, .sendTimeout = 4s, .receiveTimeout = 4s};
  const WriteOutcome outcome =
      co_await send(workspacePath(appointmentId), std::move(body), kClinicalRecordPriority,
                    local.restore, std::move(recordOptions));

  if (outcome.isPosted()) {
    logInfo(u"Successfully finalized encounter %1 on backend."_s.arg(appointmentId));
    try {
      RequestOptions statusOptions{.headers = {}, .sendTimeout = 2s, .receiveTimeout = 2s};
      Json completed{{"status", "completed"}};
      // Sent straight through the client, so it cannot end up in the outbox. The record just
      // posted already carries "appointment_status" as "completed".
      co_await client->post(statusPath, std::move(completed), std::move(statusOptions));
    } catch (...) {
      // The record is on the server; the status follows with the day's next change.
    }
  } else if (outcome.isQueued()) {
    if (outcome.failure) {
      logWarning(u"Direct HTTP save failed. Queuing for background sync: "_s +
                 errorTextQ(outcome.failure));
    }
    // Behind the record at the same priority: pushed after it, never before.
    Json status{{"status", "completed"}};
    // Holds the exception so that it can be logged after the try block. The outcome remains queued
    // either way, because the record itself is already in the outbox.
    std::exception_ptr notQueued;
    try {
      co_await outbox->queue(statusPath, u"POST"_s, status, kClinicalRecordPriority);
    } catch (...) {
      notQueued = std::current_exception();
    }
    if (notQueued) logWarning(u"The completed status of the visit was not queued"_s, notQueued);
  }
  co_return ClinicalRecordSave{.outcome = outcome, .record = std::move(local.record)};
}

// All or nothing: a single row that is not a map fails the whole catalogue, unlike dayOfReply,
// which drops such rows. There is no cached copy to fall back on, so request failures go to the
// caller.
QCoro::Task<std::vector<Json>> OfflineDoctorEmrRepository::fetchCatalog(QString path,
                                                                        QueryParams query) {
  const std::shared_ptr<ApiClient> client = deps_.channel.client;
  const ApiReply reply = co_await client->get(std::move(path), std::move(query));
  checkApiReply(reply.body);
  const Json& data = member(reply.body, "data");
  std::vector<Json> rows;
  // A successful reply without "data" is an empty catalogue, not an error.
  if (data.is_null()) co_return rows;
  if (!data.is_array()) throw FormatError("The catalogue reply holds no list of rows");
  rows.reserve(data.size());
  for (const Json& row : data) {
    if (!row.is_object()) throw FormatError("The catalogue reply holds a row that is not a map");
    rows.push_back(row);
  }
  co_return rows;
}

}  // namespace hc
