// The notification centre and the bell, driven as a user would: through the
// navigator, with the list served by a loopback server; and screenshots of
// the centre with read and unread rows in both languages.

#include "shell/notifications/ui/notification_centre_screen.h"

#include "core/notifications/notification_fixture.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/ui/navigator_host.h"
#include "shell/notifications/notification_screens.h"
#include "shell/notifications/ui/notification_bell.h"
#include "shell/notifications/ui/notification_card.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/separated_list_view.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/test_output.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::notificationMap;
using test::Reply;
using test::ServerJson;
using test::waitUntil;

// Two of the four rows are unread, ids 1 and 2, which is the count the tests start from. The rows
// cover the pairs that matter on a tap: 1 is unread with a link, 2 unread without, 3 read with a
// link, 4 read without. The type of row 4 is in lower case and has to be shown as INFO.
ServerJson sampleList() {
  return ServerJson::array({
      notificationMap(1, "CRITICAL", "ICU: Bed 4 oxygen saturation below 88%", false,
                      "/ar/clinic/doctor/workspace/12", "2026-01-15T08:57:00Z"),
      notificationMap(2, "WARNING", "Pharmacy: Amoxicillin stock is running low", false, nullptr,
                      "2026-01-15T06:40:00Z"),
      notificationMap(3, "SUCCESS", "Billing: Invoice INV-2231 was paid in full", true,
                      "/reception/dashboard", "2026-01-13T09:00:00Z"),
      notificationMap(4, "info", "Lab: CBC results for Amal Saleh are ready", true, nullptr,
                      "2025-12-30T10:15:00Z"),
  });
}

class NotificationCentreScreenTest : public test::WidgetTest, public test::NotificationFixture {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    registerNotificationScreens(registry);
    // The router's redirects are in force, and the tests follow links into both the doctor and the
    // reception pages, so the signed-in role has to be one that may open them all.
    router = std::make_unique<Router>(appRouterConfig({{true, u"SUPERUSER"_s}, {}, std::nullopt}));
  }
  void TearDown() override {
    // Let the marks and reloads a tap started come back before the server goes.
    if (installed) {
      // The pointer is null when the test installed no notifier through this fixture or when that
      // notifier is already deleted; there is nothing to wait for then.
      EXPECT_TRUE(waitUntil([this] { return installed->callsInProgress() == 0; }));
    }
    testing::installNotificationCentre(nullptr);
    WidgetTest::TearDown();
  }

  // The application's notifier, over the loopback server; waits for its first list.
  NotificationCentreNotifier& installCentre(std::size_t expectedItems) {
    // The notifier loads its list without being asked, so the server's reply must be set up before
    // this call. The wait compares the number of items, so expectedItems counts read and unread
    // rows together; 0 could match before the first answer.
    testing::installNotificationCentre(makeNotifier());
    NotificationCentreNotifier& centre = notificationCentre();
    installed = &centre;
    EXPECT_TRUE(waitUntil([&] { return centre.state().items.size() == expectedItems; }));
    return centre;
  }

  // Cards are named after the notification's id, not their place in the list. The result is null
  // when there is no card for that id.
  static NotificationCard* card(QWidget* screen, int id) {
    return screen->findChild<NotificationCard*>(u"notificationCard_%1"_s.arg(id));
  }
  // The page of the body shown now (the list inside its pull to refresh).
  static QString shownBody(QWidget* screen) {
    QWidget* shown = screen->findChild<QStackedWidget*>()->currentWidget();
    if (auto* pull = qobject_cast<PullToRefresh*>(shown)) shown = pull->area();
    return shown->objectName();
  }

  // The application's clock is the fixture's for the whole test, which keeps the shown ages
  // stable: the row stamped 08:57 reads as three minutes old.
  test::ScopedAppClock scopedClock{clock};
  QPointer<NotificationCentreNotifier> installed;
  ScreenRegistry registry;
  std::unique_ptr<Router> router;
};

TEST_F(NotificationCentreScreenTest, BellCountsUnreadAndOpensTheCentre) {
  serveList(sampleList());
  NotificationCentreNotifier& centre = installCentre(4);
  NavigatorHost host(*router, registry);
  host.resize(900, 700);
  host.show();
  // Kept for two later checks: the bell must leave this page underneath the centre, and Back must
  // return to it.
  const QString home = router->location();

  // The bell is given no notifier of its own here and shows the installed one, so installCentre()
  // has to come first.
  NotificationBell bell(*router);
  EXPECT_EQ(bell.unreadCount(), 2);
  EXPECT_EQ(bell.badgeText(), u"2"_s);
  EXPECT_EQ(bell.toolTip(), u"Notifications / الإشعارات"_s);
  EXPECT_TRUE(centre.isPolling());

  bell.click();
  EXPECT_EQ(router->location(), u"/notifications"_s);
  EXPECT_EQ(router->pages().front().state.path, home) << "pushed over the page it came from";
  auto* screen = qobject_cast<NotificationCentreScreen*>(host.currentPageWidget());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(shownBody(screen), u"notificationList"_s);

  // Back returns to the page below.
  screen->findChild<QToolButton*>(u"backButton"_s)->click();
  EXPECT_EQ(router->location(), home);
}

TEST_F(NotificationCentreScreenTest, BadgeTextAt99And100) {
  auto many = [](int unread) {
    ServerJson items = ServerJson::array();
    for (int i = 1; i <= unread; ++i) items.push_back(notificationMap(i, "INFO", "m", false));
    // The extra read row must not be counted, and its id 1000 stays clear of the ids 1 to 100. So
    // many(99) has 100 items but 99 unread, the last number shown in full, and many(100) turns
    // into 99+.
    items.push_back(notificationMap(1000, "INFO", "read", true));
    return items;
  };
  serveList(many(99));
  NotificationCentreNotifier& centre = installCentre(100);
  NotificationBell bell(*router);
  EXPECT_EQ(bell.badgeText(), u"99"_s);

  serveList(many(100));
  // The bell follows the notifier, so awaiting the reload is enough to change the badge; nothing
  // is called on the bell itself.
  test::await(centre.load());
  EXPECT_EQ(bell.badgeText(), u"99+"_s);

  serveList(ServerJson::array());
  test::await(centre.load());
  EXPECT_EQ(bell.badgeText(), QString());
  EXPECT_EQ(bell.unreadCount(), 0);
}

TEST_F(NotificationCentreScreenTest, TappingACardMarksItReadAndOpensItsLink) {
  serveList(sampleList());
  // Replies are set up for rows 1 and 2. Row 3 is read already, and the end of the test checks
  // that no mark is sent for it.
  server.on("POST", "/api/notifications/1/read/", Reply::success(nullptr));
  server.on("POST", "/api/notifications/2/read/", Reply::success(nullptr));
  NotificationCentreNotifier& centre = installCentre(4);
  NavigatorHost host(*router, registry);
  host.resize(900, 700);
  host.show();
  router->push(u"/notifications"_s);
  auto* screen = qobject_cast<NotificationCentreScreen*>(host.currentPageWidget());
  ASSERT_NE(screen, nullptr);

  NotificationCard* critical = card(screen, 1);
  ASSERT_NE(critical, nullptr);
  EXPECT_TRUE(critical->showsArrow());
  EXPECT_FALSE(card(screen, 2)->showsArrow());
  // The border tells the two kinds apart: 1.5 for the unread row 1 and 1.0 for the read row 3.
  EXPECT_DOUBLE_EQ(critical->borderWidth(), 1.5);
  EXPECT_DOUBLE_EQ(card(screen, 3)->borderWidth(), 1.0);
  EXPECT_EQ(critical->findChild<QLabel*>(u"notificationType"_s)->text(), u"CRITICAL"_s);
  EXPECT_EQ(card(screen, 4)->findChild<QLabel*>(u"notificationType"_s)->text(), u"INFO"_s);
  EXPECT_EQ(critical->findChild<QLabel*>(u"notificationTime"_s)->text(), u"منذ 3 دقائق"_s);
  EXPECT_TRUE(critical->findChild<QLabel*>(u"notificationMessage"_s)
                  ->text()
                  .contains(u"Bed 4 oxygen saturation below 88%"_s))
      << "the title is not shown, the message is";

  QTest::mouseClick(critical, Qt::LeftButton);
  // Checked straight after the click: the count drops from 2 to 1 at once, without waiting for the
  // server's answer.
  EXPECT_EQ(centre.state().unreadCount, 1);
  // The link was /ar/clinic/doctor/workspace/12. The language and facility segments in front must
  // be gone before the router gets it.
  EXPECT_EQ(router->location(), u"/doctor/workspace/12"_s);
  EXPECT_EQ(router->pages().size(), 3u) << "pushed on top of the centre";
  // The two requests are the first list and the mark for row 1.
  ASSERT_TRUE(server.waitForRequests(2));
  EXPECT_EQ(server.received("POST", "/api/notifications/1/read/").size(), 1);

  // A card without a link only marks read; a read card with a link only opens.
  router->pop();
  // The screen is looked up again instead of using the old pointer, since the navigator may show a
  // newly built page after the pop.
  screen = qobject_cast<NotificationCentreScreen*>(host.currentPageWidget());
  QTest::mouseClick(card(screen, 2), Qt::LeftButton);
  EXPECT_EQ(router->location(), u"/notifications"_s);
  EXPECT_EQ(centre.state().unreadCount, 0);
  // Return on a focused card must act like a click. Row 3 links to /reception/dashboard, and the
  // router ends at /reception/queue.
  card(screen, 3)->setFocus();
  QTest::keyClick(card(screen, 3), Qt::Key_Return);
  EXPECT_EQ(router->location(), u"/reception/queue"_s);
  // The first list and the marks for rows 1 and 2 make three requests.
  ASSERT_TRUE(server.waitForRequests(3));
  EXPECT_EQ(server.received("POST", "/api/notifications/2/read/").size(), 1);
  EXPECT_TRUE(server.received("POST", "/api/notifications/3/read/").isEmpty());
}

TEST_F(NotificationCentreScreenTest, MarkAllReadShowsOnlyWhileSomethingIsUnread) {
  serveList(sampleList());
  server.on("POST", "/api/notifications/", Reply::success(nullptr));
  NotificationCentreNotifier& centre = installCentre(4);
  // The screen stands alone without a navigator host, as marking everything read does not change
  // the page.
  NotificationCentreScreen screen(*router);
  screen.resize(700, 600);
  screen.show();
  auto* markAll = screen.findChild<QToolButton*>(u"markAllReadButton"_s);
  ASSERT_NE(markAll, nullptr);
  EXPECT_TRUE(markAll->isVisible());
  EXPECT_EQ(markAll->text(), u"قراءة الكل"_s);
  setLanguage("en");
  EXPECT_EQ(markAll->text(), u"Mark all read"_s);
  EXPECT_EQ(screen.findChild<QLabel*>(u"notificationTitle"_s)->text(), u"Notifications & Alerts"_s);

  markAll->click();
  // As with a single card, the count falls at once and the button goes with it. The request is
  // checked afterwards, as the second one after the first list.
  EXPECT_EQ(centre.state().unreadCount, 0);
  EXPECT_FALSE(markAll->isVisible());
  ASSERT_TRUE(server.waitForRequests(2));
  EXPECT_EQ(server.received("POST", "/api/notifications/")[0].body,
            R"({"action":"mark_all_read"})");
}

TEST_F(NotificationCentreScreenTest, LoadingEmptyAndRefresh) {
  // The answer is held back for 100 ms so that the loading page can be seen first. installCentre()
  // would not do here, because it waits for the list before it returns.
  server.on("GET", "/api/notifications/",
            Reply::success(ServerJson::array()).after(std::chrono::milliseconds(100)));
  testing::installNotificationCentre(makeNotifier());
  installed = &notificationCentre();
  NotificationCentreScreen screen(*router);
  screen.resize(600, 500);
  screen.show();
  EXPECT_EQ(shownBody(&screen), u"notificationLoading"_s);
  ASSERT_TRUE(waitUntil([&] { return shownBody(&screen) == u"notificationEmpty"_s; }));
  EXPECT_EQ(screen.findChild<QLabel*>(u"notificationEmptyText"_s)->text(),
            u"لا توجد إشعارات جديدة حالياً."_s);
  setLanguage("en");
  EXPECT_EQ(screen.findChild<QLabel*>(u"notificationEmptyText"_s)->text(),
            u"No notifications found."_s);

  // With no rows to keep on show, a refresh goes back to the loading page and asks for the list a
  // second time.
  QTest::keyClick(&screen, Qt::Key_F5);
  EXPECT_EQ(shownBody(&screen), u"notificationLoading"_s);
  ASSERT_TRUE(server.waitForRequests(2));
  EXPECT_EQ(listRequests(), 2);
}

TEST_F(NotificationCentreScreenTest, ScreenshotsWithReadAndUnreadRows) {
  serveList(sampleList());
  installCentre(4);
  // The theme is applied to the whole application, which later tests share, so the palette and
  // font are saved here and put back at the end, along with the style sheet and the theme.
  const QPalette savedPalette = QApplication::palette();
  const QFont savedFont = QApplication::font();
  AppTheme::instance().setBrightness(Brightness::light);
  applyThemeToApplication(currentTheme());

  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    NotificationCentreScreen screen(*router, nullptr, clock);
    // With the animation on, a picture taken after one pass of the event loop could catch the rows
    // half-way through their entry.
    screen.findChild<SeparatedListView*>()->setEntryAnimationEnabled(false);
    screen.resize(720, 640);
    screen.show();
    QCoreApplication::processEvents();
    const QString path = test::saveScreenshot(
        screen, u"notifications"_s, u"notification_centre_%1"_s.arg(QLatin1String(language)));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(screen.layoutDirection(),
              QLatin1String(language) == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
  }

  // The bell on an app bar: none, a few and many unread.
  QWidget bar;
  bar.setAutoFillBackground(true);
  QPalette palette = bar.palette();
  palette.setColor(QPalette::Window, NotificationCentreScreen::barColor());
  bar.setPalette(palette);
  auto* row = new QHBoxLayout(&bar);
  // Each bell gets a notifier of its own, as the three have to show different counts in the same
  // picture. The vector owns them while the bar is drawn.
  std::vector<std::unique_ptr<NotificationCentreNotifier>> centres;
  // The badges to expect are none for 0, the plain number for 7 and 99+ for 120.
  for (int unread : {0, 7, 120}) {
    ServerJson items = ServerJson::array();
    for (int i = 0; i < unread; ++i) items.push_back(notificationMap(i + 1, "INFO", "m", false));
    serveList(items);
    centres.push_back(makeNotifier());
    NotificationCentreNotifier* centre = centres.back().get();
    // The wait is on isLoading and not on the number of items, because in the first round an empty
    // list is also the right answer.
    ASSERT_TRUE(waitUntil([&] { return !centre->state().isLoading; }));
    ASSERT_EQ(centre->state().unreadCount, unread);
    row->addWidget(new NotificationBell(*router, centre, &bar));
  }
  bar.resize(200, 56);
  bar.show();
  test::saveScreenshot(bar, u"notifications"_s, u"notification_bell"_s);

  qApp->setStyleSheet(QString());
  QApplication::setPalette(savedPalette);
  QApplication::setFont(savedFont);
  hc::testing::resetAppTheme();
}

}  // namespace
}  // namespace hc
