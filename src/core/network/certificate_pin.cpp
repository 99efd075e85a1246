/*
 * Hashes a certificate's PEM text with SHA-256, either to print it as the Base64 setting or to
 * compare it with that setting and log the outcome.
 */
#include "core/network/certificate_pin.h"

#include "core/app_logger.h"

#include <QCryptographicHash>

namespace hc {

QString certificateFingerprint(const QSslCertificate& certificate) {
  return QString::fromLatin1(
      QCryptographicHash::hash(certificate.toPem(), QCryptographicHash::Sha256).toBase64());
}

bool checkPinnedCertificate(const QSslCertificate& certificate, const QString& host, int /*port*/,
                            const QString& pinnedFingerprint) {
  const QByteArray digest =
      QCryptographicHash::hash(certificate.toPem(), QCryptographicHash::Sha256);
  // Outer spaces are dropped, and a character outside Base64 fails the decoding instead of being
  // skipped, so pinned tests false below.
  const auto pinned = QByteArray::fromBase64Encoding(pinnedFingerprint.trimmed().toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
  const bool matches = pinned && pinned.decoded.size() == 32 && pinned.decoded == digest;
  logInfo(QStringLiteral("SSL Pinning Check: Host=%1, Matches=%2")
              .arg(host, matches ? QStringLiteral("true") : QStringLiteral("false")));
  return matches;
}

}  // namespace hc
