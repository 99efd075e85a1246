/*
 * Runs the start-up sequence with fake steps that write their names into a list, then compares
 * that list, the captured log and the recorded crash reports with what is expected. Steps that
 * throw show which failures the start survives, which end it inside runGuarded, and which end it
 * through bootstrapOrExit with a notice and an exit status. The last tests cover the error hooks,
 * the failure dialog and the main window's options. The version text, the uncaught-error handler
 * and the hooks outlive a single test, so they are put back after use.
 */
#include "core/app_logger.h"
#include "core/async.h"
#include "core/edition_profile.h"
#include "core/error_hooks.h"
#include "core/platform/secure_storage.h"
#include "core/startup.h"
#include "core/ui/desktop_window_manager.h"
#include "core/ui/guarded_application.h"
#include "core/ui/start_failure_dialog.h"
#include "support/await.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>

namespace hc {
namespace {

using test::LogCapture;
using test::ScopedCrashReporter;

QCoro::Task<> recordStep(QStringList& order, QString name) {
  order << name;
  co_return;
}

// The co_return after the throw is never reached, but it makes this function a coroutine. The
// exception is therefore kept in the task and comes out where the task is awaited, not at the
// call.
QCoro::Task<> failStep(QString text) {
  throw std::runtime_error(text.toStdString());
  co_return;
}

// The steps keep a reference to order, so the list must outlive them. A test that replaces a step
// also loses that step's name from the list.
BootstrapSteps recordingSteps(QStringList& order) {
  BootstrapSteps s;
  s.readPackageInfo = [&order] {
    order << QStringLiteral("version");
    return PackageInfo{QStringLiteral("2.4.0"), QStringLiteral("17")};
  };
  s.openEncryptedStorage = [&order] { return recordStep(order, QStringLiteral("storage")); };
  s.mountCoreBoxes = [&order] { return recordStep(order, QStringLiteral("boxes")); };
  s.applySystemChrome = [&order] { order << QStringLiteral("chrome"); };
  s.restoreSecureSession = [&order] { return recordStep(order, QStringLiteral("session")); };
  s.registerServices = [&order] { order << QStringLiteral("services"); };
  s.installErrorHooks = [&order] { order << QStringLiteral("hooks"); };
  return s;
}

class BootstrapTest : public ::testing::Test {
 protected:
  // bootstrap stores the version text outside the fixture, so it is cleared before the next test.
  void TearDown() override { testing::resetAppVersion(); }
  ScopedCrashReporter reporter;
  LogCapture log;
};

TEST_F(BootstrapTest, RunsTheStepsInOrderAndLogsTheVersion) {
  QStringList order;
  test::await(bootstrap(recordingSteps(order)));
  EXPECT_EQ(order, (QStringList{"version", "storage", "boxes", "chrome", "session", "services",
                                "hooks"}));
  EXPECT_EQ(appVersionText(), QStringLiteral("2.4.0+17"));
  EXPECT_EQ(log.messages(LogLevel::info),
            (QStringList{QStringLiteral("App version loaded: 2.4.0+17"),
                         QStringLiteral("Application bootstrap completed successfully with "
                                        "encrypted storage.")}));
}

// The first two failures arrive through an awaited task, the third straight from a plain function
// call; bootstrap has to catch both kinds.
TEST_F(BootstrapTest, SurvivableFailuresAreReportedAndStartUpGoesOn) {
  QStringList order;
  auto steps = recordingSteps(order);
  steps.openEncryptedStorage = [] { return failStep(QStringLiteral("keychain locked")); };
  steps.restoreSecureSession = [] { return failStep(QStringLiteral("bad session")); };
  steps.registerServices = [] { throw std::runtime_error("registered twice"); };
  test::await(bootstrap(steps));
  EXPECT_EQ(log.messages(LogLevel::error),
            (QStringList{QStringLiteral("Failed to initialize secure storage"),
                         QStringLiteral("Session restoration failed"),
                         QStringLiteral("Dependency injection failed")}));
  // The hooks step comes after the failed services step, so its name shows that the start went on
  // past all three failures.
  EXPECT_TRUE(order.contains(QStringLiteral("hooks")));
  EXPECT_TRUE(log.contains(LogLevel::info, QStringLiteral(
                                               "Application bootstrap completed successfully with "
                                               "encrypted storage.")));
}

TEST_F(BootstrapTest, CoreBoxFailureEndsStartUpInTheZoneWithTwoFatalReports) {
  QStringList order;
  auto steps = recordingSteps(order);
  steps.mountCoreBoxes = [] { return failStep(QStringLiteral("no master key")); };
  bool uiStarted = false;
  // The checks below follow without an await, so they rely on the zone having ended when
  // runGuarded returns.
  runGuarded([&]() -> QCoro::Task<> {
    co_await bootstrap(steps);
    uiStarted = true;
  });
  EXPECT_FALSE(uiStarted);
  // Chrome is the step right after the boxes, so its absence shows that nothing ran after the
  // failure.
  EXPECT_FALSE(order.contains(QStringLiteral("chrome")));
  EXPECT_EQ(log.messages(LogLevel::fatal),
            (QStringList{QStringLiteral("Fatal Application Error"),
                         QStringLiteral("Uncaught Application Startup Exception")}));
  ASSERT_EQ(reporter->reports.size(), 2u);
  EXPECT_EQ(reporter->reports[0].error, "no master key");
  // An empty handler takes away the process-wide one, which would otherwise receive errors from
  // later tests.
  setUncaughtErrorHandler({});
}

// Rethrowing the stored pointer keeps the exception's concrete type, which decides the notice the
// user gets.
QCoro::Task<> throwOnMount(std::exception_ptr failure) {
  std::rethrow_exception(failure);
  co_return;
}

// A second start while the first holds the boxes, and a secret store out of
// reach, used to log their fatal reports and then wait behind the launch
// screen for ever.
TEST_F(BootstrapTest, AStartThatCannotGoOnTellsTheUserWhyAndExitsWithStatusOne) {
  // Pairs a failure with the opening of its Arabic notice and the English text that must follow.
  struct Case {
    std::exception_ptr failure;
    QString arabic;
    QString english;
  };
  const Case cases[] = {
      {std::make_exception_ptr(std::system_error(
           std::make_error_code(std::errc::resource_unavailable_try_again),
           "The box is in use elsewhere; cannot lock /home/u/.local/share/x/sync_queue.lock")),
       QStringLiteral("المنظومة قيد التشغيل بالفعل على هذا الجهاز."),
       QStringLiteral("The application is already running on this computer.")},
      {std::make_exception_ptr(SecureStorageError("Secure storage read of \"master\" failed")),
       QStringLiteral("تعذر الوصول إلى مخزن الأسرار في النظام"),
       QStringLiteral("The system's secret store cannot be reached")},
      {std::make_exception_ptr(std::runtime_error("disk on fire")),
       QStringLiteral("تعذر بدء تشغيل المنظومة."),
       QStringLiteral("The application could not start.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english.toStdString());
    // A fresh log and reporter for each case let the exact counts below start from nothing.
    LogCapture caseLog;
    ScopedCrashReporter caseReporter;
    QStringList order;
    auto steps = recordingSteps(order);
    steps.mountCoreBoxes = [&c] { return throwOnMount(c.failure); };
    QStringList told;
    QList<int> exits;
    // The exit callback only records the status, so the call returns false here and the test can
    // go on.
    const bool started = test::await(bootstrapOrExit(
        steps, {[&](const QString& notice) { told << notice; }, [&](int s) { exits << s; }}));
    EXPECT_FALSE(started);
    EXPECT_FALSE(order.contains(QStringLiteral("chrome")));
    EXPECT_EQ(caseLog.messages(LogLevel::fatal),
              (QStringList{QStringLiteral("Fatal Application Error"),
                           QStringLiteral("Uncaught Application Startup Exception")}));
    EXPECT_EQ(caseReporter->reports.size(), 2u);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(c.arabic)) << told[0].toStdString();
    // The English text has to come after a blank line, below the Arabic.
    EXPECT_TRUE(told[0].contains(QStringLiteral("\n\n") + c.english)) << told[0].toStdString();
    EXPECT_EQ(exits, QList<int>{1});
  }

  // With steps that all work, the same call gives true and uses neither callback.
  QStringList order;
  QStringList told;
  QList<int> exits;
  EXPECT_TRUE(test::await(bootstrapOrExit(
      recordingSteps(order), {[&](const QString& n) { told << n; }, [&](int s) { exits << s; }})));
  EXPECT_TRUE(told.isEmpty());
  EXPECT_TRUE(exits.isEmpty());
}

TEST_F(BootstrapTest, LaterUncaughtErrorsAlsoGiveTwoFatalReports) {
  // The guarded body ends at once; what matters is the handler left in place, which the unawaited
  // failure below reaches.
  runGuarded([]() -> QCoro::Task<> { co_return; });
  fireAndForget(failStep(QStringLiteral("screen failure")));
  EXPECT_EQ(log.messages(LogLevel::fatal).size(), 2);
  EXPECT_EQ(reporter->reports.size(), 2u);
  setUncaughtErrorHandler({});
}

// Throws from inside Qt's event delivery, for the User type only; other events keep their normal
// handling.
class Thrower : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("handler threw");
    return QObject::event(e);
  }
};

TEST_F(BootstrapTest, ExceptionsInEventHandlersArePlatformDispatcherErrors) {
  installErrorHooks();
  Thrower target;
  QEvent event(QEvent::User);
  EXPECT_TRUE(QCoreApplication::sendEvent(&target, &event));  // handled, not propagated
  EXPECT_EQ(log.messages(LogLevel::fatal),
            QStringList{QStringLiteral("Platform Dispatcher Error")});
  // One report here, against two for an error that reaches the uncaught-error handler.
  EXPECT_EQ(reporter->reports.size(), 1u);
  testing::uninstallErrorHooks();
}

TEST_F(BootstrapTest, QtCriticalMessagesAreFrameworkErrors) {
  installErrorHooks();
  qCritical("QPainter::begin: Paint device returned engine == 0");
  // The hooks come off before the checks, so only the message above can have been counted.
  testing::uninstallErrorHooks();
  EXPECT_EQ(log.messages(LogLevel::error), QStringList{kFrameworkErrorContext});
  EXPECT_EQ(reporter->reports.size(), 1u);
}

TEST(StartFailureDialog, ShowsTheNoticeUnderTheEditionsNames) {
  const QString notice = startFailureNotice(std::make_exception_ptr(
      std::system_error(std::make_error_code(std::errc::operation_would_block), "lock")));
  // The dialog is built but never run, so the test does not wait for a click.
  const auto box = makeStartFailureDialog(notice);
  EXPECT_EQ(box->text(), notice);
  EXPECT_EQ(box->windowTitle(), editionTitleLine());
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
}

TEST(DesktopWindow, OptionsAndReadyCallback) {
  QWidget window;
  DesktopWindowManager::applyOptions(window);
  EXPECT_EQ(window.size(), QSize(1280, 820));
  EXPECT_EQ(window.minimumSize(), QSize(960, 640));
  DesktopWindowManager::showReady(window);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.windowTitle().isEmpty());
}

}  // namespace
}  // namespace hc
