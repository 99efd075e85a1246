// Renders the management of a deployed facility by proxy (a clinic and a
// hospital), its infrastructure builder, the ward, department and hiring
// forms and the new member's credentials in Arabic and English into
// <build>/test-output/partners/ for people to look at.

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/turnkey_fixture.h"
#include "features/partners/ui/turnkey_proxy_screen.h"
#include "shell/navigation/route_table.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "support/await.h"
#include "support/recording_message_bar.h"
#include "support/screenshot_look.h"
#include "support/test_output.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabBar>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::waitUntil;

// Renders two facilities' proxy screens, with their sheets and dialogs, and saves a picture of
// each state once per language. proxyShotDashboard builds the reply body, the fixture's
// constructor registers it for ids 7001 and 7002 before a screen exists, and the single test opens
// each screen, waits for its data and saves as it goes. Both screens read the same `turnkey`
// notifier, so the wait checks which facility is loaded. Sheets are dismissed before the next one
// opens, or they would end up in its picture. No picture is compared; the test fails on waits and
// crashes, not on looks.
Json proxyShotDashboard(const char* id, const char* name, const char* type) {
  return {{"clinic", {{"id", id}, {"name", name}, {"facility_type", type}, {"is_active", true}}},
          {"staff", Json::array({{{"id", 1},
                                  {"full_name", "Dr. Faisal Al-Haddad"},
                                  {"role_display", "Hospital Director"},
                                  {"phone", "+967777410200"},
                                  {"is_active", true}},
                                 {{"id", 2},
                                  {"full_name", "أمل صالح"},
                                  {"role_display", "Receptionist"},
                                  {"phone", "+967733100400"},
                                  {"is_active", true}},
                                 {{"id", 3},
                                  {"full_name", "Dr. Yahya Noman"},
                                  {"role_display", "Surgeon"},
                                  {"phone", "+967711902331"},
                                  {"is_active", false}}})},
          {"departments", Json::array({{{"id", 1}, {"name", "Surgery"}, {"code", "SUR"}},
                                       {{"id", 2}, {"name", "Pediatrics"}, {"code", "PED"}}})},
          {"wards", Json::array({{{"id", 1}, {"name", "Ward A"}, {"total_beds", 12}},
                                 {{"id", 2}, {"name", "ICU"}, {"total_beds", 6}}})}};
}

class TurnkeyProxyScreenshotTest : public test::TurnkeyFixture {
 protected:
  test::ScreenshotLook look;

  TurnkeyProxyScreenshotTest() {
    // The test saves right after opening a sheet, with no wait between, so the sheet has to stand
    // at its final place at once.
    BottomSheet::setAnimationDuration(0);
    server.on("GET", "/api/b2b/turnkey/proxy/7001/dashboard/",
              Reply::success(proxyShotDashboard("7001", "مستشفى السلام التخصصي", "hospital")));
    server.on("GET", "/api/b2b/turnkey/proxy/7002/dashboard/",
              Reply::success(proxyShotDashboard("7002", "Al-Noor Family Clinic", "clinic")));
    // The page under the proxy pages: each push in the test is matched by a pop that comes back
    // here.
    router.go(u"/b2b/network"_s);
  }
  void save(QWidget& widget, const QString& name, const char* language) {
    test::saveLanguageScreenshot(widget, u"partners"_s, name, language);
  }
  // The screen shows the loaded facility `id`.
  bool shows(TurnkeyProxyScreen& screen, const QString& id) const {
    // The spinner alone would not do. After the clinic the shared state may still hold 7002 when
    // the hospital's screen opens, and only the id comparison tells the two apart.
    const TurnkeyState& state = turnkey->state();
    return !screen.showsSpinner() && !state.isLoading && state.facility && state.facility->id == id;
  }
  static void closeSheets(QWidget& screen) {
    // Searched from the window, as a sheet need not be a child of the screen that opened it.
    for (auto* sheet : screen.window()->findChildren<BottomSheet*>()) sheet->dismiss();
    // No event loop turns between two sheets, so deletions posted with deleteLater() have to be
    // run by hand. A sheet still waiting for its deletion could be found again by the next
    // findChild.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Members are built before the constructor's body runs, which is why the body can already call
  // go() on the router.
  Router router{appRouterConfig({{true, u"DISTRIBUTOR"_s}, {}, std::nullopt})};
  test::ScopedMessageBar messages;
};

TEST_F(TurnkeyProxyScreenshotTest, ProxyScreenBuilderFormsAndCredentialsInBothLanguages) {
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    // Awaited before the screens are built, so that they are created in the language their
    // pictures are saved under.
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));
    router.push(u"/b2b/proxy/7002"_s);
    {
      // The inner block destroys the clinic's screen before its route is popped and before the
      // hospital's screen is built on the same notifier.
      TurnkeyProxyScreen clinic(router, u"7002"_s, turnkey.get());
      clinic.resize(900, 760);
      clinic.show();
      // A fatal check: if the facility never loads, the test ends here and saves no picture of a
      // half-loaded screen.
      ASSERT_TRUE(waitUntil([&] { return shows(clinic, u"7002"_s); }));
      save(clinic, u"proxy_clinic"_s, language);
      clinic.openInfrastructureBuilderSheet();
      save(clinic, u"proxy_builder_clinic"_s, language);
      closeSheets(clinic);
    }
    router.pop();
    router.push(u"/b2b/proxy/7001"_s);
    TurnkeyProxyScreen hospital(router, u"7001"_s, turnkey.get());
    hospital.resize(900, 760);
    hospital.show();
    ASSERT_TRUE(waitUntil([&] { return shows(hospital, u"7001"_s); }));
    save(hospital, u"proxy_hospital_staff"_s, language);
    // The picture before this one shows the tab the screen opens on, saved as staff; index 2 is
    // saved as wards and stays current under the sheets that follow.
    hospital.tabBar()->setCurrentIndex(2);
    save(hospital, u"proxy_hospital_wards"_s, language);
    hospital.openInfrastructureBuilderSheet();
    save(hospital, u"proxy_builder_hospital"_s, language);
    closeSheets(hospital);

    hospital.openWardGeneratorSheet();
    hospital.window()->findChild<QLineEdit*>(u"wardNameField"_s)->setText(u"ICU Wing A"_s);
    save(hospital, u"proxy_ward_form"_s, language);
    closeSheets(hospital);
    hospital.openDepartmentSheet();
    save(hospital, u"proxy_department_form"_s, language);
    closeSheets(hospital);
    hospital.openHireStaffSheet();
    // The forms are filled for the picture and not submitted, so the constructor needs no reply
    // for a POST.
    hospital.window()->findChild<QLineEdit*>(u"hirePhoneField"_s)->setText(u"770111222"_s);
    save(hospital, u"proxy_hire_form"_s, language);
    closeSheets(hospital);

    // Handed straight to the dialog without a hiring request. The username is the number typed
    // above, 770111222, with +967 in front.
    hospital.showStaffCredentialsDialog(
        {u"Huda Qasem"_s, u"NURSE"_s, u"+967770111222"_s, u"Tk-4821"_s});
    save(hospital, u"proxy_staff_credentials"_s, language);
    // closeSheets looks for BottomSheet only, so the dialog is dismissed here, with the same flush
    // of posted deletions after it.
    for (auto* dialog : hospital.window()->findChildren<CentredDialog*>()) dialog->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Leaves the router on the network page, where the second language starts.
    router.pop();
  }
}

}  // namespace
}  // namespace hc
