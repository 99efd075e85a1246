/*
 * Feeds two kinds of failure to the error reporter: Qt's critical and fatal messages, through a
 * message handler chained in front of the earlier one, and exceptions handed over by the event
 * dispatch. g_installed steers the second path as well: until installErrorHooks() has run,
 * dispatcher errors go to handleUncaughtError() instead. Installing twice keeps the first chain,
 * so g_previous never points at messageHandler itself.
 */
#include "core/error_hooks.h"

#include "core/async.h"
#include "core/error_reporter.h"

#include <QtGlobal>

namespace hc {

namespace {

bool g_installed = false;
QtMessageHandler g_previous = nullptr;
// Set while a message is being reported: a critical message raised by the reporting itself on this
// thread is still written, but not reported again, which could recurse without end.
thread_local bool t_inHandler = false;

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (g_previous) {
    g_previous(type, context, message);
  } else {
    qt_message_output(type, context, message);
  }
  if (t_inHandler || (type != QtCriticalMsg && type != QtFatalMsg)) return;
  t_inHandler = true;
  fireAndForget(reportError(kFrameworkErrorContext,
                            std::make_exception_ptr(FrameworkError(message.toStdString())),
                            currentStackTrace()));
  t_inHandler = false;
}

}  // namespace

void installErrorHooks() {
  if (g_installed) return;
  g_previous = qInstallMessageHandler(&messageHandler);
  g_installed = true;
}

bool errorHooksInstalled() { return g_installed; }

void handleDispatcherError(std::exception_ptr error, std::string stackTrace) {
  if (!g_installed) {
    // Before the hooks exist the error belongs to the guarded zone.
    handleUncaughtError(std::move(error), std::move(stackTrace));
    return;
  }
  fireAndForget(
      reportFatalError(QStringLiteral("Platform Dispatcher Error"), error, std::move(stackTrace)));
}

namespace testing {
void uninstallErrorHooks() {
  if (!g_installed) return;
  qInstallMessageHandler(g_previous);
  g_previous = nullptr;
  g_installed = false;
}
}  // namespace testing

}  // namespace hc
