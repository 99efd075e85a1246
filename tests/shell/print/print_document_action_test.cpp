// A screen's print action: the failure message appears only when printing did
// not succeed and the screen is still there, in the screen's language.

#include "shell/print/print_document_action.h"

#include "shell/widgets/widget_test_fixture.h"
#include "support/log_capture.h"
#include "support/recording_a4_print_service.h"
#include "support/recording_crash_reporter.h"
#include "support/recording_message_bar.h"

#include <QPointer>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::await;

// Runs printDocumentFromScreen with a context whose browser step is a small coroutine controlled
// by the fixture. The test picks the outcome with browserOpens and can have the screen deleted in
// the middle of the call with closeScreenFirst. What reached the browser and what the user was
// told are then read from the opened list and the recorded messages.
const QString kPage = u"https://clinic.example/clinic/print/medical-report/12/"_s;

class PrintDocumentActionTest : public test::WidgetTest {
 protected:
  // Without a server client the page cannot be fetched, so the outcome is the
  // browser's: `browserOpens`.
  A4PrintContext context() {
    A4PrintContext c;
    c.printer = &printer;
    c.openPage = [this](QString address) -> QCoro::Task<bool> {
      opened << address;
      // Deleting here puts the loss of the screen between the start of printing and its answer, so
      // the caller resumes with its screen already gone. The QPointer turns null by itself.
      if (closeScreenFirst) delete screen.data();
      co_return browserOpens;
    };
    return c;
  }

  QPointer<QWidget> screen = new QWidget();
  test::RecordingA4PrintService printer;
  QStringList opened;
  bool browserOpens = false;
  bool closeScreenFirst = false;
  test::ScopedMessageBar messages;
  test::LogCapture log;
  test::ScopedCrashReporter crashes;

  void TearDown() override {
    // A test may have deleted the screen already. The QPointer is then null and deleting null does
    // nothing, so there is no double delete.
    delete screen.data();
    test::WidgetTest::TearDown();
  }
};

TEST_F(PrintDocumentActionTest, FailureShowsTheRedBarInTheScreensLanguage) {
  EXPECT_FALSE(await(printDocumentFromScreen(screen, kPage, context())));
  EXPECT_EQ(opened, QStringList{kPage});
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0].context, screen);
  EXPECT_EQ(messages->last().text, u"تعذّرت طباعة المستند. تحقق من الشبكة."_s);
  EXPECT_EQ(messages->last().background, QColor(0xF4, 0x43, 0x36));

  setLanguage("en");
  EXPECT_FALSE(await(printDocumentFromScreen(screen, kPage, context())));
  EXPECT_EQ(messages->last().text, u"Failed to print document. Check network."_s);
}

TEST_F(PrintDocumentActionTest, NoMessageWhenPrintedOrWhenTheScreenIsGone) {
  browserOpens = true;
  EXPECT_TRUE(await(printDocumentFromScreen(screen, kPage, context())));
  EXPECT_TRUE(messages->shown.empty());

  // Both flags are needed: printing has to fail, or the missing message would only prove the
  // success case above again.
  browserOpens = false;
  closeScreenFirst = true;
  EXPECT_FALSE(await(printDocumentFromScreen(screen, kPage, context())));
  EXPECT_TRUE(screen.isNull());
  EXPECT_TRUE(messages->shown.empty());
}

}  // namespace
}  // namespace hc
