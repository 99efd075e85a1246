#pragma once
// Captures the application log and the debug console for the lifetime of the
// object.

#include "core/app_logger.h"

#include <QStringList>

#include <vector>

namespace hc::test {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return entries_; }
  const QStringList& consoleLines() const { return console_; }
  // Messages of the entries at `level`, in order.
  QStringList messages(LogLevel level) const;
  // Every message, error and console line joined (for scans of secrets).
  QString allText() const;
  bool contains(LogLevel level, const QString& message) const;

 private:
  int observerId_;
  std::function<void(const QString&)> previousConsole_;
  std::vector<LogEntry> entries_;
  QStringList console_;
};

}  // namespace hc::test
