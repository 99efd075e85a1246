#include "app/composition_root.h"
#include "core/edition_profile.h"
#include "core/first_frame_hold.h"
#include "core/ui/app_window.h"
#include "core/ui/desktop_window_manager.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace hc {
namespace {

TEST(MainWindow, HoldsTheFirstFrameThenShowsTheInterfaceWithTheEditionTitle) {
  FirstFrameHold::instance().hold();
  AppWindow window;
  DesktopWindowManager::prepare(window);
  QTest::qWait(0);  // the ready callback runs from the event loop
  EXPECT_EQ(window.windowTitle(), EditionProfile::current().nameEn);
  EXPECT_EQ(window.size(), QSize(1280, 820));

  auto* launch = window.findChild<QLabel*>(QStringLiteral("launchScreen"));
  ASSERT_NE(launch, nullptr);
  startUserInterface(window);
  EXPECT_FALSE(FirstFrameHold::instance().isHeld());
  EXPECT_TRUE(window.isContentVisible());
  auto* title = window.findChild<QLabel*>(QStringLiteral("editionTitleLine"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), editionTitleLine());
  test::saveScreenshot(window, QStringLiteral("screens"), QStringLiteral("main_window"));
}

}  // namespace
}  // namespace hc
