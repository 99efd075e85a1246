/*
 * Catches whatever escapes an event handler, passes it with a stack trace to handleDispatcherError
 * and reports the event as handled.
 */
#include "core/ui/guarded_application.h"

#include "core/async.h"
#include "core/error_hooks.h"

namespace hc {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    handleDispatcherError(std::current_exception(), currentStackTrace());
    return true;
  }
}

}  // namespace hc
