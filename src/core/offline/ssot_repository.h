#pragma once
// Typed access to one local record box (a name ending in "_ssot"): the rows
// are stored as the JSON maps the server and the hub exchange, and read and
// written as records through two converters.
//
//   SsotRepository<PatientRecord> patients("patients_ssot", patientFromJson, patientToJson);
//   patients.upsertLocal(record.patientId, record);
//   std::vector<PatientRecord> all = patients.readAll();
//
// The box is opened like every cache box, through the storage of this
// execution context (master key, documents folder), on first use and kept
// open. Main thread only.

#include "core/app_logger.h"
#include "core/json.h"
#include "core/storage/encrypted_storage.h"
#include "core/storage/json_box.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace hc {

template <typename T>
class SsotRepository {
 public:
  using Reader = std::function<T(const Json&)>;
  using Writer = std::function<Json(const T&)>;

  SsotRepository(QString boxName, Reader fromJson, Writer toJson)
      : boxName_(std::move(boxName)), fromJson_(std::move(fromJson)), toJson_(std::move(toJson)) {}

  const QString& boxName() const { return boxName_; }

  // The box, opened when it is not open yet. Throws when the core boxes are
  // not mounted or the box cannot be opened.
  JsonBox openBox() const { return openCacheBox(boxName_); }

  // Every stored row converted to a record, in key order.
  std::vector<T> readAll() const {
    std::vector<T> records;
    for (const Json& row : openBox().values()) records.push_back(fromJson_(row));
    return records;
  }

  // The record stored under `id`, or none.
  std::optional<T> find(const QString& id) const {
    if (auto row = openBox().find(id)) return fromJson_(*row);
    return std::nullopt;
  }

  // Stores the record's map under `id` (replacing any earlier row) and logs
  // "[<box name>] Local SSOT Upsert committed: <id>". Throws when the write
  // could not be stored; the box then keeps its old row.
  void upsertLocal(const QString& id, const T& record) {
    openBox().put(id, toJson_(record));
    logInfo(QStringLiteral("[%1] Local SSOT Upsert committed: %2").arg(boxName_, id));
  }

  // Removes the row under `id` (nothing when there is none).
  void remove(const QString& id) { openBox().remove(id); }

 private:
  QString boxName_;
  Reader fromJson_;
  Writer toJson_;
};

}  // namespace hc
