// The notification list: its loads, the minute poll and its end after
// sign-out, marking read on the screen first and on the server then.

#include "core/notifications/notification_centre_notifier.h"

#include "core/notifications/notification_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::await;
using test::notificationMap;
using test::Reply;
using test::ServerJson;
using test::waitUntil;

// Runs the real notifier and API client against a loopback server, with a fake clock in place of
// the minute timer. A notifier asks for the list as soon as it is made, so each test sets the
// server's answers first and then waits for the first list. From there a test advances the clock,
// ends the session or marks items, and compares the notifier's state with the requests the server
// received. Answers arrive through the event loop, which is why state that depends on them is read
// after waitUntil or await.
class NotificationCentreNotifierTest : public ::testing::Test, public test::NotificationFixture {
 protected:
  // Two unread items and one read, so the unread count starts at 2. The titles are sent empty,
  // which makes "Lab: CBC ready" show up with the title "Lab".
  void serveThree() {
    serveList(ServerJson::array({notificationMap(1, "INFO", "Lab: CBC ready", false),
                                 notificationMap(2, "warning", "Stock low", false, "/x"),
                                 notificationMap(3, "SUCCESS", "Paid", true)}));
  }
};

TEST_F(NotificationCentreNotifierTest, CreationLoadsTheListAndCountsUnread) {
  serveThree();
  auto notifier = makeNotifier();
  // Checked before the event loop runs again, while the first answer cannot have been handled yet.
  EXPECT_TRUE(notifier->state().isLoading);
  EXPECT_TRUE(notifier->isPolling());
  ASSERT_TRUE(waitUntil([&] { return notifier->state().items.size() == 3; }));

  const NotificationCentreState& state = notifier->state();
  EXPECT_FALSE(state.isLoading);
  EXPECT_EQ(state.unreadCount, 2);
  EXPECT_EQ(state.items[0].title, u"Lab"_s);
  EXPECT_EQ(state.items[1].type, u"WARNING"_s);
  const auto requests = server.received("GET", "/api/notifications/");
  // Exactly one request: starting the poll and loading at creation do not each send their own.
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer access-1");
}

TEST_F(NotificationCentreNotifierTest, PollsEachMinuteSilentlyAndStopsWhenTheTokenIsGone) {
  // Each answer carries its own number, so waiting for "list 2" proves that the poll's answer
  // reached the state.
  serveCountingList();
  auto notifier = makeNotifier();
  ASSERT_TRUE(waitUntil([&] { return firstMessage(*notifier) == u"list 1"; }));

  std::vector<bool> loadingSeen;
  // Connected only after the first load, which does show as loading, so just the polls are
  // recorded.
  QObject::connect(notifier.get(), &NotificationCentreNotifier::stateChanged, notifier.get(),
                   [&](const NotificationCentreState& s) { loadingSeen.push_back(s.isLoading); });
  // 59 seconds must not send anything; the one second after it completes the minute.
  clock.advance(59s);
  QCoreApplication::processEvents();
  EXPECT_EQ(listRequests(), 1);
  clock.advance(1s);
  ASSERT_TRUE(waitUntil([&] { return firstMessage(*notifier) == u"list 2"; }));
  clock.advance(60s);
  ASSERT_TRUE(waitUntil([&] { return firstMessage(*notifier) == u"list 3"; }));
  EXPECT_EQ(std::count(loadingSeen.begin(), loadingSeen.end(), true), 0) << "polls are silent";

  // Signed out elsewhere (no session event reached this notifier): the next
  // tick finds no token and the poll stops.
  storage->values.remove(session_keys::accessToken);
  // This tick sends no request, so the total stays at 3: the first load and two polls.
  clock.advance(60s);
  ASSERT_TRUE(waitUntil([&] { return !notifier->isPolling(); }));
  clock.advance(10min);
  QCoreApplication::processEvents();
  EXPECT_EQ(listRequests(), 3);
}

TEST_F(NotificationCentreNotifierTest, SignOutStopsAtOnceForgetsTheListAndASessionRestarts) {
  serveThree();
  auto notifier = makeNotifier();
  ASSERT_TRUE(waitUntil([&] { return notifier->state().items.size() == 3; }));

  await(session.clearSession());
  EXPECT_FALSE(notifier->isPolling());
  // Equal to a fresh state, so neither the items nor the unread count of the user who left remain.
  EXPECT_EQ(notifier->state(), NotificationCentreState{});
  clock.advance(5min);
  QCoreApplication::processEvents();
  EXPECT_EQ(listRequests(), 1);

  // The next user signs in and a bell shows: the poll starts again.
  storage->values.insert(session_keys::accessToken, u"access-2"_s);
  // The clock is not moved after this call, so the second request comes from starting the poll and
  // not from a tick.
  notifier->startPolling();
  EXPECT_TRUE(notifier->isPolling());
  ASSERT_TRUE(
      waitUntil([&] { return listRequests() == 2 && notifier->state().items.size() == 3; }));
  // Index 1 is the request after the new sign-in; it carries the new token although notifier and
  // client are the same objects.
  EXPECT_EQ(server.received("GET", "/api/notifications/")[1].header("Authorization"),
            "Bearer access-2");
}

TEST_F(NotificationCentreNotifierTest, AnswerArrivingAfterSignOutIsDropped) {
  server.on("GET", "/api/notifications/",
            Reply::success(ServerJson::array({notificationMap(1, "INFO", "old user", false)}))
                .after(150ms));
  auto notifier = makeNotifier();
  // The request must have reached the server before the sign-out, and the 150 ms delay keeps its
  // answer on the way. Otherwise the test would not cover a late answer.
  ASSERT_TRUE(server.waitForRequests(1));
  await(session.clearSession());
  // Long enough for the delayed answer to arrive and be handled.
  waitUntil([] { return false; }, 400ms);
  EXPECT_TRUE(notifier->state().items.empty());
  EXPECT_FALSE(notifier->state().isLoading);
}

TEST_F(NotificationCentreNotifierTest, MarkReadChangesTheListAtOnceThenTellsTheServer) {
  serveThree();
  server.on("POST", "/api/notifications/2/read/", Reply::success(nullptr));
  server.on("POST", "/api/notifications/3/read/", Reply::success(nullptr));
  auto notifier = makeNotifier();
  ASSERT_TRUE(waitUntil([&] { return notifier->state().items.size() == 3; }));

  // The task is kept without awaiting it, so the next checks see the state as it is before the
  // server's answer is handled.
  auto task = notifier->markRead(2);
  EXPECT_TRUE(notifier->state().items[1].isRead) << "read before the server answers";
  EXPECT_EQ(notifier->state().items[1].message, u"Stock low"_s);
  EXPECT_EQ(notifier->state().unreadCount, 1);
  await(std::move(task));

  const auto posts = server.received("POST", "/api/notifications/2/read/");
  ASSERT_EQ(posts.size(), 1);
  EXPECT_EQ(posts[0].signatureValid, std::optional<bool>(true));
  // An accepted mark does not reload the list; the one request is still the first load.
  EXPECT_EQ(listRequests(), 1);

  // Marking an item that is read already takes nothing off the count.
  await(notifier->markRead(3));
  // Item 3 came from the server as read, so the count stays at the 1 left by marking item 2.
  EXPECT_EQ(notifier->state().unreadCount, 1);
}

TEST_F(NotificationCentreNotifierTest, RefusedMarkReadReloadsTheList) {
  serveThree();
  server.on("POST", "/api/notifications/1/read/", Reply::error(500, u"down"_s));
  auto notifier = makeNotifier();
  ASSERT_TRUE(waitUntil([&] { return notifier->state().items.size() == 3; }));

  await(notifier->markRead(1));
  // The refused POST leads to a second load, and that answer still has item 1 as unread, which
  // brings the count back from 1 to 2.
  EXPECT_EQ(listRequests(), 2);
  EXPECT_FALSE(notifier->state().items[0].isRead) << "the server's list wins again";
  EXPECT_EQ(notifier->state().unreadCount, 2);
}

TEST_F(NotificationCentreNotifierTest, MarkAllReadClearsTheCountAndPostsTheAction) {
  serveThree();
  server.on("POST", "/api/notifications/", Reply::success(nullptr));
  auto notifier = makeNotifier();
  ASSERT_TRUE(waitUntil([&] { return notifier->state().items.size() == 3; }));

  auto task = notifier->markAllRead();
  EXPECT_EQ(notifier->state().unreadCount, 0);
  EXPECT_TRUE(std::all_of(notifier->state().items.begin(), notifier->state().items.end(),
                          [](const AppNotification& n) { return n.isRead; }));
  await(std::move(task));
  // This POST shares its path with the list's GET, so the method tells them apart and the body
  // names the action.
  const auto posts = server.received("POST", "/api/notifications/");
  ASSERT_EQ(posts.size(), 1);
  EXPECT_EQ(posts[0].body, R"({"action":"mark_all_read"})");
  EXPECT_EQ(listRequests(), 1);

  server.on("POST", "/api/notifications/", Reply::error(503, u"busy"_s));
  // The server's list never changed, so the reload after the refusal brings the two unread items
  // back.
  await(notifier->markAllRead());
  EXPECT_EQ(listRequests(), 2);
  EXPECT_EQ(notifier->state().unreadCount, 2);
}

TEST_F(NotificationCentreNotifierTest, FailedLoadKeepsTheListAndEndsLoading) {
  serveThree();
  auto notifier = makeNotifier();
  ASSERT_TRUE(waitUntil([&] { return notifier->state().items.size() == 3; }));

  test::LogCapture log;
  server.on("GET", "/api/notifications/", Reply::error(500, u"down"_s));
  // The failure ends in the log and in the state; awaiting the load does not throw.
  await(notifier->load());
  EXPECT_FALSE(notifier->state().isLoading);
  EXPECT_EQ(notifier->state().items.size(), 3u);
  EXPECT_EQ(notifier->state().unreadCount, 2);
  EXPECT_TRUE(log.contains(LogLevel::warning, u"Failed to load notifications"_s));

  // A list with something that is not a notification fails as a whole.
  server.on("GET", "/api/notifications/", Reply::success(ServerJson::array({1, 2})));
  // The reply itself succeeds here and only its items are wrong, yet the three items loaded
  // earlier stay.
  await(notifier->load());
  EXPECT_EQ(notifier->state().items.size(), 3u);
}

}  // namespace
}  // namespace hc
