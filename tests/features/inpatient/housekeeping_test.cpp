// The housekeeping board over the loopback server, real cache boxes and a
// recording outbox: a bed marked clean offline (off the list and the cache,
// queued once with its body), online (posted with the same body, the list
// loaded again), refused (back on the board and in the cache, the server's
// message in red), task lists that do not replace the cache, and the local
// time a cleaning was asked for.

#include "ward_map_fixture.h"

#include "features/finance/state/hospital_operations_notifier.h"
#include "features/inpatient/ui/housekeeping_screen.h"

#include "core/offline/write_report.h"
#include "shell/widgets/ui/message_bar.h"

#include <QDateTime>
#include <QTimeZone>

#include "core/i18n/locale_notifier.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

const QString kTasksPath = u"/api/hospital/housekeeping/"_s;
// One bed number is a number and the other is text, so the titles cover both: "Bed 3" and "Bed
// A-3".
const Json kTask17{
    {"id", 17}, {"ward_name", "ICU"}, {"bed_number", 3}, {"requested_at", "2025-03-01T08:30:00Z"}};
const Json kTask18{{"id", 18},
                   {"ward_name", "General Ward A"},
                   {"bed_number", "A-3"},
                   {"requested_at", "2025-03-01T09:45:00Z"}};

// Drives the real screen over the operations notifier, reading the titles from the labels and the
// tasks from the stored box, so that what is shown and what is kept are checked apart.
class HousekeepingTest : public test::WardMapFixture {
 protected:
  void TearDown() override {
    // The screen was built on operations, a member of this fixture, and is deleted before it. The
    // pointer is null in a test that opened no screen.
    delete housekeeping.data();
    WardMapFixture::TearDown();
  }
  Json cachedTasks() {
    return storedValue(hospital_operations_cache::box, hospital_operations_cache::housekeepingTasks)
        .value_or(Json());
  }
  void openScreen() {
    housekeeping = new HousekeepingScreen(operations);
    housekeeping->resize(800, 600);
    housekeeping->show();
    // The request is waited for first, then the end of the load: before the request goes out,
    // isLoading may still be false. Offline there is no request to wait for.
    ASSERT_TRUE(test::waitUntil([this] { return loads() > 0 || offline; }));
    ASSERT_TRUE(test::waitUntil([this] { return !operations.state().isLoading; }));
    QCoreApplication::processEvents();
  }
  // Counts the list requests since the record was last cleared. Tests compare it with an earlier
  // count to detect a reload.
  qsizetype loads() const { return server.received("GET", kTasksPath).size(); }
  QStringList titles() const { return labelTexts(housekeeping, "housekeepingTaskTitle"); }

  HospitalOperationsNotifier operations{{.channel = channel()}};
  QPointer<HousekeepingScreen> housekeeping;
};

TEST_F(HousekeepingTest, OfflineMarkCleanLeavesListAndCacheAndQueuesItsBodyOnce) {
  server.on("GET", kTasksPath, Reply::success(Json::array({kTask17, kTask18})));
  openScreen();
  EXPECT_EQ(titles(), (QStringList{u"ICU - Bed 3"_s, u"General Ward A - Bed A-3"_s}));

  // Switched off only after the list was loaded, so screen and cache both hold the two tasks
  // before one is marked clean.
  offline = true;
  messages->clear();
  housekeeping->markClean(17);
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(titles(), QStringList{u"General Ward A - Bed A-3"_s});
  EXPECT_EQ(cachedTasks(), Json::array({kTask18}));
  EXPECT_EQ(messages->texts(), QStringList{write_texts::queued.pick(false)});
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, u"hospital/housekeeping/17/complete/"_s);
  EXPECT_EQ(outbox->writes[0].priority, 90);
  EXPECT_EQ(outbox->writes[0].payload["task_id"], 17);
  EXPECT_TRUE(outbox->writes[0].payload["offline_id"].is_string());
  // Gives a message that was wrongly repeated the chance to appear before they are counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(messages->shown.size(), 1u) << "shown once";
  // The text is cleared from the state after it is shown, so later state changes do not bring it
  // up again.
  EXPECT_FALSE(operations.state().message);
}

TEST_F(HousekeepingTest, OnlineMarkCleanPostsTheSameBodyAndARefusalPutsTheTaskBack) {
  server.on("GET", kTasksPath, Reply::success(Json::array({kTask17, kTask18})));
  openScreen();
  const QString completePath = u"/api/hospital/housekeeping/17/complete/"_s;
  // Refuses one attempt only; the second markClean below meets the lasting success reply.
  server.once("POST", completePath, Reply::error(400, u"Bed is occupied."_s));
  messages->clear();
  housekeeping->markClean(17);
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Bed is occupied."_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());
  // The order matters as well as the content: task 17 returns to the front, not to the end.
  EXPECT_EQ(titles(), (QStringList{u"ICU - Bed 3"_s, u"General Ward A - Bed A-3"_s}))
      << "back in its place";
  EXPECT_EQ(cachedTasks(), Json::array({kTask17, kTask18}));
  EXPECT_TRUE(outbox->writes.empty()) << "nothing queued";

  server.on("POST", completePath, Reply::success(Json::object()));
  // The server's list must lose task 17 before the success, or the reload that follows would bring
  // it back.
  server.on("GET", kTasksPath, Reply::success(Json::array({kTask18})));
  messages->clear();
  // Taken before the call, since the reload may start before the test gets control again.
  const qsizetype loadsBefore = loads();
  housekeeping->markClean(17);
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Bed sanitized and ready for admission."_s});
  const auto posts = server.received("POST", completePath);
  // The record was not cleared in between, so index 0 is the refused attempt and index 1 the
  // accepted one.
  ASSERT_EQ(posts.size(), 2);
  EXPECT_EQ(posts[1].json()["task_id"], 17);
  EXPECT_TRUE(posts[1].json()["offline_id"].is_string());
  // The message comes with the write; the reload that follows may still be on its way.
  EXPECT_TRUE(test::waitUntil([&] { return loads() == loadsBefore + 1; }))
      << "loaded again after the success";
  EXPECT_TRUE(
      test::waitUntil([&] { return titles() == QStringList{u"General Ward A - Bed A-3"_s}; }));
}

TEST_F(HousekeepingTest, ListRepliesThatDoNotReadShowTheCacheAndNoTasksSaysAllClean) {
  // Task 18 is put into the cache and not served, so its title can only come from there.
  putRows(hospital_operations_cache::box,
          {{hospital_operations_cache::housekeepingTasks, Json::array({kTask18})}});
  server.once("GET", kTasksPath, Reply::json(200, Json{{"status", "error"}, {"message", "Busy"}}));
  openScreen();
  EXPECT_EQ(titles(), QStringList{u"General Ward A - Bed A-3"_s});
  // Success, but the data is a map and not a list. The cached tasks must stay as they are.
  server.once("GET", kTasksPath, Reply::success(Json{{"id", 1}}));
  test::await(operations.loadHousekeeping());
  EXPECT_EQ(cachedTasks(), Json::array({kTask18})) << "data that is no list";

  // A list with one bad entry is still a list: the text is skipped, and task 17 replaces the
  // cached 18.
  server.once("GET", kTasksPath, Reply::success(Json::array({kTask17, "not a task"})));
  test::await(operations.loadHousekeeping());
  EXPECT_EQ(cachedTasks(), Json::array({kTask17}));

  // An empty list is a valid answer, unlike the refused and malformed ones above, so the board
  // empties and shows its text instead of the cached tasks.
  server.once("GET", kTasksPath, Reply::success(Json::array()));
  test::await(operations.loadHousekeeping());
  QCoreApplication::processEvents();
  EXPECT_EQ(child<QLabel>(housekeeping, "housekeepingEmptyText")->text(), u"All beds are clean."_s);
  EXPECT_TRUE(child<QLabel>(housekeeping, "housekeepingEmptyText")->isVisible());
}

TEST(HousekeepingTimeTest, RequestedTimeIsTheInstantsLocalHoursAndMinutes) {
  // The expected text is converted from UTC to the machine's own zone, so the test holds in
  // whichever zone it runs.
  const auto local = [](int hour, int minute) {
    return QDateTime(QDate(2025, 3, 1), QTime(hour, minute), Qt::UTC)
        .toLocalTime()
        .toString(u"HH:mm"_s);
  };
  EXPECT_EQ(housekeepingRequestedTime(kTask17), local(8, 30));
  // 08:30 at +03:00 is 05:30 UTC, so the offset in the text has to be applied before the change to
  // local time.
  EXPECT_EQ(housekeepingRequestedTime({{"requested_at", "2025-03-01T08:30:00+03:00"}}),
            local(5, 30));
  // A value that is no date falls back to the five characters after the "T", here "0830x".
  // "yesterday" has only a lower-case t, so it gives the dashes, as does a task without the field.
  EXPECT_EQ(housekeepingRequestedTime({{"requested_at", "T0830xx"}}), u"0830x"_s);
  EXPECT_EQ(housekeepingRequestedTime({{"requested_at", "yesterday"}}), u"--"_s);
  EXPECT_EQ(housekeepingRequestedTime(Json::object()), u"--"_s);
}

TEST_F(HousekeepingTest, ScreenshotsInBothLanguages) {
  server.on("GET", kTasksPath, Reply::success(Json::array({kTask17, kTask18})));
  openScreen();
  // Makes sure that both tasks are on the board, so that an empty one is not saved as the image.
  ASSERT_EQ(titles().size(), 2);
  for (const char* code : {"ar", "en"}) {
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(code)));
    QCoreApplication::processEvents();
    test::saveScreenshot(*housekeeping, u"inpatient"_s, u"housekeeping_"_s + QLatin1String(code));
  }
}

}  // namespace
}  // namespace hc
