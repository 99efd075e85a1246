/*
 * Keeps the session in secure storage and mirrors the access token, tenant and role in memory.
 * Setters change the mirror before they await the write, so the cached getters show the new value
 * at once, even if the write then fails. Readers do the reverse: they await storage and then
 * overwrite the mirror with what came back. initialize() has to run before instance(), and
 * clearSession() empties both sides.
 */
#include "core/session_manager.h"

#include "core/errors.h"
#include "core/network/server_clock.h"

#include <vector>

namespace hc {

namespace {
std::unique_ptr<SessionManager>& sessionManagerSlot() {
  static std::unique_ptr<SessionManager> instance;
  return instance;
}
}  // namespace

SessionManager::SessionManager(std::shared_ptr<SecureStorage> storage, QObject* parent)
    : QObject(parent), storage_(std::move(storage)) {}

SessionManager& SessionManager::instance() {
  auto& slot = sessionManagerSlot();
  if (!slot) throw StateError("SessionManager used before it was initialised");
  return *slot;
}

bool SessionManager::isInitialized() {
  return sessionManagerSlot() != nullptr;
}

// Only the first call counts: while an instance exists, a later call leaves it and its storage in
// place and drops the argument.
void SessionManager::initialize(std::shared_ptr<SecureStorage> storage) {
  auto& slot = sessionManagerSlot();
  if (!slot) slot = std::make_unique<SessionManager>(std::move(storage));
}

void SessionManager::resetInstance() {
  sessionManagerSlot().reset();
}

QCoro::Task<std::optional<QString>> SessionManager::readAccessToken() {
  auto value = co_await storage_->read(session_keys::accessToken);
  // A missing entry empties the cache as well. If the read throws, this line is not reached and
  // the cache keeps its former value.
  cachedAccessToken_ = value;
  co_return value;
}

QCoro::Task<std::optional<QString>> SessionManager::readRefreshToken() {
  co_return co_await storage_->read(session_keys::refreshToken);
}

QCoro::Task<std::optional<QString>> SessionManager::readTenantId() {
  auto value = co_await storage_->read(session_keys::tenantId);
  cachedTenantId_ = value;
  co_return value;
}

QCoro::Task<std::optional<QString>> SessionManager::readUserRole() {
  auto value = co_await storage_->read(session_keys::userRole);
  cachedUserRole_ = value;
  co_return value;
}

QCoro::Task<std::optional<QString>> SessionManager::readUserId() {
  co_return co_await storage_->read(session_keys::userId);
}

QCoro::Task<std::optional<QString>> SessionManager::readDeviceId() {
  co_return co_await storage_->read(session_keys::deviceId);
}

QCoro::Task<> SessionManager::setDeviceId(QString deviceId) {
  co_await storage_->write(session_keys::deviceId, deviceId);
}

QCoro::Task<> SessionManager::saveTokens(QString accessToken, QString refreshToken) {
  // A new sign-in or refresh replaces the ended session, so the server's refusal is forgotten
  // before anything is written.
  endedByServer_ = false;
  cachedAccessToken_ = accessToken;
  co_await storage_->write(session_keys::accessToken, accessToken);
  co_await storage_->write(session_keys::refreshToken, refreshToken);
}

QCoro::Task<> SessionManager::setTenantId(QString tenantId) {
  cachedTenantId_ = tenantId;
  co_await storage_->write(session_keys::tenantId, tenantId);
}

QCoro::Task<> SessionManager::clearTenantId() {
  cachedTenantId_.reset();
  co_await storage_->remove(session_keys::tenantId);
  co_await storage_->remove(session_keys::tenantHeaderFallback);
}

QCoro::Task<> SessionManager::setUserRole(QString role) {
  cachedUserRole_ = role;
  co_await storage_->write(session_keys::userRole, role);
}

QCoro::Task<> SessionManager::setUserId(QString userId) {
  co_await storage_->write(session_keys::userId, userId);
}

QCoro::Task<> SessionManager::saveLoginCredentials(QString username, QString password) {
  co_await storage_->write(session_keys::savedUsername, username);
  co_await storage_->write(session_keys::savedPassword, password);
}

QCoro::Task<std::optional<LoginCredentials>> SessionManager::readLoginCredentials() {
  auto username = co_await storage_->read(session_keys::savedUsername);
  auto password = co_await storage_->read(session_keys::savedPassword);
  // A half-stored pair, such as a username whose password write failed, counts as no saved
  // sign-in.
  if (!username || !password) co_return std::nullopt;
  co_return LoginCredentials{*username, *password};
}

QCoro::Task<> SessionManager::forgetLoginCredentials() {
  co_await storage_->remove(session_keys::savedUsername);
  co_await storage_->remove(session_keys::savedPassword);
}

QCoro::Task<> SessionManager::clearSession(SessionEnd reason) {
  // The flag, the caches and the clock offset change before the first suspension. Other code
  // running while the deletions are pending already sees no session, and this holds even when a
  // deletion fails.
  endedByServer_ = reason == SessionEnd::refusedByServer;
  cachedAccessToken_.reset();
  cachedTenantId_.reset();
  cachedUserRole_.reset();
  // The offset was measured at this session's sign-in.
  setServerClockOffset(0);
  // All deletions start together; every one is awaited before the verdict.
  std::vector<QCoro::Task<>> deletions;
  for (const QString& key :
       {session_keys::accessToken, session_keys::refreshToken, session_keys::tenantId,
        session_keys::tenantHeaderFallback, session_keys::userRole, session_keys::userId,
        session_keys::sessionExpiry}) {
    // A QCoro task starts running when it is called, so each remove() is under way before the
    // first one is awaited.
    deletions.push_back(storage_->remove(key));
  }
  std::exception_ptr failure;
  for (auto& deletion : deletions) {
    // Each deletion has its own try, so one failure does not keep the rest from being awaited. The
    // failure kept is the first in list order, not in time: if those of the refresh token and the
    // user id both fail, the caller gets the refresh token's.
    try {
      co_await std::move(deletion);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  // Rethrown ahead of the signal, so listeners hear of the sign-out only when all the listed
  // entries were deleted.
  if (failure) std::rethrow_exception(failure);
  Q_EMIT sessionEvent(true);
}

}  // namespace hc
