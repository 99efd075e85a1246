#pragma once
// Reporting failures that a caller caught and cannot recover from.

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <string>

namespace hc {

// Logs `error` at level error under `context` and, when the failure is of kind
// server or unknown, hands it to the crash reporter. A platform service that
// this platform does not offer (PlatformUnavailableError) is expected: logged
// as a warning, never reported. Never fails.
QCoro::Task<> reportError(QString context, std::exception_ptr error, std::string stackTrace = {});

// One fatal log entry (message and error, no stack trace), then the crash
// report, whatever the kind of error. Failures of the report are swallowed.
QCoro::Task<> reportFatalError(QString message, std::exception_ptr error, std::string stackTrace);

}  // namespace hc
