#pragma once
// The admitted patients of the hospital, one inpatient chart, and the
// admission of an emergency case to a bed.
//
// Reads go to the server unless the device is offline and keep a copy in the
// cache box "hospital_patients_offline_cache" (under the tenant that asked):
//
//   "inpatient_directory_cache"      the last directory list read, whatever
//                                    search and ward it was read for
//   "inpatient_chart_<admission id>" the last chart read of that admission
//
// A reply replaces the copy only when its "data" has the expected shape (a
// list, null read as empty, for the directory; a map for a chart); directory
// rows that are not maps are left out. A failed or refused read answers the
// copy (an empty list, or no chart, when there is none).
//
// The admission goes through sendOrQueue: posted, queued in the outbox (at
// priority 100) when the server did not answer or said "try later", or
// refused with the server's message.
//
// Created once by the service locator (registerInpatientRepositories). Main
// thread only; calls may overlap.

#include "core/json.h"
#include "core/offline/write_outcome.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace hc {

// A value of a directory row or a chart as the screens show it: texts
// trimmed, numbers as written, "--" for none or blank.
QString inpatientShownText(const Json& map, const char* key);

namespace inpatient_cache {
inline const QString box = QStringLiteral("hospital_patients_offline_cache");
inline const QString directoryKey = QStringLiteral("inpatient_directory_cache");
// "inpatient_chart_" followed by the admission identifier.
QString chartKey(qint64 admissionId);
}  // namespace inpatient_cache

class InpatientDirectoryRepository {
 public:
  explicit InpatientDirectoryRepository(WriteChannel channel);

  // GET "hospital/patients/" {"q", "ward_type"} (both always sent): the
  // admission rows, or the cached list (see above).
  QCoro::Task<std::vector<Json>> fetchDirectory(QString search, QString wardType);

  // GET "hospital/inpatient/chart/<id>/" (offline: the cached chart when
  // there is one, else the server is asked all the same): the chart, or the
  // cached one, or none.
  QCoro::Task<std::optional<Json>> fetchChart(qint64 admissionId);

  // POST "hospital/er/triage/<case id>/admit/" {"bed_id",
  // "admitting_diagnosis", "offline_id"}.
  QCoro::Task<WriteOutcome> admitFromEr(qint64 caseId, qint64 bedId, QString diagnosis);

 private:
  bool offline() const;

  WriteChannel channel_;
};

}  // namespace hc
