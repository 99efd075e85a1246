/*
 * Drives a real router and a host widget together and checks which page the user ends up seeing. A
 * navigation call changes the router's page; the host then builds the screen from a registered
 * factory, or shows a placeholder when none is registered, and an error page when the factory
 * fails. Factories are registered before the host is built, because showing the first page may
 * already run one. Pages that were left are removed by deferred deletion, so tests flush those
 * events before they count or check what remains.
 */
#include "shell/navigation/ui/navigator_host.h"
#include "core/errors.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/ui/router_pages.h"
#include "support/log_capture.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// deleteLater only posts an event, and these tests do not return to an event loop that would
// handle it. Passing nullptr delivers the pending deletions for all receivers at once.
void flushDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A missing page or label gives an empty string, so a text check fails with a message instead of
// crashing on a null pointer.
QString labelText(QWidget* page, const QString& name) {
  auto* label = page ? page->findChild<QLabel*>(name) : nullptr;
  return label ? label->text() : QString();
}

// The screen a placeholder stands for (its accessible name), or nothing.
QString placeholderName(QWidget* page) {
  auto* placeholder = qobject_cast<ScreenPlaceholderPage*>(page);
  return placeholder ? placeholder->accessibleName() : QString();
}

// The widget the user sees: the host's current widget, or the page shown in
// the shell slot when the host shows the slot.
QWidget* visiblePage(NavigatorHost& host) {
  // isVisible is true only when the parents are shown as well, so a test has to call host.show()
  // before it uses this helper.
  QWidget* page = host.currentPageWidget();
  return page && page->isVisible() ? page : nullptr;
}

class NavigatorHostTest : public ::testing::Test {
 protected:
  // Tests keep the returned router in a local declared before the host. Locals are destroyed in
  // reverse order, so the host goes first and does not outlive the router it was given.
  std::unique_ptr<Router> makeRouter(AuthRedirectInput auth) {
    return std::make_unique<Router>(appRouterConfig({std::move(auth), {}, std::nullopt}));
  }

  // GoogleTest builds a new fixture object for each test, so a factory registered in one test is
  // not there in the next.
  ScreenRegistry registry;
};

// Needs two routers because the redirect rule sends a signed-in user away from the sign-in pages,
// which would then never open. The registry stays empty, so the pages appear as placeholders that
// carry the expected screen name.
TEST_F(NavigatorHostTest, EveryRouteOfTheTableOpensAPage) {
  auto signedIn = makeRouter({true, u"SUPERUSER"_s});
  auto signedOut = makeRouter({false, {}});
  NavigatorHost inHost(*signedIn, registry);
  NavigatorHost outHost(*signedOut, registry);
  inHost.resize(800, 600);
  outHost.resize(800, 600);
  inHost.show();
  outHost.show();

  int opened = 0;
  for (const Route& route : signedIn->routes()) {
    QString path = route.pattern.text();
    // Fills in route parameters to get a path that can be opened: a segment such as ":id" becomes
    // "7", which also suits parameters read as integers.
    path.replace(QRegularExpression(u":[A-Za-z]+"_s), u"7"_s);
    // The sign-in pages are opened signed out; everything else signed in.
    const bool signInPage = isSignInPage(path);
    Router& router = signInPage ? *signedOut : *signedIn;
    NavigatorHost& host = signInPage ? outHost : inHost;
    router.go(path);

    const Page& page = router.currentPage();
    // Must stop here on another page kind, since page.route is dereferenced just below.
    ASSERT_EQ(page.kind, PageKind::screen) << path.toStdString();
    // "/" has no screen: it opens the role's start page.
    const QString expected = route.screen.isEmpty() ? u"RoleHomeScreen"_s : route.screen;
    EXPECT_EQ(page.route->screen, expected) << path.toStdString();

    QWidget* shown = visiblePage(host);
    ASSERT_NE(shown, nullptr) << path.toStdString();
    auto* placeholder = qobject_cast<ScreenPlaceholderPage*>(shown);
    ASSERT_NE(placeholder, nullptr) << path.toStdString();
    EXPECT_EQ(placeholder->screenName(), expected);
    EXPECT_EQ(placeholder->accessibleName(), expected);
    // Compared with the router's location and not with path, because opening "/" moves on to the
    // role's start page and the two then differ.
    EXPECT_EQ(placeholder->accessibleDescription(), router.location());
    // Shell routes sit in the shell slot, top-level routes fill the host.
    EXPECT_EQ(shown->parentWidget() == host.shellSlot(), page.inShell()) << path.toStdString();
    ++opened;
  }
  // Guards the loop itself: a route missing from the table would otherwise just mean fewer passes
  // and no failure.
  EXPECT_EQ(opened, kTopLevelRouteCount + kShellRouteCount);
  // The pages that were left are gone once deferred deletions ran.
  flushDeletes();
  // The search is recursive and so includes the shell slot. One placeholder may remain, the page
  // now shown; more would mean that left pages pile up.
  EXPECT_EQ(inHost.findChildren<ScreenPlaceholderPage*>().size(), 1);
}

TEST_F(NavigatorHostTest, PlaceholderSaysTheScreenIsNotAvailableInBothLanguages) {
  auto router = makeRouter({true, u"DOCTOR"_s});
  NavigatorHost host(*router, registry);
  host.resize(800, 600);
  host.show();
  router->go(u"/doctor/dashboard"_s);
  // Pushing on top of the page opened by go() leaves something to return to, which is why this
  // placeholder has a back button and the one below it has none.
  router->push(u"/lis/qc"_s);
  QWidget* page = visiblePage(host);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), u"screenPlaceholder"_s);
  const QString message = labelText(page, u"placeholderMessage"_s);
  EXPECT_TRUE(message.contains(u"هذه الشاشة غير متاحة في هذا الإصدار."_s));
  EXPECT_TRUE(message.contains(u"This screen is not available in this version."_s));
  // The user reads the message only: no class name, no route path.
  for (const QLabel* label : page->findChildren<QLabel*>()) {
    // The class name and the path are exposed through the accessible name and description, so the
    // visible labels are searched for them.
    EXPECT_FALSE(label->text().contains(u"QcScreen"_s)) << label->text().toStdString();
    EXPECT_FALSE(label->text().contains(u"/lis/qc"_s)) << label->text().toStdString();
  }
  test::saveScreenshot(host, u"navigation"_s, u"screen_placeholder"_s);

  // The pushed placeholder closes back to the page below.
  auto* back = page->findChild<QPushButton*>(u"placeholderBack"_s);
  ASSERT_NE(back, nullptr);
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_EQ(router->location(), u"/doctor/dashboard"_s);
  EXPECT_EQ(placeholderName(visiblePage(host)), u"DoctorDashboardScreen"_s);
  EXPECT_EQ(visiblePage(host)->findChild<QPushButton*>(u"placeholderBack"_s), nullptr);
  flushDeletes();
}

// Follows one page through a push and a pop: it is hidden, not destroyed, and the value handed to
// pop() reaches the callback given to push().
TEST_F(NavigatorHostTest, RegisteredScreensGetTheirArgumentsAndKeepTheirStateUnderAPush) {
  std::vector<QVariant> results;
  registry.add(u"ClinicalWorkspaceScreen"_s, [&](const ScreenContext& context) {
    auto* label =
        new QLabel(u"appointment %1"_s.arg(context.arguments().integer(u"appointmentId"_s)));
    label->setObjectName(u"workspace"_s);
    return label;
  });
  registry.add(u"OperativeReportScreen"_s, [](const ScreenContext& context) {
    auto* button = new QPushButton(context.arguments().text(u"caseName"_s));
    button->setObjectName(u"finishReport"_s);
    // The click handler runs long after the factory has returned, so it keeps the router's address
    // and not the context, which was only lent by reference.
    Router* router = &context.router;
    QObject::connect(button, &QPushButton::clicked, button, [router] { router->pop(u"signed"_s); });
    return button;
  });

  auto router = makeRouter({true, u"SURGEON"_s});
  NavigatorHost host(*router, registry);
  host.resize(800, 600);
  host.show();
  router->go(u"/doctor/workspace/abc"_s);
  QPointer<QWidget> workspace = visiblePage(host);
  ASSERT_NE(workspace, nullptr);
  EXPECT_EQ(workspace->objectName(), u"workspace"_s);
  // The path holds "abc" where a number is expected; the argument is present but not numeric, and
  // integer() gives 0 instead of failing.
  EXPECT_EQ(qobject_cast<QLabel*>(workspace.data())->text(), u"appointment 0"_s);

  router->push(u"/doctor/surgeries/4/operative-report"_s,
               QVariantMap{{u"caseName"_s, u"Appendectomy"_s}},
               [&](const QVariant& result) { results.push_back(result); });
  auto* finish = qobject_cast<QPushButton*>(visiblePage(host));
  ASSERT_NE(finish, nullptr);
  EXPECT_EQ(finish->text(), u"Appendectomy"_s);
  EXPECT_FALSE(workspace->isVisible());

  // The page closes itself from its own click handler.
  QPointer<QWidget> closed = finish;
  // The click pops the page while its button is still emitting clicked. Deleting the button at
  // once would destroy the sender inside its own signal, so the deletion has to wait for
  // flushDeletes().
  QTest::mouseClick(finish, Qt::LeftButton);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0], QVariant(u"signed"_s));
  EXPECT_EQ(visiblePage(host), workspace.data());  // the same widget, not a new one
  flushDeletes();
  EXPECT_TRUE(closed.isNull());
}

// Covers two ways to fail, an argument that does not exist and a null widget. Both end on the same
// error page, and its detail text tells them apart.
TEST_F(NavigatorHostTest, AFailingFactoryShowsTheErrorPageAndIsReported) {
  registry.add(u"QcScreen"_s, [](const ScreenContext& context) -> QWidget* {
    context.arguments().integer(u"noSuchArgument"_s);  // the route passes no such value
    return new QWidget();
  });
  registry.add(u"AnalyzerScreen"_s, [](const ScreenContext&) -> QWidget* { return nullptr; });
  // Has to exist before the first navigation, because the error is logged while the factory runs.
  test::LogCapture log;
  auto router = makeRouter({true, u"LAB_TECH"_s});
  NavigatorHost host(*router, registry);
  host.show();

  router->go(u"/lis/qc"_s);
  QWidget* page = visiblePage(host);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), u"routerErrorPage"_s);
  EXPECT_TRUE(labelText(page, u"routerDetail"_s).contains(u"noSuchArgument"_s));
  EXPECT_FALSE(log.messages(LogLevel::error).isEmpty());

  router->go(u"/lis/analyzers"_s);
  EXPECT_EQ(visiblePage(host)->objectName(), u"routerErrorPage"_s);
  EXPECT_TRUE(labelText(visiblePage(host), u"routerDetail"_s).contains(u"no widget"_s));
  flushDeletes();
}

// An unknown path does not throw; it opens a page that repeats the requested path and has a button
// to the role's start page, /hospital/interactive-map for a NURSE.
TEST_F(NavigatorHostTest, NotFoundAndRedirectErrorPagesOfferTheWayHome) {
  auto router = makeRouter({true, u"NURSE"_s});
  NavigatorHost host(*router, registry);
  host.show();
  router->go(u"/no/such/page"_s);
  QWidget* page = visiblePage(host);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), u"notFoundPage"_s);
  EXPECT_EQ(labelText(page, u"routerLocation"_s), u"/no/such/page"_s);
  EXPECT_TRUE(labelText(page, u"routerMessage"_s).contains(u"Page not found"_s));
  test::saveScreenshot(host, u"navigation"_s, u"not_found"_s);

  QTest::mouseClick(page->findChild<QPushButton*>(u"routerHome"_s), Qt::LeftButton);
  EXPECT_EQ(router->location(), u"/hospital/interactive-map"_s);
  EXPECT_EQ(placeholderName(visiblePage(host)), u"WardMapScreen"_s);
  flushDeletes();
}

TEST_F(NavigatorHostTest, AFactoryThatNavigatesWhileBuiltEndsOnTheNewPage) {
  // The splash screen may hand over at once; the host then shows "/".
  registry.add(u"SplashBootScreen"_s, [](const ScreenContext& context) {
    // Navigates from inside the factory, so the label returned next belongs to a page that has
    // already been left, and the host must not show it over the new one.
    context.router.go(context.arguments().text(u"nextLocation"_s));
    return new QLabel(u"splash"_s);
  });
  auto router = makeRouter({true, u"PATIENT"_s});
  NavigatorHost host(*router, registry);
  host.show();
  EXPECT_EQ(router->location(), u"/patient/dashboard"_s);
  QWidget* page = visiblePage(host);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(placeholderName(page), u"PatientDashboardScreen"_s);
  flushDeletes();
  // Looks at direct children only, because the placeholder page has labels of its own further
  // down. A count of 0 shows that the late splash label was removed and not left behind in the
  // host.
  EXPECT_EQ(host.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size(), 0);
}

// The refused call leaves the first registration in place. Replacing it silently would make the
// screen shown depend on the order of registration. Looking up an unregistered name gives null and
// does not throw.
TEST(ScreenRegistry, RefusesASecondFactoryForOneScreen) {
  ScreenRegistry registry;
  registry.add(u"QcScreen"_s, [](const ScreenContext&) { return new QWidget(); });
  EXPECT_THROW(registry.add(u"QcScreen"_s, [](const ScreenContext&) { return new QWidget(); }),
               StateError);
  EXPECT_TRUE(registry.contains(u"QcScreen"_s));
  EXPECT_EQ(registry.find(u"AnalyzerScreen"_s), nullptr);
}

}  // namespace
}  // namespace hc
