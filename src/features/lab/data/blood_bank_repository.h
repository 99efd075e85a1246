#pragma once
// The blood bank's units, each known by its ISBT-128 donation number, and
// the crossmatch of a unit against a patient's requisition, which the
// server performs and, for a compatible unit, follows with a 48-hour
// reservation.
//
// Online only: nothing is cached and nothing is queued. A failure of the
// exchange (no connection, time-out, HTTP status) or a reply of the wrong
// shape reaches the caller as an exception. One instance from the service
// locator; main thread only.

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace hc {

class ApiClient;

struct BloodUnit {
  qint64 id = 0;  // labIdentifier
  QString din;    // "isbt_128_din"
  QString productCode;
  // Absent when the server left them out or sent something unreadable: the
  // unit's group, expiry, volume and status are then unknown, never guessed.
  std::optional<QString> bloodGroup;
  std::optional<QDateTime> expiresAt;  // ISO-8601 text
  std::optional<qint64> volumeMl;      // a JSON number's whole part
  std::optional<QString> status;

  // Throws FormatError when `json` is not an object or "volume_ml" is
  // present but not a number.
  static BloodUnit fromJson(const Json& json);

  // Only the exact status "available" (lower case) is.
  bool isAvailable() const { return status && *status == QStringLiteral("available"); }
  // A crossmatch needs an available unit of a known group.
  bool offersCrossmatch() const { return isAvailable() && bloodGroup && !bloodGroup->isEmpty(); }

  bool operator==(const BloodUnit&) const = default;
};

// The compatibility test the server runs.
struct CrossmatchMethod {
  const char* value;  // sent as "method"
  QString label;      // shown in the picker
};
const std::vector<CrossmatchMethod>& crossmatchMethods();

class BloodBankRepository {
 public:
  // `client` must outlive every call started on the repository.
  explicit BloodBankRepository(std::shared_ptr<ApiClient> client);

  // GET "lis/blood-bank/units/" (labListItems).
  QCoro::Task<std::vector<BloodUnit>> fetchBloodUnits();
  // POST "lis/blood-bank/units/crossmatch/" {"requisition_number",
  // "patient_id", "blood_unit_id", "method"}: the reply object (FormatError
  // when it is none).
  QCoro::Task<Json> crossmatchUnit(QString requisitionNumber, QString patientId, qint64 unitId,
                                   QString method);

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
