// The role home driven as a user would: figures per role group from the
// registered sources (and the fixed figures without one), the reloads, the
// tiles per role and their navigation, the portal links opened and copied,
// and the width classes.

#include "shell/home/ui/role_home_screen.h"

#include "core/app_settings.h"
#include "core/offline/connectivity_watcher.h"
#include "home_test_fixture.h"
#include "shell/widgets/clipboard.h"
#include "support/fake_connectivity_source.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// The helpers read the page through object names, so renaming a widget there breaks these tests
// even when the page looks the same.
class RoleHomeScreenTest : public test::HomeScreenTest {
 protected:
  // Collects the values of the cards homeFigure0 to homeFigure3 from left to right. A card without
  // a value label adds an empty string, but the card itself must exist, because textsOf uses its
  // parent unchecked.
  QStringList figureValues() const {
    QStringList values;
    for (int i = 0; i < 4; ++i) {
      values << textsOf(find(u"homeFigure%1"_s.arg(i)), u"figureValue"_s).value(0);
    }
    return values;
  }
  QStringList figureLabels() const {
    QStringList labels;
    for (int i = 0; i < 4; ++i) {
      labels << textsOf(find(u"homeFigure%1"_s.arg(i)), u"figureLabel"_s).value(0);
    }
    return labels;
  }
  // Reads the dynamic property "columns" that the grid widget carries. If the property is absent
  // the result is 0, which no expected count matches.
  int columnsOf(const QString& grid) const { return find(grid)->property("columns").toInt(); }
};

TEST_F(RoleHomeScreenTest, DoctorSeesTheDayFromItsSourceAndReloadsIt) {
  doctorFigures.values.counts = {14, 5, 9, 2};
  show(u"surgeon"_s);
  EXPECT_EQ(page->roleKey(), u"SURGEON"_s);
  EXPECT_EQ(figureLabels().first(), u"Today's Worklist"_s);
  EXPECT_EQ(figureValues(), (QStringList{u"14"_s, u"5"_s, u"9"_s, u"2"_s}));
  // show() lets the events run three times, and by then the page has asked its source to reload
  // exactly once.
  EXPECT_EQ(doctorFigures.refreshes, 1) << "once after the first frame";
  EXPECT_EQ(deskFigures.refreshes, 0) << "other areas are left alone";

  // The new values are on the page as soon as the signal returns: no events are run in between and
  // no reload is asked for.
  doctorFigures.publish({{15, 4, 11, 0}, false});
  EXPECT_EQ(figureValues(), (QStringList{u"15"_s, u"4"_s, u"11"_s, u"0"_s}));

  // The button and the F5 key each ask for one reload: 1 from opening the page plus 2 gives the 3
  // expected below.
  find<QToolButton>(u"homeRefreshButton"_s)->click();
  QTest::keyClick(page.get(), Qt::Key_F5);
  EXPECT_EQ(doctorFigures.refreshes, 3);
}

TEST_F(RoleHomeScreenTest, FrontDeskShowsTheCashDrawer) {
  deskFigures.values = {{6, 40, 3, 0}, false};
  show(u"CASHIER"_s);
  // The fourth count, 0, is not shown; its place is taken by the state of the drawer.
  EXPECT_EQ(figureValues(), (QStringList{u"6"_s, u"40"_s, u"3"_s, u"CLOSED"_s}));
  deskFigures.publish({{6, 40, 3, 0}, true});
  EXPECT_EQ(figureValues().last(), u"OPEN"_s);
}

TEST_F(RoleHomeScreenTest, GroupsWithoutASourceShowTheirStartingOrFixedFigures) {
  show(u"NURSE"_s);  // no inpatient area has registered
  EXPECT_EQ(figureLabels().first(), u"Total Beds"_s);
  // Without a source the labels still belong to the inpatient group, and the values are the zeros
  // of an empty HomeFigureValues.
  EXPECT_EQ(figureValues(), (QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
  find<QToolButton>(u"homeRefreshButton"_s)->click();
  // The sum is zero only if neither source was asked, so one check covers both areas.
  EXPECT_EQ(doctorFigures.refreshes + deskFigures.refreshes, 0);
  EXPECT_TRUE(server.received("GET", "/api/hospital-stats/").isEmpty()) << "no invented request";
}

TEST_F(RoleHomeScreenTest, NobodySignedInIsAGuestWithTheGeneralPage) {
  show(std::nullopt);
  EXPECT_EQ(page->roleKey(), u"GUEST"_s);
  // The fixture's clock stands at 9:30, which makes it morning, and without a user the fallback
  // name is used. The Arabic comma is expected in the English text too.
  EXPECT_EQ(textsOf(page.get(), u"homeGreeting"_s), QStringList{u"Good Morning، Medical User 👋"_s});
  EXPECT_EQ(figureValues().first(), u"ONLINE"_s);
  EXPECT_EQ(tilesOf(u"homeRouteMatrix"_s, u"routeTile:"_s),
            (QStringList{u"/patient/book"_s, u"/patient/dashboard"_s, u"/public/doctors"_s,
                         u"/public/medications"_s, u"/support/tickets"_s}));
  // A guest has no portal links, yet the setup guides are there, as they do not depend on the
  // role.
  EXPECT_TRUE(tilesOf(u"homePortalGrid"_s, u"portalTile:"_s).isEmpty());
  EXPECT_EQ(tilesOf(u"homeGuideGrid"_s, u"guideTile:"_s).size(), 4);
}

TEST_F(RoleHomeScreenTest, TheStatusCardTheSystemStatusAndTheBannerFollowTheConnection) {
  // Installed before the page is built, so the page starts from a connected state.
  hc::testing::installConnectivitySource(
      std::make_unique<test::FakeConnectivitySource>(QStringList{u"wifi"_s}));
  ConnectivityWatcher& watcher = ConnectivityWatcher::instance();
  show(std::nullopt);
  // Both helpers look the widget up at each call, so no pointer is kept across the changes of
  // connection and language.
  auto pill = [&] { return find<QLabel>(u"homeStatusPill"_s)->text(); };
  auto banner = [&] { return find<QWidget>(u"offlineSavedBanner"_s)->isVisible(); };
  EXPECT_EQ(pill(), u"ONLINE"_s);
  EXPECT_EQ(figureValues().first(), u"ONLINE"_s);
  EXPECT_FALSE(banner());

  watcher.reportServerSilent();  // a request to the server got no answer
  EXPECT_EQ(pill(), u"OFFLINE"_s);
  EXPECT_EQ(figureValues().first(), u"OFFLINE"_s);
  EXPECT_TRUE(banner());
  // The language changes while the server is silent: the state must stay offline and only its
  // wording change.
  setLanguage("ar");
  EXPECT_EQ(pill(), u"غير متصل"_s);

  watcher.reportServerAnswered();
  EXPECT_EQ(pill(), u"متصل"_s);
  EXPECT_FALSE(banner());
  // The page goes before the source is taken out, so no live page reacts to that change.
  page.reset();
  hc::testing::installConnectivitySource(nullptr);
}

TEST_F(RoleHomeScreenTest, TilesAndPortalLinksFollowTheRole) {
  struct Case {
    const char* role;
    QString firstRoute;
    QStringList portals;
  };
  // The portal lists are compared as a whole, so an extra link fails as well as a missing one.
  // STUDENT has the general routes but still one portal link.
  const Case cases[] = {
      {"RECEPTIONIST", u"/reception/queue"_s, {u"dashboard/schedules/"_s}},
      {"HR_MANAGER", u"/hospital/master-dashboard"_s, {u"management/users/"_s}},
      {"STUDENT", u"/patient/book"_s, {u"doctor/anatomy/web/1/"_s}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    show(QString::fromLatin1(c.role));
    EXPECT_EQ(tilesOf(u"homeRouteMatrix"_s, u"routeTile:"_s).value(0), c.firstRoute);
    EXPECT_EQ(tilesOf(u"homePortalGrid"_s, u"portalTile:"_s), c.portals);
    // show() builds the new page before its assignment drops the old one; the reset keeps two
    // pages from living at the same time.
    page.reset();
  }
}

TEST_F(RoleHomeScreenTest, TilesPushTheirRoutesOverTheHome) {
  show(u"DOCTOR"_s);
  // go() leaves one page on the stack, so the tile's push makes the two expected below.
  router->go(u"/home"_s);
  QTest::mouseClick(find<AppCard>(u"routeTile:/doctor/patients"_s), Qt::LeftButton);
  EXPECT_EQ(router->location(), u"/doctor/patients"_s);
  EXPECT_EQ(router->pages().size(), 2u) << "the home stays underneath";
  // Back on the home, the next push starts from there again.
  router->pop();
  find<QToolButton>(u"editProfileButton"_s)->click();
  EXPECT_EQ(router->location(), u"/profile/edit"_s);
  page.reset();

  // The screens that only the home's shortcuts lead to: the surgeon's cases,
  // the doctor's team and the waiting-room display.
  const struct {
    const char* role;
    QString route;
  } shortcuts[] = {{"SURGEON", u"/doctor/surgeries"_s},
                   {"DOCTOR", u"/doctor/receptionists"_s},
                   {"RECEPTIONIST", u"/reception/tv"_s}};
  for (const auto& shortcut : shortcuts) {
    SCOPED_TRACE(shortcut.role);
    show(QString::fromLatin1(shortcut.role));
    router->go(u"/home"_s);
    // A tile's object name is "routeTile:" followed by its route, so finding the tile already
    // proves that the role is offered this route.
    QTest::mouseClick(find<AppCard>(u"routeTile:"_s + shortcut.route), Qt::LeftButton);
    EXPECT_EQ(router->location(), shortcut.route);
    page.reset();
  }
}

TEST_F(RoleHomeScreenTest, PortalTilesOpenTheBrowserAndCopyButtonsOnlyCopy) {
  // The settings belong to the whole process; this copy is put back at the end of the test.
  const AppSettings saved = appSettings();
  AppSettings settings = saved;
  // Here the base ends in "/api" without a slash, and the addresses below must still come out
  // under "/clinic/".
  settings.serverBaseUrl = u"https://hc.example.org/api"_s;
  setAppSettings(settings);
  show(u"CASHIER"_s);

  find<QToolButton>(u"copyLink:management/chargemaster/"_s)->click();
  EXPECT_EQ(clipboardText(), u"https://hc.example.org/clinic/management/chargemaster/"_s);
  EXPECT_EQ(messages->texts(), QStringList{u"Portal link copied to clipboard!"_s});
  EXPECT_EQ(messages->last().duration, kCopiedConfirmationDuration);
  // Copying must not open the browser as well, so nothing may have been launched so far.
  EXPECT_TRUE(launcher->opened.isEmpty());

  QTest::mouseClick(find<AppCard>(u"portalTile:management/chargemaster/"_s), Qt::LeftButton);
  // The launch does not have to be finished when the click returns, so the test waits for it.
  EXPECT_TRUE(test::waitUntil([this] { return !launcher->opened.isEmpty(); }));
  EXPECT_EQ(launcher->opened.first(), u"https://hc.example.org/clinic/management/chargemaster/"_s);

  // With both ways of opening refused, the page has to tell the user which address it could not
  // open.
  launcher->opensInBrowser = false;
  launcher->opensInNonBrowser = false;
  QTest::mouseClick(find<AppCard>(u"guideTile:guide/day-one/"_s), Qt::LeftButton);
  // The first of the two messages is the copy confirmation, which means that the successful launch
  // added none.
  EXPECT_TRUE(test::waitUntil([this] { return messages->shown.size() == 2; }));
  EXPECT_EQ(messages->last().text,
            u"Could not launch browser for: https://hc.example.org/clinic/guide/day-one/"_s);
  setAppSettings(saved);
}

TEST_F(RoleHomeScreenTest, GridsFollowTheWidthClass) {
  show(u"SUPERUSER"_s, 1280);
  EXPECT_EQ(columnsOf(u"homeFigures"_s), 4);
  EXPECT_EQ(columnsOf(u"homeRouteMatrix"_s), 6);
  // 1100 is the greatest medium width, so the grids change here although the page has lost only
  // 180 pixels.
  page->resize(1100, 900);
  QCoreApplication::processEvents();
  EXPECT_EQ(page->widthClass(), HomeWidthClass::medium);
  EXPECT_EQ(columnsOf(u"homeFigures"_s), 2);
  EXPECT_EQ(columnsOf(u"homeRouteMatrix"_s), 4);
  EXPECT_EQ(columnsOf(u"homePortalGrid"_s), 3);
  EXPECT_EQ(columnsOf(u"homeGuideGrid"_s), 2);
  // 700 is the greatest narrow width.
  page->resize(700, 900);
  QCoreApplication::processEvents();
  EXPECT_EQ(columnsOf(u"homeRouteMatrix"_s), 3);
  EXPECT_EQ(columnsOf(u"homePortalGrid"_s), 2);
}

TEST_F(RoleHomeScreenTest, ArabicPageNamesTheRoleAndFacility) {
  setLanguage("ar");
  // The user is built by hand because show() has no parameter for the facility type.
  UserProfile user;
  user.fullName = u"هدى صالح"_s;
  user.role = u"HOSPITAL_ADMIN"_s;
  user.facilityType = u"hospital"_s;
  auth->applyRegisteredUser(user);
  // 17:00 is the first hour of the evening greeting.
  clock.setNow(QDateTime(QDate(2026, 12, 16), QTime(17, 0)));
  // Passing no role signs nobody in and nobody out, so the user applied above stays and the page
  // is built for him.
  show(std::nullopt);
  EXPECT_EQ(find<QLabel>(u"homeRoleBadge"_s)->text(), u"مدير المنشأة الطبية"_s);
  EXPECT_EQ(find<QLabel>(u"homeFacilityLine"_s)->text(), u"مركز المستشفى الرقمي"_s);
  EXPECT_EQ(textsOf(page.get(), u"homeGreeting"_s), QStringList{u"مساء النور، هدى صالح 👋"_s});
  EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
}

}  // namespace
}  // namespace hc
