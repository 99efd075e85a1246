#pragma once
// The pinned-certificate check for server certificates that the platform's
// own validation rejected.

#include <QSslCertificate>
#include <QString>

#include <functional>

namespace hc {

// Decides whether a certificate the platform rejected is accepted after all.
using CertificateCheck =
    std::function<bool(const QSslCertificate& certificate, const QString& host, int port)>;

// True exactly when the SHA-256 digest of the certificate's PEM text equals the
// pinned fingerprint (44-character Base64 of the 32-byte digest). An empty or
// malformed fingerprint accepts nothing. Logs
// "SSL Pinning Check: Host=<host>, Matches=<true|false>".
bool checkPinnedCertificate(const QSslCertificate& certificate, const QString& host, int port,
                            const QString& pinnedFingerprint);

// The fingerprint of a certificate in the form the setting takes.
QString certificateFingerprint(const QSslCertificate& certificate);

}  // namespace hc
