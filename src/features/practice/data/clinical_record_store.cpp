/*
 * Saves a consultation into three local boxes and can take the save back. storeConsultationLocally
 * first reads and computes everything, then lists the writes as WrittenValue entries and carries
 * them out in order. Each entry holds the value before and after, so a failed write undoes the
 * earlier ones, and the same list becomes the restore step handed to the caller. namesAppointment
 * decides which cached row and which revenue entry belong to the visit.
 */
#include "features/practice/data/clinical_record_store.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/money.h"
#include "core/storage/encrypted_storage.h"
#include "core/storage/json_value.h"

#include <exception>
#include <utility>
#include <vector>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QString kAppointmentsKey = u"appointments"_s;

// The records box is keyed by integer, so its values go through the underlying box() and not
// through JsonBox's calls with text keys.
store::Key visitKey(qint64 appointmentId) {
  return store::Key(appointmentId);
}

JsonBox clinicalRecordsBox() {
  return coreBox(core_boxes::offlineClinicalRecords);
}

// One box value before and after a save: restoring puts `before` back (or
// removes the key when there was none) while the box still holds `after`.
struct WrittenValue {
  std::function<std::optional<Json>()> read;
  std::function<void(const std::optional<Json>&)> write;
  std::optional<Json> before;
  Json after;

  void restore() const {
    // A key removed since the save reads as no value, which also differs from `after`, so it stays
    // removed.
    if (read() != after) return;  // changed since: the newer value stays
    write(before);
  }
};

WrittenValue recordsValue(qint64 appointmentId, std::optional<Json> before, Json after) {
  return {[appointmentId] { return storedClinicalWorkspace(appointmentId); },
          [appointmentId](const std::optional<Json>& value) {
            JsonBox box = clinicalRecordsBox();
            if (value) {
              box.box().put(visitKey(appointmentId), jsonToValue(*value));
            } else {
              box.box().deleteKey(visitKey(appointmentId));
            }
          },
          std::move(before), std::move(after)};
}

// The box is captured by value; `mutable` lets the lambda call its writing methods on that copy.
WrittenValue textKeyValue(JsonBox box, QString key, std::optional<Json> before, Json after) {
  return {[box, key] { return box.find(key); },
          [box, key](const std::optional<Json>& value) mutable {
            if (value) {
              box.put(key, *value);
            } else {
              box.remove(key);
            }
          },
          std::move(before), std::move(after)};
}

void restoreAll(const std::vector<WrittenValue>& written) {
  // Undoes in the reverse order of writing. Each entry has its own try, so one failure does not
  // keep the others from being restored, and nothing escapes to replace the error being rethrown
  // by the caller.
  for (auto it = written.rbegin(); it != written.rend(); ++it) {
    try {
      it->restore();
    } catch (...) {
      logWarning(u"Consultation save: a local copy could not be restored"_s,
                 std::current_exception());
    }
  }
}

// The cached row's patient name: "patient_name", else the "full_name" of its
// "patient" map; only texts count.
QString rowPatientName(const Json& row) {
  if (const Json& name = member(row, "patient_name"); name.is_string())
    return fromStd(name.get<std::string>());
  if (const Json& name = member(member(row, "patient"), "full_name"); name.is_string())
    return fromStd(name.get<std::string>());
  return u"Patient"_s;
}

// The revenue entry of the visit already in the box, if any.
std::optional<Json> revenueEntryOf(const JsonBox& revenue, qint64 appointmentId) {
  // Entries are keyed by their revenue id, not by the visit, so finding the visit's entry takes a
  // scan of the values.
  for (const store::Value& stored : revenue.box().values()) {
    Json entry;
    try {
      entry = valueToJson(stored);
    } catch (const FormatError&) {
      continue;  // a value of another writer, without JSON form
    }
    // An entry without a text "revenue_id" is passed over, because that id is the key under which
    // it would be replaced.
    if (!entry.is_object() || !member(entry, "revenue_id").is_string()) continue;
    if (namesAppointment(member(entry, "appointment_id"), appointmentId)) return entry;
  }
  return std::nullopt;
}

}  // namespace

bool namesAppointment(const Json& value, qint64 id) {
  if (value.is_number_integer()) return value.get<qint64>() == id;
  if (value.is_number_unsigned())
    return id >= 0 && value.get<std::uint64_t>() == static_cast<std::uint64_t>(id);
  if (value.is_number_float()) return value.get<double>() == static_cast<double>(id);
  if (value.is_null()) return false;
  // Texts are compared as written: for id 7, "7" matches but "07" does not.
  return textFormQ(value) == QString::number(id);
}

std::optional<Json> storedClinicalWorkspace(qint64 appointmentId) {
  std::optional<store::Value> stored = clinicalRecordsBox().box().find(visitKey(appointmentId));
  if (!stored) return std::nullopt;
  return valueToJson(*stored);
}

// Replaces the visit's whole value, so a caller changing one part has to read the workspace first
// and write all of it back.
void storeClinicalWorkspace(qint64 appointmentId, const Json& workspace) {
  clinicalRecordsBox().box().put(visitKey(appointmentId), jsonToValue(workspace));
}

Json consultationRevenueEntry(const QString& revenueId, qint64 appointmentId, double fee,
                              const QString& patientName, const Json& diagnosis,
                              const QDateTime& now) {
  const QString what = diagnosis.is_null() ? u"معاينة مكتملة"_s : textFormQ(diagnosis);
  Json entry = Json::object();
  entry["id"] = now.toMSecsSinceEpoch();
  entry["revenue_id"] = toStd(revenueId);
  entry["appointment_id"] = appointmentId;
  entry["amount"] = fee;
  entry["net_amount"] = fee;
  entry["currency"] = "YER";
  entry["source_type"] = "appointment";
  entry["description"] = toStd(u"كشفية سريرية: "_s + patientName + u" - "_s + what);
  // The text is in local time and carries no UTC offset, unlike "id", which counts milliseconds
  // independently of the time zone.
  entry["created_at"] = toStd(now.toLocalTime().toString(Qt::ISODateWithMs));
  return entry;
}

LocalConsultationSave storeConsultationLocally(qint64 appointmentId, const Json& payload,
                                               JsonBox appointmentsCache, const QDateTime& now,
                                               const QString& newRevenueId) {
  JsonBox revenue = coreBox(core_boxes::posRevenueSsot);

  // 1. The stored workspace and its merged record.
  const std::optional<Json> storedBefore = storedClinicalWorkspace(appointmentId);
  Json workspace = storedBefore.value_or(Json::object());
  if (!workspace.is_object()) throw FormatError("the stored consultation is not a map");
  // A workspace without "record" is itself taken as the record, and its old keys stay beside the
  // new one. Stored {"a":1} with payload {"b":2} becomes {"a":1,"record":{"a":1,"b":2}}.
  Json merged = workspace.contains("record") ? workspace["record"] : workspace;
  if (!merged.is_object()) throw FormatError("the stored consultation record is not a map");
  if (payload.is_object()) {
    // The merge is one level deep: a nested map in the payload replaces the stored one whole, and
    // a null overwrites the old value too.
    for (const auto& [key, value] : payload.items()) merged[key] = value;
  }
  workspace["record"] = merged;

  // 2. The cached row of the visit.
  const std::optional<Json> rowsBefore = appointmentsCache.find(kAppointmentsKey);
  std::optional<Json> rowsAfter;
  QString patientName = u"Patient"_s;
  std::optional<Money> fee;
  if (rowsBefore && rowsBefore->is_array()) {
    // The rows are changed in a copy, since `rowsBefore` must stay as read for the restore step.
    Json rows = *rowsBefore;
    for (Json& row : rows) {
      if (!row.is_object()) continue;
      if (!namesAppointment(member(row, "id"), appointmentId) &&
          !namesAppointment(member(row, "appointment_id"), appointmentId))
        continue;
      row["status"] = "completed";
      if (const Json& diagnosis = member(payload, "primary_diagnosis"); !diagnosis.is_null())
        row["primary_diagnosis"] = diagnosis;
      patientName = rowPatientName(row);
      fee = Money::fromJson(member(row, "fees_collected"));
      // This moves away the list the loop is walking, so whatever is needed from `row` is read
      // before it and the break has to follow at once.
      rowsAfter = std::move(rows);
      break;
    }
  }

  // Nothing has been written yet. The writes are only collected here, so an error while looking up
  // the revenue entry below still leaves the three boxes untouched.
  std::vector<WrittenValue> planned;
  planned.push_back(recordsValue(appointmentId, storedBefore, workspace));
  if (rowsAfter)
    planned.push_back(textKeyValue(appointmentsCache, kAppointmentsKey, rowsBefore, *rowsAfter));

  // 3. The revenue entry, one per visit, only for a fee that was collected:
  // a visit the cache does not know, or whose fee is not known, books
  // nothing here and waits for the server's charge.
  if (fee && *fee > Money()) {
    const std::optional<Json> entryBefore = revenueEntryOf(revenue, appointmentId);
    // Reusing the id makes a second save of the same visit overwrite its entry instead of counting
    // the fee twice.
    const QString revenueId = entryBefore ? textFormQ((*entryBefore)["revenue_id"]) : newRevenueId;
    const Json entry =
        consultationRevenueEntry(revenueId, appointmentId, fee->toDouble(), patientName,
                                 member(payload, "primary_diagnosis"), now);
    planned.push_back(textKeyValue(revenue, revenueId, entryBefore, entry));
  }

  std::vector<WrittenValue> written;
  try {
    for (const WrittenValue& value : planned) {
      value.write(value.after);
      // An entry joins the list only once its write has returned, so the rollback covers the
      // completed writes and not the one that threw.
      written.push_back(value);
    }
  } catch (...) {
    restoreAll(written);
    throw;
  }
  // The function owns copies of the boxes and values, so it works after this call has ended and
  // holds them in memory for as long as it is kept.
  return {std::move(merged), [written = std::move(written)] { restoreAll(written); }};
}

}  // namespace hc
