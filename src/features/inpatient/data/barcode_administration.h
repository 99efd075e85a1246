#pragma once
// The bedside medication administration by barcode: one online request per
// scanned package, never cached or queued (the server checks the package's
// expiry and the pharmacy stock at the moment it is given).
//
//   POST "hospital/inpatient/<admission id>/administer-barcode/"
//     {"medication_barcode": "<digits>", "notes": administrationNotes()}
//   X-Audit-Timestamp: <milliseconds since the epoch, decimal>
//   X-Audit-Token:     emarAuditToken(key, admission, digits, timestamp)
//
// besides the server client's own headers and request signature. The token
// is the lower-case hex HMAC-SHA256, under the request-signing key, of
// "<admission id>|<digits>|<timestamp>" (all three as decimal text, the
// digits exactly as sent); docs/architecture.md ("Audit token") gives the
// server's side. Neither the key nor the token is ever logged.
//
// Main thread only; calls may overlap.

#include "core/clock.h"
#include "core/json.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class ApiClient;

// "Verified & Administered via Mobile eMAR Barcode Scanner."
QString administrationNotes();

// 64 lower-case hexadecimal characters.
QString emarAuditToken(const QByteArray& signingKey, qint64 admissionId, const QString& digits,
                       qint64 timestampMs);

class BarcodeAdministrationRepository {
 public:
  // `signingKey`: the request-signing key (appSettings().requestSigningKey);
  // `clock`: the audit timestamp.
  BarcodeAdministrationRepository(std::shared_ptr<ApiClient> client, QByteArray signingKey,
                                  Clock& clock = appClock());

  // Posts the administration of `digits` for the admission, stamped now, and
  // answers the reply body, which must be a map (FormatError otherwise); the
  // caller reads its "status". Failures of the exchange throw as the server
  // client's do.
  QCoro::Task<Json> postBarcodeAdministration(qint64 admissionId, QString digits);

 private:
  std::shared_ptr<ApiClient> client_;
  QByteArray signingKey_;
  Clock& clock_;
};

}  // namespace hc
