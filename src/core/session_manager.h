#pragma once
// The owner of the signed-in session on this machine.
//
// Tokens, tenant, role, user id, device id, the saved sign-in and the language
// code live in secure storage; the access token, tenant and role are also
// cached in memory as they are read or written. Every read goes to storage
// again. No operation catches storage failures: they reach the caller.
//
// One instance per execution context (the application; the background task
// builds its own). All calls come from the main thread.

#include "core/platform/secure_storage.h"

#include <QObject>

#include <memory>
#include <optional>

namespace hc {

// The stored keys.
namespace session_keys {
inline const QString accessToken = QStringLiteral("access_token");
inline const QString refreshToken = QStringLiteral("refresh_token");
inline const QString tenantId = QStringLiteral("tenant_id");
inline const QString userRole = QStringLiteral("user_role");
inline const QString userId = QStringLiteral("user_id");
inline const QString sessionExpiry = QStringLiteral("session_expiry");
inline const QString savedUsername = QStringLiteral("saved_username");
inline const QString savedPassword = QStringLiteral("saved_password");
inline const QString deviceId = QStringLiteral("device_id");
// A copy of "tenant_id" written and deleted with it; requests never read it,
// so a tenant cannot outlive the session of the user it belongs to.
inline const QString tenantHeaderFallback = QStringLiteral("X-Tenant-ID");
inline const QString languageCode = QStringLiteral("app_language_code");
}  // namespace session_keys

// The prefix of both tokens of a session built on this machine by an offline
// sign-in; the server knows no such token and answers 401 to it.
inline constexpr char kOfflineTokenPrefix[] = "offline_token_";

// True for an access token of an offline sign-in's session.
inline bool isOfflineSessionToken(const std::optional<QString>& accessToken) {
  return accessToken && accessToken->startsWith(QLatin1String(kOfflineTokenPrefix));
}

struct LoginCredentials {
  QString username;
  QString password;
};

class SessionManager : public QObject {
  Q_OBJECT
 public:
  explicit SessionManager(std::shared_ptr<SecureStorage> storage, QObject* parent = nullptr);

  // The instance of this execution context; initialize() must have run.
  static SessionManager& instance();
  static bool isInitialized();
  static void initialize(std::shared_ptr<SecureStorage> storage);
  // Tests only: forgets the process instance.
  static void resetInstance();

  SecureStorage& storage() const { return *storage_; }

  QCoro::Task<std::optional<QString>> readAccessToken();  // fills the cache
  QCoro::Task<std::optional<QString>> readRefreshToken();
  QCoro::Task<std::optional<QString>> readTenantId();  // fills the cache
  QCoro::Task<std::optional<QString>> readUserRole();  // fills the cache
  QCoro::Task<std::optional<QString>> readUserId();
  QCoro::Task<std::optional<QString>> readDeviceId();
  QCoro::Task<> setDeviceId(QString deviceId);

  // Caches the access token, then writes "access_token", then "refresh_token".
  QCoro::Task<> saveTokens(QString accessToken, QString refreshToken);
  QCoro::Task<> setTenantId(QString tenantId);
  // Drops the cached tenant and deletes "tenant_id" and its sign-in copy
  // "X-Tenant-ID": a session whose user has no facility carries no tenant.
  QCoro::Task<> clearTenantId();
  QCoro::Task<> setUserRole(QString role);
  QCoro::Task<> setUserId(QString userId);

  QCoro::Task<> saveLoginCredentials(QString username, QString password);
  // Both entries, or nullopt unless both are stored.
  QCoro::Task<std::optional<LoginCredentials>> readLoginCredentials();
  QCoro::Task<> forgetLoginCredentials();

  // Why a session is cleared.
  enum class SessionEnd {
    signedOut,        // the user signed out, or a sign-in starts afresh
    refusedByServer,  // the server refused the session's token and its refresh
  };

  // Drops the caches, deletes the session entries (the tokens, the tenant and
  // its sign-in copy "X-Tenant-ID", role, user id, expiry) together, resets
  // the server clock offset and then emits sessionEvent(true). The saved
  // sign-in and "device_id" stay. A session the server ended leaves nothing
  // of its tenant or clock behind for the next user. When a deletion fails,
  // the failure reaches the caller and nothing is emitted. `reason` is kept
  // for the sign-in page (endedByServer).
  QCoro::Task<> clearSession(SessionEnd reason = SessionEnd::signedOut);

  // Whether the last session ended because the server refused it, so that
  // the sign-in page can say so; saving new tokens (a sign-in, a refresh)
  // drops it, and so does dismissEndedByServer().
  bool endedByServer() const { return endedByServer_; }
  void dismissEndedByServer() { endedByServer_ = false; }

  const std::optional<QString>& cachedAccessToken() const { return cachedAccessToken_; }
  const std::optional<QString>& cachedTenantId() const { return cachedTenantId_; }
  const std::optional<QString>& cachedUserRole() const { return cachedUserRole_; }
  // The start-up restore writes straight into the caches.
  void setCachedAccessToken(std::optional<QString> v) { cachedAccessToken_ = std::move(v); }
  void setCachedTenantId(std::optional<QString> v) { cachedTenantId_ = std::move(v); }
  void setCachedUserRole(std::optional<QString> v) { cachedUserRole_ = std::move(v); }

 Q_SIGNALS:
  // Fires with true each time the session is cleared (the signed-out event).
  void sessionEvent(bool signedOut);

 private:
  std::shared_ptr<SecureStorage> storage_;
  bool endedByServer_ = false;
  std::optional<QString> cachedAccessToken_;
  std::optional<QString> cachedTenantId_;
  std::optional<QString> cachedUserRole_;
};

}  // namespace hc
