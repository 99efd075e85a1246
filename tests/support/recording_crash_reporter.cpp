/*
 * Keeps reported errors and context values in memory for tests to inspect, and swaps this recorder
 * in and out as the process's crash reporter.
 */
#include "support/recording_crash_reporter.h"

#include "core/errors.h"

namespace hc::test {

QCoro::Task<> RecordingCrashReporter::captureException(std::exception_ptr error,
                                                        std::string stackTrace) {
  // Thrown inside a coroutine, so it reaches whoever awaits the task; nothing is recorded.
  if (failing) throw std::runtime_error("crash reporter unreachable");
  reports.push_back(Report{errorText(error), std::move(stackTrace)});
  co_return;
}

void RecordingCrashReporter::setContext(const QString& name, const Json& value) {
  contexts[toStd(name)] = value;
}

// reporter_ is declared before previous_, so it exists when setCrashReporter receives it.
ScopedCrashReporter::ScopedCrashReporter()
    : reporter_(std::make_shared<RecordingCrashReporter>()),
      previous_(setCrashReporter(reporter_)) {}

ScopedCrashReporter::~ScopedCrashReporter() { setCrashReporter(previous_); }

}  // namespace hc::test
