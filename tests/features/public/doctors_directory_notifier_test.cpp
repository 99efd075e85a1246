// The doctors directory's pages and profiles: the first search, paging to
// the end, one further page at a time, refusals and failures that keep what
// was shown, replies a newer search made stale, and profiles asked for once.

#include "features/public/state/doctors_directory_notifier.h"

#include "core/network/api_client.h"
#include "core/network/client_fixture.h"
#include "support/await.h"

#include <gtest/gtest.h>

#include <memory>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::await;
using test::ReceivedRequest;
using test::Reply;
using test::ServerJson;

// Builds one reply with count rows whose ids run upwards from first: doctorsPage(200, 10, true)
// holds ids 200 to 209. The ids let a test tell which reply a row came from.
ServerJson doctorsPage(int first, int count, bool hasMore) {
  ServerJson rows = ServerJson::array();
  for (int i = 0; i < count; ++i) rows.push_back({{"id", first + i}, {"full_name", "Doctor"}});
  return {{"results", rows}, {"has_more", hasMore}};
}

class DoctorsDirectoryNotifierTest : public test::ClientFixture {
 protected:
  // Answers each page with ten rows numbered from page * 100 and reports more until lastPage is
  // reached. With servePages(2), page 1 says there is more and page 2 says there isn't.
  void servePages(int lastPage) {
    server.on("GET", u"/api/public/doctors/"_s, [lastPage](const ReceivedRequest& r) {
      const int page = r.queryItem(u"page"_s).toInt();
      return Reply::success(doctorsPage(page * 100, 10, page < lastPage));
    });
  }
  DoctorsDirectoryNotifier& make() {
    // The fixture goes on owning the client. The empty deleter keeps the shared pointer from
    // deleting it a second time, so the client has to outlive the notifier.
    notifier = std::make_unique<DoctorsDirectoryNotifier>(
        std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}));
    return *notifier;
  }
  QList<ReceivedRequest> requests() const {
    return server.received("GET", u"/api/public/doctors/"_s);
  }
  std::unique_ptr<DoctorsDirectoryNotifier> notifier;
};

TEST_F(DoctorsDirectoryNotifierTest, FirstSearchThenPagesToTheEndAndAFreshSearchStartsAgain) {
  servePages(2);
  DoctorsDirectoryNotifier& n = make();
  await(n.search({}));
  ASSERT_EQ(requests().size(), 1);
  EXPECT_TRUE(requests()[0].query.startsWith("q=&")) << "the empty text is sent too";
  EXPECT_EQ(requests()[0].queryItem(u"specialty"_s), u""_s);
  // An empty value alone doesn't show that the key was sent, so the raw query is searched for it
  // too.
  EXPECT_TRUE(requests()[0].query.contains("specialty="));
  EXPECT_EQ(requests()[0].queryItem(u"page"_s), u"1"_s);

  await(n.search({.loadMore = true}));
  EXPECT_EQ(n.state().page, 2);
  EXPECT_EQ(n.state().doctors.size(), 20u);
  EXPECT_FALSE(n.state().hasMore);
  // Page 2 reported no more rows, so this call must end without a request, and the count stays at
  // 2.
  await(n.search({.loadMore = true}));
  EXPECT_EQ(requests().size(), 2) << "no page after the last";

  // A search without loadMore starts over: ten rows replace the twenty, the page goes back to 1,
  // and hasMore is true again because page 1 of 2 says so.
  await(n.search({.query = u"heart"_s}));
  EXPECT_EQ(requests().last().queryItem(u"q"_s), u"heart"_s);
  EXPECT_EQ(requests().last().queryItem(u"page"_s), u"1"_s);
  EXPECT_EQ(n.state().page, 1);
  EXPECT_EQ(n.state().doctors.size(), 10u);
  EXPECT_TRUE(n.state().hasMore);
}

TEST_F(DoctorsDirectoryNotifierTest, OnePageAtATimeAndARefusedPageChangesNothing) {
  servePages(10);
  DoctorsDirectoryNotifier& n = make();
  await(n.search({}));
  // Holds back the next page for 200 ms, so that the second call below arrives while the first is
  // still waiting.
  server.once("GET", u"/api/public/doctors/"_s,
              Reply::success(doctorsPage(200, 10, true)).after(std::chrono::milliseconds(200)));
  // A QCoro task starts running when it is called, so this request is already under way before the
  // next line asks again. The second call must return without asking: one first search and one
  // further page make two requests.
  QCoro::Task<> first = n.search({.loadMore = true});
  await(n.search({.loadMore = true}));
  await(std::move(first));
  EXPECT_EQ(requests().size(), 2);
  EXPECT_EQ(n.state().page, 2);

  // A refusal inside an HTTP 200. The page number must not move on, and hasMore and isLoadingMore
  // must be left so that the same page can be asked for again.
  server.once("GET", u"/api/public/doctors/"_s,
              Reply::json(200, {{"status", "error"}, {"message", "busy"}}));
  await(n.search({.loadMore = true}));
  EXPECT_EQ(n.state().page, 2);
  EXPECT_EQ(n.state().doctors.size(), 20u);
  EXPECT_TRUE(n.state().hasMore);
  EXPECT_FALSE(n.state().isLoadingMore);

  // A failure keeps the rows and tells why.
  server.once("GET", u"/api/public/doctors/"_s, Reply::error(500, u"down"_s));
  // This call gets through because the refusal above cleared isLoadingMore; otherwise it would
  // return early and no error message would be set.
  await(n.search({.loadMore = true}));
  EXPECT_EQ(n.state().doctors.size(), 20u);
  EXPECT_TRUE(n.state().errorMessage);
}

TEST_F(DoctorsDirectoryNotifierTest, RepliesOfReplacedSearchesAreDropped) {
  DoctorsDirectoryNotifier& n = make();
  // The old search answers 300 ms late, so its reply comes in after the new one's. Both have three
  // rows, which is why the first id, 100 or 900, decides the check.
  server.on("GET", u"/api/public/doctors/"_s, [](const ReceivedRequest& r) {
    const bool old = r.queryItem(u"q"_s) == u"old"_s;
    Reply reply = Reply::success(doctorsPage(old ? 900 : 100, 3, true));
    return old ? reply.after(std::chrono::milliseconds(300)) : reply;
  });
  QCoro::Task<> stale = n.search({.query = u"old"_s});
  await(n.search({.query = u"new"_s}));
  await(std::move(stale));
  ASSERT_EQ(n.state().doctors.size(), 3u);
  EXPECT_EQ(n.state().doctors[0]["id"], 100);

  // The same race with a further page: its rows, 500 to 502, arrive after a fresh search has
  // replaced the list. Appending them would give six rows and page 2. The loading flag must be
  // cleared as well, even though that reply is dropped, or no further page could be loaded.
  server.once("GET", u"/api/public/doctors/"_s,
              Reply::success(doctorsPage(500, 3, true)).after(std::chrono::milliseconds(300)));
  QCoro::Task<> late = n.search({.loadMore = true});
  await(n.search({.query = u"fresh"_s}));
  await(std::move(late));
  EXPECT_EQ(n.state().doctors.size(), 3u);
  EXPECT_EQ(n.state().page, 1);
  EXPECT_FALSE(n.state().isLoadingMore);
}

TEST_F(DoctorsDirectoryNotifierTest, AProfileIsAskedForOnceAndAFailureChangesNothing) {
  DoctorsDirectoryNotifier& n = make();
  // The failure must leave no entry behind, since an entry would stop the later calls from asking
  // again.
  server.once("GET", u"/api/public/doctors/7/"_s, Reply::error(500, u"down"_s));
  await(n.loadDoctorDetails(7));
  EXPECT_TRUE(n.state().doctorDetails.empty());

  server.on(
      "GET", u"/api/public/doctors/7/"_s,
      Reply::success({{"id", 7}, {"full_name", "Samir"}}).after(std::chrono::milliseconds(100)));
  // The second call comes while the first is in flight and the third after it has finished.
  // Neither may send a request of its own.
  QCoro::Task<> first = n.loadDoctorDetails(7);
  await(n.loadDoctorDetails(7));
  await(std::move(first));
  await(n.loadDoctorDetails(7));
  EXPECT_EQ(server.received("GET", u"/api/public/doctors/7/"_s).size(), 2)
      << "the failed ask and one more";
  ASSERT_EQ(n.state().doctorDetails.count(7), 1u);
  EXPECT_EQ(textOr(n.state().doctorDetails.at(7), "full_name"), u"Samir"_s);
}

}  // namespace
}  // namespace hc
