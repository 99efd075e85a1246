#pragma once
// The start-up sequence.
//
// main() (src/app) binds to the platform, selects the edition, prepares the
// window and then runs bootstrap() inside the guarded zone. The steps that
// belong to later layers (storage, session, services, the interface) are
// passed in as BootstrapSteps by the composition root, so core never calls
// upward and each step can be replaced in tests.

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace hc {

// The package information read by bootstrap: version and build number.
struct PackageInfo {
  QString version;
  QString buildNumber;
};

// "<version>+<build number>", absent until bootstrap has read it.
std::optional<QString> appVersionText();
// The version text every report of this process carries (request headers,
// crash reports): appVersionText(), or the compiled one in a context that did
// not run the start-up sequence.
QString currentAppVersionText();

struct BootstrapSteps {
  // Reads the package information; throws when it cannot.
  std::function<PackageInfo()> readPackageInfo;
  // Each step below may be left empty while its layer does not provide it.
  std::function<QCoro::Task<>()> openEncryptedStorage;
  std::function<QCoro::Task<>()> mountCoreBoxes;  // reports and rethrows its own failure
  std::function<void()> applySystemChrome;
  std::function<QCoro::Task<>()> restoreSecureSession;
  std::function<void()> registerServices;
  std::function<void()> installErrorHooks;
};

// Runs the steps in order; fails when the package information, the core boxes,
// the system chrome or the error hooks fail.
QCoro::Task<> bootstrap(BootstrapSteps steps);

// How a start that cannot go on ends.
struct StartFailureExit {
  // Shows the notice to the user; returns once it has been read.
  std::function<void(const QString& notice)> tell;
  // Ends the application with `status`.
  std::function<void(int status)> exit;
};

// Runs bootstrap. When it fails, the failure gets the guarded zone's two fatal
// reports (both awaited: the process ends next), the user is told what failed
// and the application exits with status 1. True when start-up went through.
QCoro::Task<bool> bootstrapOrExit(BootstrapSteps steps, StartFailureExit onFailure);

// What stopped a start, as the user is told.
enum class StartFailure {
  alreadyRunning,            // another instance holds the boxes
  secureStorageUnreachable,  // the system's secret store failed
  other,
};
StartFailure classifyStartFailure(const std::exception_ptr& failure);

// The notice for a failed start: Arabic, a blank line, English (the saved
// language may be out of reach at this point).
QString startFailureNotice(const std::exception_ptr& failure);

// The package information of this binary (compile-time version and build number).
PackageInfo compiledPackageInfo();

// Runs `body` inside the guarded zone: every uncaught error from now on (in
// the body, and in any task started with fireAndForget later) is reported
// twice at fatal level: "Fatal Application Error" (awaited), then
// "Uncaught Application Startup Exception" (started, not awaited).
void runGuarded(std::function<QCoro::Task<>()> body);

// The zone's handler on its own, for tests.
void handleZoneError(std::exception_ptr error, std::string stackTrace);

namespace testing {
void resetAppVersion();
}

}  // namespace hc
