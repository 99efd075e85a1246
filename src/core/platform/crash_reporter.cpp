/*
 * Keeps one process-wide reporter in a static slot that is never null, and implements the reporter
 * that saves errors to disk. Contexts set earlier are copied into each report, and old files are
 * pruned only after the new one is committed.
 */
#include "core/platform/crash_reporter.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/startup.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace hc {

namespace {

class NullCrashReporter final : public CrashReporter {
 public:
  QCoro::Task<> captureException(std::exception_ptr, std::string) override { co_return; }
  void setContext(const QString&, const Json&) override {}
};

std::shared_ptr<CrashReporter>& reporterSlot() {
  static std::shared_ptr<CrashReporter> reporter = std::make_shared<NullCrashReporter>();
  return reporter;
}

}  // namespace

CrashReporter& crashReporter() {
  return *reporterSlot();
}

std::shared_ptr<CrashReporter> setCrashReporter(std::shared_ptr<CrashReporter> reporter) {
  auto previous = reporterSlot();
  // Null brings back the dropping reporter, since crashReporter() dereferences the slot unchecked.
  reporterSlot() = reporter ? std::move(reporter) : std::make_shared<NullCrashReporter>();
  return previous;
}

FileCrashReporter::FileCrashReporter(QString folder, int keep)
    : folder_(std::move(folder)), keep_(keep) {}

QCoro::Task<> FileCrashReporter::captureException(std::exception_ptr error,
                                                  std::string stackTrace) {
  QDir().mkpath(folder_);
  Json report = Json::object();
  const QDateTime now = appClock().now();
  report["time"] = toStd(now.toString(Qt::ISODateWithMs));
  report["version"] = toStd(currentAppVersionText());
  report["error"] = errorText(error);
  report["stack_trace"] = stackTrace;
  report["contexts"] = contexts_;
  // The fixed-width time makes name order time order, which rotate() relies on; the counter
  // separates reports of the same millisecond. The seventh, at 14:07:09.123 on 5 March 2024, is
  // crash-20240305T140709123-0007.json.
  const QString name = QStringLiteral("crash-%1-%2.json")
                           .arg(now.toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz")))
                           .arg(++counter_, 4, 10, QLatin1Char('0'));
  QSaveFile file(QDir(folder_).filePath(name));
  if (!file.open(QIODevice::WriteOnly)) {
    throw std::runtime_error("Cannot write crash report: " + toStd(file.errorString()));
  }
  file.write(QByteArray::fromStdString(report.dump(2)));
  // commit() also fails after an earlier write error, so write() needs no check, and no partial
  // report appears under the final name.
  if (!file.commit()) {
    throw std::runtime_error("Cannot write crash report: " + toStd(file.errorString()));
  }
  rotate();
  co_return;
}

void FileCrashReporter::setContext(const QString& name, const Json& value) {
  contexts_[toStd(name)] = value;
}

void FileCrashReporter::rotate() {
  QDir dir(folder_);
  const QStringList files =
      dir.entryList({QStringLiteral("crash-*.json")}, QDir::Files, QDir::Name | QDir::Reversed);
  // Newest come first: with keep_ 50 and 51 files, only index 50, the oldest, goes.
  for (qsizetype i = keep_; i < files.size(); ++i) dir.remove(files[i]);
}

}  // namespace hc
