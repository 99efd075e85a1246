// Renders the patient portal's screens in Arabic and English, light theme,
// into <build>/test-output/patient/ for people to look at.

#include "features/patient/patient_screens_fixture.h"
#include "features/patient/ui/external_report_upload_sheet.h"
#include "features/patient/ui/patient_booking_screen.h"
#include "features/patient/ui/patient_dashboard_screen.h"

#include "core/notifications/notification_centre_notifier.h"

#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "support/fake_file_picker.h"
#include "support/test_output.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Puts each screen into a settled state for each language and saves a picture of it. The tests
// assert only that this state was reached, by waiting on the screen's own readings, and leave the
// looks to a person. Each pass scripts the server and sets the language before it builds a new
// screen, because a screen starts loading on its own. The fixture applies the light theme to the
// whole application and puts the former style back at the end.
class PatientScreenshotTest : public test::PatientScreensFixture {
 protected:
  PatientScreenshotTest() {
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
  }
  // The style sheet, palette and font belong to the whole application, so they are put back for
  // the tests that run later in the same process.
  ~PatientScreenshotTest() override {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
  }

  // These initialisers run before the constructor's body, so they hold the palette and font from
  // before the theme was applied.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
};

// Makes four pictures: times from the server and standard times, each in Arabic and English.
TEST_F(PatientScreenshotTest, BookingWizardWithServerAndStandardTimes) {
  server.on(
      "GET", u"/api/catalog/network-doctors/"_s,
      Reply::success(ServerJson::array(
          {{{"id", 12}, {"full_name", "Samir Haddad"}, {"specialization", "internal_medicine"}},
           {{"id", 15}, {"full_name", "لينا فارس"}, {"specialization", "pediatrics"}}})));
  // The date is part of the request path, so it has to be the day the screen asks for when it
  // opens, which is tomorrow by this machine's clock.
  const QString day = todayOnThisMachine().addDays(1).toString(u"yyyy-MM-dd"_s);
  for (const bool serverTimes : {true, false}) {
    // Scripted again in each outer pass: first six times, then a 500 that makes the notifier fall
    // back to the standard ones.
    server.on("GET", u"/api/appointments/slots/12/"_s + day + u'/',
              serverTimes ? Reply::success(ServerJson::array(
                                {"09:00", "09:45", "10:30", "16:30", "17:15", "18:00"}))
                          : Reply::error(500, u"down"_s));
    for (const char* language : {"ar", "en"}) {
      setLanguage(language);
      // Installed again ahead of appPortal(), from which the new screen takes its notifier.
      hc::testing::installPatientPortalFactory(
          [this] { return std::make_unique<PatientPortalNotifier>(channel()); });
      PatientBookingScreen screen(
          router, {.portal = appPortal(),
                   .booking = [this]() -> DoctorDashboardNotifier& { return practice(); },
                   .user = [this] { return std::optional<UserProfile>(user); }});
      screen.resize(760, 980);
      screen.show();
      // Waits for the doctor, the times and their buttons together, since these arrive one after
      // another. The 09:00 button exists in both variants, so the number of times tells them
      // apart: six from the server, nine when it failed.
      ASSERT_TRUE(test::waitUntil([&] {
        return screen.findChild<QWidget*>(u"bookingSlot_09:00"_s) != nullptr &&
               screen.selectedDoctorId() == 12 &&
               (serverTimes ? screen.shownTimes().size() == 6 : screen.shownTimes().size() == 9);
      }));
      // Lets pending layout and paint events run, so the picture shows the finished screen.
      QCoreApplication::processEvents();
      test::saveScreenshot(screen, u"patient"_s,
                           u"booking_wizard_%1_%2"_s.arg(serverTimes ? u"server"_s : u"standard"_s,
                                                         QLatin1String(language)));
    }
  }
}

// Pictures the sheet as it opens and again with a name and a file filled in, for each language.
TEST_F(PatientScreenshotTest, ExternalReportSheetWithAndWithoutAFile) {
  const QString file = localFile(u"lipid_profile.pdf"_s);
  // Stands in for the system's file dialog while this object lives, so no real dialog opens and
  // blocks the test.
  test::ScopedFilePicker files;
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    for (const bool withFile : {false, true}) {
      ExternalReportUploadSheet sheet(appPortal(), LocaleNotifier::instance().isArabic());
      sheet.resize(600, 620);
      sheet.show();
      if (withFile) {
        sheet.nameField()->setText(u"Lipid Profile"_s);
        // The answer has to be queued before the pick is started, since the picker takes it from
        // this list.
        files->answers.push_back({file});
        sheet.pickExternalReportFile();
        // The pick finishes later than the call that starts it. Without this wait the picture
        // could still show the sheet without its file.
        ASSERT_TRUE(test::waitUntil([&] { return sheet.attachedFile().has_value(); }));
      }
      test::saveScreenshot(
          sheet, u"patient"_s,
          u"upload_sheet_%1_%2"_s.arg(withFile ? u"file"_s : u"empty"_s, QLatin1String(language)));
    }
  }
}

// Pictures a dashboard with rows in each section and one whose record is an empty object.
TEST_F(PatientScreenshotTest, DashboardWithARecordAndEmpty) {
  const ServerJson record{
      {"unpaid_balance", "250.00"},
      {"appointments", ServerJson::array({{{"id", 801},
                                           {"doctor_name", "Samir Haddad"},
                                           {"date", "2026-11-07"},
                                           {"time", "10:30:00"},
                                           {"status", "completed"}},
                                          {{"id", 803},
                                           {"doctor_name", "لينا فارس"},
                                           {"date", "2026-12-18"},
                                           {"time", "18:30:00"},
                                           {"status", "waiting"}}})},
      {"prescriptions",
       ServerJson::array(
           {{{"id", 61}, {"medication", 3101}, {"medication_name", "Amoxicillin 500 mg"}}})},
      {"lab_results", ServerJson::array({{{"id", 71}, {"service_name", "Complete Blood Count"}}})},
      {"radiology_reports", ServerJson::array({{{"id", 91}, {"service_name", "Chest X-Ray"}}})}};
  // The deleter does nothing because the fixture owns the client. An ordinary shared_ptr would
  // delete it a second time.
  NotificationCentreNotifier centre(std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}),
                                    session, fakeClock);
  for (const bool withRecord : {true, false}) {
    // The empty variant is still a successful reply, so a record is present in both passes and the
    // same wait serves for both.
    server.on("GET", u"/api/patient/my-health-record/"_s,
              Reply::success(withRecord ? record : ServerJson::object()));
    for (const char* language : {"ar", "en"}) {
      setLanguage(language);
      hc::testing::installPatientPortalFactory(
          [this] { return std::make_unique<PatientPortalNotifier>(channel()); });
      // Emptied before the screen is built, so the request found below was made by this screen and
      // not by the one before.
      server.clearReceived();
      PatientDashboardScreen screen(router,
                                    {.portal = appPortal(),
                                     .user = [this] { return std::optional<UserProfile>(user); },
                                     .centre = &centre});
      screen.resize(760, 1280);
      screen.show();
      // Three steps must have happened: the request was made, the record is in the state, and the
      // screen has switched to its content page. A picture taken earlier could show the loading
      // page.
      ASSERT_TRUE(test::waitUntil([&] {
        return !server.received("GET", u"/api/patient/my-health-record/"_s).isEmpty() &&
               appPortal().state().healthRecord && screen.shownPage() == u"content"_s;
      }));
      QCoreApplication::processEvents();
      test::saveScreenshot(
          screen, u"patient"_s,
          u"dashboard_%1_%2"_s.arg(withRecord ? u"record"_s : u"empty"_s, QLatin1String(language)));
    }
  }
}

}  // namespace
}  // namespace hc
