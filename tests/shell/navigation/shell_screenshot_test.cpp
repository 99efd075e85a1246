// Renders the app shell with the drawer and the quick-action hub open, for
// three roles in Arabic and English, into <build>/test-output/shell/.

#include "shell/navigation/ui/app_shell.h"

#include "core/offline/connection_status.h"
#include "core/offline/ui/connection_indicator.h"
#include "shell/navigation/ui/shell_nav_bars.h"
#include "shell_test_fixture.h"
#include "support/fake_connectivity_source.h"
#include "support/test_output.h"

#include <QFileInfo>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class ShellScreenshotTest : public test::ShellTest {};

// Six pictures come out of this, three cases times two languages, each named after both, such as
// doctor_ar or lab_tech_en. The drawer and the hub are opened by direct calls, so no pointer input
// is involved.
TEST_F(ShellScreenshotTest, DrawerAndHubOpenForThreeRolesInBothLanguages) {
  struct Case {
    const char* name;
    const char* role;
    const char* facility;
    const char* path;
    int width;
  };
  const Case cases[] = {
      {"doctor", "DOCTOR", "clinic", "/doctor/workspace/57", 1280},
      {"cashier", "CASHIER", "hospital", "/finance/shifts", 1280},
      {"lab_tech", "LAB_TECH", "lab", "/lis/dossier/12", 760},
  };
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    for (const Case& c : cases) {
      // start() makes a new router and host for this case, so a drawer or hub left open by the
      // case before does not carry over.
      start(ShellUser{u"Dr. Huda Saleh"_s, QString::fromLatin1(c.role), u"14"_s,
                      QString::fromLatin1(c.facility)},
            QString::fromLatin1(c.path), c.width, 820);
      ASSERT_NE(shell()->hub(), nullptr);
      // The fixture sets the hub's animation time to 0, so one pass of the event loop below is
      // enough before the picture is taken.
      shell()->hub()->toggleHub();
      shell()->openDrawer();
      QCoreApplication::processEvents();
      const QString path = test::saveScreenshot(
          *host, u"shell"_s,
          u"%1_%2"_s.arg(QString::fromLatin1(c.name), QString::fromLatin1(language)));
      EXPECT_TRUE(QFileInfo(path).size() > 0) << path.toStdString();
    }
  }
}

TEST_F(ShellScreenshotTest, TheConnectionIndicatorInEachStateAndBothLanguages) {
  // The fake source reports wifi throughout. What changes the state here is whether the server
  // answers and how many writes wait.
  testing::installConnectivitySource(
      std::make_unique<test::FakeConnectivitySource>(QStringList{u"wifi"_s}));
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    start(test::userWithRole(u"NURSE"_s, u"hospital"_s), u"/hospital/interactive-map"_s, 1280, 820);
    const struct {
      const char* name;
      bool silent;
      int waiting;
    } states[] = {{"online", false, 0}, {"offline", true, 2}, {"syncing", false, 3}};
    for (const auto& state : states) {
      if (state.silent) {
        ConnectivityWatcher::instance().reportServerSilent();
      } else {
        ConnectivityWatcher::instance().reportServerAnswered();
      }
      testing::overrideWaitingWrites(state.waiting);
      // Silence wins over waiting writes: the offline case has 2 waiting and still expects
      // offline. With an answering server, 3 waiting means syncing and 0 means online.
      const ConnectionState expected = state.silent        ? ConnectionState::offline
                                       : state.waiting > 0 ? ConnectionState::syncing
                                                           : ConnectionState::online;
      // The indicator may take its new state after the calls above return, so the test waits for
      // it. A picture taken at once could show the state before.
      ASSERT_TRUE(test::waitUntil(
          [&] { return shell()->topBar()->connectionIndicator()->value().state == expected; }));
      // The pill's new width reaches the bar over a few turns of the loop.
      for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
      const QString path =
          test::saveScreenshot(*shell()->topBar(), u"shell"_s,
                               u"connection_%1_%2"_s.arg(QString::fromLatin1(state.name),
                                                         QString::fromLatin1(language)));
      EXPECT_TRUE(QFileInfo(path).size() > 0) << path.toStdString();
    }
  }
  // Both overrides outlive the window, so they are cleared for the tests that run later in this
  // process.
  testing::overrideWaitingWrites(std::nullopt);
  testing::installConnectivitySource(nullptr);
}

}  // namespace
}  // namespace hc
