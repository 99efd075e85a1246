#include "core/error_reporter.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/platform/crash_reporter.h"
#include "core/startup.h"
#include "support/await.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

namespace hc {
namespace {

void run(QCoro::Task<> task) {
  test::await(std::move(task));
}

TEST(ReportError, RoutesOnlyServerAndUnknownFailuresToTheCrashReporter) {
  struct Case {
    std::exception_ptr error;
    bool reported;
  };
  const Case cases[] = {
      {std::make_exception_ptr(SocketError("Connection refused")), false},
      {std::make_exception_ptr(TimeoutError("took too long")), false},
      {std::make_exception_ptr(FormatError("bad json")), false},
      {std::make_exception_ptr(StateError("Bad state: no element")), true},
      {std::make_exception_ptr(std::runtime_error("anything else")), true},
  };
  for (const auto& c : cases) {
    test::ScopedCrashReporter reporter;
    test::LogCapture capture;
    run(reportError(QStringLiteral("Sync failed"), c.error, "stack-1"));
    ASSERT_EQ(capture.messages(LogLevel::error), QStringList{QStringLiteral("Sync failed")});
    ASSERT_EQ(reporter->reports.size(), c.reported ? 1u : 0u) << errorText(c.error);
    if (c.reported) {
      EXPECT_EQ(reporter->reports[0].stackTrace, "stack-1");
    }
  }
}

TEST(ReportError, AnUnavailablePlatformServiceIsAWarningAndNeverACrashReport) {
  test::ScopedCrashReporter reporter;
  test::LogCapture capture;
  run(reportError(QStringLiteral("Failed to acquire FCM token"),
                  std::make_exception_ptr(PlatformUnavailableError("no push here"))));
  EXPECT_TRUE(capture.messages(LogLevel::error).isEmpty());
  ASSERT_EQ(capture.entries().size(), 1u);
  EXPECT_EQ(capture.entries()[0].level, LogLevel::warning);
  EXPECT_EQ(capture.entries()[0].error, QStringLiteral("no push here"));
  EXPECT_TRUE(reporter->reports.empty());
}

TEST(FileCrashReporter, ReportsCarryTheRequestsVersionTextAndOnlyTheNewestAreKept) {
  QTemporaryDir dir;
  FileCrashReporter reporter(dir.path(), 2);
  for (int i = 0; i < 3; ++i)
    run(reporter.captureException(std::make_exception_ptr(std::runtime_error("boom")), "trace"));
  const QStringList files = QDir(dir.path()).entryList({QStringLiteral("crash-*.json")});
  ASSERT_EQ(files.size(), 2);
  QFile file(QDir(dir.path()).filePath(files[0]));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const Json report = Json::parse(file.readAll().toStdString());
  // "<version>+<build number>", as the requests' X-App-Version.
  EXPECT_EQ(report["version"], toStd(currentAppVersionText()));
  EXPECT_NE(report["version"].get<std::string>().find('+'), std::string::npos);
  EXPECT_EQ(report["error"], "boom");
}

TEST(ReportError, UnreachableCrashReporterStillCompletes) {
  test::ScopedCrashReporter reporter;
  reporter->failing = true;
  test::LogCapture capture;
  EXPECT_NO_THROW(run(reportError(QStringLiteral("x failed"),
                                  std::make_exception_ptr(std::runtime_error("boom")))));
  EXPECT_EQ(capture.messages(LogLevel::error).size(), 1);
}

TEST(ReportFatalError, AlwaysReachesTheCrashReporter) {
  test::ScopedCrashReporter reporter;
  test::LogCapture capture;
  run(reportFatalError(QStringLiteral("Fatal Application Error"),
                       std::make_exception_ptr(SocketError("offline")), "trace"));
  ASSERT_EQ(capture.entries().size(), 1u);
  EXPECT_EQ(capture.entries()[0].level, LogLevel::fatal);
  EXPECT_EQ(capture.entries()[0].error, QStringLiteral("offline"));
  // The stack trace goes to the report, not to the log entry.
  EXPECT_FALSE(capture.allText().contains(QStringLiteral("trace")));
  ASSERT_EQ(reporter->reports.size(), 1u);
  EXPECT_EQ(reporter->reports[0].stackTrace, "trace");
}

}  // namespace
}  // namespace hc
