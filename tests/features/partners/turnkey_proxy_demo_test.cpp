// The proxy management of a deployed facility over the development server's
// demo network, as `./run.sh` shows it: the demo hospital's staff, and a
// generated ward that comes back with the beds asked for.

#include "features/partners/partners_area.h"
#include "features/partners/ui/turnkey_proxy_screen.h"
#include "shell/widgets/ui/bottom_sheet.h"

#include "features/demo_screen_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class TurnkeyProxyDemo : public test::DemoScreenTest {
 protected:
  void SetUp() override {
    DemoScreenTest::SetUp();
    BottomSheet::setAnimationDuration(0);
    setLanguage("en");
    start(u"SUPPLIER"_s, {registerPartnersRepositories}, {registerPartners});
  }
};

TEST_F(TurnkeyProxyDemo, TheDemoHospitalGeneratesAWardWithTheBedsAskedFor) {
  QWidget* page = open(u"/b2b/proxy/7001"_s);
  auto* screen = qobject_cast<TurnkeyProxyScreen*>(page);
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return !screen->showsSpinner(); }));
  EXPECT_EQ(screen->tabBar()->count(), 3);
  EXPECT_EQ(screen->tabView(0)->findChildren<QWidget*>(u"staffCard"_s).size(), 3);

  screen->openWardGeneratorSheet();
  QWidget* window = screen->window();
  auto* name = window->findChild<QLineEdit*>(u"wardNameField"_s);
  ASSERT_NE(name, nullptr);
  name->setText(u"Ward C"_s);
  window->findChild<QLineEdit*>(u"wardBedsField"_s)->setText(u"8"_s);
  QTest::mouseClick(window->findChild<QPushButton*>(u"wardSubmitButton"_s), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] {
    if (screen->showsSpinner()) return false;
    for (auto* subtitle : screen->tabView(2)->findChildren<QLabel*>(u"rowSubtitle"_s)) {
      if (subtitle->text() == u"8 Beds Generated"_s) return true;
    }
    return false;
  }));
}

}  // namespace
}  // namespace hc
