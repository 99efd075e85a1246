// A public catalogue's pages: the first search, paging to the end, one
// load-more at a time, failures that keep what was shown, and replies that a
// newer search made stale.

#include "features/public/state/public_catalog_notifier.h"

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

// Ids count up from `first`, so catalogPage(200, 10, true) holds 200 to 209. An empty `hasMore`
// leaves the key out altogether, which is a different reply from one that says false.
ServerJson catalogPage(int first, int count, std::optional<bool> hasMore) {
  ServerJson rows = ServerJson::array();
  for (int i = 0; i < count; ++i) rows.push_back({{"id", first + i}, {"name", "Row"}});
  ServerJson data{{"results", rows}};
  if (hasMore) data["has_more"] = *hasMore;
  return data;
}

class PublicCatalogNotifierTest : public test::ClientFixture {
 protected:
  // Answers each page with ten rows numbered from the page; more until `lastPage`.
  void servePages(int lastPage) {
    // The page asked for is read from the request, so an id shows which page a row came from: page
    // 2 answers 200 to 209. With `lastPage` 3, page 3 says has_more false because 3 < 3 does not
    // hold.
    server.on("GET", u"/api/catalog/labs/"_s, [lastPage](const ReceivedRequest& r) {
      const int page = r.queryItem(u"page"_s).toInt();
      return Reply::success(catalogPage(page * 100, 10, page < lastPage));
    });
  }

  PublicCatalogNotifier& makeNotifier() {
    // The deleter does nothing because the client belongs to the fixture and is only lent here. An
    // ordinary shared_ptr would delete it a second time.
    notifier = std::make_unique<PublicCatalogNotifier>(
        std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}), u"catalog/labs/"_s);
    return *notifier;
  }

  QList<ReceivedRequest> requests() const {
    return server.received("GET", u"/api/catalog/labs/"_s);
  }

  // A member of the derived class is destroyed before the inherited ones, so the notifier goes
  // before the client it borrows.
  std::unique_ptr<PublicCatalogNotifier> notifier;
};

TEST_F(PublicCatalogNotifierTest, FirstSearchAsksPageOneWithAnEmptyTextThenPagesToTheEnd) {
  servePages(3);
  PublicCatalogNotifier& n = makeNotifier();
  std::vector<bool> loading;
  // Keeps isLoading at each signal, so the comparison below checks the number of signals as well
  // as their order: one when the search starts, one when it ends.
  QObject::connect(&n, &PublicCatalogNotifier::stateChanged,
                   [&](const PublicCatalogState& s) { loading.push_back(s.isLoading); });
  await(n.search());
  ASSERT_EQ(requests().size(), 1);
  EXPECT_EQ(requests()[0].queryItem(u"q"_s), u""_s);
  EXPECT_TRUE(requests()[0].query.contains("q=")) << "the empty text is sent too";
  EXPECT_EQ(requests()[0].queryItem(u"page"_s), u"1"_s);
  EXPECT_EQ(loading, (std::vector<bool>{true, false}));

  await(n.search({.loadMore = true}));
  await(n.search({.loadMore = true}));
  EXPECT_EQ(n.state().page, 3);
  EXPECT_EQ(n.state().items.size(), 30u);
  // Ten rows a page puts the first row of page 2 at index 10, with id 2 * 100 + 0.
  EXPECT_EQ(n.state().items[10]["id"], 200) << "page 2 follows page 1";
  EXPECT_FALSE(n.state().hasMore);
  await(n.search({.loadMore = true}));
  EXPECT_EQ(requests().size(), 3) << "no page after the last";
}

TEST_F(PublicCatalogNotifierTest, AReplyWithoutHasMoreOrResultsEndsPaging) {
  // The reply succeeds but its data is an empty object, so both keys are missing. That must read
  // as no rows and no further page.
  server.on("GET", u"/api/catalog/labs/"_s, Reply::success(ServerJson::object()));
  PublicCatalogNotifier& n = makeNotifier();
  await(n.search({.query = u"cbc"_s}));
  EXPECT_FALSE(n.state().hasMore);
  EXPECT_TRUE(n.state().items.empty());
  EXPECT_EQ(n.state().query, u"cbc"_s);
  await(n.search({.loadMore = true}));
  EXPECT_EQ(requests().size(), 1);
}

TEST_F(PublicCatalogNotifierTest, AFailedLoadMoreKeepsThePageAndRowsAndTriesThatPageAgain) {
  servePages(10);
  PublicCatalogNotifier& n = makeNotifier();
  await(n.search({.query = u"sugar"_s}));
  await(n.search({.loadMore = true}));
  await(n.search({.loadMore = true}));
  ASSERT_EQ(n.state().page, 3);
  // Answers one request ahead of the standing handler, so page 4 fails once and the retry below
  // gets its rows.
  server.once("GET", u"/api/catalog/labs/"_s, Reply::error(500, u"down"_s));
  await(n.search({.loadMore = true}));
  // Page 4 is asked for while the state still says 3: the page number moves on only with a
  // success. Had the failure moved it, the retry would ask for page 5 and ten rows would be
  // missed.
  EXPECT_EQ(requests().back().queryItem(u"page"_s), u"4"_s);
  EXPECT_EQ(requests().back().queryItem(u"q"_s), u"sugar"_s);
  EXPECT_EQ(n.state().page, 3);
  EXPECT_EQ(n.state().items.size(), 30u);
  EXPECT_FALSE(n.state().isLoadingMore);
  EXPECT_TRUE(n.state().errorMessage.has_value());
  await(n.search({.loadMore = true}));
  EXPECT_EQ(requests().back().queryItem(u"page"_s), u"4"_s);
  EXPECT_EQ(n.state().page, 4);
  EXPECT_FALSE(n.state().errorMessage.has_value()) << "a success clears the error";
}

TEST_F(PublicCatalogNotifierTest, OneLoadMoreAtATime) {
  servePages(10);
  PublicCatalogNotifier& n = makeNotifier();
  await(n.search());
  // The delay keeps the first load-more unanswered while the second is made.
  server.once("GET", u"/api/catalog/labs/"_s,
              Reply::success(catalogPage(200, 10, true)).after(std::chrono::milliseconds(200)));
  // The task runs up to its first suspension before it is awaited, so isLoadingMore is already set
  // on the next line.
  QCoro::Task<> first = n.search({.loadMore = true});
  EXPECT_TRUE(n.state().isLoadingMore);
  await(n.search({.loadMore = true}));
  await(std::move(first));
  // Page 1 and one page 2. A second load-more that was not turned away would make it three.
  EXPECT_EQ(requests().size(), 2);
  EXPECT_EQ(n.state().page, 2);
}

TEST_F(PublicCatalogNotifierTest, NotSuccessEndsLoadingQuietlyAndAFailureSetsTheError) {
  PublicCatalogNotifier& n = makeNotifier();
  // An HTTP 200 whose status is not success: loading ends, with neither rows nor an error message.
  server.once("GET", u"/api/catalog/labs/"_s,
              Reply::json(200, {{"status", "error"}, {"message", "no"}}));
  await(n.search({.query = u"x"_s}));
  EXPECT_FALSE(n.state().isLoading);
  EXPECT_FALSE(n.state().isLoadingMore);
  EXPECT_TRUE(n.state().items.empty());
  EXPECT_FALSE(n.state().errorMessage.has_value());
  servePages(5);
  await(n.search({.loadMore = true}));
  EXPECT_EQ(requests().size(), 2) << "a load-more is accepted again";

  // A reply of the wrong shape is a failure like no answer at all.
  server.once("GET", u"/api/catalog/labs/"_s,
              Reply::success({{"results", "none"}, {"has_more", true}}));
  await(n.search({.query = u"y"_s}));
  EXPECT_TRUE(n.state().items.empty());
  EXPECT_FALSE(n.state().isLoading);
  ASSERT_TRUE(n.state().errorMessage.has_value());
  EXPECT_FALSE(n.state().errorMessage->isEmpty());
  // The malformed reply was for one request only, so the same search now reaches the handler of
  // servePages(5) and gets its ten rows.
  await(n.search({.query = u"y"_s}));
  EXPECT_FALSE(n.state().errorMessage.has_value());
  EXPECT_EQ(n.state().items.size(), 10u);
}

TEST_F(PublicCatalogNotifierTest, ARepliedSearchThatANewerOneReplacedIsDropped) {
  PublicCatalogNotifier& n = makeNotifier();
  server.on("GET", u"/api/catalog/labs/"_s, [](const ReceivedRequest& r) {
    const QString text = r.queryItem(u"q"_s);
    // Old rows start at 900 and new ones at 100, and the old reply is held back 300 ms so that it
    // lands after the new one.
    ServerJson page = catalogPage(text == u"old"_s ? 900 : 100, 3, true);
    Reply reply = Reply::success(page);
    return text == u"old"_s ? reply.after(std::chrono::milliseconds(300)) : reply;
  });
  QCoro::Task<> stale = n.search({.query = u"old"_s});
  await(n.search({.query = u"new"_s}));
  // Waiting for the older search lets its late reply arrive before the checks; without this they
  // could pass too early.
  await(std::move(stale));
  EXPECT_EQ(n.state().query, u"new"_s);
  ASSERT_EQ(n.state().items.size(), 3u);
  EXPECT_EQ(n.state().items[0]["id"], 100);

  // A load-more started before a fresh search does not append to its rows.
  server.once("GET", u"/api/catalog/labs/"_s,
              Reply::success(catalogPage(500, 3, true)).after(std::chrono::milliseconds(300)));
  // Takes the delayed reply with ids 500 to 502, while the fresh search is answered by the
  // standing handler with 100 to 102. Appending the late rows would give six.
  QCoro::Task<> late = n.search({.loadMore = true});
  await(n.search({.query = u"fresh"_s}));
  await(std::move(late));
  EXPECT_EQ(n.state().items.size(), 3u);
  EXPECT_EQ(n.state().items[0]["id"], 100);
  EXPECT_FALSE(n.state().isLoadingMore);
  EXPECT_EQ(n.state().page, 1);
}

}  // namespace
}  // namespace hc
