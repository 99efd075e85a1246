#include "core/app_logger.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

TEST(AppLogger, FramesEntriesWith120CharacterDividers) {
  const QString framed =
      AppLogger::frame(LogEntry{LogLevel::error, QStringLiteral("Sync failed"), QStringLiteral("boom")});
  const QStringList lines = framed.split(u'\n');
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[0], QStringLiteral("┌") + QString(119, QChar(0x2500)));
  EXPECT_TRUE(lines[1].contains(QStringLiteral("ERROR")));
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Sync failed")));
  EXPECT_EQ(lines[2], QStringLiteral("├") + QString(119, QChar(0x2504)));
  EXPECT_TRUE(lines[3].endsWith(QStringLiteral("boom")));
  EXPECT_EQ(lines[4], QStringLiteral("└") + QString(119, QChar(0x2500)));
  for (const QString& divider : {lines[0], lines[2], lines[4]}) EXPECT_EQ(divider.size(), 120);
}

TEST(AppLogger, WarningWithoutErrorHoldsTheMessageAlone) {
  const QStringList lines =
      AppLogger::frame(LogEntry{LogLevel::warning, QStringLiteral("soft"), std::nullopt})
          .split(u'\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[1].contains(QStringLiteral("WARNING")));
}

TEST(AppLogger, LevelsReachObserversAndTheSink) {
  test::LogCapture capture;
  QStringList sunk;
  appLogger().setConsoleEnabled(true);
  appLogger().setSink([&](const QString& text) { sunk << text; });
  logInfo(QStringLiteral("i"));
  logWarning(QStringLiteral("w"));
  logError(QStringLiteral("e"), QStringLiteral("err"));
  logFatal(QStringLiteral("f"), QStringLiteral("err"));
  appLogger().setSink({});
  appLogger().setConsoleEnabled(false);

  ASSERT_EQ(capture.entries().size(), 4u);
  EXPECT_EQ(capture.entries()[0].level, LogLevel::info);
  EXPECT_EQ(capture.entries()[1].level, LogLevel::warning);
  EXPECT_FALSE(capture.entries()[1].error.has_value());
  EXPECT_EQ(capture.entries()[2].error, QStringLiteral("err"));
  EXPECT_EQ(capture.entries()[3].level, LogLevel::fatal);
  EXPECT_EQ(sunk.size(), 4);
}

TEST(AppLogger, DebugConsoleLinesBypassTheLogger) {
  test::LogCapture capture;
  debugConsole(QStringLiteral("[DesktopWindowManager] Initialization skipped: x"));
  EXPECT_TRUE(capture.entries().empty());
  EXPECT_EQ(capture.consoleLines(),
            QStringList{QStringLiteral("[DesktopWindowManager] Initialization skipped: x")});
}

}  // namespace
}  // namespace hc
