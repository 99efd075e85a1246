// The partner portal driven as a user would over the loopback server: the
// frame for each role and page, the one-shot texts, the loads of "Sync
// Platform" and of a pull, the supplier's command centre, and the franchise
// branch network with its deployment form and credentials dialog.

#include "features/partners/ui/partner_portal_screen.h"

#include "core/i18n/texts/partners_texts.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "features/partners/partners_fixture.h"
#include "features/partners/state/partner_role_label.h"
#include "features/partners/ui/branch_network_sheets.h"
#include "features/partners/ui/partner_dashboard_parts.h"
#include "features/partners/ui/supplier_command_centre.h"
#include "features/partners/ui/supplier_partner_dashboard.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/ui/router_pages.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "support/await.h"
#include "support/fake_url_launcher.h"
#include "support/recording_message_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::waitUntil;

// Shows the portal for a chosen user and page, with a real notifier behind it, and checks what the
// widgets display and which requests their buttons cause. The base fixture answers the first loads
// with empty data, and showPortal returns once they have ended, so a test sets up just the replies
// it is about and counts requests from there. Two derived fixtures add the steps for the
// supplier's command centre and for the branch network. Sheets, dialogs and messages arrive
// through the event loop, so they are waited for rather than read at once.
UserProfile partnerUser(const QString& role, const QString& name = u"Salem Ahmed"_s) {
  UserProfile user;
  user.id = 7;
  user.role = role;
  user.fullName = name;
  return user;
}

// Holds the router, message bar and link launcher the screens work with, and the default replies.
// The notifier comes from the base fixture and is shared by each portal a test shows.
class PartnerPortalScreenTest : public test::PartnersFixture {
 protected:
  PartnerPortalScreenTest() {
    loadAppFonts();
    loadMaterialIconFont();
    BottomSheet::setAnimationDuration(0);
    // Empty lists for what the roles load first. A test that needs rows sets its reply for the
    // same path before it shows the portal, and that one then counts.
    for (const char* path :
         {"/api/partners/branches/", "/api/pharmacy/queue/", "/api/pharmacy/inventory/",
          "/api/partners/drugs/claim-catalog/", "/api/b2b/contracts/", "/api/partners/laboratory/",
          "/api/partners/radiology/"}) {
      server.on("GET", QString::fromLatin1(path), Reply::success(Json::array()));
    }
    // The supplier's dashboard is a map, so its empty form is an object and not a list.
    server.on("GET", "/api/partners/supplier/dashboard/", Reply::success(Json::object()));
  }
  // The registry is shared by the whole process; a dashboard registered in one test would
  // otherwise take a placeholder's place in the next.
  ~PartnerPortalScreenTest() override { featureDialogRegistry().clear(); }

  void useLanguage(const char* code) {
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(code)));
  }

  // The portal, shown, once its first loads have ended.
  std::unique_ptr<PartnerPortalScreen> showPortal(
      std::optional<UserProfile> user, const QString& location = u"/partner/pharmacy"_s) {
    // The screen gets a bare pointer: the fixture keeps the notifier, so two portals can follow
    // the same state.
    auto screen =
        std::make_unique<PartnerPortalScreen>(router, location, std::move(user), notifier.get());
    screen->resize(1100, 760);
    screen->show();
    // Just these two roles load the contracts besides their dashboard. Waiting for that request
    // with another role would run into the time limit.
    const bool contracts = portalRole(*screen) == u"SUPPLIER" || portalRole(*screen) == u"PHARMACY";
    EXPECT_TRUE(waitUntil([&] {
      return !notifier->state().isLoading &&
             (!contracts || !server.received("GET", "/api/b2b/contracts/").isEmpty());
    }));
    // Seeing the contracts request at the server says nothing of its reply, so the end of loading
    // is waited for once more.
    EXPECT_TRUE(waitUntil([&] { return !notifier->state().isLoading; }));
    return screen;
  }
  static QString portalRole(const PartnerPortalScreen& s) { return s.roleCode(); }

  // Counts from the start of the test, first loads included, so a test expects 1, then 2, then 3.
  qsizetype requests(const char* method, const char* path) const {
    return server.received(method, QString::fromLatin1(path)).size();
  }

  // Set up for a supplier whatever user a test shows; the portal takes its role from the profile
  // it is given.
  Router router{appRouterConfig({{true, u"SUPPLIER"_s}, {}, std::nullopt})};
  test::ScopedMessageBar messages;
  test::ScopedUrlLauncher launcher;
};

// --- the frame ---------------------------------------------------------------------

TEST_F(PartnerPortalScreenTest, WithoutAUserThePortalIsThePharmacysAndCallsItsUserPartner) {
  auto screen = showPortal(std::nullopt);
  EXPECT_EQ(screen->roleCode(), u"PHARMACY"_s);
  EXPECT_TRUE(waitUntil([&] { return requests("GET", "/api/pharmacy/queue/") == 1; }))
      << "the pharmacy's dashboard loads";
  auto* title = screen->findChild<QLabel*>(u"partnerPortalTitle"_s);
  auto* role = screen->findChild<QLabel*>(u"partnerPortalRole"_s);
  EXPECT_EQ(title->text(), u"Partner"_s);
  EXPECT_EQ(role->text(), u"PHARMACY"_s);
  // The labels found above are asked again, so the texts must change in place and not by building
  // the frame anew.
  useLanguage("ar");
  EXPECT_EQ(title->text(), u"الشريك"_s);
  EXPECT_EQ(role->text(), u"الصيدلية الشريكة"_s);

  // Still in Arabic: the role's label follows the language, while the user's own name is shown as
  // it is.
  auto named = showPortal(partnerUser(u"SUPPLIER"_s));
  EXPECT_EQ(named->findChild<QLabel*>(u"partnerPortalTitle"_s)->text(), u"Salem Ahmed"_s);
  EXPECT_EQ(named->findChild<QLabel*>(u"partnerPortalRole"_s)->text(),
            u"مورد الأدوية والمستلزمات B2B"_s);
}

TEST_F(PartnerPortalScreenTest, EachRoleAndPageGetsItsDashboard) {
  // A dashboard another area registered takes the place of its placeholder.
  featureDialogRegistry().addDialog(u"LabPartnerDashboard"_s, [](const DialogArguments& a) {
    // The role arrives as a named argument; the object name is what the table below looks for.
    auto* lab = new QLabel(a.text(u"role"_s));
    lab->setObjectName(u"registeredLabDashboard"_s);
    return lab;
  });
  // A hospital admin's dashboard depends on the page, and a page without one, such as
  // "/hospital/beds", is unsupported. The other roles get the same dashboard wherever they are:
  // "PHARMACY" on "/hospital/labs" still sees the pharmacy's.
  const struct {
    const char* role;
    const char* location;
    const char* shown;  // the placeholder's name, or the widget's object name
  } cases[] = {
      {"HOSPITAL_ADMIN", "/hospital/labs", "registeredLabDashboard"},
      {"HOSPITAL_ADMIN", "/hospital/radiology", "RadiologyPartnerDashboard"},
      {"HOSPITAL_ADMIN", "/partner/pharmacy", "PharmacyPartnerDashboard"},
      {"HOSPITAL_ADMIN", "/radiology/viewer", "RadiologyPartnerDashboard"},
      {"HOSPITAL_ADMIN", "/hospital/beds", "partnerDashboardUnsupported"},
      {"PATIENT", "/partner/pharmacy", "partnerDashboardUnsupported"},
      {"PHARMACY", "/hospital/labs", "PharmacyPartnerDashboard"},
      {"LAB_TECH", "/hospital/labs", "registeredLabDashboard"},
      {"RAD_TECH", "/radiology/viewer", "RadiologyPartnerDashboard"},
      {"SUPPLIER", "/partner/pharmacy", "supplierPartnerDashboard"},
      {"AGGREGATOR", "/partner/pharmacy", "aggregatorDashboard"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.role) + " " + c.location);
    // Made without a parent, so the test owns it and deletes it at the end of each turn.
    std::unique_ptr<QWidget> dashboard(partnerDashboardForRole(
        QString::fromLatin1(c.role), QString::fromLatin1(c.location), router, *notifier));
    // A dashboard nobody registered is a placeholder page that knows the name of the screen it
    // stands for; a real widget is told by its object name.
    const auto* placeholder = qobject_cast<ScreenPlaceholderPage*>(dashboard.get());
    EXPECT_EQ(placeholder ? placeholder->screenName() : dashboard->objectName(),
              QString::fromLatin1(c.shown));
  }

  auto patient = showPortal(partnerUser(u"PATIENT"_s));
  auto* unsupported = patient->findChild<QLabel*>(u"partnerDashboardUnsupported"_s);
  ASSERT_NE(unsupported, nullptr);
  EXPECT_EQ(unsupported->text(), u"Dashboard not supported for this role."_s);
  useLanguage("ar");
  EXPECT_EQ(unsupported->text(), u"لوحة التحكم غير مدعومة لهذا الحساب"_s);
  EXPECT_FALSE(patient->findChild<QToolButton*>(u"franchiseNetworkButton"_s)->isVisible())
      << "a patient's load reads no branches";
}

TEST_F(PartnerPortalScreenTest, AnErrorShowsOnceAndAgainWhenItComesBack) {
  auto screen = showPortal(partnerUser(u"LABORATORY"_s));
  messages->clear();
  const BranchDeployRequest branch{u"North"_s, u"Ali"_s, u"777123"_s, {}};
  // The second round sends the same text again. A screen that merely compared it with the last
  // text shown would stay silent.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    server.once("POST", "/api/partners/branches/deploy/",
                Reply::error(400, u"A branch of that name exists."_s));
    test::await(notifier->deployBranch(branch));
    // The screen clears the error after showing it, which is what makes an equal one new the next
    // time.
    ASSERT_TRUE(waitUntil([&] { return !notifier->state().errorMessage; })) << "cleared once shown";
    // A list of `round` copies: one message after the first failure and two after the second, so
    // none is lost or doubled.
    EXPECT_EQ(messages->texts(), QStringList(round, u"A branch of that name exists."_s));
    EXPECT_EQ(messages->last().background, errorMessageColor());
  }
}

TEST_F(PartnerPortalScreenTest, SyncPlatformStartsBothLoadsAndAPullRunsThemInTurn) {
  auto screen = showPortal(partnerUser(u"SUPPLIER"_s));
  // The first load's request; the counts below build on it.
  ASSERT_EQ(requests("GET", "/api/b2b/contracts/"), 1);

  // "Sync Platform": the contracts are asked for while the catalogue is
  // still on its way, and the skeleton stands in meanwhile.
  server.once("GET", "/api/partners/drugs/claim-catalog/",
              Reply::success(Json::array()).after(400ms));
  screen->findChild<QToolButton*>(u"syncPlatformButton"_s)->click();
  // Checked right after the click, with no waiting: the skeleton is there as soon as the load
  // starts.
  EXPECT_TRUE(screen->showsSkeleton());
  ASSERT_TRUE(waitUntil([&] { return requests("GET", "/api/b2b/contracts/") == 2; }));
  // The supplier's load reads the catalogue first and the dashboard after it. With the catalogue
  // held back 400 ms the dashboard's count is still 1 while the contracts' is already 2, so the
  // two loads run side by side.
  EXPECT_EQ(requests("GET", "/api/partners/supplier/dashboard/"), 1) << "still on the catalogue";
  ASSERT_TRUE(waitUntil([&] {
    return requests("GET", "/api/partners/supplier/dashboard/") == 2 &&
           !notifier->state().isLoading;
  }));
  EXPECT_FALSE(screen->showsSkeleton());

  // A pull asks for the contracts only once the dashboard has come.
  server.once("GET", "/api/partners/supplier/dashboard/",
              Reply::success(Json::object()).after(400ms));
  screen->pullToRefresh()->refresh();
  // The server has the request but holds its reply for 400 ms. In that gap the contracts' count
  // must still be 2.
  ASSERT_TRUE(waitUntil([&] { return requests("GET", "/api/partners/supplier/dashboard/") == 3; }));
  EXPECT_EQ(requests("GET", "/api/b2b/contracts/"), 2);
  // The pull counts as running until the contracts have been asked for too, so the count is 3 as
  // soon as it ends.
  ASSERT_TRUE(waitUntil([&] { return !screen->pullToRefresh()->isRefreshing(); }));
  EXPECT_EQ(requests("GET", "/api/b2b/contracts/"), 3);
}

// --- the supplier's command centre ---------------------------------------------------

class SupplierCommandCentreTest : public PartnerPortalScreenTest {
 protected:
  // The portal of a supplier whose dashboard is `dashboard`.
  std::unique_ptr<PartnerPortalScreen> showSupplier(const Json& dashboard) {
    // Set before the portal is shown, because showing it starts the load that reads this.
    server.on("GET", "/api/partners/supplier/dashboard/", Reply::success(dashboard));
    auto screen = showPortal(partnerUser(u"SUPPLIER"_s));
    // The contracts may come first.
    EXPECT_TRUE(waitUntil([&] { return notifier->state().supplierDashboard == dashboard; }));
    // Both belong to the screen returned here and are valid as long as it lives. A further call
    // points them at the new screen.
    tabs = screen->findChild<SupplierPartnerDashboard*>();
    centre = screen->findChild<SupplierCommandCentre*>();
    return screen;
  }
  // The texts of one label in each row, in the order shown. It reads the rows that exist at that
  // moment, so a test first waits for the number it expects.
  QStringList drugTexts(const char* objectName) const {
    QStringList shown;
    for (QWidget* row : centre->topDrugs()->rowWidgets())
      shown << row->findChild<QLabel*>(QString::fromLatin1(objectName))->text();
    return shown;
  }

  SupplierPartnerDashboard* tabs = nullptr;
  SupplierCommandCentre* centre = nullptr;
};

TEST_F(SupplierCommandCentreTest, AnEmptyDashboardShowsZeroNoBadgeAndTheEmptyText) {
  auto screen = showSupplier(Json::object());
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(tabs->currentTab(), SupplierPartnerDashboard::commandCenter);
  EXPECT_EQ(tabs->tabBar()->tabText(0), u"Command Center"_s);
  EXPECT_EQ(centre->figure()->value(), u"0"_s);
  EXPECT_EQ(centre->figure()->title(), u"Active Catalog Drugs"_s);
  // With no orders the badge is hidden rather than showing 0.
  EXPECT_FALSE(centre->ordersBadge()->isVisible());
  auto* empty = centre->findChild<QLabel*>(u"partnerEmptyText"_s);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), u"No prescription data available yet."_s);
  // The orders tab reads the same empty list.
  auto* orders = tabs->tabView(SupplierPartnerDashboard::purchaseOrders);
  ASSERT_NE(orders, nullptr);
  // The orders tab is not the current one, so isVisible would be false for whatever it holds.
  // isVisibleTo asks whether the text would show if the tab did.
  EXPECT_EQ(orders->findChild<QWidget*>(u"purchaseOrdersEmpty"_s)->isVisibleTo(orders), true);
}

TEST_F(SupplierCommandCentreTest, FiguresBadgeAndProductsComeFromTheDashboard) {
  const Json order{{"id", 1}, {"po_number", "PO-1"}};
  // The count may come as text or as a number and shows as "12" both times. The two do not compare
  // equal in Json, so the second turn's wait in showSupplier cannot end on the first turn's
  // dashboard.
  for (const Json& count : {Json("12"), Json(12)}) {
    SCOPED_TRACE(count.dump());
    auto screen = showSupplier({{"my_drugs_count", count},
                                {"pending_purchase_orders", Json::array({order, order, order})},
                                {"top_drugs", Json::array({Json{{"name", "Amoxicillin"},
                                                                {"strength", "500 mg"},
                                                                {"category", "Antibiotic"}},
                                                           Json::object()})}});
    EXPECT_EQ(centre->figure()->value(), u"12"_s);
    EXPECT_TRUE(centre->ordersBadge()->isVisible());
    // The badge counts the rows of the list: the same order three times makes 3.
    EXPECT_EQ(centre->ordersBadge()->text(), u"3"_s);
    // The list makes its row widgets after the data has come, so they are waited for before their
    // labels are read.
    ASSERT_TRUE(waitUntil([&] { return centre->topDrugs()->rowWidgets().size() == 2; }));
    // The second product is an empty map. Its name falls back to "Unknown", while strength and
    // category are empty and leave the bare separator.
    EXPECT_EQ(drugTexts("topDrugTitle"), (QStringList{u"Amoxicillin"_s, u"Unknown"_s}));
    EXPECT_EQ(drugTexts("topDrugSubtitle"), (QStringList{u"500 mg • Antibiotic"_s, u" • "_s}));
  }
}

TEST_F(SupplierCommandCentreTest, QuickActionsMoveTheTabsAndTilesOpenTheirScreens) {
  auto screen = showSupplier(Json::object());
  // Without the animation the move is over at once.
  tabs->setTabMoveDuration(0);
  centre->findChild<AppCard*>(u"registerProductAction"_s)->setFocus();
  QTest::keyClick(centre->findChild<AppCard*>(u"registerProductAction"_s), Qt::Key_Space);
  EXPECT_EQ(tabs->currentTab(), SupplierPartnerDashboard::productsCatalog);
  tabs->tabBar()->setCurrentIndex(SupplierPartnerDashboard::commandCenter);
  // Back to the real duration: currentTab must name the target right after the key, even while the
  // tabs would still be moving.
  tabs->setTabMoveDuration(SupplierPartnerDashboard::kTabMoveMs);
  QTest::keyClick(centre->findChild<AppCard*>(u"claimProductsAction"_s), Qt::Key_Space);
  EXPECT_EQ(tabs->currentTab(), SupplierPartnerDashboard::claimsLog);

  const std::pair<const char*, const char*> tiles[] = {{"soloClinicTile", "/b2b/deploy/clinic"},
                                                       {"hospitalTile", "/b2b/deploy/hospital"},
                                                       {"networkTile", "/b2b/network"},
                                                       {"ordersTile", "/supplier/procurement"}};
  for (const auto& [tile, route] : tiles) {
    SCOPED_TRACE(tile);
    // Taken anew for each tile, because the page of the tile before is still on the stack.
    const auto pages = router.pages().size();
    QTest::keyClick(centre->findChild<AppCard*>(QString::fromLatin1(tile)), Qt::Key_Space);
    EXPECT_EQ(router.location(), QString::fromLatin1(route));
    EXPECT_EQ(router.pages().size(), pages + 1) << "pushed, so going back returns";
  }
}

// --- the franchise branch network ------------------------------------------------------

TEST(PartnerRoleLabel, EnglishSpellsTheCodeArabicNamesThePartner) {
  // English turns the underscore into a space and keeps the case: "lab_tech" gives "lab tech".
  // Arabic looks the code up without regard to case, and a code it has no name for, such as
  // "DISTRIBUTOR", comes back unchanged.
  const struct {
    const char* code;
    bool arabic;
    QString label;
  } cases[] = {
      {"LAB_TECH", false, u"LAB TECH"_s},
      {"LAB_TECH", true, u"مختبر المستشفى الداخلي"_s},
      {"lab_tech", false, u"lab tech"_s},
      {"lab_tech", true, u"مختبر المستشفى الداخلي"_s},
      {"DISTRIBUTOR", false, u"DISTRIBUTOR"_s},
      {"DISTRIBUTOR", true, u"DISTRIBUTOR"_s},
      {"SUPPLIER", true, u"مورد الأدوية والمستلزمات B2B"_s},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(partnerRoleLabel(QString::fromLatin1(c.code), c.arabic), c.label)
        << c.code << " " << c.arabic;
  }
}

// Adds the way from the portal's franchise button through the branch sheet to the deployment form,
// with helpers to fill the form in and to tell when it has closed.
class BranchNetworkTest : public PartnerPortalScreenTest {
 protected:
  std::unique_ptr<PartnerPortalScreen> showPharmacy(const Json& branches) {
    server.on("GET", "/api/partners/branches/", Reply::success(branches));
    auto screen = showPortal(partnerUser(u"PHARMACY"_s));
    // The flag decides whether the franchise button is there to be pressed, so it is waited for
    // here.
    EXPECT_TRUE(waitUntil([&] { return notifier->state().hasBranchNetwork; }));
    return screen;
  }
  template <typename T>
  T* openContent(QWidget& screen) {
    // The search starts at the window, not at the screen, and repeats until the sheet or dialog
    // exists. If it does not come in time the expectation fails and null is returned, which the
    // callers check.
    T* content = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      content = screen.window()->findChild<T*>();
      return content != nullptr;
    }));
    return content;
  }
  // Two steps: the franchise button opens the list of branches, and the button in that sheet opens
  // the form. If the first sheet does not come, null is returned without trying the second.
  DeployBranchSheet* openDeployForm(PartnerPortalScreen& screen) {
    auto* franchise = screen.findChild<QToolButton*>(u"franchiseNetworkButton"_s);
    EXPECT_TRUE(franchise->isVisible());
    franchise->click();
    auto* sheet = openContent<BranchNetworkSheet>(screen);
    if (!sheet) return nullptr;
    sheet->findChild<QPushButton*>(u"deployBranchButton"_s)->click();
    return openContent<DeployBranchSheet>(screen);
  }
  // Adds to what the fields hold, so it suits a fresh form. The manager is typed with spaces
  // around the name.
  static void fill(DeployBranchSheet& form, const QString& name, const QString& phone) {
    QTest::keyClicks(form.findChild<QLineEdit*>(u"branchNameField"_s), name);
    QTest::keyClicks(form.findChild<QLineEdit*>(u"branchManagerField"_s), u" Nabil "_s);
    QTest::keyClicks(form.findChild<QLineEdit*>(u"branchPhoneField"_s), phone);
  }
  // The form's sheet has closed (it is deleted later).
  static bool closed(QPointer<DeployBranchSheet> form) {
    // The form may be destroyed, taken out of its sheet, or still in a sheet that has shut; each
    // of these counts as closed. The QPointer is needed for the first.
    return !form || !BottomSheet::of(form) || !BottomSheet::of(form)->isOpen();
  }
  static QPushButton* provision(DeployBranchSheet& form) {
    return form.findChild<QPushButton*>(u"provisionBranchButton"_s);
  }
  // What the server hands over for a new branch; the dialog and the shared message are both built
  // from it.
  const Json credentials{{"name", "Nabil"}, {"username", "777110022"}, {"password", "Xy-4410"}};
};

TEST_F(BranchNetworkTest, TheSheetListsTheBranchesWithTheirStatus) {
  // The first branch has no is_active and shows as active: a missing flag does not suspend a
  // branch, an explicit false does.
  auto screen = showPharmacy(
      Json::array({Json{{"name", "Hadda"}, {"contact_person", "Nabil"}, {"phone", "777110011"}},
                   Json{{"name", "Taiz Road"},
                        {"contact_person", "Huda"},
                        {"phone", "733"},
                        {"is_active", false}}}));
  screen->findChild<QToolButton*>(u"franchiseNetworkButton"_s)->click();
  auto* sheet = openContent<BranchNetworkSheet>(*screen);
  ASSERT_NE(sheet, nullptr);
  // The rows are made after the sheet has opened, so their number is waited for.
  ASSERT_TRUE(waitUntil([&] { return sheet->list()->rowWidgets().size() == 2; }));
  QStringList statuses;
  for (QWidget* row : sheet->list()->rowWidgets())
    statuses << row->findChild<PillLabel*>(u"branchStatus"_s)->text();
  EXPECT_EQ(statuses, (QStringList{u"ACTIVE"_s, u"SUSPENDED"_s}));
  EXPECT_EQ(sheet->list()->rowWidget(0)->findChild<QLabel*>(u"branchSubtitle"_s)->text(),
            u"Manager: Nabil • 777110011"_s);
}

TEST_F(BranchNetworkTest, AChainOfOneSaysSo) {
  auto screen = showPharmacy(Json::array());
  screen->findChild<QToolButton*>(u"franchiseNetworkButton"_s)->click();
  auto* sheet = openContent<BranchNetworkSheet>(*screen);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->findChild<QLabel*>(u"partnerEmptyText"_s)->text(),
            u"No branches deployed yet. This is the solo HQ."_s);
}

TEST_F(BranchNetworkTest, APostedDeploymentShowsTheLoginUntilClose) {
  auto screen = showPharmacy(Json::array());
  DeployBranchSheet* form = openDeployForm(*screen);
  ASSERT_NE(form, nullptr);
  // A blank name or phone sends nothing.
  fill(*form, u"   "_s, u"777110022"_s);
  provision(*form)->click();
  EXPECT_FALSE(form->isDeploying());
  // setText replaces the three spaces, where typing would add to them. The new padding has to be
  // gone from the request.
  form->findChild<QLineEdit*>(u"branchNameField"_s)->setText(u" North "_s);

  // The 300 ms leave time for the second press while the deployment is running.
  server.once("POST", "/api/partners/branches/deploy/",
              Reply::success({{"branch_id", 5}, {"credentials", credentials}}).after(300ms));
  provision(*form)->click();
  EXPECT_FALSE(provision(*form)->isEnabled());
  provision(*form)->click();  // a second press while it runs sends nothing
  auto* dialog = openContent<BranchCredentialsDialog>(*screen);
  ASSERT_NE(dialog, nullptr);
  const auto sent = server.received("POST", "/api/partners/branches/deploy/");
  // One request for three presses: the first was stopped by the blank name, the third by the
  // disabled button.
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent.front().json()["branch_name"], "North");
  EXPECT_EQ(sent.front().json()["phone_code"], "+967");
  EXPECT_TRUE(messages->texts().contains(u"Branch deployed successfully."_s));
  // The form is deleted some time after closing, so the wait holds it by QPointer and the bare
  // pointer is not used again.
  EXPECT_TRUE(waitUntil([f = QPointer(form)] { return closed(f); }))
      << "the form closes once the branch is made";
  // The text stands between a left-to-right isolate and its closing mark, so the password keeps
  // its order of characters when the text around it runs from right to left.
  EXPECT_EQ(dialog->findChild<QLabel*>(u"branchCredentialsPassword"_s)->text(),
            u"\u2066Password: Xy-4410\u2069"_s);

  // A tap outside leaves it open; "WhatsApp" sends the login and leaves it open.
  CentredDialog* frame = CentredDialog::of(dialog);
  // A point near the frame's corner, away from the dialog in its centre. The login cannot be shown
  // again after closing, so a stray tap must not close it.
  QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(frame->isOpen());
  dialog->findChild<QPushButton*>(u"branchCredentialsShare"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return !launcher->opened.isEmpty(); }));
  const QUrl link(launcher->opened.front());
  // The link goes to the number typed in the form, which is also the username here; the test
  // checks just how the path ends.
  EXPECT_TRUE(link.path().endsWith(u"/777110022"_s)) << link.toString().toStdString();
  // Fully decoded, so the line breaks and Arabic letters compare as plain text. The message is in
  // Arabic although the interface is in English.
  EXPECT_EQ(QUrlQuery(link).queryItemValue(u"text"_s, QUrl::FullyDecoded),
            u"مرحباً Nabil، تم تعيينك كمدير فرع وتجهيز نظامك بنجاح.\n\nالمستخدم: 777110022\n"
            u"المرور: Xy-4410"_s);
  EXPECT_TRUE(frame->isOpen());

  dialog->findChild<QPushButton*>(u"branchCredentialsClose"_s)->click();
  // Closing also removes the login from the notifier's state, so the password does not stay behind
  // the dialog.
  EXPECT_FALSE(notifier->state().deployedCredentials);
  EXPECT_FALSE(frame->isOpen());
}

TEST_F(BranchNetworkTest, AQueuedDeploymentSaysOfflineAndShowsNoLogin) {
  auto screen = showPharmacy(Json::array());
  DeployBranchSheet* form = openDeployForm(*screen);
  ASSERT_NE(form, nullptr);
  fill(*form, u"North"_s, u"777110022"_s);
  // Set only now, because the portal loaded its branches from the server before the form could be
  // opened.
  setOffline(true);
  // Drops what earlier steps may have shown, so the first message to come is the deployment's.
  messages->clear();
  provision(*form)->click();
  ASSERT_TRUE(waitUntil([&] { return !messages->shown.empty(); }));
  // A queued deployment is reported as a success, but with its own text, which does not promise a
  // login yet.
  EXPECT_EQ(messages->last(), successMessage(texts::partnerBranchQueued.en.toString()));
  ASSERT_EQ(outbox->writes.size(), 1u);
  // The login comes with the server's reply, and there has been none.
  EXPECT_EQ(screen->window()->findChild<BranchCredentialsDialog*>(), nullptr);
  // A queued write is kept in the outbox, so the form closes as it does after a posted one and is
  // not sent a second time.
  EXPECT_TRUE(waitUntil([f = QPointer(form)] { return closed(f); }));
}

TEST_F(BranchNetworkTest, ARefusedDeploymentKeepsTheFormAndItsTexts) {
  auto screen = showPharmacy(Json::array());
  DeployBranchSheet* form = openDeployForm(*screen);
  ASSERT_NE(form, nullptr);
  fill(*form, u"North"_s, u"777110022"_s);
  // A 400 is final for this attempt: nothing is queued, and the user is expected to correct the
  // form.
  server.once("POST", "/api/partners/branches/deploy/",
              Reply::error(400, u"Phone already registered."_s));
  messages->clear();
  provision(*form)->click();
  ASSERT_TRUE(waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->last(), errorMessage(u"Phone already registered."_s));
  EXPECT_EQ(form->findChild<QLineEdit*>(u"branchNameField"_s)->text(), u"North"_s);
  // The button may come back later than the message, so it is waited for.
  EXPECT_TRUE(waitUntil([&] { return provision(*form)->isEnabled(); }))
      << "once the branches are read again";
  EXPECT_FALSE(closed(form));
}

}  // namespace
}  // namespace hc
