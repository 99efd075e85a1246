// The pinned-certificate check against a TLS loopback server with a fresh
// self-signed certificate.

#include "core/network/certificate_pin.h"
#include "client_fixture.h"
#include "core/network/error_kinds.h"
#include "support/log_capture.h"
#include "support/test_certificate.h"

#include <QCryptographicHash>
#include <QSslConfiguration>
#include <QSslSocket>

namespace hc {
namespace {

using test::LogCapture;
using test::Reply;

class CertificatePinTest : public test::ClientFixture {
 protected:
  // A skip in SetUp() also skips the test body, so no test goes on to use the server pointer while
  // it is still null.
  void SetUp() override {
    if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    tls = std::make_unique<test::LoopbackServer>(cert.certificate, cert.key);
    tls->on("GET", "/api/ping/", Reply::success({{"pong", true}}));
  }

  std::unique_ptr<ApiClient> pinnedClient(const QString& fingerprint) {
    auto c = config();
    c.serverAddress = tls->baseUrl();
    c.pinnedFingerprint = fingerprint;
    return makeClient(c);
  }

  // Works out the pin apart from the code under test: SHA-256 over the PEM text of the
  // certificate, not over its DER bytes, then base64. A change in how the client hashes would show
  // up here as a mismatch.
  QString pinOf(const QSslCertificate& certificate) {
    return QString::fromLatin1(
        QCryptographicHash::hash(certificate.toPem(), QCryptographicHash::Sha256).toBase64());
  }

  test::TestCertificate cert = test::makeSelfSignedCertificate();
  std::unique_ptr<test::LoopbackServer> tls;
};

TEST_F(CertificatePinTest, RejectedCertificateIsAcceptedWhenItMatchesThePin) {
  LogCapture log;
  auto c = pinnedClient(pinOf(cert.certificate));
  // A SHA-256 hash is 32 bytes, which base64 turns into 44 characters, padding included.
  EXPECT_EQ(certificateFingerprint(cert.certificate).size(), 44);
  const ApiReply reply = test::await(c->get(QStringLiteral("ping/")));
  EXPECT_EQ(reply.body["data"]["pong"], true);
  EXPECT_TRUE(log.contains(LogLevel::info,
                           QStringLiteral("SSL Pinning Check: Host=127.0.0.1, Matches=true")));
}

TEST_F(CertificatePinTest, OtherOrMissingPinFailsWithBadCertificate) {
  const QString otherPin = pinOf(test::makeSelfSignedCertificate().certificate);
  // Three pins that must fail alike: a well-formed one of another certificate, none at all, and
  // text that is no base64.
  for (const QString& pin : {otherPin, QString(), QStringLiteral("not base64!")}) {
    LogCapture log;
    auto c = pinnedClient(pin);
    const ApiClientError e = failureOf(c->get(QStringLiteral("ping/")));
    EXPECT_EQ(e.kind(), ClientFailureKind::badCertificate) << pin.toStdString();
    EXPECT_EQ(classifyNetError(std::make_exception_ptr(e), false),
              AppError(ErrorType::network,
                       QStringLiteral("Secure encrypted connection could not be established.")));
    // The connection fails during the handshake, before the request with its headers is sent.
    EXPECT_TRUE(tls->received().isEmpty());
    if (pin == otherPin) {
      EXPECT_TRUE(log.contains(LogLevel::info,
                               QStringLiteral("SSL Pinning Check: Host=127.0.0.1, Matches=false")));
    }
  }
}

TEST_F(CertificatePinTest, CertificateThePlatformAcceptsNeverReachesThePinCheck) {
  // The default TLS configuration is shared by the whole process. It is put back as soon as the
  // reply is in, so that later tests do not trust this certificate.
  const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
  QSslConfiguration trusting = saved;
  trusting.addCaCertificate(cert.certificate);
  QSslConfiguration::setDefaultConfiguration(trusting);
  LogCapture log;
  auto c = pinnedClient(pinOf(test::makeSelfSignedCertificate().certificate));  // a wrong pin

  const ApiReply reply = test::await(c->get(QStringLiteral("ping/")));
  QSslConfiguration::setDefaultConfiguration(saved);

  // Success despite the wrong pin shows that the pin is consulted just for certificates the
  // platform rejects. The log confirms it: no check was recorded.
  EXPECT_EQ(reply.status, 200);
  for (const auto& line : log.messages(LogLevel::info))
    EXPECT_FALSE(line.startsWith(QStringLiteral("SSL Pinning Check"))) << line.toStdString();
}

}  // namespace
}  // namespace hc
