// Renders the role home for the doctor, front-desk, inpatient and general
// role groups in Arabic and English into <build>/test-output/home/ for people
// to look at.

#include "core/offline/connectivity_watcher.h"
#include "core/theme/ui/theme_widgets.h"
#include "home_test_fixture.h"
#include "support/fake_connectivity_source.h"
#include "support/test_output.h"

#include <QFile>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// The theme is applied to the whole application, so this fixture keeps the earlier palette and
// font and puts them back after each test.
class HomeScreenshotTest : public test::HomeScreenTest {
 protected:
  void SetUp() override {
    HomeScreenTest::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
  }
  void TearDown() override {
    // The page goes first, so the changes of style sheet, palette and font below do not restyle a
    // live page.
    page.reset();
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    HomeScreenTest::TearDown();
  }
  // Read while the fixture is being constructed, which is before SetUp applies the theme; read any
  // later they would hold the themed look.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
};

TEST_F(HomeScreenshotTest, FourRoleGroupsInBothLanguages) {
  doctorFigures.values = {{14, 5, 9, 2}, false};
  deskFigures.values = {{6, 40, 3, 0}, true};
  // The widths cover the three width classes: 1280 is wide, 1000 medium and 680 narrow.
  const std::pair<const char*, int> roles[] = {
      {"DOCTOR", 1280}, {"RECEPTIONIST", 1000}, {"HOSPITAL_ADMIN", 1280}, {"PATIENT", 680}};
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    for (const auto& [role, width] : roles) {
      show(QString::fromLatin1(role), width);
      // show() makes the page 900 high; the greater height brings more of it into the picture. The
      // events must run before the picture is taken, so that the new size is laid out.
      page->resize(width, 1700);
      QCoreApplication::processEvents();
      const QString path = test::saveScreenshot(
          *page, u"home"_s,
          u"home_%1_%2"_s.arg(QString::fromLatin1(role).toLower(), QString::fromLatin1(language)));
      EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
      page.reset();
    }
  }
}

TEST_F(HomeScreenshotTest, TheGeneralPageWhileTheServerDoesNotAnswer) {
  hc::testing::installConnectivitySource(
      std::make_unique<test::FakeConnectivitySource>(QStringList{u"ethernet"_s}));
  // Reported before the page exists, so the page starts in the offline state instead of changing
  // to it.
  ConnectivityWatcher::instance().reportServerSilent();
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    show(u"SUPERUSER"_s, 1280);
    page->resize(1280, 1700);
    QCoreApplication::processEvents();
    test::saveScreenshot(*page, u"home"_s, u"home_offline_%1"_s.arg(QString::fromLatin1(language)));
    page.reset();
  }
  // The source is installed for the whole process, so it is taken out again for the tests that
  // follow.
  hc::testing::installConnectivitySource(nullptr);
}

}  // namespace
}  // namespace hc
