/*
 * Drives the radiology dashboard and its report sheet through their own widgets and checks what
 * the loopback server receives. A test loads the orders with `serve`, builds the window with
 * `open` and then asks `sheet` for the report sheet, which is null when none is open. The answer
 * to an upload is registered before Submit is pressed. After that the test waits for the sheet to
 * close or to stop submitting, and only then reads the recorded requests and the messages.
 */
#include "radiology_dashboard_fixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::waitUntil;

class RadiologyDashboardTest : public test::RadiologyDashboardFixture {
 protected:
  // The same path serves to register the reply and to look up the recorded posts, so both follow
  // the request id.
  static QString uploadPath(int id) { return u"/api/partners/rads/upload-ajax/%1/"_s.arg(id); }
};

TEST_F(RadiologyDashboardTest, LookupOpensTheSheetOnlyForAWholeNumber) {
  // No orders at all, so a sheet can only come from the lookup field.
  serve(Json::array());
  RadiologyPartnerDashboard& dashboard = open();
  // "12a" would slip past a parser that stops at the first letter, and "0" is a whole number but
  // no usable id.
  for (const QString& text : {u""_s, u"abc"_s, u"12a"_s, u"0"_s, u"1.5"_s}) {
    dashboard.lookupField()->setText(text);
    host->findChild<QPushButton*>(u"radiologyLookupButton"_s)->click();
    // sheet() runs the event loop a few rounds first, so a sheet opened by a posted event would be
    // noticed as well.
    EXPECT_EQ(sheet(), nullptr) << text.toStdString();
  }
  // 12 is not listed: the sheet opens for it all the same.
  dashboard.lookupField()->setText(u" 12 "_s);
  host->findChild<QPushButton*>(u"radiologyLookupButton"_s)->click();
  ASSERT_NE(sheet(), nullptr);
  // The spaces around the number are dropped before it is read.
  EXPECT_EQ(sheet()->requestId(), 12);
}

TEST_F(RadiologyDashboardTest, RowsNameThePatientOrInpatientInEitherLanguage) {
  // The second order has nothing but an id, which brings out the fallback texts.
  serve(Json::array({{{"id", 61},
                      {"patient_name", "Fatima Yahya"},
                      {"modality", "CT"},
                      {"test_name", "CT Brain"}},
                     {{"id", 62}}}));
  for (const auto& [language, inpatient] :
       {std::pair{"en", u"Inpatient"_s}, std::pair{"ar", u"مريض منوم"_s}}) {
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));
    // Replaces the host window, so the labels found below belong to the dashboard of this language
    // only.
    open();
    QStringList titles, subtitles;
    for (auto* l : host->findChildren<QLabel*>(u"radiologyOrderTitle"_s)) titles << l->text();
    for (auto* l : host->findChildren<QLabel*>(u"radiologyOrderSubtitle"_s)) subtitles << l->text();
    // The fallback word is translated, the patient's name is shown as the server sent it.
    EXPECT_EQ(titles, (QStringList{u"Fatima Yahya"_s, inpatient}));
    // With modality and test name both missing, only the separator is left.
    EXPECT_EQ(subtitles, (QStringList{u"CT - CT Brain"_s, u" - "_s}));
  }
  // The row's UPLOAD opens the sheet for its own request.
  host->findChildren<QPushButton*>(u"radiologyOrderUploadButton"_s).at(1)->click();
  ASSERT_NE(sheet(), nullptr);
  EXPECT_EQ(sheet()->requestId(), 62);
}

TEST_F(RadiologyDashboardTest, SubmitWithNothingEnteredStillSendsAndClosesTheSheet) {
  serve(Json::array({{{"id", 12}}}));
  open();
  host->findChild<QPushButton*>(u"radiologyOrderUploadButton"_s)->click();
  // From here on the local `open` hides the fixture's method of that name.
  RadiologyReportSheet* open = sheet();
  ASSERT_NE(open, nullptr);
  // The delay keeps the request running long enough to look at the sheet in its submitting state.
  server.on("POST", uploadPath(12), Reply::success(nullptr).after(300ms));
  auto* submit = open->findChild<QPushButton*>(u"radiologySubmitButton"_s);
  submit->click();
  ASSERT_TRUE(open->isSubmitting());
  EXPECT_FALSE(submit->isEnabled());
  // click() on a disabled button does nothing.
  submit->click();  // a second press while it runs sends nothing more
  // The sheet may be deleted once it has closed, so `open` and `submit` are not used after this
  // wait.
  ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }));
  const auto posts = server.received("POST", uploadPath(12));
  ASSERT_EQ(posts.size(), 1);
  // An empty field is still sent as a part: the first line break ends the part's header line, the
  // second is the blank line after the headers, and the third follows the empty value.
  EXPECT_TRUE(posts[0].body.contains("name=\"radiologist_notes\"\r\n\r\n\r\n"));
  EXPECT_TRUE(posts[0].body.contains("name=\"dicom_link\"\r\n\r\n\r\n"));
  // A file that was not picked leaves no part behind, not even an empty one.
  EXPECT_EQ(posts[0].body.count("filename="), 0);
  EXPECT_EQ(successTexts(), QStringList{u"Radiology report submitted successfully."_s});
}

TEST_F(RadiologyDashboardTest, PickedFilesShowTheirOwnNamesAndTravelWithTheReport) {
  QTemporaryDir dir;
  // Gives back the full path. The file is closed when the local QFile goes out of scope, so its
  // bytes are on disk before the upload reads them.
  const auto makeFile = [&](const QString& name) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("bytes");
    return file.fileName();
  };
  const QString pdf = makeFile(u"report.pdf"_s);
  const QString zip = makeFile(u"study.zip"_s);
  serve(Json::array());
  open();
  // Opened without a dashboard row: the sheet needs only a host widget, the notifier and the
  // request id.
  openRadiologyReportDialog(host.get(), *notifier, 12);
  RadiologyReportSheet* open = sheet();
  ASSERT_NE(open, nullptr);
  auto* report = open->findChild<QPushButton*>(u"radiologyReportFileButton"_s);
  auto* archive = open->findChild<QPushButton*>(u"radiologyDicomZipButton"_s);
  EXPECT_EQ(report->text(), u"Report PDF"_s);
  EXPECT_EQ(archive->text(), u"DICOM ZIP"_s);

  // A Windows path is named by its last segment here too; a cancel keeps it.
  picker->answers = {{u"C:\\scans\\old.pdf"_s}, {}, {pdf}, {zip}};
  // The picker's answers are used in order, one for each click, so the four clicks below must stay
  // in step with the four entries.
  report->click();
  ASSERT_TRUE(waitUntil([&] { return report->text() == u"old.pdf"_s; }));
  report->click();
  // The cancelled pick changes nothing, so there is no event to wait for; the next pick then
  // replaces the name.
  EXPECT_EQ(report->text(), u"old.pdf"_s);
  report->click();
  ASSERT_TRUE(waitUntil([&] { return report->text() == u"report.pdf"_s; }));
  archive->click();
  ASSERT_TRUE(waitUntil([&] { return archive->text() == u"study.zip"_s; }));
  // The cancelled pick counts as a request too, which puts the archive's at index 3.
  ASSERT_EQ(picker->requests.size(), 4u);
  EXPECT_TRUE(picker->requests[0].nameFilters.value(0).contains(u"*.pdf *.png *.jpg *.jpeg"_s));
  EXPECT_TRUE(picker->requests[3].nameFilters.value(0).contains(u"(*.zip)"_s));

  open->findChild<QPlainTextEdit*>(u"radiologyFindingsField"_s)->setPlainText(u"No fracture."_s);
  open->findChild<QLineEdit*>(u"radiologyViewerLinkField"_s)->setText(u"https://pacs/12"_s);
  server.on("POST", uploadPath(12), Reply::error(400, u"Request already reported."_s));
  open->findChild<QPushButton*>(u"radiologySubmitButton"_s)->click();
  // A refused report does not close the sheet, so the end of the submission is what can be waited
  // for.
  ASSERT_TRUE(waitUntil([&] { return !open->isSubmitting(); }));
  // Refused: the server's words, and the sheet stays with what was entered.
  EXPECT_EQ(errorTexts(), QStringList{u"Request already reported."_s});
  // The very same sheet, not a new one opened in its place.
  ASSERT_EQ(sheet(), open);
  // The button shows the bare name, while the sheet keeps the full path for the upload.
  EXPECT_EQ(open->reportFile(), pdf);
  EXPECT_EQ(open->dicomArchive(), zip);
  const auto posts = server.received("POST", uploadPath(12));
  ASSERT_EQ(posts.size(), 1);
  // Only the last segment travels as the file name; the local folder is not sent.
  EXPECT_TRUE(posts[0].body.contains("name=\"report_file\"; filename=\"report.pdf\""));
  EXPECT_TRUE(posts[0].body.contains("name=\"dicom_archive\"; filename=\"study.zip\""));
  EXPECT_TRUE(posts[0].body.contains("name=\"radiologist_notes\"\r\n\r\nNo fracture.\r\n"));
}

}  // namespace
}  // namespace hc
