/*
 * Drives the language switch over a fake secure storage and, where timing matters, a fake clock. A
 * switch changes the state and signals it first and writes to storage afterwards, so tests hold
 * the returned task, look at the state, advance the clock and then await. The first fixture builds
 * its own notifier over its own session, while the second goes through the process-wide instances,
 * which have to be reset around each test. Unknown codes and storage failures on loading both end
 * in Arabic.
 */
#include "core/i18n/locale_notifier.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/texts/common_texts.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSignalSpy>

namespace hc {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::FakeSecureStorage;

// Spelled out here rather than taken from the code under test, so a changed key, which would lose
// the language users have saved, makes these tests fail.
const QString kLanguageKey = QStringLiteral("app_language_code");

// The members depend on each other in the order they are declared: the storage holds the address
// of the clock, the session uses the storage and the notifier the session. Destruction runs in
// reverse, so none outlives what it points to.
class LocaleNotifierTest : public ::testing::Test {
 protected:
  LocaleNotifierTest() {
    // Counts the haptic clicks in place of a device, so tests can tell a real switch from a call
    // that changed nothing.
    notifier.setHapticClick([this] { ++clicks; });
  }

  test::FakeClock clock;
  std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>(&clock);
  SessionManager session{storage};
  LocaleNotifier notifier{&session};
  int clicks = 0;
};

TEST_F(LocaleNotifierTest, FirstStartIsArabicAndStoresNothing) {
  EXPECT_EQ(notifier.languageCode(), QStringLiteral("ar"));
  QSignalSpy changes(&notifier, &LocaleNotifier::languageChanged);
  await(notifier.loadSavedLocale());
  EXPECT_EQ(notifier.languageCode(), QStringLiteral("ar"));
  EXPECT_EQ(changes.count(), 0);
  EXPECT_FALSE(storage->values.contains(kLanguageKey));
  // Exactly one read and no write: starting up must not store the default as if the user had
  // chosen it.
  EXPECT_EQ(storage->calls, QStringList{QStringLiteral("read:app_language_code")});
}

TEST_F(LocaleNotifierTest, SavedLanguageIsRestoredOnlyWhenItIsArabicOrEnglish) {
  // One stored value and the language expected from it. The last case stores a valid "en" but
  // makes the storage fail, which shows that a failed read falls back to Arabic.
  struct Case {
    std::optional<QString> stored;
    bool unreadable;
    QString expected;
  };
  const Case cases[] = {
      {QStringLiteral("en"), false, QStringLiteral("en")},
      {QStringLiteral("ar"), false, QStringLiteral("ar")},
      {QStringLiteral("fr"), false, QStringLiteral("ar")},
      {QStringLiteral("EN"), false, QStringLiteral("ar")},
      {QStringLiteral(""), false, QStringLiteral("ar")},
      {QStringLiteral("en"), true, QStringLiteral("ar")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.value_or(QStringLiteral("<absent>")).toStdString() +
                 (c.unreadable ? " unreadable" : ""));
    // A fresh storage, session and notifier for each case, so no language carries over from the
    // one before. Without a clock or delay the load needs no time advanced.
    auto store = std::make_shared<FakeSecureStorage>();
    if (c.stored) store->values.insert(kLanguageKey, *c.stored);
    store->unavailable = c.unreadable;
    SessionManager s(store);
    LocaleNotifier n(&s);
    await(n.loadSavedLocale());
    EXPECT_EQ(n.languageCode(), c.expected);
  }
}

TEST_F(LocaleNotifierTest, SwitchingChangesTheLanguageAtOnceThenSavesIt) {
  // The write now takes 100 ms of fake time, which opens a gap between the switch and the save for
  // the checks below.
  storage->delay = 100ms;
  QSignalSpy changes(&notifier, &LocaleNotifier::languageChanged);
  auto switching = notifier.setLanguage(QStringLiteral("en"));
  // The state changed before the write finished.
  EXPECT_EQ(notifier.languageCode(), QStringLiteral("en"));
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.at(0).at(0).toString(), QStringLiteral("en"));
  EXPECT_EQ(clicks, 1);
  // Nothing is stored yet, which proves that the signal and the click above did not wait for the
  // write.
  EXPECT_FALSE(storage->values.contains(kLanguageKey));
  clock.advance(100ms);
  await(std::move(switching));
  EXPECT_EQ(storage->values.value(kLanguageKey), QStringLiteral("en"));

  // A new start over the same storage comes back in English.
  LocaleNotifier restarted(&session);
  auto load = restarted.loadSavedLocale();
  clock.advance(100ms);
  await(std::move(load));
  EXPECT_EQ(restarted.languageCode(), QStringLiteral("en"));
}

// The notifier starts in Arabic and "fr" also means Arabic, so both calls ask for the current
// language: no signal, no click and not even a storage call.
TEST_F(LocaleNotifierTest, SwitchingToTheCurrentLanguageDoesNothing) {
  QSignalSpy changes(&notifier, &LocaleNotifier::languageChanged);
  await(notifier.setLanguage(QStringLiteral("ar")));
  await(notifier.setLanguage(QStringLiteral("fr")));  // anything but "en" means Arabic
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(storage->calls.isEmpty());
}

TEST_F(LocaleNotifierTest, AnyCodeButEnglishSwitchesToArabicAndToggleFlips) {
  storage->delay = 0ms;
  await(notifier.toggle());
  EXPECT_EQ(notifier.languageCode(), QStringLiteral("en"));
  await(notifier.setLanguage(QStringLiteral("fr")));
  EXPECT_EQ(notifier.languageCode(), QStringLiteral("ar"));
  EXPECT_EQ(storage->values.value(kLanguageKey), QStringLiteral("ar"));
  await(notifier.toggle());
  await(notifier.toggle());
  EXPECT_EQ(notifier.languageCode(), QStringLiteral("ar"));
  // One click for each real change: to English, to Arabic through "fr", then two toggles.
  EXPECT_EQ(clicks, 4);
}

// A failed save does not roll the language back. It stays for this run, and the error goes to the
// console instead of to the awaiting caller.
TEST_F(LocaleNotifierTest, FailedSaveIsWrittenToTheDebugConsoleAndTheSwitchStays) {
  storage->failingKeys.insert(kLanguageKey);
  test::LogCapture log;
  await(notifier.setLanguage(QStringLiteral("en")));
  EXPECT_EQ(notifier.languageCode(), QStringLiteral("en"));
  ASSERT_EQ(log.consoleLines().size(), 1);
  EXPECT_EQ(log.consoleLines().at(0),
            QStringLiteral("[LocaleNotifier] Error saving language: secure storage unavailable: "
                           "write app_language_code"));
}

TEST_F(LocaleNotifierTest, MissingSessionManagerCountsAsAStorageFailure) {
  SessionManager::resetInstance();
  LocaleNotifier detached;  // uses the process SessionManager, which does not exist
  await(detached.loadSavedLocale());
  EXPECT_EQ(detached.languageCode(), QStringLiteral("ar"));
  // Capturing starts after the load, so the single line expected below comes from the save.
  test::LogCapture log;
  await(detached.setLanguage(QStringLiteral("en")));
  EXPECT_EQ(detached.languageCode(), QStringLiteral("en"));
  ASSERT_EQ(log.consoleLines().size(), 1);
  EXPECT_TRUE(log.consoleLines().at(0).startsWith(
      QStringLiteral("[LocaleNotifier] Error saving language: ")));
}

// The read started first would answer "ar" after the user has already chosen English. Its late
// answer must be dropped, or the screen would jump back and disagree with what is stored.
TEST_F(LocaleNotifierTest, ASwitchMadeWhileTheSavedLanguageIsReadWins) {
  storage->values.insert(kLanguageKey, QStringLiteral("ar"));
  storage->delay = 200ms;
  auto load = notifier.loadSavedLocale();
  auto switching = notifier.setLanguage(QStringLiteral("en"));
  clock.advance(200ms);
  await(std::move(load));
  await(std::move(switching));
  EXPECT_EQ(notifier.languageCode(), QStringLiteral("en"));
  EXPECT_EQ(storage->values.value(kLanguageKey), QStringLiteral("en"));
}

// Sets up the process-wide session manager and notifier. The notifier is reset after the new
// session manager is in place, and on the way down before that manager goes, so it is not left
// pointing at the storage of another test.
class ProcessLocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionManager::resetInstance();
    SessionManager::initialize(storage);
    testing::resetLocaleNotifier();
  }
  void TearDown() override {
    testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }
  std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>();
};

TEST_F(ProcessLocaleTest, TheProcessInstanceRestoresTheLanguageAndSetsTheLayoutDirection) {
  // The value has to be stored before the first use of the process instance, because no explicit
  // load follows: asking for the current language is what restores it.
  storage->values.insert(kLanguageKey, QStringLiteral("en"));
  EXPECT_EQ(currentLanguageCode(), QStringLiteral("en"));  // the fake answers at once
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(appLocalizations().text(texts::patient), QStringLiteral("Patient"));

  await(LocaleNotifier::instance().toggle());
  EXPECT_TRUE(isArabicUi());
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(appLocalizations().text(texts::patient), QStringLiteral("مريض"));
  EXPECT_EQ(storage->values.value(kLanguageKey), QStringLiteral("ar"));
}

TEST_F(ProcessLocaleTest, FollowLanguageRunsNowAndOnEverySwitchWhileTheContextLives) {
  QStringList seen;
  auto context = std::make_unique<QObject>();
  // The callback runs once here, which gives "ar/rtl". The first switch to English adds "en/ltr",
  // the repeated one adds nothing, and the last switch comes after the context has died.
  followLanguage(context.get(), [&seen] {
    seen << currentLanguageCode() + (QGuiApplication::layoutDirection() == Qt::RightToLeft
                                         ? QStringLiteral("/rtl")
                                         : QStringLiteral("/ltr"));
  });
  await(LocaleNotifier::instance().setLanguage(QStringLiteral("en")));
  await(LocaleNotifier::instance().setLanguage(QStringLiteral("en")));
  context.reset();
  await(LocaleNotifier::instance().setLanguage(QStringLiteral("ar")));
  // The direction has already flipped when a screen retranslates.
  EXPECT_EQ(seen, (QStringList{QStringLiteral("ar/rtl"), QStringLiteral("en/ltr")}));
}

}  // namespace
}  // namespace hc
