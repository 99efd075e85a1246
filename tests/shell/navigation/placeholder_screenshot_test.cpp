// The placeholder of a screen or dialog that is not in this build, as a user
// meets it: in the app shell at the smallest window and at the starting size,
// in Arabic and English, into <build>/test-output/navigation/.

#include "shell/navigation/ui/app_shell.h"
#include "shell/navigation/ui/router_pages.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell_test_fixture.h"
#include "support/test_output.h"

#include <QLabel>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Qt's own warnings while the test runs.
QStringList& qtWarnings() {
  static QStringList warnings;
  return warnings;
}

void recordQtWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtWarningMsg) qtWarnings() << text;
}

class PlaceholderScreenshotTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    qtWarnings().clear();
    previous = qInstallMessageHandler(&recordQtWarning);
  }
  void TearDown() override {
    qInstallMessageHandler(previous);
    ShellTest::TearDown();
  }
  QtMessageHandler previous = nullptr;
};

TEST_F(PlaceholderScreenshotTest, PageAndDialogAtTwoSizesInBothLanguages) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    for (const QSize size : {QSize(960, 640), QSize(1280, 820)}) {
      const QString name =
          u"%1x%2_%3"_s.arg(size.width()).arg(size.height()).arg(QString::fromLatin1(language));
      SCOPED_TRACE(name.toStdString());
      start(test::userWithRole(u"CASHIER"_s), u"/finance/hub"_s, size.width(), size.height());
      QCoreApplication::processEvents();
      auto* page = qobject_cast<ScreenPlaceholderPage*>(host->currentPageWidget());
      ASSERT_NE(page, nullptr);
      // The message only: the screen's name is for tests and assistive tools.
      for (const QLabel* label : page->findChildren<QLabel*>()) {
        EXPECT_FALSE(label->isVisible() && label->text().contains(u"CfoHubScreen"_s));
        EXPECT_FALSE(label->isVisible() && label->text().contains(u"/finance/hub"_s));
      }
      test::saveScreenshot(*host, u"navigation"_s, u"placeholder_page_%1"_s.arg(name));

      presentFeatureDialog(shell(), u"QuickPatientSearchDialog"_s, {}, true);
      QCoreApplication::processEvents();
      auto* dialog = host->findChild<CentredDialog*>();
      ASSERT_NE(dialog, nullptr);
      const QRect box = dialog->content()->geometry();
      EXPECT_LE(std::abs(box.center().x() - dialog->rect().center().x()), 1);
      EXPECT_LE(std::abs(box.center().y() - dialog->rect().center().y()), 1);
      test::saveScreenshot(*host, u"navigation"_s, u"placeholder_dialog_%1"_s.arg(name));
      dialog->dismiss();
      flushDeletes();
    }
  }
  // The page sizes its fonts in pixels: no "Point size <= 0" from Qt.
  EXPECT_TRUE(qtWarnings().filter(u"Point size"_s).isEmpty())
      << qtWarnings().join(u'\n').toStdString();
}

}  // namespace
}  // namespace hc
