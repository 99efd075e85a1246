// The receipt printer's setup dialog, driven as a user would, and A4
// printing's way to the browser through the shell's launcher.

#include "shell/print/ui/lan_printer_setup_dialog.h"

#include "core/print/a4_document_printer.h"
#include "core/print/pos_printer_address.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/print/print_setup.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/fake_url_launcher.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"
#include "support/recording_message_bar.h"
#include "support/test_output.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::waitUntil;

// Drives LanPrinterSetupDialog over a fake storage and a recording message bar, then sends two
// print pages through the printing set-up as registered for the shell. Each dialog test seeds the
// storage, opens the dialog with open(), types or clicks as a user would, and reads the result
// back from the storage and the recorded messages. Saving is asynchronous, so the tests wait for
// saveFinished or for the dialog to vanish before they look. The screenshot and launcher tests
// change application-wide state and put it back at their end.
class LanPrinterSetupDialogTest : public test::WidgetTest {
 protected:
  // Returns once the dialog is no longer busy, so the field can be read or typed into at once. The
  // dialog deletes itself when closed, so callers keep it in a QPointer and never delete it.
  LanPrinterSetupDialog* open() {
    auto* dialog = new LanPrinterSetupDialog(&window, storage);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    EXPECT_TRUE(waitUntil([dialog] { return !dialog->isBusy(); }));
    return dialog;
  }
  static QLineEdit* field(QWidget* dialog) {
    return dialog->findChild<QLineEdit*>(u"lanPrinterAddressField"_s);
  }
  static QPushButton* button(QWidget* dialog, const QString& name) {
    return dialog->findChild<QPushButton*>(name);
  }

  QWidget window;
  std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
  test::ScopedMessageBar messages;
};

TEST_F(LanPrinterSetupDialogTest, OpensWithTheStoredAddressAndSavesItTrimmed) {
  storage->values.insert(kPosPrinterAddressKey, u"192.168.1.50"_s);
  QPointer<LanPrinterSetupDialog> dialog = open();
  EXPECT_EQ(field(dialog)->text(), u"192.168.1.50"_s);
  EXPECT_EQ(field(dialog)->placeholderText(), u"e.g., 192.168.1.100"_s);
  EXPECT_EQ(dialog->findChild<QLabel*>(u"lanPrinterTitle"_s)->text(),
            u"إعداد طابعة الشبكة (LAN)"_s);
  EXPECT_EQ(button(dialog, u"lanPrinterSaveButton"_s)->text(), u"حفظ وإغلاق"_s);

  field(dialog)->clear();
  QTest::keyClicks(field(dialog), u"  10.0.0.7 "_s);
  // The spy must exist before the click, or a save that finishes early would go unseen and the
  // wait would time out.
  QSignalSpy finished(dialog.data(), &LanPrinterSetupDialog::saveFinished);
  button(dialog, u"lanPrinterSaveButton"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));

  EXPECT_EQ(storage->values.value(kPosPrinterAddressKey), u"10.0.0.7"_s);
  EXPECT_EQ(messages->texts(), QStringList{u"تم حفظ عنوان الطابعة."_s});
  EXPECT_EQ(messages->last().background, successMessageColor());
  EXPECT_EQ(messages->last().duration, kMessageDuration);
  EXPECT_EQ(messages->shown.back().context, &window);
  // WA_DeleteOnClose only schedules the deletion, so the pointer turns null once the pending
  // deletes have run.
  flushDeletes();
  EXPECT_TRUE(dialog.isNull()) << "closed after saving";
}

TEST_F(LanPrinterSetupDialogTest, EnterSavesInEnglishAndCancelWritesNothing) {
  setLanguage("en");
  QPointer<LanPrinterSetupDialog> dialog = open();
  EXPECT_TRUE(field(dialog)->text().isEmpty());
  EXPECT_EQ(dialog->findChild<QLabel*>(u"lanPrinterPrompt"_s)->text(),
            u"Enter the IP address of your LAN Thermal Receipt Printer:"_s);
  QTest::keyClicks(field(dialog), u"printer.local"_s);
  QTest::keyClick(field(dialog), Qt::Key_Return);
  // The wait itself may let the deletion run, so null is tested before the dialog is touched. Gone
  // and merely hidden both count as closed.
  ASSERT_TRUE(waitUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
  EXPECT_EQ(storage->values.value(kPosPrinterAddressKey), u"printer.local"_s);
  EXPECT_EQ(messages->texts(), QStringList{u"Printer IP Saved!"_s});

  // The second round types a different address and leaves through Cancel. The storage must still
  // hold printer.local, and the one message is still that of the first save.
  dialog = open();
  QTest::keyClicks(field(dialog), u"1.2.3.4"_s);
  button(dialog, u"lanPrinterCancelButton"_s)->click();
  EXPECT_EQ(storage->values.value(kPosPrinterAddressKey), u"printer.local"_s);
  EXPECT_EQ(messages->texts().size(), 1);
}

TEST_F(LanPrinterSetupDialogTest, FailedSaveSaysSoAndStaysOpen) {
  setLanguage("en");
  test::LogCapture log;
  QPointer<LanPrinterSetupDialog> dialog = open();
  // Set after open(), so the failure meets the save and not the opening of the dialog.
  storage->failingKeys.insert(kPosPrinterAddressKey);
  QTest::keyClicks(field(dialog), u"10.0.0.9"_s);
  QSignalSpy finished(dialog.data(), &LanPrinterSetupDialog::saveFinished);
  button(dialog, u"lanPrinterSaveButton"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
  EXPECT_EQ(finished[0][0].toBool(), false);
  EXPECT_EQ(messages->texts(),
            QStringList{u"Could not save the printer address. Please try again."_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());
  // A fatal check, because the lines below use the dialog and would follow a null pointer if it
  // had closed.
  ASSERT_FALSE(dialog.isNull());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(button(dialog, u"lanPrinterSaveButton"_s)->isEnabled());
  dialog->close();
}

TEST_F(LanPrinterSetupDialogTest, Screenshots) {
  // Applying the theme changes the palette, font and style sheet of the whole application. These
  // copies let the end of the test restore them for the tests that run later in the same process.
  const QPalette savedPalette = QApplication::palette();
  const QFont savedFont = QApplication::font();
  AppTheme::instance().setBrightness(Brightness::light);
  applyThemeToApplication(currentTheme());
  storage->values.insert(kPosPrinterAddressKey, u"192.168.1.100"_s);
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    QPointer<LanPrinterSetupDialog> dialog = open();
    dialog->resize(460, dialog->sizeHint().height());
    test::saveScreenshot(*dialog, u"print"_s,
                         u"lan_printer_setup_%1"_s.arg(QLatin1String(language)));
    dialog->close();
  }
  qApp->setStyleSheet(QString());
  QApplication::setPalette(savedPalette);
  QApplication::setFont(savedFont);
  hc::testing::resetAppTheme();
}

TEST(PrintSetupTest, PrintPagesOpenThroughTheShellsLauncher) {
  test::ScopedUrlLauncher launcher;
  test::LogCapture log;
  test::ScopedCrashReporter crashes;
  registerPrinting();
  // Without a server client the page cannot be fetched: reported, then opened
  // in the browser.
  const QString page = u"https://clinic.example/clinic/print/medical-report/12/"_s;
  EXPECT_TRUE(test::await(printA4Document(page)));
  EXPECT_EQ(launcher->opened, QStringList{page});
  EXPECT_TRUE(log.contains(LogLevel::error, u"Failed to process A4 document printing"_s));

  // The launcher opens web addresses only.
  EXPECT_FALSE(test::await(printA4Document(u"file:///etc/passwd"_s)));
  // Still one: the file address was turned down without reaching the launcher, so the count from
  // the first page has not moved.
  EXPECT_EQ(launcher->opened.size(), 1);
  // The opener is not tied to this test's scope while the launcher is, so it is cleared before the
  // launcher goes away.
  setPrintPageOpener({});
}

}  // namespace
}  // namespace hc
