/*
 * Runs the supplied start-up steps in a fixed order and turns a failure into either a report or
 * the end of the application. bootstrap() reports and survives failures of encrypted storage,
 * session and services, while an exception from another step passes through it. bootstrapOrExit()
 * catches that exception, reports it as fatal, shows a notice chosen from its type and exits.
 * runGuarded() covers uncaught errors by sending them to handleZoneError(). The version text that
 * bootstrap() stores early is shared by the whole process.
 */
#include "core/startup.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/bilingual.h"
#include "core/error_reporter.h"
#include "core/platform/secure_storage.h"

#include <system_error>

#ifndef HC_APP_VERSION
#define HC_APP_VERSION "0.0.0"
#endif
#ifndef HC_BUILD_NUMBER
#define HC_BUILD_NUMBER "0"
#endif

namespace hc {

namespace {
std::optional<QString> g_version;

// Both parameters are taken by value so that the coroutine frame owns them: handleZoneError()
// returns without waiting, and they are still needed after the first co_await.
QCoro::Task<> reportZoneError(std::exception_ptr error, std::string stackTrace) {
  co_await reportFatalError(QStringLiteral("Fatal Application Error"), error, stackTrace);
  fireAndForget(reportFatalError(QStringLiteral("Uncaught Application Startup Exception"), error,
                                 stackTrace));
}
}  // namespace

std::optional<QString> appVersionText() {
  return g_version;
}

PackageInfo compiledPackageInfo() {
  return PackageInfo{QStringLiteral(HC_APP_VERSION), QStringLiteral(HC_BUILD_NUMBER)};
}

// When bootstrap has not run, or readPackageInfo threw, the text comes from the macros; with both
// defaults it is "0.0.0+0".
QString currentAppVersionText() {
  if (g_version) return *g_version;
  const PackageInfo info = compiledPackageInfo();
  return info.version + QLatin1Char('+') + info.buildNumber;
}

QCoro::Task<> bootstrap(BootstrapSteps steps) {
  // 1. The binding exists: the QApplication is created by main before this runs.
  // 2. Package information.
  const PackageInfo info = steps.readPackageInfo ? steps.readPackageInfo() : compiledPackageInfo();
  // Set before the later steps run, so that reports about them can carry it. Version "1.4.0" and
  // build "27" give "1.4.0+27".
  g_version = info.version + QLatin1Char('+') + info.buildNumber;
  logInfo(QStringLiteral("App version loaded: ") + *g_version);

  // 3. Secure storage and the edition's boxes; start-up goes on after a failure.
  if (steps.openEncryptedStorage) {
    // The exception is carried out of the handler because the report is awaited, which a catch
    // block does not allow; the session and services steps do the same.
    std::exception_ptr failure;
    try {
      co_await steps.openEncryptedStorage();
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      co_await reportError(QStringLiteral("Failed to initialize secure storage"), failure,
                           currentStackTrace());
    }
  }

  // 4. The core boxes: a failure ends start-up (the step reports it itself).
  if (steps.mountCoreBoxes) co_await steps.mountCoreBoxes();

  // 5. System chrome.
  if (steps.applySystemChrome) steps.applySystemChrome();

  // 6. Saved session.
  if (steps.restoreSecureSession) {
    std::exception_ptr failure;
    try {
      co_await steps.restoreSecureSession();
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      co_await reportError(QStringLiteral("Session restoration failed"), failure,
                           currentStackTrace());
    }
  }

  // 7. Services.
  if (steps.registerServices) {
    std::exception_ptr failure;
    try {
      steps.registerServices();
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      co_await reportError(QStringLiteral("Dependency injection failed"), failure,
                           currentStackTrace());
    }
  }

  // 8. Error hooks.
  if (steps.installErrorHooks) steps.installErrorHooks();

  // 9.
  logInfo(QStringLiteral("Application bootstrap completed successfully with encrypted storage."));
}

QCoro::Task<bool> bootstrapOrExit(BootstrapSteps steps, StartFailureExit onFailure) {
  std::exception_ptr failure;
  try {
    co_await bootstrap(std::move(steps));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return true;
  const std::string stack = currentStackTrace();
  co_await reportFatalError(QStringLiteral("Fatal Application Error"), failure, stack);
  co_await reportFatalError(QStringLiteral("Uncaught Application Startup Exception"), failure,
                            stack);
  // The notice comes before exit, which may not return. If exit is empty or does return, the
  // caller learns of the failure from the false below.
  if (onFailure.tell) onFailure.tell(startFailureNotice(failure));
  if (onFailure.exit) onFailure.exit(1);
  co_return false;
}

// Rethrows the exception to read its type. A null pointer throws nothing, and a system_error with
// another code leaves its handler without returning, so both end at other.
StartFailure classifyStartFailure(const std::exception_ptr& failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const SecureStorageError&) {
    return StartFailure::secureStorageUnreachable;
  } catch (const std::system_error& e) {
    // A box lock held elsewhere.
    if (e.code() == std::errc::resource_unavailable_try_again ||
        e.code() == std::errc::operation_would_block) {
      // A lock refused with EAGAIN matches the first condition and lands here; ENOENT matches
      // neither and becomes other.
      return StartFailure::alreadyRunning;
    }
  } catch (...) {
  }
  return StartFailure::other;
}

QString startFailureNotice(const std::exception_ptr& failure) {
  Bilingual text;
  // There is no default label, so a new StartFailure value needs its own case; without one, text
  // keeps its initial value.
  switch (classifyStartFailure(failure)) {
    case StartFailure::alreadyRunning:
      text = {QStringLiteral("المنظومة قيد التشغيل بالفعل على هذا الجهاز. انتقل إلى نافذتها "
                             "المفتوحة، أو أغلقها ثم أعد المحاولة."),
              QStringLiteral("The application is already running on this computer. Switch to "
                             "its open window, or close it and try again.")};
      break;
    case StartFailure::secureStorageUnreachable:
      text = {QStringLiteral("تعذر الوصول إلى مخزن الأسرار في النظام، فلا يمكن فتح البيانات "
                             "المشفرة. تأكد من تشغيل مخزن الأسرار وفتح قفله، ثم أعد تشغيل "
                             "المنظومة."),
              QStringLiteral("The system's secret store cannot be reached, so the encrypted "
                             "data cannot be opened. Make sure the secret store is running and "
                             "unlocked, then start the application again.")};
      break;
    case StartFailure::other:
      text = {QStringLiteral("تعذر بدء تشغيل المنظومة. سُجّلت التفاصيل في سجل المنظومة."),
              QStringLiteral("The application could not start. The details were written to "
                             "the log.")};
      break;
  }
  return text.ar + QStringLiteral("\n\n") + text.en;
}

void handleZoneError(std::exception_ptr error, std::string stackTrace) {
  fireAndForget(reportZoneError(std::move(error), std::move(stackTrace)));
}

void runGuarded(std::function<QCoro::Task<>()> body) {
  // Installed before launch so that an error from the very start of the body already finds the
  // handler.
  setUncaughtErrorHandler(&handleZoneError);
  launch(std::move(body));
}

namespace testing {
// Returns a test to the state before bootstrap, where appVersionText() is empty.
void resetAppVersion() {
  g_version.reset();
}
}  // namespace testing

}  // namespace hc
