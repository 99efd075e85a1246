#pragma once
// The application's settings: server addresses, keys and contact details.
//
// Three layers, each overriding the one before:
//   1. the shipped defaults (":/assets/config/settings.json", no secrets: every
//      value is empty);
//   2. the settings file, "settings.json" in the application's configuration
//      folder (HC_SETTINGS_FILE names another file);
//   3. the environment (HC_SERVER_BASE_URL, ...; a variable that is set, even to
//      the empty text, wins).
// The file is a JSON object of texts under the keys of appSettingKeys(). No key
// or secret is written into the source. The reply ceiling ("reply_limit_mib")
// is the one value with a default of its own.

#include <QProcessEnvironment>
#include <QString>

#include <vector>

namespace hc {

struct AppSettings {
  QString serverBaseUrl;            // the server base address
  QString publicWebUrl;             // the server's public web address
  QString requestSigningKey;        // the key of the request signatures (secret)
  QString pinnedCertificateSha256;  // Base64 SHA-256 of the pinned certificate's PEM text
  QString googleClientId;           // the Google sign-in client identifier
  QString supportPhone;             // the support telephone number
  QString messagingLinkBase;        // the messaging service's chat-link base address
  QString deployedSitesDomain;      // the domain under which deployed facilities get their sites
  QString centralWebUrl;            // the central web application's address (scheme and host)
  // The two STUN hosts of video calls (host names; port 19302). An empty one is
  // left out of a call's ICE servers.
  QString stunHostPrimary;
  QString stunHostSecondary;
  // The largest server reply the client accepts, in MiB (a whole number from 1
  // to kMaxReplyLimitMiB); anything else falls back to the default.
  QString replyLimitMiB = QString::number(kDefaultReplyLimitMiB);

  static constexpr int kDefaultReplyLimitMiB = 64;
  static constexpr int kMaxReplyLimitMiB = 4096;
  // replyLimitMiB in bytes.
  qint64 replyLimitBytes() const;

  bool operator==(const AppSettings&) const = default;
};

struct AppSettingKey {
  const char* fileKey;  // "server_base_url"
  const char* envName;  // "HC_SERVER_BASE_URL"
  QString AppSettings::*field;
  bool secret;  // never written to a log line
};

const std::vector<AppSettingKey>& appSettingKeys();

inline constexpr char kSettingsFileEnv[] = "HC_SETTINGS_FILE";

// <configuration folder>/settings.json, or the file HC_SETTINGS_FILE names.
QString appSettingsFilePath(
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// The three layers for `settingsFile` (absent is fine) and `env`. A malformed
// file or value is skipped with a warning; a malformed pinned fingerprint is
// dropped with a warning (so nothing is pinned).
AppSettings loadAppSettings(
    const QString& settingsFile,
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// The settings of this process, loaded on first use from appSettingsFilePath().
const AppSettings& appSettings();
// Replaces them (tests, and start-up code that loaded them itself).
void setAppSettings(AppSettings settings);

}  // namespace hc
