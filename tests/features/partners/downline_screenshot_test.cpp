// Renders the downline tab (a three-level tree of agent nodes) and the hire
// sub-distributor dialog in Arabic and English into
// <build>/test-output/partners/ for people to look at.

#include "core/geography/geography_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/partners_fixture.h"
#include "features/partners/state/supervisor_matrix_notifier.h"
#include "features/partners/ui/agent_tree_node.h"
#include "features/partners/ui/downline_tab.h"
#include "features/partners/ui/hire_sub_distributor_dialog.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/location_hierarchy_picker.h"
#include "support/screenshot_look.h"
#include "support/test_output.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Builds a fixed tree of agents as Json, nesting each agent's team through the last argument, and
// saves it in the downline tab, then saves the hire dialog on a second host widget, in both
// languages. The tree is handed straight to the tab, while the geography for the dialog's picker
// is loaded from the loopback server when the fixture is built. The factory for tree nodes is
// shared beyond this test, so the fixture swaps it on entry and puts the earlier one back at the
// end.
Json shotAgent(long long id, const char* name, double cut, double sales, double overrides,
               bool active = true, Json children = Json::array()) {
  return Json{{"id", id},
              {"name", name},
              {"cut_percentage", cut},
              {"team_sales", sales},
              {"override_earnings", overrides},
              {"is_active", active},
              {"children", std::move(children)}};
}

// The supervisor's downline: three levels, one agent suspended.
Json shotTree() {
  // The root has nothing but children, so the tab gets two rows, agents 1 and 5. Agents 2 and 4
  // are under 1, and 3 is under 2.
  return Json{
      {"children",
       Json::array({shotAgent(1, "Ahmed Al-Maqtari", 20, 251000.5, 9800, true,
                              Json::array({shotAgent(2, "فاطمة الأهدل", 15, 185000.5, 4200, true,
                                                     Json::array({shotAgent(3, "Khaled Al-Haddad",
                                                                            10, 42000, 0)})),
                                           shotAgent(4, "Yousef Saleh", 12, 64000, 0, false)})),
                    shotAgent(5, "منى باوزير", 18, 96000, 3150.25)})}};
}

class DownlineScreenshotTest : public test::PartnersFixture {
 protected:
  test::ScreenshotLook look;

  DownlineScreenshotTest() {
    BottomSheet::setAnimationDuration(0);
    // Setting an empty factory hands back the one in force, which the destructor needs. It must
    // come before the registration, or the node's own factory would be saved in its place.
    previousFactory = setAgentTreeNodeFactory({});
    registerAgentTreeNode();
    server.on("GET", u"/api/catalog/geography/"_s,
              Reply::success(ServerJson::array(
                  {{{"id", 1},
                    {"name_en", "Yemen"},
                    {"name_ar", "اليمن"},
                    {"governorates", ServerJson::array({{{"id", 10},
                                                         {"name_en", "Sana'a"},
                                                         {"name_ar", "صنعاء"},
                                                         {"regions", ServerJson::array()}}})}}})));
    // Awaited here, so the country is already loaded when the dialog opens.
    test::await(geography.syncGeographyTree(openCacheBox(kGeographyCacheBox)));
  }
  ~DownlineScreenshotTest() override { setAgentTreeNodeFactory(std::move(previousFactory)); }

  void save(QWidget& widget, const QString& name, const char* language) {
    test::saveLanguageScreenshot(widget, u"partners"_s, name, language);
  }

  AgentTreeNodeFactory previousFactory;
  // The deleter does nothing because the client belongs to the base fixture; an ordinary
  // shared_ptr would delete it a second time.
  SupervisorMatrixNotifier supervisor{std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {})};
  GeographyNotifier geography{*client, [this](const QString& name) { return openCacheBox(name); }};
};

TEST_F(DownlineScreenshotTest, TreeAndHireDialogInBothLanguages) {
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));

    QWidget page;
    page.resize(760, 900);
    page.setAutoFillBackground(true);
    QPalette navy = page.palette();
    navy.setColor(QPalette::Window, QColor(0x0B, 0x14, 0x2B));
    page.setPalette(navy);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* tab = new DownlineTab({}, &page);
    column->addWidget(tab);
    tab->showTree(shotTree());
    page.show();
    // Checked with ASSERT, since the next line takes the first row and must not run on an empty
    // list.
    ASSERT_EQ(tab->tree()->rows().size(), 2);
    auto* top = qobject_cast<AgentTreeNode*>(tab->tree()->rows()[0]);
    ASSERT_NE(top, nullptr);
    // This is agent 2, and opening it brings agent 3 into view, so the image shows all three
    // levels.
    top->childNodes().at(0)->setExpanded(true);
    save(page, u"downline_tree"_s, language);

    QWidget host;
    host.resize(760, 1000);
    host.show();
    auto* dialog = new HireSubDistributorDialog({.notifier = &supervisor, .geography = &geography});
    BottomSheet::open(&host, dialog, hireSheetOptions());
    // Nothing in the test picks a country: the picker selects one itself from the loaded
    // geography. Without the wait the image could show it still empty.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->picker()->selectedCountry().has_value(); }));
    dialog->findChild<QLineEdit*>(u"hireNameField"_s)->setText(u"Salem Ali"_s);
    dialog->findChild<QLineEdit*>(u"hirePhoneField"_s)->setText(u"777123456"_s);
    save(host, u"hire_sub_distributor"_s, language);
  }
}

}  // namespace
}  // namespace hc
