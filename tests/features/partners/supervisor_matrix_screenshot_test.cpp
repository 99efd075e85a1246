// Renders the supervisor's command screen narrow and wide, its one-time
// credentials dialog and its provision-facility dialog (a clinic and a
// hospital), in Arabic and English into <build>/test-output/partners/
// for people to look at.

#include "core/app_settings.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/distributor_fixture.h"
#include "features/partners/state/supervisor_matrix_notifier.h"
#include "features/partners/ui/agent_tree_node.h"
#include "features/partners/ui/animated_section_stack.h"
#include "features/partners/ui/provision_facility_dialog.h"
#include "features/partners/ui/supervisor_credentials_dialog.h"
#include "features/partners/ui/supervisor_matrix_screen.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "support/screenshot_look.h"
#include "support/test_output.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Builds one node of the tree. Children are nodes of the same shape, so calls nest to any depth,
// and leaving them out gives an empty array, which makes a leaf.
ServerJson matrixAgent(long long id, const char* name, double cut, double sales, double overrides,
                       bool active = true, ServerJson children = ServerJson::array()) {
  return {{"id", id},
          {"name", name},
          {"cut_percentage", cut},
          {"team_sales", sales},
          {"override_earnings", overrides},
          {"is_active", active},
          {"children", std::move(children)}};
}

// The figures are chosen for what they show: a nested agent under the first one, names in both
// scripts, amounts with and without fractions, and an inactive agent with zero sales. The team
// rows carry only ids because the key figure needs nothing but their number, here 3.
ServerJson shotMatrix() {
  return {
      {"kpis",
       {{"total_clinics_hospitals", 27},
        {"total_doctors_reached", 143},
        {"total_override_profit_yer", 18350.75}}},
      {"team_performance", ServerJson::array({{{"id", 1}}, {{"id", 2}}, {{"id", 3}}})},
      {"root_tree",
       {{"id", 100},
        {"name", "Supervisor"},
        {"children", ServerJson::array({matrixAgent(1, "Ahmed Al-Maqtari", 20, 251000.5, 9800, true,
                                                    ServerJson::array({matrixAgent(
                                                        2, "فاطمة الأهدل", 15, 185000.5, 4200)})),
                                        matrixAgent(3, "منى باوزير", 18, 96000, 3150.25),
                                        matrixAgent(4, "Hassan Al-Qubati", 20, 0, 0, false)})}}}};
}

class SupervisorMatrixScreenshotTest : public test::DistributorFixture {
 protected:
  // The first member, so it is set up before the constructor's body runs and undone after the
  // notifier below is gone.
  test::ScreenshotLook look;

  // Every reply is scripted before a screen exists. The tree path answers with the same root tree
  // that the matrix contains, so both sources give the same picture. The node factory is swapped
  // as one process-wide value and kept for the destructor.
  SupervisorMatrixScreenshotTest() {
    previousFactory = setAgentTreeNodeFactory({});
    registerAgentTreeNode();
    server.on("GET", u"/api/partners/supervisor/matrix/"_s, Reply::success(shotMatrix()));
    server.on("GET", u"/api/partners/franchise/endless-tree/"_s,
              Reply::success(shotMatrix()["root_tree"]));
    serveDashboard(demoPayload());
    server.on("POST", u"/api/partners/supervisor/onboard-team/"_s,
              Reply::success(
                  {{"name", "Salem Ali"}, {"username", "777123456"}, {"password", "Sd-48213"}}));
  }
  ~SupervisorMatrixScreenshotTest() override {
    setAgentTreeNodeFactory(std::move(previousFactory));
  }

  // Fixes the output folder; the language is handed on so that the Arabic and English pictures of
  // one name are kept apart.
  void save(QWidget& widget, const QString& name, const char* language) {
    test::saveLanguageScreenshot(widget, u"partners"_s, name, language);
  }

  AgentTreeNodeFactory previousFactory;
  // The empty deleter leaves the client to the fixture, which owns it.
  SupervisorMatrixNotifier supervisor{std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {})};
};

TEST_F(SupervisorMatrixScreenshotTest, NarrowWideAndCredentialsInBothLanguages) {
  // The application settings are global, so a copy is taken here and put back at the end. Only the
  // central address is changed in between.
  const AppSettings saved = appSettings();
  AppSettings settings = saved;
  settings.centralWebUrl = u"https://central.example"_s;
  setAppSettings(settings);
  // The direct network as a supervisor sees it: a clinic and a hospital with
  // their sites and phones.
  Json payload = demoPayload();
  // Replaces just the clinics in the demo payload. One entry is active and one suspended, and the
  // names differ in script, so both states and both text directions appear in one picture.
  payload["clinics_data"] = Json::array({Json{{"id", "7"},
                                              {"name", "Al-Noor Clinic"},
                                              {"phone", "733 440 118"},
                                              {"facility_type", "clinic"},
                                              {"subdomain", "alnoor"},
                                              {"is_active", true}},
                                         Json{{"id", "9"},
                                              {"name", "مستشفى السلام التخصصي"},
                                              {"phone", "777 210 330"},
                                              {"facility_type", "hospital"},
                                              {"subdomain", "alsalam"},
                                              {"is_active", false}}});
  serveDashboard(payload);
  // The language is switched before anything is loaded or built, so each round starts with texts
  // already in that language.
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));
    test::await(supervisor.loadMatrix());
    for (const auto& [width, name] : {std::pair{760, u"supervisor_matrix_narrow"_s},
                                      std::pair{1200, u"supervisor_matrix_wide"_s}}) {
      // A new screen for each width rather than a resized one. It lives for one round only, while
      // the notifiers carry on, so the matrix loaded above serves both widths.
      SupervisorMatrixScreen screen(&supervisor, distributor.get());
      // The direction is set on the screen itself, as changing the language alone is not relied on
      // for it. The string_view makes this a comparison of characters; two char pointers would
      // compare addresses.
      screen.setLayoutDirection(language == std::string_view("ar") ? Qt::RightToLeft
                                                                   : Qt::LeftToRight);
      screen.resize(width, 1100);
      screen.show();
      // Showing the screen may start a load, and a picture taken during it could catch the
      // spinner.
      ASSERT_TRUE(test::waitUntil([&] { return !supervisor.state().isLoading; }));
      save(screen, name, language);
      // Only the wide round, 1200, goes further, so the credentials and network pictures are taken
      // once per language.
      if (width > 900) {
        ASSERT_TRUE(test::await(supervisor.hireTeamMember(Json{{"name", "Salem Ali"}})));
        ASSERT_TRUE(test::waitUntil(
            [&] { return screen.findChild<SupervisorCredentialsDialog*>() != nullptr; }));
        save(screen, u"supervisor_credentials"_s, language);
        // Closed as a user closes it, so the network tab shows alone.
        screen.findChild<SupervisorCredentialsDialog*>()
            ->findChild<QPushButton*>(u"credentialsClose"_s)
            ->click();
        // The closed dialog is removed by a posted deletion; delivering it now keeps the dialog
        // out of the next picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Fetches the distributor's dashboard so that the clinics set above are present before the
        // tab is shown.
        test::await(distributor->fetchDashboard());
        screen.tabs()->setCurrentIndex(1);
        save(screen, u"supervisor_network"_s, language);
      }
    }
  }
  setAppSettings(saved);
}

TEST_F(SupervisorMatrixScreenshotTest, ProvisionDialogInBothTypesAndLanguages) {
  // The sheet appears at its final place, so the first picture needs no wait.
  BottomSheet::setAnimationDuration(0);
  const AppSettings saved = appSettings();
  AppSettings settings = saved;
  settings.centralWebUrl = u"https://central.example"_s;
  setAppSettings(settings);
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));
    QWidget host;
    host.setLayoutDirection(language == std::string_view("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    host.resize(760, 1300);
    host.show();
    // The sheet can be deleted by others, such as its host; a QPointer then turns null instead of
    // dangling, and the delete at the end of the round becomes harmless.
    QPointer<BottomSheet> sheet = openProvisionFacilityDialog(&host, distributor.get());
    auto* dialog = qobject_cast<ProvisionFacilityDialog*>(sheet->content());
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(u"provisionName"_s)->setText(u"Al-Amal Polyclinic"_s);
    dialog->findChild<QLineEdit*>(u"provisionPhone"_s)->setText(u"777300400"_s);
    dialog->findChild<QLineEdit*>(u"provisionReceptionPassword"_s)->setText(u"secret"_s);
    save(host, u"provision_facility_clinic"_s, language);
    auto* type = dialog->findChild<QComboBox*>(u"provisionType"_s);
    // Chosen by the stored value, because the visible wording changes with the language and the
    // position is not fixed here.
    type->setCurrentIndex(type->findData(u"hospital"_s));
    // QWIDGETSIZE_MAX is Qt's value for no height limit. The sections are held to a limit while
    // they unfold, so its return marks the end of the movement and the picture shows them in full.
    ASSERT_TRUE(
        test::waitUntil([&] { return dialog->sections()->maximumHeight() == QWIDGETSIZE_MAX; }));
    save(host, u"provision_facility_hospital"_s, language);
    // Removed before the host goes out of scope, so the next language starts with a new host and a
    // new sheet.
    delete sheet.data();
  }
  setAppSettings(saved);
}

}  // namespace
}  // namespace hc
