#include "core/app_logger.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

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

TEST(AppLogger, LinksAreLoggedWithoutQueryFragmentOrCredentials) {
  const std::pair<QString, QString> cases[] = {
      {u"https://chat.example/777?text=Your%20password%20is%205521"_s,
       u"https://chat.example/777"_s},
      {u"https://portal.example/clinic/#token=abc"_s, u"https://portal.example/clinic/"_s},
      {u"https://nurse:s3cret@portal.example/a/"_s, u"https://portal.example/a/"_s},
      {u"chatapp://send?phone=777&text=pin"_s, u"chatapp://send"_s},
      {u"sync/pull/?last_synced_at=x"_s, u"sync/pull/"_s},
      {u"http://[::1?token=abc"_s, u"http://[::1"_s},
      {u"http://u:p@[::1/x"_s, u"http://[::1/x"_s},
      // Nothing to leave out: the text as given.
      {u" https://portal.example "_s, u" https://portal.example "_s},
      {u"tel:+96777123"_s, u"tel:+96777123"_s},
  };
  for (const auto& [link, logged] : cases)
    EXPECT_EQ(linkForLog(link), logged) << link.toStdString();
  EXPECT_EQ(linkForLog(QUrl(u"https://h.example/p?q=1"_s)), u"https://h.example/p"_s);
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
