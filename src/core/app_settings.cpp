/*
 * Loads the process settings and keeps one copy of them. Loading starts from a default
 * AppSettings, lets the shipped file, then the named file, then the environment overwrite single
 * fields, and only afterwards checks the fingerprint and the reply limit. The table of keys drives
 * both the file and the environment step, so a setting has the same field and secrecy in each. The
 * first call of appSettings() loads and stores the result unless setAppSettings() has stored one
 * before.
 */
#include "core/app_settings.h"

#include "core/app_logger.h"
#include "core/json.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <memory>
#include <optional>

namespace hc {

namespace {

const QString kDefaultsResource = QStringLiteral(":/assets/config/settings.json");

// Empty until the first load or setAppSettings(); appSettings() takes the empty pointer as the
// sign that it must load.
std::unique_ptr<AppSettings>& current() {
  static std::unique_ptr<AppSettings> settings;
  return settings;
}

// Applies the texts of one settings file; `source` names it in warnings.
void applyFile(AppSettings& settings, const QString& path, const QString& source) {
  QFile file(path);
  // A missing file is normal, since the settings file is optional, so it gives no warning.
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly)) {
    logWarning(
        QStringLiteral("Settings file %1 could not be read: %2").arg(source, file.errorString()));
    return;
  }
  const QByteArray bytes = file.readAll();
  const auto parsed = tryParseJson(std::string_view(bytes.constData(), bytes.size()));
  // Rejected before any field is touched, so a broken file leaves the layers below it whole.
  if (!parsed || !parsed->is_object()) {
    logWarning(QStringLiteral("Settings file %1 is not a JSON object; it is ignored.").arg(source));
    return;
  }
  for (const auto& key : appSettingKeys()) {
    const Json& value = member(*parsed, key.fileKey);
    // A null leaves the field as the lower layer set it.
    if (value.is_null()) continue;
    if (!value.is_string() && !value.is_number()) {
      // Names the key but not its value, which could be a secret.
      logWarning(QStringLiteral("Settings file %1: \"%2\" is not a text; it is ignored.")
                     .arg(source, QString::fromLatin1(key.fileKey)));
      continue;
    }
    // A secret is stored untrimmed because a blank at either end would be part of the key.
    settings.*key.field = key.secret ? textFormQ(value) : textFormQ(value).trimmed();
  }
}

// The one range check, shared by loading and replyLimitBytes(). "1" and " 4096 " pass; "0", "4097"
// and "64 MB" give nullopt.
std::optional<int> replyLimitOf(const QString& text) {
  bool ok = false;
  const int mib = text.trimmed().toInt(&ok);
  if (!ok || mib < 1 || mib > AppSettings::kMaxReplyLimitMiB) return std::nullopt;
  return mib;
}

// Strict decoding makes a stray character fail instead of being skipped, and the 32 bytes are the
// length of a SHA-256 digest.
bool isFingerprint(const QString& text) {
  const auto decoded =
      QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  return decoded && decoded.decoded.size() == 32;
}

}  // namespace

// A new setting needs a field in AppSettings and one row here; the loops in applyFile() and
// loadAppSettings() then pick it up. The last column also decides whether blanks are trimmed.
const std::vector<AppSettingKey>& appSettingKeys() {
  static const std::vector<AppSettingKey> keys = {
      {"server_base_url", "HC_SERVER_BASE_URL", &AppSettings::serverBaseUrl, false},
      {"public_web_url", "HC_PUBLIC_WEB_URL", &AppSettings::publicWebUrl, false},
      {"request_signing_key", "HC_REQUEST_SIGNING_KEY", &AppSettings::requestSigningKey, true},
      {"pinned_certificate_sha256", "HC_PINNED_CERTIFICATE_SHA256",
       &AppSettings::pinnedCertificateSha256, false},
      {"google_client_id", "HC_GOOGLE_CLIENT_ID", &AppSettings::googleClientId, false},
      {"support_phone", "HC_SUPPORT_PHONE", &AppSettings::supportPhone, false},
      {"messaging_link_base", "HC_MESSAGING_LINK_BASE", &AppSettings::messagingLinkBase, false},
      {"deployed_sites_domain", "HC_DEPLOYED_SITES_DOMAIN", &AppSettings::deployedSitesDomain,
       false},
      {"central_web_url", "HC_CENTRAL_WEB_URL", &AppSettings::centralWebUrl, false},
      {"stun_host_primary", "HC_STUN_HOST_PRIMARY", &AppSettings::stunHostPrimary, false},
      {"stun_host_secondary", "HC_STUN_HOST_SECONDARY", &AppSettings::stunHostSecondary, false},
      {"reply_limit_mib", "HC_REPLY_LIMIT_MIB", &AppSettings::replyLimitMiB, false},
  };
  return keys;
}

QString appSettingsFilePath(const QProcessEnvironment& env) {
  const QString named = env.value(QString::fromLatin1(kSettingsFileEnv));
  // A variable set to the empty text counts as not set here, unlike the settings' own variables.
  if (!named.isEmpty()) return named;
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
      .filePath(QStringLiteral("settings.json"));
}

AppSettings loadAppSettings(const QString& settingsFile, const QProcessEnvironment& env) {
  AppSettings settings;
  applyFile(settings, kDefaultsResource, QStringLiteral("(shipped defaults)"));
  if (!settingsFile.isEmpty()) applyFile(settings, settingsFile, settingsFile);
  for (const auto& key : appSettingKeys()) {
    const QString name = QString::fromLatin1(key.envName);
    // Tests for presence, not for content, so an empty variable can blank out a value from a file.
    if (!env.contains(name)) continue;
    settings.*key.field = key.secret ? env.value(name) : env.value(name).trimmed();
  }
  // Judges only the final value: a bad fingerprint in the environment clears the field and does
  // not bring back a good one from the file.
  if (!settings.pinnedCertificateSha256.isEmpty() &&
      !isFingerprint(settings.pinnedCertificateSha256)) {
    logWarning(QStringLiteral(
        "The pinned certificate fingerprint is not the Base64 text of a SHA-256 digest; nothing "
        "is pinned."));
    settings.pinnedCertificateSha256.clear();
  }
  if (!replyLimitOf(settings.replyLimitMiB)) {
    logWarning(QStringLiteral("The reply limit \"%1\" is not a whole number of MiB from 1 to %2; "
                              "%3 MiB is used.")
                   .arg(settings.replyLimitMiB)
                   .arg(AppSettings::kMaxReplyLimitMiB)
                   .arg(AppSettings::kDefaultReplyLimitMiB));
    // Stores the default text, so a limit of "0" reads "64" from here on.
    settings.replyLimitMiB = AppSettings{}.replyLimitMiB;
  }
  return settings;
}

qint64 AppSettings::replyLimitBytes() const {
  // Falls back again because settings given to setAppSettings() have not passed the check above.
  // Widening to 64 bits comes before the multiplication: 4096 MiB is 4294967296 bytes, too large
  // for a 32-bit int.
  return qint64{replyLimitOf(replyLimitMiB).value_or(kDefaultReplyLimitMiB)} * 1024 * 1024;
}

const AppSettings& appSettings() {
  auto& slot = current();
  if (!slot) slot = std::make_unique<AppSettings>(loadAppSettings(appSettingsFilePath()));
  return *slot;
}

void setAppSettings(AppSettings settings) {
  // Destroys the previous object, so a reference obtained from appSettings() must not be used
  // after this call.
  current() = std::make_unique<AppSettings>(std::move(settings));
}

}  // namespace hc
