// The laboratory's body of the partner workspace over the workspace's real
// notifier and repository (loopback server, recording outbox): the lookup,
// the request rows, and the upload sheet driven as a partner laboratory
// would.

#include "features/lab/ui/lab_partner_dashboard.h"

#include "features/partners/partners_fixture.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "support/await.h"
#include "support/fake_file_picker.h"
#include "support/test_output.h"

#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

// Drives the partner laboratory's dashboard and its upload sheet with mouse clicks and awaited
// calls, then checks label texts, the form the server received and the messages shown to the user.
// Dashboards and sheets all live under one shared window, and the helpers find them by searching
// it, so that window is the state that links the helpers. Server replies have to be registered
// before the action that asks for them.
class LabPartnerDashboardTest : public test::PartnersFixture {
 protected:
  // With no animation, a sheet is fully open or closed as soon as the call returns. The window is
  // shown because a child's isVisible() is true only when its ancestors are visible too.
  LabPartnerDashboardTest() {
    BottomSheet::setAnimationDuration(0);
    window.resize(760, 720);
    window.show();
  }
  // The dashboards use the inherited notifier, so they are deleted here, while the base class's
  // members still exist.
  ~LabPartnerDashboardTest() override {
    window.hide();
    // Direct children only: each deletes its own descendants, so a recursive list would delete
    // those twice.
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    // Widgets released with deleteLater() wait for this event, and no event loop is running here
    // to deliver it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Waits until the notifier holds the rows, so a dashboard opened afterwards can be searched for
  // them straight away.
  void loadOrders(const Json& rows) {
    server.once("GET", "/api/partners/laboratory/", Reply::success(rows));
    test::await(notifier->loadDashboard(u"LAB_TECH"_s));
  }

  // The window owns the body through its parent pointer, so a caller deletes it only to remove it
  // early.
  LabPartnerDashboard* openDashboard() {
    auto* body = new LabPartnerDashboard(notifier.get(), &window);
    body->setGeometry(window.rect());
    body->show();
    return body;
  }

  // A dismissed sheet can remain a child of the window until it is deleted, so finding one is not
  // enough: its holder must also be open. Null means that no sheet is open.
  LabResultUploadSheet* openSheet() {
    for (auto* sheet : window.findChildren<LabResultUploadSheet*>()) {
      if (BottomSheet* holder = BottomSheet::of(sheet); holder && holder->isOpen()) return sheet;
    }
    return nullptr;
  }

  void closeSheets() {
    for (auto* sheet : window.findChildren<BottomSheet*>()) sheet->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  QWidget window;
  test::ScopedFilePicker picker;
};

TEST_F(LabPartnerDashboardTest, LookupOpensTheSheetOnlyForANumber) {
  LabPartnerDashboard* body = openDashboard();
  auto* field = body->findChild<QLineEdit*>(u"labLookupField"_s);
  auto* lookup = body->findChild<QPushButton*>(u"labLookupButton"_s);
  // Begins with digits on purpose: reading only the leading number would give 42 and wrongly open
  // the sheet.
  field->setText(u"42a"_s);
  QTest::mouseClick(lookup, Qt::LeftButton);
  EXPECT_FALSE(openSheet());
  field->setText(u"42"_s);
  QTest::mouseClick(lookup, Qt::LeftButton);
  ASSERT_TRUE(openSheet());
  EXPECT_EQ(openSheet()->requestId(), 42);
  // The empty list keeps the lookup bar.
  EXPECT_TRUE(body->findChild<QWidget*>(u"labOrdersEmpty"_s)->isVisible());
}

TEST_F(LabPartnerDashboardTest, RowsShowTheirNamesOrWhatTheyAre) {
  // The second row has only an id, so both of its labels have to come from the fallback texts.
  loadOrders(Json::array(
      {Json{{"id", 8}, {"patient_name", "Salma Omar"}, {"test_name", "CBC"}}, Json{{"id", 9}}}));
  LabPartnerDashboard* body = openDashboard();
  const auto patients = body->findChildren<QLabel*>(u"labOrderPatient"_s);
  const auto tests = body->findChildren<QLabel*>(u"labOrderTest"_s);
  ASSERT_EQ(patients.size(), 2);
  EXPECT_EQ(patients[0]->text(), u"Salma Omar"_s);
  EXPECT_EQ(tests[0]->text(), u"CBC"_s);
  EXPECT_EQ(patients[1]->text(), u"Inpatient"_s);
  EXPECT_EQ(tests[1]->text(), u"Lab Request"_s);
  // The language changes while the dashboard is open. The labels are looked up again because the
  // rows may have been rebuilt, which would leave the earlier pointers dangling.
  test::await(LocaleNotifier::instance().setLanguage(u"ar"_s));
  EXPECT_EQ(body->findChildren<QLabel*>(u"labOrderPatient"_s).last()->text(), u"مريض منوم"_s);
  EXPECT_EQ(body->findChildren<QLabel*>(u"labOrderTest"_s).last()->text(), u"طلب فحص مخبري"_s);
  // The last button belongs to row 9, so the id checked below shows that a button passes on its
  // own row's request.
  QTest::mouseClick(body->findChildren<QPushButton*>(u"labOrderUploadButton"_s).last(),
                    Qt::LeftButton);
  ASSERT_TRUE(openSheet());
  EXPECT_EQ(openSheet()->requestId(), 9);
}

TEST_F(LabPartnerDashboardTest, TheSheetStartsWithNormalAndShowsThePickedFileName) {
  LabPartnerDashboard* body = openDashboard();
  openLabResultUploadSheet(body, body->notifier(), 8);
  LabResultUploadSheet* sheet = openSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->findChild<QLineEdit*>(u"labNormalRangeField"_s)->text(), u"Normal"_s);
  auto* attach = sheet->findChild<QPushButton*>(u"labAttachReportButton"_s);
  picker->answers.push_back({u"/home/lab/reports/cbc-8.pdf"_s});
  picker->answers.push_back({});  // cancelled: the file stays
  test::await(sheet->attachReport());
  test::await(sheet->attachReport());
  // The button shows only the file name, while reportFile() keeps the full path.
  EXPECT_EQ(attach->text(), u"cbc-8.pdf"_s);
  EXPECT_EQ(sheet->reportFile(), u"/home/lab/reports/cbc-8.pdf"_s);
  ASSERT_FALSE(picker->requests.empty());
  EXPECT_TRUE(picker->requests[0].nameFilters.join(u' ').contains(u"*.jpeg"_s));

  // If a closed sheet's text carried over, the reopened field would be empty instead of showing
  // the default.
  sheet->findChild<QLineEdit*>(u"labNormalRangeField"_s)->clear();
  closeSheets();
  openLabResultUploadSheet(body, body->notifier(), 8);
  ASSERT_TRUE(openSheet());
  EXPECT_EQ(openSheet()->findChild<QLineEdit*>(u"labNormalRangeField"_s)->text(), u"Normal"_s);
}

TEST_F(LabPartnerDashboardTest, SubmitSendsTheTextsAsTypedAndClosesWhenKept) {
  using namespace std::chrono_literals;
  // The delay keeps the first request in flight while the second click lands.
  server.on("POST", "/api/partners/labs/upload-ajax/8/", Reply::success({{"id", 8}}).after(300ms));
  server.on("GET", "/api/partners/laboratory/", Reply::success(Json::array()));
  LabPartnerDashboard* body = openDashboard();
  openLabResultUploadSheet(body, body->notifier(), 8);
  LabResultUploadSheet* sheet = openSheet();
  ASSERT_TRUE(sheet);
  // The surrounding spaces must reach the server, which shows that the value is not trimmed.
  sheet->findChild<QLineEdit*>(u"labResultValueField"_s)->setText(u" 5.4 "_s);
  auto* submit = sheet->findChild<QPushButton*>(u"labSubmitResultButton"_s);
  QTest::mouseClick(submit, Qt::LeftButton);
  EXPECT_FALSE(submit->isEnabled());  // one send at a time
  // A disabled button ignores clicks; the single request counted below confirms it.
  QTest::mouseClick(submit, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([this] { return !openSheet(); }));
  const auto sent = server.received("POST", "/api/partners/labs/upload-ajax/8/");
  ASSERT_EQ(sent.size(), 1);
  const QByteArray form = sent[0].body;
  // In multipart data a blank line separates a part's headers from its value. Matching that and
  // the closing line break pins the exact text, spaces included.
  EXPECT_TRUE(form.contains("name=\"result_value\"\r\n\r\n 5.4 \r\n")) << form.toStdString();
  EXPECT_TRUE(form.contains("name=\"normal_range\"\r\n\r\nNormal\r\n"));
  EXPECT_TRUE(form.contains("name=\"status\"\r\n\r\ncompleted\r\n"));
  EXPECT_EQ(successTexts(), QStringList{u"Lab result submitted successfully."_s});
}

TEST_F(LabPartnerDashboardTest, ARefusedResultKeepsTheSheetOpen) {
  server.on("POST", "/api/partners/labs/upload-ajax/8/",
            Reply::error(400, u"Request already completed."_s));
  server.on("GET", "/api/partners/laboratory/", Reply::success(Json::array()));
  LabPartnerDashboard* body = openDashboard();
  openLabResultUploadSheet(body, body->notifier(), 8);
  LabResultUploadSheet* sheet = openSheet();
  ASSERT_TRUE(sheet);
  // Awaited directly instead of clicked, so the refusal has been handled before the checks run.
  test::await(sheet->submitResult());
  // Comparing pointers shows that it is the same sheet, not a newly opened one.
  EXPECT_EQ(openSheet(), sheet);
  EXPECT_FALSE(sheet->isSubmitting());
  EXPECT_EQ(errorTexts(), QStringList{u"Request already completed."_s});
}

TEST_F(LabPartnerDashboardTest, ScreenshotsInBothLanguages) {
  // Palette, font and style sheet belong to the whole application, so they are put back at the
  // end; otherwise later tests would inherit this theme.
  const QPalette savedPalette = QApplication::palette();
  const QFont savedFont = QApplication::font();
  AppTheme::instance().setBrightness(Brightness::light);
  applyThemeToApplication(currentTheme());
  loadOrders(Json::array(
      {Json{{"id", 8}, {"patient_name", "Salma Omar"}, {"test_name", "Complete Blood Count"}},
       Json{{"id", 9}, {"patient_name", "Ahmed Ali Saleh"}, {"test_name", "Lipid Profile"}},
       Json{{"id", 10}}}));
  const auto save = [this](const QString& name, const char* language) {
    QCoreApplication::processEvents();
    const QString path =
        test::saveScreenshot(window, u"lab"_s, name + u'_' + QString::fromLatin1(language));
    EXPECT_GT(QFileInfo(path).size(), 0) << path.toStdString();
  };
  for (const char* language : {"ar", "en"}) {
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));
    LabPartnerDashboard* body = openDashboard();
    save(u"partner_lab_view"_s, language);
    openLabResultUploadSheet(body, body->notifier(), 8);
    save(u"partner_lab_upload_sheet"_s, language);
    closeSheets();
    // Removed before the next language, so the rounds do not stack in the window.
    delete body;
  }
  qApp->setStyleSheet(QString());
  QApplication::setPalette(savedPalette);
  QApplication::setFont(savedFont);
  hc::testing::resetAppTheme();
}

}  // namespace
}  // namespace hc
