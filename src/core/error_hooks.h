#pragma once
// The two error hooks installed at the end of start-up.
//
// - Qt's own critical and fatal messages (the toolkit's errors) are first
//   written by Qt's default handler, then reported with reportError under
//   kFrameworkErrorContext.
// - Exceptions that reach the event dispatch (GuardedApplication::notify) are
//   reported with reportFatalError "Platform Dispatcher Error" and counted as
//   handled, so the application goes on.

#include <QString>

#include <exception>
#include <string>

namespace hc {

inline const QString kFrameworkErrorContext = QStringLiteral("Qt framework error");

// The toolkit reports errors as messages; this type carries one to the reporter.
class FrameworkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void installErrorHooks();
bool errorHooksInstalled();

// What the event dispatch does with an exception that escaped an event handler.
void handleDispatcherError(std::exception_ptr error, std::string stackTrace);

namespace testing {
void uninstallErrorHooks();
}

}  // namespace hc
