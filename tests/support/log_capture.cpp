/*
 * Collects log entries and debug console lines in memory, hooking both outputs on construction and
 * unhooking them on destruction; the queries only read those two stores.
 */
#include "support/log_capture.h"

namespace hc::test {

LogCapture::LogCapture() {
  observerId_ = appLogger().addObserver([this](const LogEntry& e) { entries_.push_back(e); });
  previousConsole_ = setDebugConsoleObserver([this](const QString& line) { console_ << line; });
}

LogCapture::~LogCapture() {
  appLogger().removeObserver(observerId_);
  // Puts back the observer found at construction, so nested captures must end in reverse order.
  setDebugConsoleObserver(previousConsole_);
}

QStringList LogCapture::messages(LogLevel level) const {
  QStringList out;
  for (const auto& e : entries_)
    if (e.level == level) out << e.message;
  return out;
}

QString LogCapture::allText() const {
  QStringList parts;
  for (const auto& e : entries_) {
    parts << e.message;
    if (e.error) parts << *e.error;
  }
  parts << console_;
  return parts.join(u'\n');
}

bool LogCapture::contains(LogLevel level, const QString& message) const {
  return messages(level).contains(message);
}

}  // namespace hc::test
