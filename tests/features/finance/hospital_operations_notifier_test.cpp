// The hospital operations notifier's claims list against a loopback server:
// online first, the last good list kept for offline use, replies checked
// before they replace it, and nothing of an ended session left on screen.

#include "features/finance/state/hospital_operations_notifier.h"
#include "finance_fixture.h"

namespace hc {
namespace {

using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

const Json kClaimA{{"id", 1}, {"patient_name", "Mona"}, {"status", "submitted"}};
const Json kClaimB{{"id", 2}, {"patient_name", "Ali"}, {"status", "approved"}};
const Json kClaimC{{"id", 3}, {"patient_name", "Huda"}, {"status", "denied"}};

// Gives each test a notifier on the fixture's channel, with helpers that look past the notifier's
// state at what was cached and at how many requests reached the server.
class HospitalOperationsTest : public test::FinanceFixture {
 protected:
  JsonBox claimsBox() { return openCacheBox(hospital_operations_cache::box); }
  Json cachedClaims() { return claimsBox().get(hospital_operations_cache::rcmClaims); }
  // Tells a list that was fetched from one that came out of the cache, which the state alone
  // cannot show.
  int claimRequests() { return requestsTo("GET", hospital_operations_paths::rcmClaims); }

  HospitalOperationsNotifier notifier{{.channel = channel()}};
};

TEST_F(HospitalOperationsTest, OfflineShowsTheLastListTheServerGave) {
  offline = true;
  test::await(notifier.loadRcmClaims());
  // With no connection and nothing cached yet, the load still finishes: an empty list, no loading
  // flag left on and no request sent.
  EXPECT_TRUE(notifier.state().rcmClaims.empty());
  EXPECT_FALSE(notifier.state().isLoading);
  EXPECT_EQ(claimRequests(), 0);

  offline = false;
  server.on("GET", "/api/hospital/rcm/claims/", Reply::success({kClaimA, kClaimB}));
  test::await(notifier.loadRcmClaims());
  EXPECT_EQ(notifier.state().rcmClaims, (std::vector<Json>{kClaimA, kClaimB}));
  EXPECT_EQ(cachedClaims(), (Json{kClaimA, kClaimB}));

  offline = true;
  // A new notifier starts with empty state, so the list it shows offline can only have come from
  // the cache. The request count stays at 1 from the online load.
  HospitalOperationsNotifier later{{.channel = channel()}};
  test::await(later.loadRcmClaims());
  EXPECT_EQ(later.state().rcmClaims, (std::vector<Json>{kClaimA, kClaimB}));
  EXPECT_EQ(claimRequests(), 1);
  EXPECT_FALSE(later.state().isLoading);
}

TEST_F(HospitalOperationsTest, RepliesAreCheckedBeforeTheyReplaceTheCachedList) {
  // Shown: A (from the last load). Cached: C (written since, by another load).
  struct Case {
    const char* name;
    Reply reply;
    // What the notifier's state holds after the second load; the field below is what the cache
    // holds then.
    std::vector<Json> shown;
    Json cached;
  };
  const Case cases[] = {
      {"no data stores and shows an empty list",
       Reply::json(200, {{"status", "success"}}),
       {},
       Json::array()},
      {"a status other than success keeps what is shown",
       Reply::json(200, {{"status", "error"}, {"message", "Busy"}}),
       {kClaimA},
       Json::array({kClaimC})},
      {"a failed request shows the cached list",
       Reply::error(500, QStringLiteral("Down")),
       {kClaimC},
       Json::array({kClaimC})},
      {"no answer shows the cached list", Reply::drop(), {kClaimC}, Json::array({kClaimC})},
      {"data that is no list leaves the cache",
       Reply::success({{"id", 9}}),
       {kClaimC},
       Json::array({kClaimC})},
      {"rows that are not maps are left out",
       Reply::success({kClaimB, 5, "x"}),
       {kClaimB},
       Json::array({kClaimB})},
  };
  // Every case makes the same two loads. The claim that ends up on screen tells the source: A
  // means the state was left as it was, C that the cache was read, and B that the reply was taken.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh notifier keeps the state of one case out of the next. The cache is shared, but the
    // first load and the write after it set it again each time.
    HospitalOperationsNotifier operations{{.channel = channel()}};
    server.once("GET", "/api/hospital/rcm/claims/", Reply::success(ServerJson::array({kClaimA})));
    test::await(operations.loadRcmClaims());
    // Written behind the notifier's back, so that the cached list and the shown list differ before
    // the reply under test arrives.
    claimsBox().put(hospital_operations_cache::rcmClaims, Json::array({kClaimC}));

    server.once("GET", "/api/hospital/rcm/claims/", c.reply);
    test::await(operations.loadRcmClaims());
    EXPECT_EQ(operations.state().rcmClaims, c.shown);
    EXPECT_EQ(cachedClaims(), c.cached);
    EXPECT_FALSE(operations.state().isLoading);
    // None of these outcomes leaves a message in the state, not even the refused, failed or
    // dropped requests.
    EXPECT_FALSE(operations.state().message);
  }
}

TEST_F(HospitalOperationsTest, AnEndedSessionClearsTheStateAndDropsLateReplies) {
  server.once("GET", "/api/hospital/rcm/claims/", Reply::success(ServerJson::array({kClaimA})));
  test::await(notifier.loadRcmClaims());
  ASSERT_EQ(notifier.state().rcmClaims.size(), 1u);

  // The delay keeps this reply on its way while the session is cleared below. Without it the claim
  // could arrive first and the test would prove nothing.
  server.once("GET", "/api/hospital/rcm/claims/",
              Reply::success(ServerJson::array({kClaimB})).after(300ms));
  // The task runs up to its first wait as soon as it is called, so the loading flag can be checked
  // before anything is awaited.
  QCoro::Task<> late = notifier.loadRcmClaims();
  EXPECT_TRUE(notifier.state().isLoading);
  test::await(session.clearSession());
  EXPECT_EQ(notifier.state(), HospitalOperationsState{});
  test::await(std::move(late));
  // Checked again once the late load has ended: claim B must not have been written into the
  // cleared state.
  EXPECT_EQ(notifier.state(), HospitalOperationsState{});
}

TEST(HospitalOperationsStateTest, CopiesKeepWhatIsNotGivenAndClearTheMessage) {
  HospitalOperationsState state;
  // Each copy names only the fields it changes; the checks below show that the board and the
  // message survive a copy that sets just the loading flag.
  state = state.copyWith({.otBoard = Json{{"rooms", 2}}, .message = QStringLiteral("Done.")});
  state = state.copyWith({.isLoading = true});
  EXPECT_EQ(state.otBoard, (Json{{"rooms", 2}}));
  EXPECT_EQ(state.message, "Done.");
  // Clearing wins over a message given in the same call.
  state = state.copyWith({.message = QStringLiteral("Again."), .clearMessage = true});
  EXPECT_FALSE(state.message);
  EXPECT_TRUE(state.isLoading);
}

}  // namespace
}  // namespace hc
