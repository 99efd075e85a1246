/*
 * Sends each log entry to a console frame and to registered observers, through one process-wide
 * logger whose settings are guarded by a mutex. The free log functions turn their arguments into
 * text and pass them to that logger. Separate helpers strip private parts from links before they
 * are logged, and a plain debug line has its own path to stderr with a single replaceable
 * observer.
 */
#include "core/app_logger.h"

#include "core/errors.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace hc {

namespace {

QString repeat(const QString& piece, int count) {
  QString out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// Returns a reference, so the same function serves to read the observer and to replace it.
std::function<void(const QString&)>& debugObserver() {
  static std::function<void(const QString&)> observer;
  return observer;
}

}  // namespace

const char* logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return "DEBUG";
    case LogLevel::info: return "INFO";
    case LogLevel::warning: return "WARNING";
    case LogLevel::error: return "ERROR";
    case LogLevel::fatal: return "FATAL";
  }
  return "INFO";
}

AppLogger& AppLogger::instance() {
  static AppLogger* logger = new AppLogger();  // used until the very end of the process
  return *logger;
}

QString AppLogger::frame(const LogEntry& entry) {
  static const QString top = QStringLiteral("┌") + repeat(QStringLiteral("─"), 119);
  static const QString mid = QStringLiteral("├") + repeat(QStringLiteral("┄"), 119);
  static const QString bottom = QStringLiteral("└") + repeat(QStringLiteral("─"), 119);
  QStringList lines;
  lines << top;
  // Eight columns fit the longest name, WARNING, plus a space; later message lines are indented by
  // the same eight.
  const QString head = QString::fromLatin1(logLevelName(entry.level)).leftJustified(8);
  bool first = true;
  for (const QString& line : entry.message.split(u'\n')) {
    lines << QStringLiteral("│ ") + (first ? head : QString(8, u' ')) + line;
    first = false;
  }
  // An error that is present but empty still draws the divider and one blank row.
  if (entry.error) {
    lines << mid;
    for (const QString& line : entry.error->split(u'\n')) lines << QStringLiteral("│ ") + line;
  }
  lines << bottom;
  return lines.join(u'\n');
}

void AppLogger::log(LogLevel level, const QString& message, std::optional<QString> error) {
  LogEntry entry{level, message, std::move(error)};
  std::vector<Observer> observers;
  Sink sink;
  bool console;
  {
    // Copies are taken under the lock and called after it is released, so a sink or observer may
    // itself log or change the registrations without blocking on this mutex. An observer removed
    // in the meantime can still receive this entry.
    std::lock_guard lock(mutex_);
    for (auto& [id, obs] : observers_) observers.push_back(obs);
    sink = sink_;
    console = console_;
  }
  if (console) {
    const QString framed = frame(entry);
    // A sink replaces stderr rather than adding to it.
    if (sink) {
      sink(framed);
    } else {
      std::fprintf(stderr, "%s\n", framed.toUtf8().constData());
    }
  }
  // Observers get the unframed entry even when the console is off.
  for (auto& obs : observers) obs(entry);
}

int AppLogger::addObserver(Observer observer) {
  std::lock_guard lock(mutex_);
  observers_.emplace_back(++nextId_, std::move(observer));
  // Read while the lock is still held, so the id belongs to the observer just added.
  return nextId_;
}

// An unknown id removes nothing.
void AppLogger::removeObserver(int id) {
  std::lock_guard lock(mutex_);
  std::erase_if(observers_, [id](const auto& p) { return p.first == id; });
}

void AppLogger::setSink(Sink sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

void AppLogger::setConsoleEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  console_ = enabled;
}

void logInfo(const QString& message) { appLogger().log(LogLevel::info, message); }

void logWarning(const QString& message, std::optional<QString> error) {
  appLogger().log(LogLevel::warning, message, std::move(error));
}

void logWarning(const QString& message, const std::exception_ptr& error) {
  appLogger().log(LogLevel::warning, message, errorTextQ(error));
}

void logError(const QString& message, const QString& error) {
  appLogger().log(LogLevel::error, message, error);
}

void logError(const QString& message, const std::exception_ptr& error) {
  appLogger().log(LogLevel::error, message, errorTextQ(error));
}

void logFatal(const QString& message, const QString& error) {
  appLogger().log(LogLevel::fatal, message, error);
}

// Drops user info, query and fragment, which can carry credentials or tokens: "/a?x=1#y" becomes
// "/a".
QString linkForLog(const QUrl& link) {
  if (!link.hasQuery() && !link.hasFragment() && link.userInfo().isEmpty()) return link.toString();
  return link.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

QString linkForLog(const QString& link) {
  const QUrl url(link.trimmed(), QUrl::TolerantMode);
  if (url.isValid()) {
    // With nothing to strip, the caller's text is returned exactly as given, including outer
    // spaces; trimming is only for parsing.
    if (!url.hasQuery() && !url.hasFragment() && url.userInfo().isEmpty()) return link;
    return linkForLog(url);
  }
  // Not a link QUrl reads: keep what comes before any query or fragment,
  // without a user name or password.
  static const QRegularExpression queryOrFragment(QStringLiteral("[?#]"));
  static const QRegularExpression userInfo(
      QStringLiteral("^(\\s*[A-Za-z][A-Za-z0-9+.-]*://)[^/@]*@"));
  // The cut comes before the user info pattern, which could otherwise match up to an "@" inside
  // the query and swallow the host.
  const qsizetype end = link.indexOf(queryOrFragment);
  QString kept = end < 0 ? link : link.left(end);
  kept.replace(userInfo, QStringLiteral("\\1"));
  return kept;
}

void debugConsole(const QString& line) {
  std::fprintf(stderr, "%s\n", line.toUtf8().constData());
  if (auto& obs = debugObserver()) obs(line);
}

std::function<void(const QString&)> setDebugConsoleObserver(
    std::function<void(const QString&)> observer) {
  // A moved-from std::function has an unspecified state, so the new observer is assigned straight
  // away. Callers can pass the returned one back in to restore it.
  auto previous = std::move(debugObserver());
  debugObserver() = std::move(observer);
  return previous;
}

QString errorTextQ(const std::exception_ptr& error) {
  return QString::fromStdString(errorText(error));
}

}  // namespace hc
