// Renders the login and sign-up screens, wide and narrow, in Arabic and
// English, into <build>/test-output/sign_in/ for people to look at.

#include "shell/auth/ui/login_screen.h"
#include "shell/auth/ui/signup_screen.h"

#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/language_switch.h"
#include "shell/auth/signup_notifier.h"
#include "sign_in_test_fixture.h"
#include "support/fake_clock.h"
#include "support/test_output.h"

#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Puts the login and sign-up screens on show at several sizes in Arabic and English and saves a
// picture of each. The fixture fixes the light theme and the clock for every test and afterwards
// restores the application's own palette and font. One test also measures the brand panel at two
// window sizes, and the other checks the layout direction and that the files were written.
class SignInScreenshotTest : public test::SignInScreenTest {
 protected:
  void SetUp() override {
    SignInScreenTest::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
  }
  // These initialisers run when the fixture is constructed, before SetUp applies the theme, so
  // they hold the look from before the test.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
  void TearDown() override {
    // The screen goes first, so no live widget is restyled while the application's look is put
    // back.
    page.reset();
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    SignInScreenTest::TearDown();
  }

  test::FakeClock clock;
  test::ScopedAppClock scopedClock{clock};
};

// At the smallest window and at the starting size, in both languages: the
// brand title is whole (never squeezed under its text's height) and the
// form's language switch reads on the page.
TEST_F(SignInScreenshotTest, SmallestAndStartingWindowInBothLanguages) {
  hc::testing::overrideEditionProfile(AppFlavor::telvaLis);
  SignupNotifier notifier(repository, *auth);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString code = QString::fromLatin1(language);
    for (const QSize size : {QSize(960, 640), QSize(1280, 820)}) {
      SCOPED_TRACE(u"%1 %2x%3"_s.arg(code).arg(size.width()).arg(size.height()).toStdString());
      // Gives for example "960x640_ar", so the login picture is named login_960x640_ar and no size
      // or language overwrites another.
      const QString name = u"%1x%2_%3"_s.arg(size.width()).arg(size.height()).arg(code);
      page.reset(new LoginScreen(*auth));
      page->resize(size);
      page->show();
      // The layout has to be done before any height is read below.
      QCoreApplication::processEvents();
      auto* brand = page->findChild<QWidget*>(u"brandPanel"_s);
      ASSERT_NE(brand, nullptr);
      auto* title = brand->findChild<QLabel*>(u"brandTitle"_s);
      ASSERT_NE(title, nullptr);
      // heightForWidth is the height the wrapped text needs at the label's present width. A
      // smaller label would cut off lines.
      EXPECT_GE(title->height(), title->heightForWidth(title->width()));
      // Everything of the panel fits without scrolling.
      auto* scroll = brand->findChild<QScrollArea*>(u"brandPanelScroll"_s);
      ASSERT_NE(scroll, nullptr);
      // A scroll bar whose maximum is 0 has nowhere to go, so the content fits the panel.
      EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
      auto* formSwitch = page->findChild<LanguageSwitch*>(u"languageSwitch"_s);
      ASSERT_NE(formSwitch, nullptr);
      EXPECT_EQ(formSwitch->effectiveTextColor(), currentTheme().colors.primary);
      test::saveScreenshot(*page, u"sign_in"_s, u"login_%1"_s.arg(name));

      page.reset(new SignupScreen(notifier));
      page->resize(size);
      page->show();
      QCoreApplication::processEvents();
      test::saveScreenshot(*page, u"sign_in"_s, u"signup_%1"_s.arg(name));
    }
  }
  // The last page is a SignupScreen that uses the local notifier. The page is a fixture member and
  // would outlive it, so it must be destroyed here.
  page.reset();
}

TEST_F(SignInScreenshotTest, BothScreensInBothLanguagesAndLayouts) {
  hc::testing::overrideEditionProfile(AppFlavor::veltaris);
  SignupNotifier notifier(repository, *auth);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString code = QString::fromLatin1(language);
    // The two widths lie on either side of 900: 1280 is saved as "wide" and 640 as "narrow".
    for (int width : {1280, 640}) {
      const QString layout = width >= 900 ? u"wide"_s : u"narrow"_s;
      {
        page.reset(new LoginScreen(*auth));
        page->resize(width, 820);
        page->show();
        QCoreApplication::processEvents();
        // Arabic must mirror the whole page, not just change its texts.
        EXPECT_EQ(page->layoutDirection(), code == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        const QString path =
            test::saveScreenshot(*page, u"sign_in"_s, u"login_%1_%2"_s.arg(layout, code));
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
      }
      {
        page.reset(new SignupScreen(notifier));
        page->resize(width, width >= 900 ? 1300 : 1500);
        page->show();
        QCoreApplication::processEvents();
        const QString path =
            test::saveScreenshot(*page, u"sign_in"_s, u"signup_%1_%2"_s.arg(layout, code));
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
      }
    }
  }
  // Needed for the same reason as in the test above: the notifier ends with this function.
  page.reset();
}

}  // namespace
}  // namespace hc
