// One title bar in every case: the system's on a decorated window, or the
// application's own strip on a frameless one.

#include "core/ui/window_caption.h"

#include "core/ui/desktop_window_manager.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class WindowCaptionTest : public ::testing::Test {
 protected:
  void TearDown() override { setCaptionMode(std::nullopt); }
};

TEST_F(WindowCaptionTest, TheWindowIsFramelessExactlyWhereTheStripIsDrawn) {
  struct Case {
    CaptionMode mode;
    bool frameless;
  };
  for (const Case c : {Case{CaptionMode::drawn, true}, Case{CaptionMode::native, false}}) {
    SCOPED_TRACE(c.frameless ? "drawn" : "native");
    setCaptionMode(c.mode);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* shellStrip = new WindowCaptionStrip(WindowCaptionStrip::Style::onBrand, &window);
    auto* signInStrip = new WindowCaptionStrip(WindowCaptionStrip::Style::transparent, &window);
    column->addWidget(shellStrip);
    column->addWidget(signInStrip);
    column->addStretch();
    DesktopWindowManager::applyOptions(window);
    window.show();
    shellStrip->setVisible(true);  // the shell asks; native mode refuses

    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_EQ(flags.testFlag(Qt::FramelessWindowHint), c.frameless);
    EXPECT_EQ(flags.testFlag(Qt::WindowTitleHint), !c.frameless);
    EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), !c.frameless);
    EXPECT_EQ(flags.testFlag(Qt::WindowMinMaxButtonsHint), !c.frameless);
    for (WindowCaptionStrip* strip : {shellStrip, signInStrip}) {
      EXPECT_EQ(strip->isVisible(), c.frameless);
      // One set of caption buttons, on the strip or on the system's title bar.
      EXPECT_EQ(strip->findChildren<QToolButton*>().size(), 3);
      EXPECT_NE(strip->findChild<QToolButton*>(u"captionClose"_s), nullptr);
    }
    EXPECT_EQ(shellStrip->title()->isVisibleTo(shellStrip), true);
    EXPECT_EQ(signInStrip->title()->isVisibleTo(signInStrip), false);
  }
}

TEST_F(WindowCaptionTest, TheTitleKeepsItsMarginOnTheReadingSide) {
  setCaptionMode(CaptionMode::drawn);
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    QWidget window;
    window.setLayoutDirection(direction);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* strip = new WindowCaptionStrip(WindowCaptionStrip::Style::onBrand, &window);
    column->addWidget(strip);
    column->addStretch();
    window.resize(800, 200);
    window.show();
    const QRect title = strip->title()->geometry();
    const QRect close = strip->findChild<QToolButton*>(u"captionClose"_s)->geometry();
    if (direction == Qt::LeftToRight) {
      EXPECT_EQ(title.left(), 12);
      EXPECT_EQ(close.right(), strip->width() - 1);
    } else {
      EXPECT_EQ(strip->width() - 1 - title.right(), 12);
      EXPECT_EQ(close.left(), 0);  // the caption buttons mirror too
    }
  }
}

TEST_F(WindowCaptionTest, WithoutAWindowManagerTheStripIsDrawn) {
  // The tests run on the offscreen platform, where nothing decorates windows.
  setCaptionMode(std::nullopt);
  EXPECT_FALSE(hasWindowManager());
  EXPECT_EQ(captionMode(), CaptionMode::drawn);
}

}  // namespace
}  // namespace hc
