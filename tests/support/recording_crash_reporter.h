#pragma once
// A crash reporter that records what it is given, and can be made to fail.

#include "core/platform/crash_reporter.h"

#include <vector>

namespace hc::test {

class RecordingCrashReporter final : public CrashReporter {
 public:
  struct Report {
    std::string error;
    std::string stackTrace;
  };

  QCoro::Task<> captureException(std::exception_ptr error, std::string stackTrace) override;
  void setContext(const QString& name, const Json& value) override;

  std::vector<Report> reports;
  Json contexts = Json::object();
  bool failing = false;  // captureException throws when set
};

// Installs a RecordingCrashReporter for the lifetime of the object.
class ScopedCrashReporter {
 public:
  ScopedCrashReporter();
  ~ScopedCrashReporter();
  RecordingCrashReporter& operator*() { return *reporter_; }
  RecordingCrashReporter* operator->() { return reporter_.get(); }

 private:
  std::shared_ptr<RecordingCrashReporter> reporter_;
  std::shared_ptr<CrashReporter> previous_;
};

}  // namespace hc::test
