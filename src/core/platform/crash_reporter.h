#pragma once
// The crash and error reporter, a platform service.
//
// The desktop writes each report as one JSON file into a local folder
// (FileCrashReporter); tests use a recording double (tests/support).

#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <string>

namespace hc {

class CrashReporter {
 public:
  virtual ~CrashReporter() = default;

  // Hands one report over. May fail (the caller swallows failures).
  virtual QCoro::Task<> captureException(std::exception_ptr error, std::string stackTrace) = 0;

  // Sets a named context that later reports carry (for instance the tenant
  // with {"user_id": ...}).
  virtual void setContext(const QString& name, const Json& value) = 0;
};

// The process-wide reporter. Until one is set, reports are dropped.
CrashReporter& crashReporter();
// Installs a reporter; returns the previous one.
std::shared_ptr<CrashReporter> setCrashReporter(std::shared_ptr<CrashReporter> reporter);

// Writes reports as "crash-<utc time>-<n>.json" into `folder`, keeping the
// newest `keep` files. Each report holds the time, the version text of the
// requests ("<version>+<build number>", currentAppVersionText()),
// the error text, the stack trace and the contexts set so far.
class FileCrashReporter final : public CrashReporter {
 public:
  explicit FileCrashReporter(QString folder, int keep = 50);

  QCoro::Task<> captureException(std::exception_ptr error, std::string stackTrace) override;
  void setContext(const QString& name, const Json& value) override;

  const QString& folder() const { return folder_; }

 private:
  void rotate();

  QString folder_;
  int keep_;
  int counter_ = 0;
  Json contexts_ = Json::object();
};

}  // namespace hc
