#pragma once
// A self-signed certificate for 127.0.0.1, made fresh for TLS tests.

#include <QSslCertificate>
#include <QSslKey>

namespace hc::test {

struct TestCertificate {
  QSslCertificate certificate;
  QSslKey key;
};

// An EC P-256 key and a certificate for CN and IP address 127.0.0.1, valid
// from a day ago for a year. Throws std::runtime_error when OpenSSL fails.
TestCertificate makeSelfSignedCertificate();

}  // namespace hc::test
