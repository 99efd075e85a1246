#include "core/app_settings.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace hc {
namespace {

class AppSettingsTest : public ::testing::Test {
 protected:
  QString writeFile(const QByteArray& content) {
    const QString path = dir.filePath(QStringLiteral("settings.json"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
  }

  QTemporaryDir dir;
  QProcessEnvironment env;  // empty
};

TEST_F(AppSettingsTest, ShippedDefaultsCarryNoValues) {
  QFile shipped(QStringLiteral(":/assets/config/settings.json"));
  ASSERT_TRUE(shipped.exists());
  EXPECT_EQ(loadAppSettings(QString(), env), AppSettings{});
}

TEST_F(AppSettingsTest, FileThenEnvironmentOverride) {
  const QString file = writeFile(R"({
    "server_base_url": " https://api.example/ ",
    "request_signing_key": " key with blanks ",
    "support_phone": 967100200,
    "google_client_id": null,
    "stun_host_primary": "stun1.example",
    "deployed_sites_domain": "sites.example",
    "unknown_key": "ignored"
  })");
  env.insert(QStringLiteral("HC_SERVER_BASE_URL"), QStringLiteral("http://127.0.0.1:8000"));
  env.insert(QStringLiteral("HC_PUBLIC_WEB_URL"), QStringLiteral("https://www.example"));
  env.insert(QStringLiteral("HC_SUPPORT_PHONE"), QString());  // set, even empty, wins
  env.insert(QStringLiteral("HC_STUN_HOST_SECONDARY"), QStringLiteral(" stun2.example "));
  env.insert(QStringLiteral("HC_CENTRAL_WEB_URL"), QStringLiteral("https://central.example"));

  const AppSettings s = loadAppSettings(file, env);

  EXPECT_EQ(s.serverBaseUrl, QStringLiteral("http://127.0.0.1:8000"));
  EXPECT_EQ(s.publicWebUrl, QStringLiteral("https://www.example"));
  EXPECT_EQ(s.requestSigningKey, QStringLiteral(" key with blanks "));  // a key is taken exactly
  EXPECT_EQ(s.supportPhone, QString());
  EXPECT_EQ(s.googleClientId, QString());
  EXPECT_EQ(s.stunHostPrimary, QStringLiteral("stun1.example"));
  EXPECT_EQ(s.stunHostSecondary, QStringLiteral("stun2.example"));
  EXPECT_EQ(s.deployedSitesDomain, QStringLiteral("sites.example"));
  EXPECT_EQ(s.centralWebUrl, QStringLiteral("https://central.example"));
  EXPECT_EQ(loadAppSettings(file, QProcessEnvironment()).supportPhone, QStringLiteral("967100200"));
  EXPECT_EQ(loadAppSettings(file, QProcessEnvironment()).serverBaseUrl,
            QStringLiteral("https://api.example/"));
}

TEST_F(AppSettingsTest, MalformedInputIsSkippedWithAWarning) {
  test::LogCapture log;
  EXPECT_EQ(loadAppSettings(writeFile("{ not json"), env), AppSettings{});
  const AppSettings s = loadAppSettings(
      writeFile(R"({"server_base_url": ["x"], "pinned_certificate_sha256": "c2hvcnQ=",
                   "messaging_link_base": "https://chat.example/"})"),
      env);
  EXPECT_EQ(s.serverBaseUrl, QString());
  EXPECT_EQ(s.pinnedCertificateSha256, QString());  // not a SHA-256 digest: nothing pinned
  EXPECT_EQ(s.messagingLinkBase, QStringLiteral("https://chat.example/"));
  EXPECT_EQ(log.messages(LogLevel::warning).size(), 3);
}

TEST_F(AppSettingsTest, ReplyLimitIsAWholeNumberOfMebibytesWithADefault) {
  constexpr qint64 kMiB = 1024 * 1024;
  EXPECT_EQ(AppSettings{}.replyLimitBytes(), 64 * kMiB);
  struct Case {
    QString value;
    qint64 bytes;
    bool warned;
  };
  const Case cases[] = {
      {QStringLiteral("8"), 8 * kMiB, false},
      {QStringLiteral(" 4096 "), 4096 * kMiB, false},
      {QStringLiteral("0"), 64 * kMiB, true},
      {QStringLiteral("-3"), 64 * kMiB, true},
      {QStringLiteral("4097"), 64 * kMiB, true},
      {QStringLiteral("lots"), 64 * kMiB, true},
      {QStringLiteral("99999999999"), 64 * kMiB, true},
  };
  for (const auto& c : cases) {
    test::LogCapture log;
    env.insert(QStringLiteral("HC_REPLY_LIMIT_MIB"), c.value);
    EXPECT_EQ(loadAppSettings(QString(), env).replyLimitBytes(), c.bytes) << c.value.toStdString();
    EXPECT_EQ(log.messages(LogLevel::warning).size(), c.warned ? 1 : 0) << c.value.toStdString();
  }
  const QString file = writeFile(R"({"reply_limit_mib": 16})");
  EXPECT_EQ(loadAppSettings(file, QProcessEnvironment()).replyLimitBytes(), 16 * kMiB);
}

TEST_F(AppSettingsTest, ValidFingerprintIsKept) {
  const QString pin = QString::fromLatin1(QByteArray(32, '\x5a').toBase64());
  env.insert(QStringLiteral("HC_PINNED_CERTIFICATE_SHA256"), pin);
  EXPECT_EQ(loadAppSettings(QString(), env).pinnedCertificateSha256, pin);
}

TEST_F(AppSettingsTest, SettingsFileLocation) {
  env.insert(QStringLiteral("HC_SETTINGS_FILE"), QStringLiteral("/tmp/elsewhere.json"));
  EXPECT_EQ(appSettingsFilePath(env), QStringLiteral("/tmp/elsewhere.json"));
  EXPECT_TRUE(
      appSettingsFilePath(QProcessEnvironment()).endsWith(QStringLiteral("/settings.json")));
}

TEST_F(AppSettingsTest, SecretsAreNeverLogged) {
  test::LogCapture log;
  env.insert(QStringLiteral("HC_REQUEST_SIGNING_KEY"), QStringLiteral("sig-key-0f9e"));
  const QString file = writeFile(R"({"request_signing_key": ["bad"], "server_base_url": 5.5})");
  (void)loadAppSettings(file, env);
  EXPECT_FALSE(log.allText().contains(QStringLiteral("sig-key-0f9e")));
}

}  // namespace
}  // namespace hc
