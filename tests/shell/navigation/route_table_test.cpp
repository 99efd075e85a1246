/*
 * Checks the app's real route table: its order, that no path fits two patterns, and which screen,
 * arguments and final location a path leads to. Some tests read the list from appRoutes; the rest
 * build a router from appRouterConfig and navigate it. That config takes a sign-in state fixed
 * when the router is built, a function that the "/" redirect calls when it runs, and an optional
 * start route from the platform.
 */
#include "shell/navigation/route_table.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// A path that the pattern matches, with "7" for every parameter.
QString samplePath(const Route& route) {
  // For example "/telemedicine/:appointmentId" becomes "/telemedicine/7". The expression takes
  // letters only, so a parameter named ":id2" would leave its "2" behind.
  QString path = route.pattern.text();
  path.replace(QRegularExpression(u":[A-Za-z]+"_s), u"7"_s);
  return path;
}

// The second config value, the live state reader, is left empty here; "/" then still answers from
// the given auth, as the chains below show. The start route is what the platform hands in, if it
// does.
std::unique_ptr<Router> makeRouter(AuthRedirectInput auth,
                                   std::optional<QString> platformStartRoute = std::nullopt) {
  return std::make_unique<Router>(appRouterConfig({std::move(auth), {}, platformStartRoute}));
}

TEST(RouteTable, HasSixTopLevelRoutesThenTheShellRoutes) {
  const auto routes = appRoutes([] { return AuthRedirectInput{}; });
  // Stops here on a wrong size, as the loops below index by these counts.
  ASSERT_EQ(routes.size(), size_t(kTopLevelRouteCount + kShellRouteCount));
  QStringList topLevel;
  for (int i = 0; i < kTopLevelRouteCount; ++i) {
    EXPECT_FALSE(routes[i].inShell);
    topLevel.append(routes[i].pattern.text());
  }
  EXPECT_EQ(topLevel, (QStringList{u"/splash"_s, u"/"_s, u"/login"_s, u"/signup"_s,
                                   u"/reception/tv"_s, u"/telemedicine/:appointmentId"_s}));
  for (size_t i = kTopLevelRouteCount; i < routes.size(); ++i) {
    EXPECT_TRUE(routes[i].inShell) << routes[i].pattern.text().toStdString();
    EXPECT_FALSE(routes[i].screen.isEmpty());
    // Sign-in checks for shell routes come from the router's top-level redirect, not from the
    // routes.
    EXPECT_FALSE(routes[i].redirect);
  }
  // Only "/" redirects, and it has no screen.
  EXPECT_TRUE(routes[1].redirect);
  EXPECT_TRUE(routes[1].screen.isEmpty());
}

// Without overlaps the order of the table cannot decide which screen a path shows, so a route can
// be added anywhere in its group.
TEST(RouteTable, NoTwoPatternsMatchOnePath) {
  const auto routes = appRoutes([] { return AuthRedirectInput{}; });
  for (size_t i = 0; i < routes.size(); ++i) {
    // Overlap is the same both ways, so each pair is compared once, from i + 1 on.
    for (size_t j = i + 1; j < routes.size(); ++j) {
      EXPECT_FALSE(routes[i].pattern.overlaps(routes[j].pattern))
          << routes[i].pattern.text().toStdString() << " and "
          << routes[j].pattern.text().toStdString();
    }
    // And the walk agrees with matching itself: the sample path of each route
    // is matched by that route alone.
    int matches = 0;
    // Counts the route itself too, so the right answer is 1: 0 means the sample misses its own
    // pattern, 2 or more that another route takes it as well.
    for (const auto& other : routes) matches += other.pattern.match(samplePath(routes[i])) ? 1 : 0;
    EXPECT_EQ(matches, 1) << samplePath(routes[i]).toStdString();
  }
}

// Integer parameters fall back to 0 when they do not parse: "abc" and a number beyond qint64 both
// give 0, while "0x1F" gives 31 and "-4" stays negative. Text ids such as "p-9" are passed as they
// are.
TEST(RouteTable, PathsGiveTheirScreensAndArguments) {
  // extra travels beside the location: a map with patientName fills that argument, a plain text
  // becomes reportUrl, and a map without the wanted key leaves the default.
  struct Case {
    QString location;
    QVariant extra;
    QString screen;
    ScreenArguments arguments;
  };
  const auto args = [] { return ScreenArguments(); };
  const std::vector<Case> cases = {
      {u"/doctor/workspace/abc"_s,
       {},
       u"ClinicalWorkspaceScreen"_s,
       args().set(u"appointmentId"_s, 0)},
      {u"/doctor/workspace/15"_s,
       {},
       u"ClinicalWorkspaceScreen"_s,
       args().set(u"appointmentId"_s, 15)},
      {u"/lis/dossier/x"_s, {}, u"LisDossierScreen"_s, args().set(u"id"_s, 0)},
      {u"/lis/report/99999999999999999999"_s,
       {},
       u"CumulativeReportScreen"_s,
       args().set(u"id"_s, 0)},
      {u"/hospital/inpatient/0x1F"_s,
       {},
       u"InpatientChartScreen"_s,
       args().set(u"admissionId"_s, 31)},
      {u"/hospital/nursing-terminal/-4/Ahmed%20Ali"_s,
       {},
       u"NursingTerminalScreen"_s,
       args().set(u"admissionId"_s, -4).set(u"patientName"_s, u"Ahmed Ali"_s)},
      {u"/radiology/viewer"_s, {}, u"PartnerPortalScreen"_s, args()},
      {u"/radiology/viewer/7"_s, {}, u"ImagingViewerScreen"_s, args().set(u"id"_s, 7)},
      {u"/specialties/ipd/12/partogram"_s,
       {},
       u"PartogramScreen"_s,
       args().set(u"admissionId"_s, 12).set(u"patientName"_s, QString())},
      {u"/specialties/ipd/12/partogram"_s, QVariantMap{{u"patientName"_s, u"Salma"_s}},
       u"PartogramScreen"_s, args().set(u"admissionId"_s, 12).set(u"patientName"_s, u"Salma"_s)},
      {u"/specialties/ipd/3/icu-flowsheet"_s,
       {},
       u"IcuFlowsheetScreen"_s,
       args().set(u"admissionId"_s, 3).set(u"patientName"_s, QString())},
      {u"/specialties/patient/p-9/protocols"_s,
       {},
       u"CareProtocolsScreen"_s,
       args().set(u"patientId"_s, u"p-9"_s).set(u"patientName"_s, QString())},
      {u"/specialties/patient/p-9/cure-certificates"_s, QVariantMap{{u"other"_s, u"x"_s}},
       u"CureCertificatesScreen"_s,
       args().set(u"patientId"_s, u"p-9"_s).set(u"patientName"_s, QString())},
      {u"/doctor/surgeries/4/operative-report"_s,
       {},
       u"OperativeReportScreen"_s,
       args().set(u"caseId"_s, 4).set(u"caseName"_s, u"Surgical Case"_s)},
      {u"/lis/trends/p1/GLU"_s,
       {},
       u"AnalyteTrendScreen"_s,
       args().set(u"patientId"_s, u"p1"_s).set(u"analyteCode"_s, u"GLU"_s)},
      {u"/lab/viewer"_s, u"https://lab.test/r/5"_s, u"LabReportViewerScreen"_s,
       args().set(u"reportUrl"_s, u"https://lab.test/r/5"_s)},
      {u"/lab/viewer"_s, {}, u"LabReportViewerScreen"_s, args().set(u"reportUrl"_s, u""_s)},
      {u"/reception/queue"_s, {}, u"FrontDeskScreen"_s, args().set(u"initialTab"_s, 0)},
      {u"/reception/pos"_s, {}, u"FrontDeskScreen"_s, args().set(u"initialTab"_s, 2)},
      {u"/finance/cashier"_s, {}, u"FrontDeskScreen"_s, args().set(u"initialTab"_s, 2)},
      {u"/hospital/cashier-terminal"_s, {}, u"FrontDeskScreen"_s, args().set(u"initialTab"_s, 2)},
      {u"/finance/reports/department-revenue"_s, {}, u"CfoHubScreen"_s, args()},
      {u"/hospital/chargemaster"_s, {}, u"ChargemasterScreen"_s, args()},
      {u"/reception/patients"_s, {}, u"EmrPatientDirectoryScreen"_s, args()},
      {u"/patients/abc-1"_s, {}, u"PatientDossierScreen"_s, args().set(u"id"_s, u"abc-1"_s)},
      {u"/b2b/deploy/hospital"_s,
       {},
       u"DeployFacilityScreen"_s,
       args().set(u"type"_s, u"hospital"_s)},
      {u"/b2b/proxy/c-7"_s, {}, u"TurnkeyProxyScreen"_s, args().set(u"clinicId"_s, u"c-7"_s)},
      {u"/support/tickets/T-1"_s,
       {},
       u"SupportTicketThreadScreen"_s,
       args().set(u"id"_s, u"T-1"_s)},
      {u"/public/doctors/12"_s, {}, u"PublicDoctorProfileScreen"_s, args().set(u"id"_s, 12)},
      {u"/public/labs"_s, {}, u"PublicCatalogListScreen"_s, args()},
      {u"/public/labs/3"_s,
       {},
       u"CatalogItemDetailScreen"_s,
       args().set(u"kind"_s, u"lab"_s).set(u"id"_s, 3)},
      {u"/public/diagnoses/x"_s,
       {},
       u"CatalogItemDetailScreen"_s,
       args().set(u"kind"_s, u"diagnosis"_s).set(u"id"_s, 0)},
      {u"/public/instruments/2"_s,
       {},
       u"CatalogItemDetailScreen"_s,
       args().set(u"kind"_s, u"instrument"_s).set(u"id"_s, 2)},
      {u"/telemedicine/apt-5"_s,
       {},
       u"TelemedicineCallScreen"_s,
       args().set(u"appointmentId"_s, u"apt-5"_s)},
      {u"/splash"_s, {}, u"SplashBootScreen"_s, args().set(u"nextLocation"_s, u"/"_s)},
  };
  // Signed in, so no case is sent to "/login". push adds each page on top, and currentPage is the
  // one just added.
  auto router = makeRouter({true, u"SUPERUSER"_s});
  for (const auto& c : cases) {
    router->push(c.location, c.extra);
    const Page& page = router->currentPage();
    // A not-found page has a null route, so the test must stop here before it reads page.route.
    ASSERT_EQ(page.kind, PageKind::screen) << c.location.toStdString();
    EXPECT_EQ(page.route->screen, c.screen) << c.location.toStdString();
    EXPECT_EQ(page.arguments, c.arguments)
        << c.location.toStdString() << ": " << page.arguments.describe().toStdString();
  }
}

TEST(RouteTable, SignedOutChains) {
  // Each pair is the location asked for and the one shown. Private paths end on "/login"; the
  // paths under "/public/", "/signup" and "/reception/tv" stay, the last without its slash.
  const std::vector<std::pair<QString, QString>> cases = {
      {u"/splash"_s, u"/splash"_s},
      {u"/"_s, u"/login"_s},
      {u"/home"_s, u"/login"_s},
      {u"/doctor/dashboard"_s, u"/login"_s},
      {u"/public/doctors/12"_s, u"/public/doctors/12"_s},
      {u"/public/market-insights"_s, u"/public/market-insights"_s},
      {u"/reception/tv/"_s, u"/reception/tv"_s},
      {u"/signup"_s, u"/signup"_s},
      {u"/login"_s, u"/login"_s},
  };
  auto router = makeRouter({false, {}});
  for (const auto& [location, shown] : cases) {
    router->go(location);
    EXPECT_EQ(router->currentPage().kind, PageKind::screen) << location.toStdString();
    EXPECT_EQ(router->location(), shown) << location.toStdString();
  }
  // Public, but no route has these paths.
  for (const auto& location : {u"/publicity"_s, u"/register"_s}) {
    router->go(location);
    EXPECT_EQ(router->currentPage().kind, PageKind::notFound) << location.toStdString();
    // The asked location is kept; "/login" here would mean that the sign-in redirect had caught a
    // public path.
    EXPECT_EQ(router->location(), location);
  }
}

// The sign-in redirect runs before the route lookup: "/register" has no route, yet a signed-in
// user is sent to the start path and not to the not-found page. "/loginpage" and "/signup/step/2"
// show that these paths are matched by how they begin.
TEST(RouteTable, SignedInChainsEndOnTheRoleStartPath) {
  const std::vector<std::pair<QString, QString>> cases = {
      {u"/"_s, u"/lis/accession"_s},
      {u"/login"_s, u"/lis/accession"_s},
      {u"/loginpage"_s, u"/lis/accession"_s},
      {u"/signup/step/2"_s, u"/lis/accession"_s},
      {u"/register"_s, u"/lis/accession"_s},
      {u"/splash"_s, u"/splash"_s},
      {u"/home"_s, u"/home"_s},
      {u"/doctor/dashboard"_s, u"/doctor/dashboard"_s},
  };
  // The role still finds its start path with blanks around it and in lower case.
  auto router = makeRouter({true, u" lab_tech "_s});
  for (const auto& [location, shown] : cases) {
    router->go(location);
    EXPECT_EQ(router->currentPage().kind, PageKind::screen) << location.toStdString();
    EXPECT_EQ(router->location(), shown) << location.toStdString();
  }
  router->go(u"/no/such/page"_s);
  EXPECT_EQ(router->currentPage().kind, PageKind::notFound);

  // Signed in before the user is known: the empty role starts at "/home".
  router = makeRouter({true, {}});
  router->go(u"/"_s);
  EXPECT_EQ(router->location(), u"/home"_s);
  // Pharmacy, radiology and supplier users land on the partner workspace.
  router = makeRouter({true, u"pharmacy"_s});
  router->go(u"/login"_s);
  EXPECT_EQ(router->location(), u"/hospital/labs"_s);
  EXPECT_EQ(router->currentPage().route->screen, u"PartnerPortalScreen"_s);
}

TEST(RouteTable, RootRedirectReadsTheStateWhenItRunsAndAuthRedirectTheBuiltState) {
  AuthRedirectInput current{true, u"DOCTOR"_s};
  // The built state stays a signed-in doctor; the lambda holds current by reference, so the later
  // assignments reach the "/" redirect.
  Router router(appRouterConfig({{true, u"DOCTOR"_s}, [&] { return current; }, std::nullopt}));
  router.go(u"/"_s);
  EXPECT_EQ(router.location(), u"/doctor/dashboard"_s);
  current.role = u"NURSE"_s;
  router.go(u"/"_s);
  EXPECT_EQ(router.location(), u"/hospital/interactive-map"_s);
  // The sign-in decision stays the one the router was built with.
  current = {false, {}};
  router.go(u"/lis/qc"_s);
  // Read from current, which is signed out by now, this would end on "/login".
  EXPECT_EQ(router.location(), u"/lis/qc"_s);
}

// No route, "/" and an empty text all mean the splash screen; another path is taken as it is.
TEST(RouteTable, StartsAtSplashUnlessThePlatformHandsInAnotherRoute) {
  EXPECT_EQ(initialLocationFor(std::nullopt), u"/splash"_s);
  EXPECT_EQ(initialLocationFor(u"/"_s), u"/splash"_s);
  EXPECT_EQ(initialLocationFor(u""_s), u"/splash"_s);
  EXPECT_EQ(initialLocationFor(u"/public/doctors/4"_s), u"/public/doctors/4"_s);

  EXPECT_EQ(makeRouter({false, {}})->location(), u"/splash"_s);
  // Taken literally, "/" would lead to the doctor's start path and skip the splash screen.
  EXPECT_EQ(makeRouter({true, u"DOCTOR"_s}, u"/"_s)->location(), u"/splash"_s);
  EXPECT_EQ(makeRouter({true, u"DOCTOR"_s}, u"/patients/p1"_s)->location(), u"/patients/p1"_s);
  // The start route passes through the redirects like any other location.
  EXPECT_EQ(makeRouter({false, {}}, u"/patients/p1"_s)->location(), u"/login"_s);
}

}  // namespace
}  // namespace hc
