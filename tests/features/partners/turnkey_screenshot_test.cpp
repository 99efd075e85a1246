// Renders the deploy wizard (clinic and hospital), the specialty picker, the
// deployment credentials dialog and the deployed network (narrow and wide) in
// Arabic and English into <build>/test-output/partners/ for people to look at.

#include "core/app_settings.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/turnkey_fixture.h"
#include "features/partners/ui/deploy_facility_screen.h"
#include "features/partners/ui/deployed_network_screen.h"
#include "features/partners/ui/deployment_credentials_dialog.h"
#include "features/partners/ui/specialty_picker_sheet.h"
#include "shell/navigation/route_table.h"
#include "shell/profile/profile_settings_rules.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "support/await.h"
#include "support/recording_message_bar.h"
#include "support/screenshot_look.h"
#include "support/test_output.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::waitUntil;

// Draws the partner screens from one fixed server reply and saves a picture of each in Arabic and
// in English. The constructor turns sheet animation off, sets the domains and registers the
// network list; the test then switches language, builds a screen, fills it and saves it before
// going on to the next. The settings are shared by the whole process, so the destructor puts the
// defaults back. The checks cover just what a picture depends on, the picker being found and the
// three cards being there; how the pictures look is left to the viewer.
class TurnkeyScreenshotTest : public test::TurnkeyFixture {
 protected:
  test::ScreenshotLook look;

  TurnkeyScreenshotTest() {
    // With no slide to run, a sheet is in its final place when the picture is taken straight after
    // opening it.
    BottomSheet::setAnimationDuration(0);
    AppSettings settings;
    settings.deployedSitesDomain = u"sites.example"_s;
    settings.centralWebUrl = u"https://central.example"_s;
    setAppSettings(settings);
    // The test waits for exactly three cards, so a row added here needs that count changed too.
    // The second row has no facility_type and the third is inactive, so the network pictures show
    // those cases as well.
    server.on("GET", "/api/b2b/turnkey/network/",
              Reply::success(Json::array({Json{{"id", 7001},
                                               {"name", "مستشفى السلام التخصصي"},
                                               {"facility_type", "hospital"},
                                               {"subdomain", "alsalam"},
                                               {"phone", "+967 777 410 200"},
                                               {"is_active", true}},
                                          Json{{"id", 7002},
                                               {"name", "Al-Noor Family Clinic"},
                                               {"subdomain", "alnoor"},
                                               {"phone", "+967 733 220 118"},
                                               {"is_active", true}},
                                          Json{{"id", 7003},
                                               {"name", "عيادة الأمل للأسنان"},
                                               {"subdomain", "alamal-dental"},
                                               {"phone", "+967 770 555 019"},
                                               {"is_active", false}}})));
  }
  ~TurnkeyScreenshotTest() override { setAppSettings(AppSettings{}); }

  void save(QWidget& widget, const QString& name, const char* language) {
    test::saveLanguageScreenshot(widget, u"partners"_s, name, language);
  }

  // Members are built before the constructor body runs, so this route table is made before the
  // settings above are in force.
  Router router{appRouterConfig({{true, u"DISTRIBUTOR"_s}, {}, std::nullopt})};
  test::ScopedMessageBar messages;
};

TEST_F(TurnkeyScreenshotTest, WizardPickerCredentialsAndNetworkInBothLanguages) {
  // One language gives six pictures: two wizards, the picker, the credentials dialog and two
  // network widths, so twelve in all.
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    // The switch has to be complete before isArabicUi is read and before a widget is built, or a
    // picture could mix the two languages.
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));
    const bool arabic = isArabicUi();

    for (const QString& kind : {u"clinic"_s, u"hospital"_s}) {
      DeployFacilityScreen wizard(router, kind, turnkey.get());
      wizard.resize(900, 1250);
      wizard.show();
      wizard.findChild<QLineEdit*>(u"brandNameField"_s)
          ->setText(arabic ? u"عيادة النور"_s : u"Al-Noor Clinic"_s);
      wizard.findChild<QLineEdit*>(u"subdomainField"_s)->setText(u"alnoor"_s);
      wizard.findChild<QLineEdit*>(u"phoneField"_s)->setText(u"777123456"_s);
      save(wizard, u"deploy_wizard_"_s + kind, language);
      // The picker and the dialog are opened over the clinic wizard alone, so the hospital pass
      // adds just its own wizard picture.
      if (kind == u"clinic") {
        SpecialtyPickerSheet::open(&wizard, profileSpecialties(), {});
        auto* picker = wizard.window()->findChild<SpecialtyPickerSheet*>();
        ASSERT_NE(picker, nullptr);
        save(wizard, u"specialty_picker"_s, language);
        BottomSheet::of(picker)->dismiss();
        // Carries out posted deletions now instead of leaving them to an event loop; the dismissed
        // sheet could otherwise still hang on the wizard when the dialog is drawn over it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Opened as not dismissible, so the returned pointer is kept to close it once the picture
        // is saved.
        auto* dialog = CentredDialog::open(
            &wizard,
            new DeploymentCredentialsDialog(
                {u"Dr. Sara Ali"_s, u"Doctor / Surgeon"_s, u"777123456"_s, u"Tk-55120"_s},
                [] { return u"Al-Noor"_s; }, [] { return u"alnoor"_s; }, turnkey.get(), {}),
            {.dismissible = false});
        save(wizard, u"deployment_credentials"_s, language);
        dialog->dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      }
    }

    // The first element names std::pair so that the type of the list can be deduced; the bare
    // braces after it convert to that type.
    for (const auto& [width, name] :
         {std::pair{700, u"network_narrow"_s}, {1100, u"network_wide"_s}}) {
      DeployedNetworkScreen network(router, turnkey.get());
      network.resize(width, 760);
      network.show();
      // The cards come from the server's reply, which arrives after show, so a picture taken at
      // once could lack them. Their animation can be turned off only once they exist.
      ASSERT_TRUE(waitUntil([&] { return network.cards().size() == 3; }));
      for (AppCard* card : network.cards()) card->setAnimationDuration(0);
      save(network, name, language);
    }
  }
}

}  // namespace
}  // namespace hc
