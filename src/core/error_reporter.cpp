#include "core/error_reporter.h"

#include "core/app_logger.h"
#include "core/network/error_kinds.h"
#include "core/platform/crash_reporter.h"

namespace hc {

QCoro::Task<> reportError(QString context, std::exception_ptr error, std::string stackTrace) {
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
