// Renders the specialty examination panel in its four sections, the cure
// certificates and care protocols screens in each of their states and both
// sheets, in Arabic and English, light theme, into
// <build>/test-output/acute/ for people to look at.

#include "features/acute/ui/care_protocols_screen.h"
#include "features/acute/ui/cure_certificates_screen.h"
#include "features/acute/ui/deploy_protocol_sheet.h"
#include "features/acute/ui/issue_cure_certificate_sheet.h"
#include "features/acute/ui/specialty_assessment_panel.h"

#include "specialty_care_widgets_fixture.h"

#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "support/test_output.h"

#include <QApplication>
#include <QStackedWidget>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Photographs each state by building the real widget over canned server replies, waiting until the
// wanted page is up and saving the picture. The fixture fixes the light theme for the run and puts
// the application's look back afterwards, while shoot() handles one list screen from construction
// to picture. The single test registers its replies first, because both language rounds load from
// them. Each round then takes the same sequence of pictures, with the language as the end of the
// file name. The stored data is withdrawn for the error pages and must be put back before the next
// round.
class SpecialtyCareScreenshotTest : public test::SpecialtyCareWidgetTest {
 protected:
  void SetUp() override {
    SpecialtyCareWidgetTest::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    // The brightness is set before this call so that the theme handed to the application is the
    // light one.
    applyThemeToApplication(currentTheme());
  }
  // Both members are initialised when the fixture object is constructed, which is before SetUp()
  // applies the theme, so they hold the look from before the test.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
  void TearDown() override {
    // Palette and font return to their saved values, while the style sheet is simply cleared. The
    // base fixture is torn down last, the reverse of SetUp().
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    SpecialtyCareWidgetTest::TearDown();
  }

  // Gives the object name of the page in front, for instance "cureList". The screen must contain a
  // stack named "specialtyPages", as the result of the lookup is used unchecked.
  static QString pageOf(const QWidget* screen) {
    return screen->findChild<QStackedWidget*>(u"specialtyPages"_s)->currentWidget()->objectName();
  }
  // Builds one screen, checks its page and saves it. An empty expectedPage asks for the loading
  // page, which is checked straight after show() without waiting; with any other name the function
  // waits for that page. The screen is a local, so it is gone when the function returns, even if
  // its load has not finished.
  template <typename Screen>
  void shoot(const QString& patientId, const QString& expectedPage, const QString& name,
             std::optional<qint64> visitId = std::nullopt) {
    Screen screen(router, patientId, u"Mona Hassan"_s, visitId);
    screen.resize(480, 760);
    screen.show();
    if (expectedPage.isEmpty()) {
      // Comparing just the ending lets one check serve both screen types, whose page names start
      // differently.
      EXPECT_TRUE(pageOf(&screen).endsWith(u"Loading"_s)) << pageOf(&screen).toStdString();
    } else {
      // An expectation rather than an assertion, so a screen stuck on the wrong page still gets
      // its picture, which helps to see what went wrong.
      EXPECT_TRUE(test::waitUntil([&] { return pageOf(&screen) == expectedPage; }))
          << name.toStdString() << ": " << pageOf(&screen).toStdString();
    }
    test::saveScreenshot(screen, u"acute"_s, name);
  }
};

TEST_F(SpecialtyCareScreenshotTest, PanelScreensAndSheets) {
  const char* specialties[] = {"cardiology", "obgyn", "neurology", "general"};
  // Record i + 1 answers with specialty i, so record 1 is cardiology and record 4 is general. The
  // specialty key is the one thing that differs between the replies; the five assessment values
  // are the same in each.
  for (int i = 0; i < 4; ++i) {
    server.on("GET", u"/api/specialties/workspace-assessment/%1/"_s.arg(i + 1),
              Reply::success({{"specialty_key", specialties[i]},
                              {"assessment",
                               {{"echo_ejection_fraction_percent", 55},
                                {"wall_motion_abnormalities", "Normal wall motion"},
                                {"gestational_age_weeks", 34},
                                {"nihss_stroke_score", 2},
                                {"fev1_liters_measured", 3.2}}}}));
  }
  server.on("GET", u"/api/specialties/cure-certificates/p-empty/"_s,
            Reply::success(ServerJson::array()));
  // The two certificates differ on purpose: English against Arabic text, and the second one also
  // carries the `_is_offline_mock` flag.
  server.on("GET", u"/api/specialties/cure-certificates/p-list/"_s,
            Reply::success(ServerJson::parse(R"json([
    {"certificate_id": "CERT-4412009", "disease_condition_name": "Femur Fracture",
     "cure_classification": "radiographic_union",
     "objective_proof_summary": "Complete radiographic bone union confirmed on multi-angle X-ray.",
     "date_of_graduation": "2026-03-02", "verification_hash": "9f2c1d7e0b3a4c5d6e7f8a9b0c1d2e3f"},
    {"certificate_id": "CERT-7890123", "disease_condition_name": "التهاب الكبد الوبائي",
     "cure_classification": "complete_cure", "objective_proof_summary": "سلبية التحاليل",
     "date_of_graduation": "2026-03-05", "verification_hash": "0a1b2c", "_is_offline_mock": true}])json")));
  server.on("GET", u"/api/specialties/protocols/p-empty/"_s, Reply::success(ServerJson::array()));
  // Covers uneven data: a neutrophil count sent as a number (2.1) and as text ("1.8"), a scheduled
  // cycle without counts, and a regimen with zero planned cycles and an empty cycle list.
  server.on("GET", u"/api/specialties/protocols/p-list/"_s,
            Reply::success(ServerJson::parse(R"json([
    {"id": 3, "protocol_type": "chemotherapy", "regimen_name": "mFOLFOX6 (12 Cycles)",
     "planned_cycles_count": 12, "current_cycle": 3,
     "target_curative_goal": "Complete disease-free remission",
     "cycles": [
       {"id": 1, "cycle_number": 1, "scheduled_date": "2026-02-01", "status": "administered",
        "pre_cycle_anc_count": 2.1, "pre_cycle_platelets": 210000},
       {"id": 2, "cycle_number": 2, "scheduled_date": "2026-02-15", "status": "administered",
        "pre_cycle_anc_count": "1.8", "pre_cycle_platelets": 180000},
       {"id": 3, "cycle_number": 3, "scheduled_date": "2026-03-01", "status": "scheduled"}]
},
    {"id": 2, "protocol_type": "cardiology", "regimen_name": "GDMT Heart Failure Quadruple",
     "planned_cycles_count": 0, "current_cycle": 1, "target_curative_goal": "LVEF > 40%",
     "cycles": []}])json")));
  // These replies have no delay of their own. The loading pictures rely on being taken before the
  // answer has been handled.
  server.on("GET", u"/api/specialties/protocols/p-slow/"_s, Reply::success(ServerJson::array()));
  server.on("GET", u"/api/specialties/cure-certificates/p-slow/"_s,
            Reply::success(ServerJson::array()));

  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = u"_"_s + QLatin1String(language);
    for (int i = 0; i < 4; ++i) {
      SpecialtyAssessmentPanel panel(i + 1);
      panel.resize(640, 260);
      panel.show();
      // Index 1 is the page awaited after loading. Being an assertion, a panel that never gets
      // there ends the whole test, unlike a late page in shoot().
      ASSERT_TRUE(test::waitUntil([&] {
        return panel.findChild<QStackedWidget*>(u"specialtyAssessmentBody"_s)->currentIndex() == 1;
      }));
      test::saveScreenshot(panel, u"acute"_s,
                           u"specialty_panel_"_s + QLatin1String(specialties[i]) + suffix);
    }
    shoot<CureCertificatesScreen>(u"p-slow"_s, QString(), u"cure_certificates_loading"_s + suffix);
    shoot<CureCertificatesScreen>(u"p-empty"_s, u"cureEmpty"_s,
                                  u"cure_certificates_empty"_s + suffix);
    shoot<CureCertificatesScreen>(u"p-list"_s, u"cureList"_s, u"cure_certificates_list"_s + suffix);
    // The test opens no consultation for visit 7, so the screen has no patient to load and needs
    // no server reply.
    shoot<CureCertificatesScreen>(u"7"_s, u"unknownVisit"_s,
                                  u"cure_certificates_no_visit"_s + suffix, 7);
    shoot<CareProtocolsScreen>(u"p-slow"_s, QString(), u"care_protocols_loading"_s + suffix);
    shoot<CareProtocolsScreen>(u"p-empty"_s, u"protocolsEmpty"_s,
                               u"care_protocols_empty"_s + suffix);
    shoot<CareProtocolsScreen>(u"p-list"_s, u"protocolsList"_s, u"care_protocols_list"_s + suffix);
    shoot<CareProtocolsScreen>(u"7"_s, u"unknownVisit"_s, u"care_protocols_no_visit"_s + suffix, 7);
    {
      // Without a readable store the loads fail: the error pages.
      installEncryptedStorage(nullptr);
      shoot<CureCertificatesScreen>(u"p-error"_s, u"cureError"_s,
                                    u"cure_certificates_error"_s + suffix);
      shoot<CareProtocolsScreen>(u"p-error"_s, u"protocolsError"_s,
                                 u"care_protocols_error"_s + suffix);
      // The fixture owns this storage, so the shared pointer gets a deleter that does nothing; the
      // default one would destroy an object it does not own. Without this step the list pages of
      // the next language could not load.
      installEncryptedStorage(
          std::shared_ptr<EncryptedStorage>(&CacheBoxFixture::storage(), [](auto*) {}));
    }
    {
      // Declared before the two sheets, so it is destroyed after them. Each sheet detaches itself
      // from its parent when it goes, and the host therefore never deletes these stack objects
      // itself.
      QWidget host;
      host.resize(560, 900);
      host.show();
      IssueCureCertificateSheet issue(u"p-list"_s, u"Mona Hassan"_s, &host);
      issue.resize(560, 900);
      issue.show();
      test::saveScreenshot(issue, u"acute"_s, u"issue_cure_certificate_sheet"_s + suffix);
      DeployProtocolSheet deploy(u"p-list"_s, &host);
      deploy.resize(560, 820);
      deploy.show();
      test::saveScreenshot(deploy, u"acute"_s, u"deploy_protocol_sheet"_s + suffix);
    }
    // Released holders go on the next turn, so each language loads afresh.
    QCoreApplication::processEvents();
  }
}

}  // namespace
}  // namespace hc
