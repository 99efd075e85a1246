#pragma once
// Restoring the saved session at start-up.

#include <qcoro/qcorotask.h>

namespace hc {

class SessionManager;

// Reads "access_token", "tenant_id" and "user_role" into the session's caches.
// When a token and a tenant are stored, reads "user_id" and gives the crash
// reporter a context named after the tenant ("default" if it is gone by then)
// holding {"user_id": <id, or "anonymous">}. Storage failures are reported as
// "Failed to restore secure session on boot" and do not reach the caller; the
// caches keep what was read before the failure.
QCoro::Task<> restoreSecureSession(SessionManager& session);

}  // namespace hc
