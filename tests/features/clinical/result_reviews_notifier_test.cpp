// The result review notifier against the loopback server and real cache
// boxes: what it asks for, how it pages, what it caches, and what it shows
// when the server is out of reach, fails or answers out of turn.

#include "result_review_fixture.h"

#include "core/i18n/locale_notifier.h"
#include "core/network/api_client_error.h"
#include "core/network/error_kinds.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::reviewPage;
using test::reviewRow;
using test::ServerJson;

// The tests drive a review notifier through load, setFilter and hydrateFromCache, then read its
// state, the requests the loopback server received and the first page kept in the cache box. A
// reply is registered before the call that needs it, and registering a path again replaces the
// earlier reply. load() hands back a task to await. setFilter() starts its reload without one, so
// online tests poll with waitUntil until the state or the request list shows the result. Delayed
// replies create the overlaps in which one load overtakes another.
constexpr auto kNotifierLab = ResultReviewKind::laboratory;
constexpr auto kNotifierRad = ResultReviewKind::radiology;

class ResultReviewsNotifierTest : public ::testing::Test, public test::ResultReviewFixture {};

TEST_F(ResultReviewsNotifierTest, SendsTheFiltersInOrderWithEmptyOnesEmpty) {
  servePage(kNotifierRad, reviewPage(ServerJson::array()));
  servePage(kNotifierLab, reviewPage(ServerJson::array()));
  // No filter is set on this notifier, so its request shows the defaults: timeframe month, status
  // all and the rest empty.
  auto rad = makeNotifier(kNotifierRad);
  test::await(rad->load());
  auto lab = makeNotifier(kNotifierLab);
  lab->setFilter(u"q"_s, u"Amal Saleh"_s);
  lab->setFilter(u"abnormal"_s, u"true"_s);
  lab->setFilter(u"timeframe"_s, u"week"_s);
  // Each change reloads on a connection of its own, so the requests may reach
  // the server in any order: look for the one that carries all three filters.
  const QByteArray allThree =
      "timeframe=week&status=all&q=Amal%20Saleh&abnormal=true&modality=&page=1";
  // setFilter() gives nothing to await, so the received requests are polled until one matches the
  // full query text.
  ASSERT_TRUE(test::waitUntil([&] {
    const auto requests = listRequests(kNotifierLab);
    return std::any_of(requests.begin(), requests.end(),
                       [&](const auto& request) { return request.query == allThree; });
  }));
  // The matching request has only reached the server so far; its reply is waited for separately,
  // so the state has settled before the test goes on.
  ASSERT_TRUE(test::waitUntil([&] { return !lab->state().isLoading; }));

  // Unset filters keep their keys with empty values, and the order of the keys is part of what is
  // compared.
  EXPECT_EQ(listRequests(kNotifierRad).front().query,
            "timeframe=month&status=all&q=&abnormal=&modality=&page=1");
}

TEST_F(ResultReviewsNotifierTest, PagesUntilHasMoreIsNotExactlyTrue) {
  // The row id equals the page number, so results[1] having id 2 below proves that page 2 was
  // appended after page 1.
  server.on("GET", test::reviewPath(kNotifierLab), [](const test::ReceivedRequest& request) {
    const int page = request.queryItem(u"page"_s).toInt();
    ServerJson rows = ServerJson::array({reviewRow(page, "Patient", "CBC", "completed")});
    // Page 2 says "true" as text: that is no promise of a third page.
    const ServerJson more = page == 1 ? ServerJson(true) : ServerJson("true");
    // Page 2 is held back 150 ms so that the first load(true) is still under way while the second
    // call is made and awaited.
    return Reply::success(reviewPage(rows, ServerJson::object(), more))
        .after(page == 2 ? 150ms : 0ms);
  });
  auto notifier = makeNotifier();
  test::await(notifier->load());
  EXPECT_TRUE(notifier->state().hasMore);

  // A second request for more while the first runs is ignored.
  auto first = notifier->load(true);
  // No event loop turn runs between the call and this check, so load(true) must raise the flag
  // before it first suspends.
  EXPECT_TRUE(notifier->state().isLoadingMore);
  test::await(notifier->load(true));
  test::await(std::move(first));
  EXPECT_EQ(notifier->state().page, 2);
  EXPECT_FALSE(notifier->state().hasMore);
  EXPECT_FALSE(notifier->state().isLoadingMore);
  ASSERT_EQ(notifier->state().results.size(), 2u);
  EXPECT_EQ(notifier->state().results[1]["id"], 2);

  // hasMore is false by now, so this call has to return without a request: the count stays at 2,
  // one for each page.
  test::await(notifier->load(true));
  EXPECT_EQ(listRequests(kNotifierLab).size(), 2) << "no page after the last";
}

TEST_F(ResultReviewsNotifierTest, OnlyTheFirstPageIsCachedAndHydratedLater) {
  // The pending counter repeats the page number, so a cached value of 1 or 2 tells which page was
  // written to the box.
  server.on("GET", test::reviewPath(kNotifierLab), [](const test::ReceivedRequest& request) {
    const int page = request.queryItem(u"page"_s).toInt();
    return Reply::success(reviewPage(
        ServerJson::array({reviewRow(page, page == 1 ? "First" : "Second", "CBC", "pending")}),
        {{"pending", page}}, page == 1));
  });
  auto notifier = makeNotifier();
  test::await(notifier->load());
  test::await(notifier->load(true));
  ASSERT_EQ(notifier->state().results.size(), 2u);

  // Read after both pages have loaded: one row and pending 1 mean that page 2 neither extended nor
  // replaced the stored page.
  const std::optional<Json> cached = cachedFirstPage(kNotifierLab);
  ASSERT_TRUE(cached.has_value());
  EXPECT_EQ((*cached)["results"].size(), 1u);
  EXPECT_EQ((*cached)["kpis"], Json({{"pending", 1}}));
  // The entry belongs to one kind; a laboratory load must not show up under radiology.
  EXPECT_FALSE(cachedFirstPage(kNotifierRad).has_value());

  // A new notifier (the screen opened again) shows the first page at once.
  auto reopened = makeNotifier();
  // load() is not called on this notifier, so what it shows can only come from the cache, and it
  // is marked as offline data for that reason.
  reopened->hydrateFromCache();
  EXPECT_EQ(patientNames(reopened->state()), QStringList{u"First"_s});
  EXPECT_EQ(reopened->state().kpis, Json({{"pending", 1}}));
  EXPECT_TRUE(reopened->state().isOfflineData);
}

TEST_F(ResultReviewsNotifierTest, OfflineFiltersTheHeldRowsWithoutARequest) {
  // Row 2 has flags made of spaces and row 3 has none, so neither counts as abnormal. Row 3 spells
  // its status with a capital, which makes the status case below depend on ignoring case.
  servePage(
      kNotifierLab,
      reviewPage(
          ServerJson::array({
              reviewRow(1, "Amal Saleh", "CBC", "completed", {{"abnormal_flags", "HGB low"}}),
              reviewRow(2, "Omar Nasser", "Lipid Panel", "pending", {{"abnormal_flags", "   "}}),
              reviewRow(3, "Huda Ali", "HbA1c", "Completed"),
          }),
          {{"pending", 1}}, true));
  auto notifier = makeNotifier();
  test::await(notifier->load());
  goOffline();

  struct Case {
    const char* filter;
    const char* value;
    QStringList expected;
  };
  // The cases build on each other, since a filter stays set until it is changed. "  LIPID " is
  // trimmed and matches the test name of row 2. "AL" then finds Amal Saleh and Huda Ali, although
  // the case before had hidden them, so filtering starts from the full held page and not from the
  // rows last shown. Clearing q leaves status=completed in force, and "all" brings back the three
  // rows.
  for (const Case& c : {
           Case{"abnormal", "true", {u"Amal Saleh"_s}},
           Case{"abnormal", "", {u"Amal Saleh"_s, u"Omar Nasser"_s, u"Huda Ali"_s}},
           Case{"q", "  LIPID ", {u"Omar Nasser"_s}},
           Case{"q", "AL", {u"Amal Saleh"_s, u"Huda Ali"_s}},
           Case{"status", "completed", {u"Amal Saleh"_s, u"Huda Ali"_s}},
           Case{"q", "", {u"Amal Saleh"_s, u"Huda Ali"_s}},
           Case{"status", "all", {u"Amal Saleh"_s, u"Omar Nasser"_s, u"Huda Ali"_s}},
       }) {
    // Offline the result is there when setFilter() returns, so the state is checked without
    // waiting.
    notifier->setFilter(QString::fromLatin1(c.filter), QString::fromLatin1(c.value));
    EXPECT_EQ(patientNames(notifier->state()), c.expected) << c.filter << "=" << c.value;
  }
  const ResultReviewsState& state = notifier->state();
  EXPECT_TRUE(state.isOfflineData);
  EXPECT_FALSE(state.isLoading);
  EXPECT_FALSE(state.error.has_value());
  // Counters, hasMore and page still describe the page the server sent; narrowing the rows locally
  // does not recompute them.
  EXPECT_EQ(state.kpis, Json({{"pending", 1}}));
  EXPECT_TRUE(state.hasMore);
  EXPECT_EQ(state.page, 1);
  // The one request is the load made before going offline.
  EXPECT_EQ(listRequests(kNotifierLab).size(), 1);

  // Offline, asking for more sends nothing either.
  test::await(notifier->load(true));
  EXPECT_EQ(listRequests(kNotifierLab).size(), 1);
}

TEST_F(ResultReviewsNotifierTest, AFailedReloadKeepsHeldRowsAndSetsTheErrorOnlyWithoutRows) {
  servePage(kNotifierLab,
            reviewPage(ServerJson::array({reviewRow(1, "Amal Saleh", "CBC", "pending"),
                                          reviewRow(2, "Omar Nasser", "TSH", "pending")})));
  auto notifier = makeNotifier();
  test::await(notifier->load());
  // This baseline gives the wait below its meaning: the flag can only turn true through the
  // failing reload.
  ASSERT_FALSE(notifier->state().isOfflineData);

  server.on("GET", test::reviewPath(kNotifierLab), Reply::error(500, u"boom"_s));
  notifier->setFilter(u"q"_s, u"omar"_s);
  ASSERT_TRUE(test::waitUntil([&] { return notifier->state().isOfflineData; }));
  // The new filter is applied to the held rows even though the server failed: "omar" finds Omar
  // Nasser regardless of case. With rows to show, no error is set.
  EXPECT_EQ(patientNames(notifier->state()), QStringList{u"Omar Nasser"_s});
  EXPECT_FALSE(notifier->state().error.has_value());
  EXPECT_FALSE(notifier->state().isLoading);

  // Nothing held and nothing cached in another kind: the shared error text.
  auto rad = makeNotifier(kNotifierRad);
  server.on("GET", test::reviewPath(kNotifierRad), Reply::error(500, u"boom"_s));
  test::await(rad->load());
  EXPECT_TRUE(rad->state().results.empty());
  EXPECT_TRUE(rad->state().isOfflineData);
  EXPECT_FALSE(rad->state().isLoading);
  // The expected text is worked out from an equal failure through netErrorMessage, not written
  // out, so it follows the language of the interface. The endpoint is given relative to the API
  // root.
  const ApiClientError failure(ClientFailureKind::badResponse, "GET", u"doctor/rads/review/"_s, 500,
                               Json{{"status", "error"}, {"message", "boom"}});
  EXPECT_EQ(rad->state().error, netErrorMessage(std::make_exception_ptr(failure), isArabicUi()));
}

TEST_F(ResultReviewsNotifierTest, AReplyThatIsNotAPageFailsAndLeavesTheCache) {
  // Entries that are not objects are skipped one by one and do not make the whole page fail.
  servePage(kNotifierLab,
            reviewPage(ServerJson::array({reviewRow(1, "Amal Saleh", "CBC", "pending"),
                                          ServerJson("not a row"), ServerJson(7)})));
  auto notifier = makeNotifier();
  test::await(notifier->load());
  EXPECT_EQ(patientNames(notifier->state()), QStringList{u"Amal Saleh"_s}) << "non-rows skipped";
  // This copy of the entry is compared after each bad reply, so a failed load that touched the
  // cache would show.
  const std::optional<Json> cached = cachedFirstPage(kNotifierLab);

  // Four wrong shapes: results that is text, kpis that is a list, and a body that is itself a list
  // or text. Each must count as a failed load that keeps the held row.
  for (const ServerJson& data :
       {ServerJson{{"results", "none"}}, ServerJson{{"kpis", ServerJson::array()}},
        ServerJson::array(), ServerJson("text")}) {
    servePage(kNotifierLab, data);
    test::await(notifier->load());
    EXPECT_TRUE(notifier->state().isOfflineData) << data.dump();
    EXPECT_EQ(patientNames(notifier->state()), QStringList{u"Amal Saleh"_s}) << data.dump();
    EXPECT_EQ(cachedFirstPage(kNotifierLab), cached) << data.dump();
  }

  // Absent lists and counters are an empty page, not a failure.
  servePage(kNotifierLab, ServerJson::object());
  test::await(notifier->load());
  EXPECT_FALSE(notifier->state().isOfflineData);
  // A valid empty page replaces the held row, where the failures above had kept it.
  EXPECT_TRUE(notifier->state().results.empty());
  EXPECT_EQ(notifier->state().kpis, Json::object());
}

TEST_F(ResultReviewsNotifierTest, AnOlderReloadsReplyIsDroppedWhenANewerOneStarted) {
  server.on("GET", test::reviewPath(kNotifierLab), [](const test::ReceivedRequest& request) {
    // The reply to the old filter comes last.
    const bool old = request.queryItem(u"status"_s) == u"all"_s;
    const char* name = old ? "Old Filter" : "New Filter";
    return Reply::success(reviewPage(ServerJson::array({reviewRow(1, name, "CBC", "completed")})))
        .after(old ? 400ms : 0ms);
  });
  auto notifier = makeNotifier();
  // The load is started but not awaited, so that the filter change on the next line begins a newer
  // reload while this one is still waiting for its reply.
  auto oldLoad = notifier->load();
  notifier->setFilter(u"status"_s, u"completed"_s);
  // The older load runs to its end before the state is read; had its late reply been applied, "Old
  // Filter" would show below.
  test::await(std::move(oldLoad));
  ASSERT_TRUE(test::waitUntil([&] { return listRequests(kNotifierLab).size() == 2; }));
  ASSERT_TRUE(test::waitUntil([&] { return !notifier->state().results.empty(); }));
  EXPECT_EQ(patientNames(notifier->state()), QStringList{u"New Filter"_s});
  // The late reply must not reach the cache either, or reopening the screen would show rows for
  // the old filter.
  EXPECT_EQ((*cachedFirstPage(kNotifierLab))["results"][0]["patient_name"], "New Filter");
}

TEST_F(ResultReviewsNotifierTest, ANextPageOfAnOlderReloadIsNotAppended) {
  server.on("GET", test::reviewPath(kNotifierLab), [](const test::ReceivedRequest& request) {
    const int page = request.queryItem(u"page"_s).toInt();
    const QString q = request.queryItem(u"q"_s);
    // The name tells which request produced a row: "Any 2" is page 2 without a search, "Searched
    // 1" is the first page of the reload.
    const QByteArray name = (q.isEmpty() ? "Any " : "Searched ") + QByteArray::number(page);
    return Reply::success(
               reviewPage(ServerJson::array({reviewRow(page, name.constData(), "CBC", "pending")}),
                          ServerJson::object(), true))
        .after(page == 2 ? 400ms : 0ms);
  });
  auto notifier = makeNotifier();
  test::await(notifier->load());
  auto more = notifier->load(true);
  notifier->setFilter(u"q"_s, u"x"_s);
  EXPECT_FALSE(notifier->state().isLoadingMore) << "the reload abandons the next page";
  test::await(notifier->load(true));  // refused while the reload runs
  test::await(std::move(more));
  // Three requests are expected: page 1, the abandoned page 2 and page 1 with q=x. The refused
  // load(true) adds none.
  ASSERT_TRUE(test::waitUntil([&] { return listRequests(kNotifierLab).size() == 3; }));
  ASSERT_TRUE(
      test::waitUntil([&] { return patientNames(notifier->state()).contains(u"Searched 1"_s); }));
  // "Any 2" must be missing and the page must stay 1; otherwise rows of two different searches
  // would be mixed in one list.
  EXPECT_EQ(patientNames(notifier->state()), QStringList{u"Searched 1"_s});
  EXPECT_EQ(notifier->state().page, 1);
}

TEST_F(ResultReviewsNotifierTest, ACachedValueThatIsNotAPageChangesNothing) {
  test::LogCapture log;
  const ResultReviewsState initial;
  // The values are a list, a plain text and an object whose results is text. After each the state
  // must equal a freshly built one.
  for (const Json& value : {Json::array({1, 2}), Json("rows"), Json({{"results", "rows"}})}) {
    cacheFirstPage(kNotifierLab, value);
    auto notifier = makeNotifier();
    notifier->hydrateFromCache();
    EXPECT_EQ(notifier->state(), initial) << value.dump();
  }
  // Of the three values exactly one logs this warning; the other two are passed over without it.
  EXPECT_EQ(
      log.messages(LogLevel::warning).filter(u"Failed to hydrate local reviews cache: "_s).size(),
      1);
}

TEST_F(ResultReviewsNotifierTest, TheFirstPageIsCachedForTheFacilityThatAskedForIt) {
  QString tenant = u"clinic-a"_s;
  // The source is asked through a reference to the local variable, so assigning to tenant later
  // switches the facility for the storage at once.
  storage().setTenantSource([&tenant] { return std::optional<QString>(tenant); });
  server.on(
      "GET", test::reviewPath(kNotifierLab),
      Reply::success(reviewPage(ServerJson::array({reviewRow(1, "Amal Saleh", "CBC", "pending")})))
          .after(200ms));
  auto notifier = makeNotifier();
  auto load = notifier->load();
  // The facility may change only after the request has gone out and before its reply, which is
  // delayed by 200 ms. Switching earlier would make this a plain load for clinic-b.
  ASSERT_TRUE(server.waitForRequests(1));
  tenant = u"clinic-b"_s;  // another facility signs in while the reply is on its way
  test::await(std::move(load));

  const QString box = QLatin1String(result_reviews::kCacheBox);
  const QString key = result_reviews::cacheKey(kNotifierLab);
  // Both boxes are opened by facility name, whatever the current source says. The rows must lie in
  // the box of clinic-a; in the other they would show one facility's patients to another.
  EXPECT_TRUE(storage().openTenantCacheBox(box, u"clinic-a"_s).find(key).has_value());
  EXPECT_FALSE(storage().openTenantCacheBox(box, u"clinic-b"_s).find(key).has_value());
  // The source refers to a local variable of this test, so it is taken out before that variable
  // goes away.
  storage().setTenantSource({});
}

}  // namespace
}  // namespace hc
