#include "core/app_logger.h"
#include "core/async.h"
#include "core/error_hooks.h"
#include "core/startup.h"
#include "core/ui/desktop_window_manager.h"
#include "core/ui/guarded_application.h"
#include "support/await.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

namespace hc {
namespace {

using test::LogCapture;
using test::ScopedCrashReporter;

QCoro::Task<> recordStep(QStringList& order, QString name) {
  order << name;
  co_return;
}

QCoro::Task<> failStep(QString text) {
  throw std::runtime_error(text.toStdString());
  co_return;
}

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
  runGuarded([&]() -> QCoro::Task<> {
    co_await bootstrap(steps);
    uiStarted = true;
  });
  EXPECT_FALSE(uiStarted);
  EXPECT_FALSE(order.contains(QStringLiteral("chrome")));
  EXPECT_EQ(log.messages(LogLevel::fatal),
            (QStringList{QStringLiteral("Fatal Application Error"),
                         QStringLiteral("Uncaught Application Startup Exception")}));
  ASSERT_EQ(reporter->reports.size(), 2u);
  EXPECT_EQ(reporter->reports[0].error, "no master key");
  setUncaughtErrorHandler({});
}

TEST_F(BootstrapTest, LaterUncaughtErrorsAlsoGiveTwoFatalReports) {
  runGuarded([]() -> QCoro::Task<> { co_return; });
  fireAndForget(failStep(QStringLiteral("screen failure")));
  EXPECT_EQ(log.messages(LogLevel::fatal).size(), 2);
  EXPECT_EQ(reporter->reports.size(), 2u);
  setUncaughtErrorHandler({});
}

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
  EXPECT_EQ(reporter->reports.size(), 1u);
  testing::uninstallErrorHooks();
}

TEST_F(BootstrapTest, QtCriticalMessagesAreFrameworkErrors) {
  installErrorHooks();
  qCritical("QPainter::begin: Paint device returned engine == 0");
  testing::uninstallErrorHooks();
  EXPECT_EQ(log.messages(LogLevel::error), QStringList{kFrameworkErrorContext});
  EXPECT_EQ(reporter->reports.size(), 1u);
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
