#pragma once
// The application's one logger.
//
// Each entry is a block framed by 120-character divider lines:
//
//   ┌──────── ... (119 "─")
//   │ INFO  <message>
//   ├┄┄┄┄┄┄┄┄ ... (119 "┄")   only when an error is given
//   │ <error>
//   └──────── ... (119 "─")
//
// Entries go to the console (stderr) and to any observers (tests capture them).
// A few class-tagged lines go straight to the debug console instead
// (debugConsole), as "[DesktopWindowManager] Initialization skipped: ...".

#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace hc {

enum class LogLevel { debug, info, warning, error, fatal };

const char* logLevelName(LogLevel level);

struct LogEntry {
  LogLevel level;
  QString message;
  std::optional<QString> error;
};

class AppLogger {
 public:
  using Observer = std::function<void(const LogEntry&)>;
  using Sink = std::function<void(const QString& framedText)>;

  static AppLogger& instance();

  void log(LogLevel level, const QString& message, std::optional<QString> error = std::nullopt);

  // Observers see every entry; the returned id removes one again.
  int addObserver(Observer observer);
  void removeObserver(int id);

  // Where framed blocks are written; stderr by default.
  void setSink(Sink sink);
  // Stops console output (tests that expect noise keep their output clean).
  void setConsoleEnabled(bool enabled);

  // The framed block for one entry, as it is written to the console.
  static QString frame(const LogEntry& entry);

 private:
  AppLogger() = default;
  std::mutex mutex_;
  std::vector<std::pair<int, Observer>> observers_;
  Sink sink_;
  bool console_ = true;
  int nextId_ = 0;
};

inline AppLogger& appLogger() { return AppLogger::instance(); }

void logInfo(const QString& message);
void logWarning(const QString& message, std::optional<QString> error = std::nullopt);
void logWarning(const QString& message, const std::exception_ptr& error);
void logError(const QString& message, const QString& error);
void logError(const QString& message, const std::exception_ptr& error);
void logFatal(const QString& message, const QString& error);

// One line on the debug console, outside the logger ("[Tag] text").
void debugConsole(const QString& line);
// Tests observe the debug console; returns the previous observer.
std::function<void(const QString&)> setDebugConsoleObserver(std::function<void(const QString&)>);

QString errorTextQ(const std::exception_ptr& error);

// A link as it may appear in a log line or an error text: its query, its
// fragment and any user name or password are left out, since they can carry
// credentials or tokens ("https://chat.example/777?text=..." gives
// "https://chat.example/777"). A link without them stays as it was given.
QString linkForLog(const QString& link);
QString linkForLog(const QUrl& link);

}  // namespace hc
