/*
 * Writes a caught failure to the log first and only then awaits the crash reporter, so the log
 * entry exists even when sending fails. reportError() filters by exception type and then by kind,
 * while reportFatalError() sends whatever it gets. Both take their arguments by value because the
 * coroutine may still be suspended after the caller's own variables are gone.
 */
#include "core/error_reporter.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/error_kinds.h"
#include "core/platform/crash_reporter.h"

namespace hc {

namespace {

// A null pointer throws nothing and gives false, so it is logged as an error, not as a warning.
bool isPlatformUnavailable(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const PlatformUnavailableError&) {
    return true;
  } catch (...) {
  }
  return false;
}

}  // namespace

QCoro::Task<> reportError(QString context, std::exception_ptr error, std::string stackTrace) {
  if (isPlatformUnavailable(error)) {
    logWarning(context, error);
    co_return;
  }
  logError(context, error);
  try {
    if (isServerOrUnknownError(error)) {
      co_await crashReporter().captureException(error, std::move(stackTrace));
    }
  } catch (...) {
    // The reporter never fails its caller.
  }
}

QCoro::Task<> reportFatalError(QString message, std::exception_ptr error, std::string stackTrace) {
  logFatal(message, errorTextQ(error));
  try {
    co_await crashReporter().captureException(error, std::move(stackTrace));
  } catch (...) {
  }
}

}  // namespace hc
