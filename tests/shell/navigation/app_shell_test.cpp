/*
 * Drives the application shell in a host window and checks what it puts around a page: top bar and
 * caption strip or bottom bar by width, quick-action hub and drawer by role, and the connection
 * indicator. A test calls start() with a user, a path and sometimes a width, reaches the parts
 * through shell(), and then clicks, resizes, navigates or changes the session's user. SignOutTest
 * adds a fake secure storage and follows a sign-out through its failures. Caption mode,
 * connectivity source and waiting-write count are overrides outside the shell, so the tests that
 * set them also lift them.
 */
#include "shell/navigation/ui/app_shell.h"

#include "core/offline/connection_status.h"
#include "core/offline/ui/connection_indicator.h"
#include "core/session_manager.h"
#include "core/ui/window_caption.h"
#include "shell/navigation/ui/shell_nav_bars.h"
#include "shell/navigation/ui/universal_app_drawer.h"
#include "shell/quick_actions/ui/quick_action_hub.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell_test_fixture.h"
#include "support/fake_connectivity_source.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/shell_frame.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::userWithRole;

QStringList tabTexts(const QList<NavTabButton*>& buttons) {
  QStringList result;
  for (auto* b : buttons) result << b->text();
  return result;
}

// Gives the first selected tab, or -1 when no tab is selected, so a missing selection fails the
// comparison and cannot pass for the first tab.
int selectedIndex(const QList<NavTabButton*>& buttons) {
  for (int i = 0; i < buttons.size(); ++i) {
    if (buttons[i]->isSelectedTab()) return i;
  }
  return -1;
}

QString labelText(QWidget* root, const QString& name) {
  auto* label = root->findChild<QLabel*>(name);
  return label ? label->text() : u"<none>"_s;
}

class AppShellTest : public test::ShellTest {};

TEST_F(AppShellTest, TopBarFromEightHundredPixelsBottomBarBelow) {
  // 800 is the smallest width with the wide layout; the resize to 799 below crosses the bound by
  // one pixel.
  start(userWithRole(u"CASHIER"_s), u"/finance/hub"_s, 800);
  ASSERT_NE(shell(), nullptr);
  EXPECT_TRUE(shell()->isWideLayout());
  EXPECT_TRUE(shell()->topBar()->isVisible());
  EXPECT_TRUE(shell()->captionStrip()->isVisible());
  EXPECT_FALSE(shell()->bottomBar()->isVisible());
  EXPECT_EQ(shell()->topBar()->height(), 70);
  EXPECT_EQ(shell()->captionStrip()->height(), 32);

  host->resize(799, 720);
  // No events are run after the resize, so the shell has to switch its layout within the resize
  // itself.
  EXPECT_FALSE(shell()->isWideLayout());
  EXPECT_FALSE(shell()->topBar()->isVisible());
  EXPECT_FALSE(shell()->captionStrip()->isVisible());
  EXPECT_TRUE(shell()->bottomBar()->isVisible());
  EXPECT_EQ(shell()->bottomBar()->height(), 64);
  // The same tabs feed both bars; the narrow layout has no menu button.
  EXPECT_EQ(tabTexts(shell()->bottomBar()->tabButtons()),
            (QStringList{u"نقطة البيع"_s, u"المركز المالي"_s, u"الورديات"_s, u"المصروفات"_s}));
  EXPECT_EQ(selectedIndex(shell()->bottomBar()->tabButtons()), 1);
}

TEST_F(AppShellTest, UnderTheSystemsTitleBarTheShellDrawsNoStripOfItsOwn) {
  // Set before start(), so that the shell is built under the system's title bar already.
  setCaptionMode(CaptionMode::native);
  start(userWithRole(u"CASHIER"_s), u"/finance/hub"_s, 1000);
  EXPECT_TRUE(shell()->isWideLayout());
  EXPECT_TRUE(shell()->topBar()->isVisible());
  EXPECT_FALSE(shell()->captionStrip()->isVisible());
  // An empty value lifts the override, leaving the next test with the ordinary mode.
  setCaptionMode(std::nullopt);
}

TEST_F(AppShellTest, AScrolledPageLeavesRoomUnderItsEndWhileTheHubButtonFloatsThere) {
  // A page that builds its scrolled content anew, as the role home does.
  QPointer<QScrollArea> area;
  // Stands in for the page shown at /finance/hub and has to be registered before start() opens
  // that route. The area pointer tells afterwards whether this factory ran.
  registry.add(u"CfoHubScreen"_s, [&area](const ScreenContext&) {
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    area = new QScrollArea(page);
    area->setWidgetResizable(true);
    area->setWidget(new QWidget());
    column->addWidget(area);
    return page;
  });
  // Asks the area for its widget at each call, since setWidget deletes the old content and a kept
  // pointer would dangle.
  auto roomUnder = [&area] { return area->widget()->contentsMargins().bottom(); };

  start(userWithRole(u"CASHIER"_s), u"/finance/hub"_s, 1000);
  ASSERT_NE(shell()->hub(), nullptr);
  // The check that follows asks for at least 56 + 16 = 72 pixels, the button's height and its
  // margin; the exact room is 88.
  ASSERT_TRUE(area);
  // The last card can scroll clear of the button and its margin.
  EXPECT_GE(roomUnder(), shell()->hub()->button()->height() + 16);

  // The new widget starts with no margin at all, so finding 88 again shows that the shell noticed
  // the exchange. That may take a turn of the event loop.
  area->setWidget(new QWidget());  // new content
  QCoreApplication::processEvents();
  EXPECT_EQ(roomUnder(), 88);

  // A role without the hub gets its page back as it was.
  session.setUser(userWithRole(u"PATIENT"_s));
  // The same shell stays up while the user changes; the hub goes, and with it the margin the shell
  // had put on the content.
  QCoreApplication::processEvents();
  EXPECT_EQ(shell()->hub(), nullptr);
  EXPECT_EQ(roomUnder(), 0);
}

TEST_F(AppShellTest, TheCollapsedHubTakesClicksOnlyInsideItsRoundButton) {
  // A page that is one big button: every click the hub does not take reaches it.
  int pageClicks = 0;
  // The button fills the page, so its click count tells how many clicks got past the hub.
  registry.add(u"CfoHubScreen"_s, [&pageClicks](const ScreenContext&) {
    auto* page = new QPushButton();
    page->setObjectName(u"wholePage"_s);
    QObject::connect(page, &QPushButton::clicked, [&pageClicks] { ++pageClicks; });
    return page;
  });
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    setLanguage(language);
    // start() opens the page anew for each language, so the count begins at zero again.
    pageClicks = 0;
    start(userWithRole(u"CASHIER"_s), u"/finance/hub"_s);
    QuickActionHub* hub = shell()->hub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->size(), QSize(56, 56)) << "collapsed, the hub is its button alone";
    // Both places are expressed in the host window's coordinates, otherwise the distances below
    // would mean nothing.
    const QRect page(host->currentPageWidget()->mapTo(host.get(), QPoint(0, 0)),
                     host->currentPageWidget()->size());
    const QPoint hubAt = hub->mapTo(host.get(), QPoint(0, 0));
    const bool rtl = language == std::string_view("ar");
    // 16 px from the page's bottom and end edges.
    EXPECT_EQ(page.bottom() - (hubAt.y() + 55), 16);
    // The end edge is the left one in Arabic and the right one in English. QRect's right() and
    // bottom() name the last pixel inside, and the last pixel of a 56-pixel button lies 55 after
    // its first, hence the 55.
    EXPECT_EQ(rtl ? hubAt.x() - page.left() : page.right() - (hubAt.x() + 55), 16);

    // Beside the button (where floating buttons and texts stand) and on the
    // corners of its square, outside the rounded shape: the page takes it.
    for (const QPoint& point : {hubAt + QPoint(-10, 28), hubAt + QPoint(66, 28),
                                hubAt + QPoint(1, 1), hubAt + QPoint(54, 54)}) {
      // Two points lie 10 pixels outside the square on either side (66 = 56 + 10). The corner
      // points are inside it but about 38 pixels from the centre, beyond the radius of 28. The
      // click has to land on the page in all four cases.
      EXPECT_TRUE(
          test::isInside(test::clickInWindow(host.get(), point), host->currentPageWidget()));
    }
    // One count for each of the four points: no click was lost and none arrived twice.
    EXPECT_EQ(pageClicks, 4);
    EXPECT_FALSE(hub->isExpanded());

    // Inside the round shape: the hub opens, and its whole area then takes clicks.
    test::clickInWindow(host.get(), hubAt + QPoint(28, 28));
    EXPECT_TRUE(hub->isExpanded());
    EXPECT_GT(hub->width(), 56);
    // The gap between the panel and the button is the hub's own tap target.
    test::clickInWindow(host.get(),
                        hub->mapTo(host.get(), QPoint(hub->width() / 2, hub->height() - 56 - 7)));
    // The click was 7 pixels above the button's upper edge, halfway across the open hub. It folds
    // the hub and does not reach the page, whose count stays at 4.
    EXPECT_FALSE(hub->isExpanded());
    EXPECT_EQ(hub->size(), QSize(56, 56));
    EXPECT_EQ(pageClicks, 4);
  }
}

TEST_F(AppShellTest, EveryScreensBarTellsTheConnectionInItsLanguage) {
  // Inside namespace hc the name "testing" means hc::testing, the project's own helpers, and not
  // GoogleTest's namespace. The source goes in before start(), so the bar begins as online.
  testing::installConnectivitySource(
      std::make_unique<test::FakeConnectivitySource>(QStringList{u"wifi"_s}));
  setLanguage("en");
  start(userWithRole(u"NURSE"_s), u"/hospital/interactive-map"_s, 1000);
  // This pointer is used to the end, across a change of route and a resize, so the top bar has to
  // keep the same indicator and go on updating it while hidden.
  ConnectionIndicator* indicator = shell()->topBar()->connectionIndicator();
  ASSERT_TRUE(indicator->isVisible());
  EXPECT_EQ(indicator->text(), u"Online"_s);

  ConnectivityWatcher::instance().reportServerSilent();
  // The text joins two facts, the connection and the number of waiting writes. Silent with 2
  // waiting reads as offline, answered with 2 waiting as syncing, and answered with none as
  // online.
  testing::overrideWaitingWrites(2);
  ASSERT_TRUE(test::waitUntil([&] { return indicator->text() == u"Offline · 2 waiting"_s; }));
  // Another screen, the same bar; the narrow bar shows it too.
  router->go(u"/ipd/nursing-station"_s);
  EXPECT_EQ(shell()->topBar()->connectionIndicator()->text(), u"Offline · 2 waiting"_s);
  // 700 is below the 800 of the wide layout, so the indicator in question is now the one in the
  // bottom bar.
  host->resize(700, 720);
  ASSERT_TRUE(shell()->bottomBar()->connectionIndicator()->isVisible());
  EXPECT_EQ(shell()->bottomBar()->connectionIndicator()->value(),
            (ConnectionStatusValue{ConnectionState::offline, 2}));

  ConnectivityWatcher::instance().reportServerAnswered();
  ASSERT_TRUE(test::waitUntil([&] { return indicator->text() == u"Syncing · 2 waiting"_s; }));
  setLanguage("ar");
  // A change of language rewrites the text at once, with the state and the number kept.
  EXPECT_EQ(indicator->text(), u"مزامنة · 2 بانتظار الإرسال"_s);
  testing::overrideWaitingWrites(0);
  EXPECT_EQ(indicator->text(), u"متصل"_s);

  // Lifts the count override and takes the source out, as both would otherwise reach into later
  // tests.
  testing::overrideWaitingWrites(std::nullopt);
  testing::installConnectivitySource(nullptr);
}

TEST_F(AppShellTest, BareRoutesShowThePageAlone) {
  // The last path adds an identifier to the viewer's route, which must be bare as well.
  for (const QString& path : {u"/lab/viewer"_s, u"/radiology/viewer"_s, u"/radiology/viewer/9"_s}) {
    start(userWithRole(u"DOCTOR"_s), path);
    ASSERT_NE(shell(), nullptr);
    EXPECT_TRUE(shell()->isBare()) << path.toStdString();
    EXPECT_FALSE(shell()->topBar()->isVisible());
    EXPECT_FALSE(shell()->bottomBar()->isVisible());
    EXPECT_FALSE(shell()->captionStrip()->isVisible());
    EXPECT_EQ(shell()->hub(), nullptr);
    // Asking for the drawer on a bare route is allowed and has no effect.
    shell()->openDrawer();
    EXPECT_FALSE(shell()->isDrawerOpen());
    EXPECT_TRUE(host->currentPageWidget()->isVisible());
  }
}

TEST_F(AppShellTest, SelectedTabForRoleAndPath) {
  setLanguage("en");
  start(userWithRole(u"DOCTOR"_s), u"/doctor/workspace/5"_s);
  // The workspace path carries an identifier and still selects the Dashboard tab.
  EXPECT_EQ(selectedIndex(shell()->topBar()->tabButtons()), 0);
  EXPECT_EQ(tabTexts(shell()->topBar()->tabButtons()).first(), u"Dashboard"_s);

  start(userWithRole(u"CASHIER"_s), u"/finance/shifts/reconcile"_s);
  // Fetched after the second start(), because the buttons of the earlier shell are not those of
  // this one.
  const auto buttons = shell()->topBar()->tabButtons();
  // /finance/shifts/reconcile lies below the path of the Shifts tab and selects it. The assertion
  // stops the test before the list is indexed if no tab matched.
  ASSERT_EQ(selectedIndex(buttons), 2);
  EXPECT_EQ(buttons[2]->text(), u"Shifts"_s);

  // Tapping a tab goes to its path (the page replaces the stack).
  router->push(u"/finance/expenses"_s);
  // The push before this leaves two pages on the stack. The tab must go to its path and not push
  // it, so one page remains.
  QTest::mouseClick(shell()->topBar()->tabButtons()[1], Qt::LeftButton);
  EXPECT_EQ(router->location(), u"/finance/hub"_s);
  EXPECT_EQ(router->pages().size(), 1u);

  // A radiology user has the single Home tab although the start path differs.
  start(userWithRole(u"RADIOLOGY"_s), u"/hospital/labs"_s);
  // The selected tab is not checked, since this role's start path is not the path of its one tab.
  EXPECT_EQ(tabTexts(shell()->topBar()->tabButtons()), QStringList{u"Home"_s});
}

TEST_F(AppShellTest, SwitchingTheLanguageRelabelsTheTabsInTheSameOrder) {
  setLanguage("en");
  start(userWithRole(u"NURSE"_s), u"/ipd/nursing-station"_s);
  EXPECT_EQ(tabTexts(shell()->topBar()->tabButtons()),
            (QStringList{u"Bed Map"_s, u"Nursing Station"_s, u"ER Triage"_s, u"Sanitation"_s}));
  setLanguage("ar");
  // The list is fetched again after the switch, and the same order of names lets the selection
  // stay at index 1.
  EXPECT_EQ(tabTexts(shell()->topBar()->tabButtons()),
            (QStringList{u"خريطة الأسرة"_s, u"محطة التمريض"_s, u"الطوارئ"_s, u"التعقيم"_s}));
  EXPECT_EQ(selectedIndex(shell()->topBar()->tabButtons()), 1);
}

TEST_F(AppShellTest, HubOnlyForItsFourteenRoles) {
  start(userWithRole(u"SUPERUSER"_s), u"/home"_s);
  EXPECT_NE(shell()->hub(), nullptr);
  // The superuser has a hub with a single tab, so the hub does not depend on how many tabs a role
  // has.
  EXPECT_EQ(tabTexts(shell()->topBar()->tabButtons()).size(), 1);
  for (const char* role : {"RADIOLOGY", "SUPPLIER", "PATIENT", "STUDENT", "GOV_MOH"}) {
    start(userWithRole(QString::fromLatin1(role)), u"/home"_s);
    EXPECT_EQ(shell()->hub(), nullptr) << role;
  }
  // The hub goes when the user changes to a role without it.
  start(userWithRole(u"NURSE"_s), u"/home"_s);
  ASSERT_NE(shell()->hub(), nullptr);
  // The user changes under a running shell, and the hub must be gone when setUser returns, without
  // a turn of the event loop.
  session.setUser(userWithRole(u"PATIENT"_s));
  EXPECT_EQ(shell()->hub(), nullptr);
}

TEST_F(AppShellTest, HubTilesFollowTheRouteAndATileTapCollapsesFirst) {
  setLanguage("en");
  // The 57 in this path comes back further down in the route of a tile: the hub takes the
  // identifier from the current route.
  start(userWithRole(u"DOCTOR"_s), u"/doctor/workspace/57"_s);
  QuickActionHub* hub = shell()->hub();
  ASSERT_NE(hub, nullptr);
  EXPECT_FALSE(hub->isExpanded());
  QTest::mouseClick(hub->button(), Qt::LeftButton);
  EXPECT_TRUE(hub->isExpanded());
  // The workspace offers 14 tiles and the dashboard 3, so the count shows which route the open
  // panel belongs to.
  EXPECT_EQ(hub->tiles().size(), 14);

  // An open panel follows the route at once.
  router->go(u"/doctor/dashboard"_s);
  EXPECT_TRUE(hub->isExpanded());
  // Guards the index below: with fewer tiles, taking the second one would run past the end.
  ASSERT_EQ(hub->tiles().size(), 3);

  HubTileButton* search = hub->tiles()[1];
  EXPECT_EQ(search->text(), u"Search Patient EMR"_s);
  QTest::mouseClick(search, Qt::LeftButton);
  // The dialog is looked for after this check: the hub folds and the tile's action still takes
  // place.
  EXPECT_FALSE(hub->isExpanded());
  auto* dialog = host->findChild<CentredDialog*>();
  ASSERT_NE(dialog, nullptr);
  // Closed here so that it does not stay open during the second half of the test.
  dialog->dismiss();

  // A push tile opens its route over the current page.
  router->go(u"/doctor/workspace/57"_s);
  QTest::mouseClick(hub->button(), Qt::LeftButton);
  for (HubTileButton* tile : hub->tiles()) {
    if (tile->text() == u"Cure Certificates"_s) {
      QTest::mouseClick(tile, Qt::LeftButton);
      // Stops at the first match. The tap changes the route and the tiles follow the route, so the
      // remaining pointers may no longer be valid.
      break;
    }
  }
  EXPECT_EQ(router->location(), u"/specialties/patient/57/cure-certificates"_s);
  // go() had left one page, so two means that the tile pushed its route.
  EXPECT_EQ(router->pages().size(), 2u);
  EXPECT_FALSE(hub->isExpanded());
  // A collapse while collapsed does nothing.
  hub->collapseHub();
  EXPECT_FALSE(hub->isExpanded());
}

TEST_F(AppShellTest, DrawerSectionsPerRoleAndContext) {
  setLanguage("en");
  // The clinic edition: a clinic doctor works in the Clinical Workspace.
  start(userWithRole(u"DOCTOR"_s), u"/doctor/dashboard"_s);
  shell()->openDrawer();
  EXPECT_TRUE(shell()->isDrawerOpen());
  EXPECT_EQ(shell()->drawer()->sectionHeaders(), QStringList{u"Clinical Workspace"_s});
  // Eight of the eleven entries belong to the section. The last three, from index 8 on, are the
  // common ones that also make up the superuser's whole drawer.
  EXPECT_EQ(shell()->drawer()->itemRoutes().size(), 11);
  EXPECT_EQ(shell()->drawer()->itemRoutes().mid(8),
            (QStringList{u"/home"_s, u"/profile/edit"_s, u"/support/tickets"_s}));

  // The role is the same and the facility type differs, which is enough to change the section. The
  // open drawer follows the new user without being opened again.
  session.setUser(userWithRole(u"DOCTOR"_s, u"hospital"_s));
  EXPECT_EQ(shell()->drawer()->sectionHeaders(), QStringList{u"Clinical Suite"_s});

  // Under another edition the clinic's doctor gets the suite too, so the section depends on the
  // edition as well as on role and facility. The next setUser is what makes the drawer read it.
  hc::testing::overrideEditionProfile(AppFlavor::veltaris);
  session.setUser(userWithRole(u"DOCTOR"_s));
  EXPECT_EQ(shell()->drawer()->sectionHeaders(), QStringList{u"Clinical Suite"_s});

  session.setUser(userWithRole(u"SUPERUSER"_s));
  EXPECT_TRUE(shell()->drawer()->sectionHeaders().isEmpty());
  EXPECT_EQ(shell()->drawer()->itemRoutes(),
            (QStringList{u"/home"_s, u"/profile/edit"_s, u"/support/tickets"_s}));

  setLanguage("ar");
  session.setUser(userWithRole(u"HOSPITAL_ADMIN"_s));
  EXPECT_EQ(shell()->drawer()->sectionHeaders(),
            (QStringList{u"إدارة المستشفى"_s, u"المالية والتعرفة"_s}));
}

TEST_F(AppShellTest, DrawerHeaderWithAndWithoutAUser) {
  setLanguage("en");
  // A user whose name and facility are empty is a different case from no user: the name falls back
  // in both, but the role chip shows what is stored.
  start(ShellUser{u""_s, u"nurse"_s, u""_s, u"clinic"_s}, u"/home"_s);
  // The header is filled although the drawer has not been opened, and the same drawer object must
  // follow the changes of user below.
  UniversalAppDrawer* drawer = shell()->drawer();
  EXPECT_EQ(labelText(drawer, u"drawerUserName"_s), u"Medical Staff"_s);
  EXPECT_EQ(labelText(drawer, u"drawerRoleChip"_s), u"nurse"_s);  // as stored
  EXPECT_EQ(labelText(drawer, u"drawerFacilityLine"_s), editionTitleLine());
  // The Arabic brand name stays in English too.
  EXPECT_EQ(labelText(drawer, u"drawerBrandName"_s), EditionProfile::current().nameAr);

  session.setUser(userWithRole(u"DOCTOR"_s));
  EXPECT_EQ(labelText(drawer, u"drawerUserName"_s), u"Dr. Huda Saleh"_s);
  EXPECT_EQ(labelText(drawer, u"drawerFacilityLine"_s), u"Active Facility"_s);

  session.setUser(std::nullopt);
  EXPECT_EQ(labelText(drawer, u"drawerUserName"_s), u"Medical Staff"_s);
  // Without a user there is no stored role to show, so the chip has a fallback word of its own.
  EXPECT_EQ(labelText(drawer, u"drawerRoleChip"_s), u"Specialist"_s);
  EXPECT_EQ(labelText(drawer, u"drawerFacilityLine"_s), editionTitleLine());
}

TEST_F(AppShellTest, DrawerItemClosesTheDrawerAndPushesItsRoute) {
  setLanguage("en");
  start(userWithRole(u"LAB_TECH"_s), u"/lis/accession"_s);
  shell()->openDrawer();
  // Stays null when no entry has this text, and the assertion after the loop then ends the test
  // before the click.
  DrawerItemButton* qc = nullptr;
  for (auto* item : shell()->drawer()->findChildren<DrawerItemButton*>()) {
    if (item->text() == u"Quality Control"_s) qc = item;
  }
  ASSERT_NE(qc, nullptr);
  QTest::mouseClick(qc, Qt::LeftButton);
  EXPECT_FALSE(shell()->isDrawerOpen());
  EXPECT_EQ(router->location(), u"/lis/qc"_s);
  // The entry pushes its route, so the accession page is still underneath and going back returns
  // to it.
  ASSERT_TRUE(router->canPop());
  router->pop();
  EXPECT_EQ(router->location(), u"/lis/accession"_s);
}

TEST_F(AppShellTest, TheDrawerLeadsToEveryBuiltScreenOfTheDoctorAndTheDesk) {
  setLanguage("en");
  const struct {
    const char* role;
    const char* facility;
    QString item;
    QString route;
  } paths[] = {
      {"SURGEON", "hospital", u"Surgical Cases"_s, u"/doctor/surgeries"_s},
      {"DOCTOR", "clinic", u"Surgical Cases"_s, u"/doctor/surgeries"_s},
      {"DOCTOR", "clinic", u"Procedures"_s, u"/doctor/procedures"_s},
      {"DOCTOR", "clinic", u"Receptionists"_s, u"/doctor/receptionists"_s},
      // The role home's shortcuts: the team of a hospital doctor, the
      // waiting-room display.
      {"DOCTOR", "hospital", u"Home"_s, u"/home"_s},
      {"RECEPTIONIST", "clinic", u"Home"_s, u"/home"_s},
      {"LAB_TECH", "hospital", u"Home"_s, u"/home"_s},
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path.item.toStdString() + " as " + path.role);
    // The start path is none of the expected routes, so a click that did nothing cannot pass.
    start(userWithRole(QString::fromLatin1(path.role), QString::fromLatin1(path.facility)),
          u"/profile/edit"_s);
    shell()->openDrawer();
    DrawerItemButton* entry = nullptr;
    for (auto* item : shell()->drawer()->findChildren<DrawerItemButton*>()) {
      if (item->text() == path.item) entry = item;
    }
    ASSERT_NE(entry, nullptr);
    QTest::mouseClick(entry, Qt::LeftButton);
    EXPECT_EQ(router->location(), path.route);
    // The window goes before the router it works with; the next round starts with fresh ones.
    host.reset();
    router.reset();
  }
}

// Signs out against a fake storage that holds an access token and a saved sign-in, so a test can
// tell which of them each path removes.
class SignOutTest : public test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    withRedirects = false;
    storage = std::make_shared<test::FakeSecureStorage>();
    // The session manager is shared by the whole process. It is reset first, so that initialize()
    // takes this test's storage and not one left from an earlier test.
    SessionManager::resetInstance();
    SessionManager::initialize(storage);
    storage->values.insert(session_keys::accessToken, u"a"_s);
    storage->values.insert(session_keys::savedUsername, u"huda"_s);
    storage->values.insert(session_keys::savedPassword, u"pw"_s);
  }

  // Opens the drawer, taps Sign Out and answers the confirmation.
  void signOut(bool confirm) {
    // The drawer has to be open before its sign-out button can be clicked; a cancelled sign-out
    // leaves it open afterwards.
    shell()->openDrawer();
    QTest::mouseClick(shell()->drawer()->findChild<QAbstractButton*>(u"drawerSignOut"_s),
                      Qt::LeftButton);
    auto* dialog = host->findChild<CentredDialog*>();
    // On failure this leaves the helper and not the calling test, whose own checks then still run.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(labelText(dialog, u"signOutQuestion"_s),
              u"Are you sure you want to end your current session and sign out?"_s);
    QTest::mouseClick(
        dialog->findChild<QPushButton*>(confirm ? u"signOutConfirm"_s : u"signOutCancel"_s),
        Qt::LeftButton);
    // Signing out goes on after the click returns. Five turns of the event loop let it finish, and
    // only then are the widgets waiting for deletion removed.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    flushDeletes();
  }

  // Shared with the session manager, so the tests see the same stored values and can make single
  // keys fail.
  std::shared_ptr<test::FakeSecureStorage> storage;
};

TEST_F(SignOutTest, CancelChangesNothing) {
  setLanguage("en");
  start(userWithRole(u"DOCTOR"_s), u"/doctor/dashboard"_s);
  signOut(false);
  EXPECT_EQ(session.logoutCalls, 0);
  // The question was answered with cancel, which closes the dialog but must leave the drawer as it
  // was.
  EXPECT_TRUE(shell()->isDrawerOpen());
  EXPECT_TRUE(storage->values.contains(session_keys::accessToken));
  EXPECT_EQ(router->location(), u"/doctor/dashboard"_s);
}

TEST_F(SignOutTest, GoesOnAfterAFailingLogout) {
  setLanguage("en");
  test::LogCapture log;
  start(userWithRole(u"DOCTOR"_s), u"/doctor/dashboard"_s);
  session.logoutFails = true;
  signOut(true);
  EXPECT_EQ(session.logoutCalls, 1);
  EXPECT_FALSE(shell()->isDrawerOpen());
  // The failure is logged with the reason given by the fake session and goes no further. Since the
  // whole line is compared, a changed wording in the drawer breaks this test.
  EXPECT_TRUE(log.consoleLines().contains(
      u"[UniversalAppDrawer] AuthNotifier.logout non-fatal exception: logout refused"_s));
  // The session is cleared and the saved sign-in forgotten all the same.
  EXPECT_FALSE(storage->values.contains(session_keys::accessToken));
  EXPECT_FALSE(storage->values.contains(session_keys::savedUsername));
  EXPECT_FALSE(storage->values.contains(session_keys::savedPassword));
  EXPECT_EQ(router->location(), u"/login"_s);
}

TEST_F(SignOutTest, AFailingClearSessionSkipsForgettingAndStillLeaves) {
  setLanguage("en");
  test::LogCapture log;
  start(userWithRole(u"DOCTOR"_s), u"/doctor/dashboard"_s);
  // Clearing the session touches the refresh token, so making this one key fail makes clearSession
  // fail although logout itself succeeds.
  storage->failingKeys.insert(session_keys::refreshToken);
  signOut(true);
  EXPECT_EQ(session.logoutCalls, 1);
  bool logged = false;
  for (const QString& line : log.consoleLines()) {
    // Compares the beginning alone, because what follows is the text of the storage's own
    // exception.
    logged |= line.startsWith(
        u"[UniversalAppDrawer] SessionManager.clearSession non-fatal exception: "_s);
  }
  EXPECT_TRUE(logged) << log.consoleLines().join(u'\n').toStdString();
  // The saved user name is still there: forgetting the sign-in comes after clearing the session
  // and is skipped when that fails. The user is taken to the login page all the same.
  EXPECT_TRUE(storage->values.contains(session_keys::savedUsername));
  EXPECT_EQ(router->location(), u"/login"_s);
}

}  // namespace
}  // namespace hc
