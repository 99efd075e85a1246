/*
 * Refills the session's caches from stored values at start-up and, when both a token and a tenant
 * came back, labels the crash reporter with that tenant and user. A failed read skips the
 * remaining reads and is reported instead of thrown.
 */
#include "core/session_restore.h"

#include "core/async.h"
#include "core/error_reporter.h"
#include "core/json.h"
#include "core/platform/crash_reporter.h"
#include "core/session_manager.h"

namespace hc {

namespace {

void setCrashContext(const QString& name, const QString& userId) {
  try {
    crashReporter().setContext(name, Json{{"user_id", toStd(userId)}});
  } catch (...) {
    // The crash reporter's scope never fails start-up.
  }
}

}  // namespace

QCoro::Task<> restoreSecureSession(SessionManager& session) {
  // co_await is not allowed inside a catch block, so the exception and its trace are kept here and
  // reported after it.
  std::exception_ptr failure;
  std::string stackTrace;
  try {
    // Each read fills the matching cache.
    co_await session.readAccessToken();
    co_await session.readTenantId();
    co_await session.readUserRole();
    if (session.cachedAccessToken() && session.cachedTenantId()) {
      const std::optional<QString> userId = co_await session.readUserId();
      setCrashContext(session.cachedTenantId().value_or(QStringLiteral("default")),
                      userId.value_or(QStringLiteral("anonymous")));
    }
  } catch (...) {
    failure = std::current_exception();
    stackTrace = currentStackTrace();
  }
  if (failure) {
    co_await reportError(QStringLiteral("Failed to restore secure session on boot"), failure,
                         stackTrace);
  }
}

}  // namespace hc
