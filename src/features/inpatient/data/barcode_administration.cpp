/*
 * Posts one scanned medication package for an admission, with headers that let the server check
 * who was given what and when. postBarcodeAdministration reads the clock once, has emarAuditToken
 * sign the admission, the digits and that time, and sends the digits with the fixed note. The
 * reply body goes back to the caller as it came, once it has proved to be a map.
 */
#include "features/inpatient/data/barcode_administration.h"

#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"

#include <QMessageAuthenticationCode>

namespace hc {

using namespace Qt::StringLiterals;

QString administrationNotes() {
  return u"Verified & Administered via Mobile eMAR Barcode Scanner."_s;
}

QString emarAuditToken(const QByteArray& signingKey, qint64 admissionId, const QString& digits,
                       qint64 timestampMs) {
  // Admission 12, digits 0345 and time 1700 sign the text 12|0345|1700; without the separators,
  // admission 1 with digits 20345 would sign the same text.
  const QByteArray message = QByteArray::number(admissionId) + '|' + digits.toUtf8() + '|' +
                             QByteArray::number(timestampMs);
  return QString::fromLatin1(
      QMessageAuthenticationCode::hash(message, signingKey, QCryptographicHash::Sha256).toHex());
}

BarcodeAdministrationRepository::BarcodeAdministrationRepository(std::shared_ptr<ApiClient> client,
                                                                 QByteArray signingKey,
                                                                 Clock& clock)
    : client_(std::move(client)), signingKey_(std::move(signingKey)), clock_(clock) {}

QCoro::Task<Json> BarcodeAdministrationRepository::postBarcodeAdministration(qint64 admissionId,
                                                                             QString digits) {
  const std::shared_ptr<ApiClient> client = client_;
  // Read once, because the header and the signed text must carry the same milliseconds for the
  // token to match.
  const qint64 timestamp = clock_.nowMs();
  RequestOptions options;
  options.headers = {
      {"X-Audit-Timestamp", QByteArray::number(timestamp)},
      {"X-Audit-Token", emarAuditToken(signingKey_, admissionId, digits, timestamp).toLatin1()}};
  const QString path = u"hospital/inpatient/"_s + pathSegment(QString::number(admissionId)) +
                       u"/administer-barcode/"_s;
  Json body{{"medication_barcode", toStd(digits)}, {"notes", toStd(administrationNotes())}};
  const ApiReply reply = co_await client->post(path, std::move(body), std::move(options));
  if (!reply.body.is_object()) throw FormatError("the administration reply is not a map");
  co_return reply.body;
}

}  // namespace hc
