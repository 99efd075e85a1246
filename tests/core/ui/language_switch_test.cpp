/*
 * Drives the language switch inside a small screen and on its own, and checks what a language
 * change does to layout direction, texts, colours and width. A click or the space key changes the
 * language, followLanguage refreshes the screen's title, and the chosen code reaches the fake
 * storage. The session and the locale notifier are process-wide, so the fixture resets both around
 * each test.
 */
#include "core/ui/language_switch.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/texts/common_texts.h"
#include "support/await.h"
#include "support/fake_secure_storage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>

namespace hc {
namespace {

// A screen as later screens are written: texts set in retranslate().
class SampleScreen : public QWidget {
 public:
  // The title is created before followLanguage because the callback writes to it. The callback
  // also has to run without a language change, since the first test reads the Arabic title before
  // clicking.
  SampleScreen() {
    auto* row = new QHBoxLayout(this);
    title = new QLabel(this);
    title->setObjectName(QStringLiteral("title"));
    row->addWidget(title);
    row->addStretch(1);
    languageSwitch = new LanguageSwitch(this);
    // With no animation the switch takes its final width at once, so the position and width checks
    // cannot catch it halfway.
    languageSwitch->setAnimationDuration(0);
    row->addWidget(languageSwitch);
    followLanguage(this, [this] { title->setText(appLocalizations().text(texts::patient)); });
  }
  QLabel* title;
  LanguageSwitch* languageSwitch;
};

class LanguageSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionManager::resetInstance();
    SessionManager::initialize(storage);
    testing::resetLocaleNotifier();
  }
  // Runs in the reverse order of SetUp, so the notifier is reset while the session is still there.
  void TearDown() override {
    testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }
  std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
};

TEST_F(LanguageSwitchTest, ClickingFlipsTheLayoutAndTheTextsOfAShownScreen) {
  SampleScreen screen;
  screen.resize(400, 60);
  screen.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
  auto* button = screen.findChild<LanguageSwitch*>(QStringLiteral("languageSwitch"));
  ASSERT_NE(button, nullptr);

  // Arabic: right to left, the title on the right, the switch offers English.
  EXPECT_EQ(screen.layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(screen.title->text(), QStringLiteral("مريض"));
  // The stretch between title and switch pushes them to opposite edges, so comparing their x
  // positions shows whether the row is mirrored.
  EXPECT_GT(screen.title->x(), button->x());
  EXPECT_EQ(button->otherLanguageName(), QStringLiteral("English"));
  // The flag goes with the current language and the name with the one on offer: YE beside
  // "English" now, GB beside the Arabic name after the click.
  EXPECT_EQ(button->flagText(), QStringLiteral("\U0001F1FE\U0001F1EA"));
  EXPECT_EQ(button->effectiveTextColor(), QColor(0x0088FE));

  QTest::mouseClick(button, Qt::LeftButton);
  // The code may be stored after mouseClick has returned, so the test waits for the key before
  // reading it. The processEvents call then lets the pending relayout move the widgets.
  ASSERT_TRUE(test::waitUntil(
      [&] { return storage->values.contains(QStringLiteral("app_language_code")); }));
  QApplication::processEvents();
  EXPECT_EQ(currentLanguageCode(), QStringLiteral("en"));
  EXPECT_EQ(storage->values.value(QStringLiteral("app_language_code")), QStringLiteral("en"));
  EXPECT_EQ(screen.layoutDirection(), Qt::LeftToRight);
  EXPECT_EQ(screen.title->text(), QStringLiteral("Patient"));
  EXPECT_LT(screen.title->x(), button->x());
  EXPECT_EQ(button->otherLanguageName(), QStringLiteral("العربية"));
  EXPECT_EQ(button->flagText(), QStringLiteral("\U0001F1EC\U0001F1E7"));
  EXPECT_EQ(button->effectiveTextColor(), QColor(Qt::white));
  EXPECT_EQ(button->width(), button->sizeHint().width());

  // The keyboard works too.
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Space);
  ASSERT_TRUE(test::waitUntil([] { return isArabicUi(); }));
  QApplication::processEvents();
  EXPECT_EQ(screen.layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(screen.title->text(), QStringLiteral("مريض"));
}

TEST_F(LanguageSwitchTest, AGivenTextColourWinsAndTheWidthAnimatesToTheNewContent) {
  LanguageSwitch button;
  button.setTextColor(QColor(0x123456));
  EXPECT_EQ(button.effectiveTextColor(), QColor(0x123456));
  button.show();
  const int arabicWidth = button.sizeHint().width();
  test::await(LocaleNotifier::instance().setLanguage(QStringLiteral("en")));
  // Right after the switch the width is still the old one; 250 ms later the new.
  EXPECT_EQ(button.sizeHint().width(), arabicWidth);
  ASSERT_TRUE(test::waitUntil([&] { return button.sizeHint().width() != arabicWidth; },
                              std::chrono::seconds(2)));
  // A changed width only proves that the animation has begun. Waiting 300 ms outlasts its 250 ms,
  // so englishWidth is the final value.
  QTest::qWait(300);
  const int englishWidth = button.sizeHint().width();
  button.setAnimationDuration(0);
  // Going back to Arabic first makes the next call a real change, which now gives the English
  // width without animation to compare with.
  test::await(LocaleNotifier::instance().setLanguage(QStringLiteral("ar")));
  test::await(LocaleNotifier::instance().setLanguage(QStringLiteral("en")));
  EXPECT_EQ(button.sizeHint().width(), englishWidth);  // the animation ended at the content width
}

}  // namespace
}  // namespace hc
