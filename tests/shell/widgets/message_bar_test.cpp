/*
 * Checks how messages reach the user at the bottom of a window: one at a time, each for its own
 * duration, with later ones queued. A fake clock stands in for the application's, so expiry is
 * stepped to the millisecond without waiting. Helpers are called with a child widget, yet the bar
 * is looked up on its window. The last test swaps in a recorder and checks that no bar is created.
 */
#include "shell/widgets/ui/message_bar.h"

#include "support/fake_clock.h"
#include "support/recording_message_bar.h"
#include "widget_test_fixture.h"

#include <QLabel>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class MessageBarTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // Gives an empty string both when no bar exists and when it is hidden.
  QString shownText() const {
    MessageBar* bar = MessageBar::existing(&window);
    return bar && bar->isVisible() ? bar->findChild<QLabel*>(u"messageBarText"_s)->text()
                                   : QString();
  }

  // Declared before scopedClock, which is built from it and must be destroyed first.
  test::FakeClock clock;
  test::ScopedAppClock scopedClock{clock};
  QWidget window;
};

TEST_F(MessageBarTest, MessagesShowAlongTheBottomForTheirTimeOneAfterAnother) {
  auto* child = new QWidget(&window);
  showErrorMessage(child, u"Could not launch browser for: x"_s);
  showSuccessMessage(child, u"Portal link copied to clipboard!"_s, kCopiedConfirmationDuration);

  MessageBar* bar = MessageBar::existing(&window);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(shownText(), u"Could not launch browser for: x"_s);
  EXPECT_EQ(bar->current().background, QColor(0xD6, 0x3B, 0x3B));
  // QRect::bottom() is y + height - 1, so in the window of height 400 the last row is 399.
  EXPECT_EQ(bar->geometry().bottom(), window.height() - 1);
  EXPECT_EQ(bar->width(), window.width());
  EXPECT_EQ(QColor(bar->grab().toImage().pixel(3, 3)), QColor(0xD6, 0x3B, 0x3B));
  EXPECT_EQ(bar->queuedCount(), 1);

  clock.advance(3999ms);
  EXPECT_EQ(shownText(), u"Could not launch browser for: x"_s);
  clock.advance(1ms);
  EXPECT_EQ(shownText(), u"Portal link copied to clipboard!"_s);
  EXPECT_EQ(bar->current().background, QColor(0x16, 0xC6, 0x0C));
  // The second message's 2 s count from when it appeared at 4 s, not from when it was queued.
  clock.advance(2000ms);
  EXPECT_EQ(shownText(), QString());
  EXPECT_FALSE(bar->isShowing());

  // The bar follows the window's width.
  showMessage(child, {u"Saved"_s, currentTheme().colors.error, 4s, true});
  window.resize(800, 500);
  QApplication::processEvents();
  EXPECT_EQ(bar->geometry(), QRect(0, 500 - bar->height(), 800, bar->height()));
  EXPECT_TRUE(bar->findChild<QLabel*>(u"messageBarText"_s)->font().bold());
}

TEST_F(MessageBarTest, TheBarStaysAboveAnOpenSheet) {
  showErrorMessage(&window, u"Phone number is required."_s);
  // Opened after the bar, so the sheet would cover it unless the bar is raised again.
  BottomSheet* sheet = BottomSheet::open(&window, new QWidget);
  MessageBar* bar = MessageBar::existing(&window);
  const QWidgetList children = [&] {
    QWidgetList list;
    for (QObject* o : window.children())
      if (auto* w = qobject_cast<QWidget*>(o)) list << w;
    return list;
  }();
  EXPECT_GT(children.indexOf(bar), children.indexOf(sheet));  // painted later, on top
  sheet->dismiss();
}

TEST(RecordingMessageBarTest, RecordsInsteadOfShowing) {
  QWidget screen;
  test::ScopedMessageBar messages;
  showSuccessMessage(&screen, u"Saved"_s);
  showErrorMessage(&screen, u"Failed"_s, 2s);
  EXPECT_EQ(messages->texts(), (QStringList{u"Saved"_s, u"Failed"_s}));
  EXPECT_EQ(messages->shown.front().message,
            (AppMessage{u"Saved"_s, QColor(0x16, 0xC6, 0x0C), 4s, false}));
  EXPECT_EQ(messages->last(), (AppMessage{u"Failed"_s, QColor(0xD6, 0x3B, 0x3B), 2s, false}));
  EXPECT_EQ(MessageBar::existing(&screen), nullptr);
}

}  // namespace
}  // namespace hc
