// The external-report sheet as a patient fills it: the file it insists on,
// the tab change that empties it, a refusal that keeps it open in red, and
// the file name it shows and sends.

#include "features/patient/ui/external_report_upload_sheet.h"
#include "features/patient/patient_screens_fixture.h"

#include "shell/widgets/ui/sheet_card.h"
#include "support/fake_file_picker.h"
#include "support/recording_message_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

// Drives the upload sheet with mouse clicks and a scripted file picker, then checks what it shows,
// sends and keeps. A test opens the sheet on the shared window, sets the name, attaches a file and
// presses upload. The sheet checks in a fixed order: the name first, then the file, then what the
// server answers. A picker answer or server reply has to be queued before the click that uses it.
class ExternalReportSheetTest : public test::PatientScreensFixture {
 protected:
  ExternalReportSheetTest() {
    setLanguage("en");
    window.resize(900, 900);
    // A child widget reports isVisible only while its window is shown, and the tests on error
    // labels rely on that.
    window.show();
  }

  ExternalReportUploadSheet* openSheet() {
    ExternalReportUploadSheet* sheet = openExternalReportUploadSheet(&window, appPortal());
    QCoreApplication::processEvents();
    return sheet;
  }

  // The answer is queued before the click, since the click is what makes the picker take it. A
  // failed ASSERT here leaves this helper alone; the calling test carries on.
  void attach(ExternalReportUploadSheet* sheet, const QString& path) {
    files->answers.push_back({path});
    QTest::mouseClick(sheet->attachBox(), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return sheet->attachedFile() == path; }));
  }

  static QString shownFileName(ExternalReportUploadSheet* sheet) {
    return sheet->findChild<QLabel*>(u"uploadSheetAttachText"_s)->text();
  }

  QWidget window;
  test::ScopedFilePicker files;
  test::ScopedMessageBar messages;
};

TEST_F(ExternalReportSheetTest, WithoutAFileItAsksForOneAndSendsNothing) {
  // A QPointer turns null when the sheet is destroyed, so the last check of this part proves the
  // sheet is still open.
  QPointer<ExternalReportUploadSheet> sheet = openSheet();
  sheet->nameField()->setText(u"CBC"_s);
  QTest::mouseClick(sheet->uploadButton(), Qt::LeftButton);
  EXPECT_EQ(messages->texts(), QStringList{u"Please attach a PDF or Image of your report."_s});
  EXPECT_EQ(messages->last().background, QColor(0xF5, 0x7C, 0x00));
  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_TRUE(sheet);

  // An empty name is refused first.
  sheet->nameField()->clear();
  // Name and file are both missing now. With the earlier notice cleared, an empty list shows that
  // the name check stopped the upload before the file check could speak.
  messages->clear();
  QTest::mouseClick(sheet->uploadButton(), Qt::LeftButton);
  EXPECT_TRUE(sheet->findChild<QLabel*>(u"uploadSheetNameError"_s)->isVisible());
  EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(ExternalReportSheetTest, ATabChangeEmptiesNameNotesAndFile) {
  ExternalReportUploadSheet* sheet = openSheet();
  sheet->nameField()->setText(u"CBC"_s);
  sheet->notesField()->setPlainText(u"Hb 13"_s);
  // This test never presses upload, so the path serves for its last part alone, cbc.pdf, which the
  // label shows.
  attach(sheet, u"/home/u/cbc.pdf"_s);
  EXPECT_EQ(shownFileName(sheet), u"cbc.pdf"_s);
  sheet->tabs()->setCurrentIndex(1);
  EXPECT_TRUE(sheet->nameField()->text().isEmpty());
  EXPECT_TRUE(sheet->notesField()->toPlainText().isEmpty());
  EXPECT_FALSE(sheet->attachedFile());
  EXPECT_EQ(shownFileName(sheet), u"Tap to attach PDF or Image"_s);
}

TEST_F(ExternalReportSheetTest, ARefusalKeepsTheSheetOpenAndAnUploadClosesIt) {
  // A real file on disk, because this test goes on to send it.
  const QString file = localFile(u"cbc.pdf"_s);
  QPointer<ExternalReportUploadSheet> sheet = openSheet();
  sheet->tabs()->setCurrentIndex(1);
  sheet->nameField()->setText(u"Chest CT"_s);
  attach(sheet, file);
  EXPECT_EQ(shownFileName(sheet), u"cbc.pdf"_s);

  // The refusal comes with HTTP 200 and is told by the status field in the body, so the sheet must
  // read the body and not just the code.
  server.once("POST", u"/api/patients/upload-external/"_s,
              Reply::json(200, {{"status", "error"}, {"message", "Unsupported scan."}}));
  QTest::mouseClick(sheet->uploadButton(), Qt::LeftButton);
  auto* refusal = sheet->findChild<QLabel*>(u"uploadSheetRefusal"_s);
  ASSERT_TRUE(test::waitUntil([&] { return refusal->isVisible(); }));
  EXPECT_EQ(refusal->text(), u"Unsupported scan."_s);
  EXPECT_TRUE(sheet->uploadButton()->isEnabled());
  EXPECT_EQ(sheet->nameField()->text(), u"Chest CT"_s);
  // A refused report is not put in the outbox either, where it would be sent again later.
  EXPECT_TRUE(outbox->writes.empty());

  // The sheet is still filled in from the refused attempt, so a second click with no new input
  // sends the same report again.
  server.once("POST", u"/api/patients/upload-external/"_s, Reply::success({{"id", 3}}));
  server.on("GET", u"/api/patient/my-health-record/"_s, Reply::success({{"appointments", {}}}));
  QTest::mouseClick(sheet->uploadButton(), Qt::LeftButton);
  // Closing is seen as the sheet being destroyed, which empties the QPointer.
  ASSERT_TRUE(test::waitUntil([&] { return sheet.isNull(); }));
  const auto sent = server.received("POST", u"/api/patients/upload-external/"_s);
  // Two requests are expected, the refused one and the accepted one; last() is the accepted one.
  ASSERT_EQ(sent.size(), 2);
  EXPECT_TRUE(sent.last().body.contains("filename=\"cbc.pdf\""));
  // A multipart field has a blank line between its header and its value, hence the double line
  // break. The break after radiology pins the whole value, which comes from tab index 1.
  EXPECT_TRUE(sent.last().body.contains("name=\"inv_type\"\r\n\r\nradiology\r\n"));
}

}  // namespace
}  // namespace hc
