// The supervisor's matrix notifier over the loopback server: what a load
// keeps when a reply leaves something out, the lenient record rules, and a
// hire's outcomes (credentials and text in one change, failures that say so).

#include "features/partners/state/supervisor_matrix_notifier.h"
#include "features/partners/partners_area.h"
#include "features/partners/partners_fixture.h"

#include "features/demo_screen_fixture.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::await;
using test::Reply;
using test::ServerJson;

// Drives the supervisor's matrix notifier through its loads and hires, with replies scripted on a
// loopback server. The fixture records each emitted state, so a test can look at a moment in the
// middle of an operation as well as at the end. A separate test checks how the records read odd
// JSON and write it back, and the last one runs the same notifier against the development server.
const QString kMatrixPath = u"/api/partners/supervisor/matrix/"_s;
const QString kTreePath = u"/api/partners/franchise/endless-tree/"_s;
const QString kHirePath = u"/api/partners/supervisor/onboard-team/"_s;

// Builds one tree node; nesting calls in the last argument gives deeper levels. The earnings are a
// string while the sales are a number, so a node mixes both forms.
ServerJson agent(long long id, const char* name, ServerJson children = ServerJson::array()) {
  return {{"id", id},
          {"name", name},
          {"cut_percentage", 20},
          {"team_sales", 1500},
          {"override_earnings", "75.5"},
          {"children", std::move(children)}};
}

class SupervisorMatrixNotifierTest : public test::PartnersFixture {
 protected:
  SupervisorMatrixNotifierTest() {
    // The fixture keeps ownership of the client. The shared pointer gets a deleter that does
    // nothing, since a normal one would delete the client a second time.
    supervisor = std::make_unique<SupervisorMatrixNotifier>(
        std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}));
    QObject::connect(supervisor.get(), &SupervisorMatrixNotifier::stateChanged,
                     [this](const SupervisorMatrixState& s) { supervisorStates.push_back(s); });
  }
  // Destroys the notifier before the recorded states and before the base's client. Left to member
  // order, the vector would go first, while the connected lambda could still write to it.
  ~SupervisorMatrixNotifierTest() override { supervisor.reset(); }

  std::unique_ptr<SupervisorMatrixNotifier> supervisor;
  std::vector<SupervisorMatrixState> supervisorStates;
};

TEST_F(SupervisorMatrixNotifierTest,
       AMatrixWithoutRootTreeKeepsTheEarlierTreeAndAFailureKeepsBoth) {
  server.once("GET", kMatrixPath,
              Reply::success({{"kpis", {{"total_override_profit_yer", 1200}}},
                              {"root_tree", agent(1, "Root", {agent(2, "Child")})}}));
  await(supervisor->loadMatrix());
  ASSERT_TRUE(supervisor->state().rootTree);
  EXPECT_EQ(supervisor->state().rootTree->children.at(0).name, u"Child"_s);

  // This reply has no root_tree at all, which must count as no news and not as an empty tree.
  server.once("GET", kMatrixPath,
              Reply::success({{"team_performance", ServerJson::array({{{"name", "Amal"}}})}}));
  await(supervisor->loadMatrix());
  const SupervisorMatrixState& s = supervisor->state();
  ASSERT_TRUE(s.matrix && s.rootTree);
  EXPECT_EQ(s.matrix->teamPerformance.size(), 1u) << "the new matrix";
  EXPECT_EQ(s.rootTree->name, u"Root"_s) << "the tree an earlier load set";
  EXPECT_FALSE(s.isLoading);

  // An HTTP 200 whose status is "error" is still a failure. It carries no message, so the
  // notifier's own text appears.
  server.once("GET", kMatrixPath, Reply::json(200, {{"status", "error"}}));
  await(supervisor->loadMatrix());
  EXPECT_EQ(supervisor->state().errorMessage, u"Failed to load supervisor matrix"_s);
  EXPECT_EQ(supervisor->state().matrix, s.matrix);
  EXPECT_EQ(supervisor->state().rootTree, s.rootTree);
  EXPECT_FALSE(supervisor->state().isLoading);
}

TEST(SupervisorRecords, LenientReadsAndTheirWrittenForm) {
  // With both keys present commission_cut wins, so the result is 12.5 and not 30. Numbers are
  // accepted as strings, and 4.0 is read as the whole number 4.
  const TeamPerformanceRow both = TeamPerformanceRow::fromJson(
      Json{{"commission_cut", "12.5"}, {"saas_cut", 30}, {"clinics_onboarded", 4.0}});
  EXPECT_EQ(both.commissionCut, 12.5);
  EXPECT_EQ(both.clinicsOnboarded, 4);
  EXPECT_EQ(TeamPerformanceRow::fromJson(Json{{"saas_cut", 30}}).commissionCut, 30);
  // Writing uses the single key saas_cut. Reading that back gives an equal row, because saas_cut
  // is used when commission_cut is absent.
  const Json written = both.toJson();
  EXPECT_EQ(written.at("saas_cut"), 12.5);
  EXPECT_FALSE(written.contains("commission_cut"));
  EXPECT_EQ(TeamPerformanceRow::fromJson(written), both);

  // A value of the wrong kind falls back to a default instead of failing: a null is_active reads
  // as true, "lots" as 0 and "none" as no children. The id "7" can be converted and becomes 7.
  const DownlineNode bare = DownlineNode::fromJson(
      Json{{"id", "7"}, {"is_active", nullptr}, {"team_sales", "lots"}, {"children", "none"}});
  EXPECT_EQ(bare.id, 7);
  EXPECT_EQ(bare.name, u"Unknown Agent"_s);
  EXPECT_EQ(bare.territory, u"Global"_s);
  EXPECT_TRUE(bare.isActive);
  EXPECT_EQ(bare.teamSales, 0);
  EXPECT_TRUE(bare.children.empty());

  const DownlineNode tree = DownlineNode::fromJson(
      Json{{"name", "A"}, {"children", Json::array({Json{{"name", "B"}}, 5, nullptr})}});
  ASSERT_EQ(tree.children.size(), 1u) << "entries that are no map are skipped";
  EXPECT_EQ(DownlineNode::fromJson(tree.toJson()), tree);

  // A null root gives no tree, and a kpis value that is a string is replaced by an object, so
  // readers can look up keys in it.
  const SupervisorMatrix nullRoot =
      SupervisorMatrix::fromJson(Json{{"root_tree", nullptr}, {"kpis", "x"}});
  EXPECT_FALSE(nullRoot.rootTree);
  EXPECT_TRUE(nullRoot.kpis.is_object());
  EXPECT_EQ(SupervisorMatrix::fromJson(nullRoot.toJson()), nullRoot);
}

TEST_F(SupervisorMatrixNotifierTest, AFailedTreeLoadAlwaysSaysTheSameText) {
  // This endpoint returns the root node itself as the data, not under a root_tree key as the
  // matrix does.
  server.once("GET", kTreePath, Reply::success(agent(1, "Root", {agent(2, "A")})));
  await(supervisor->loadEndlessTree());
  ASSERT_TRUE(supervisor->state().rootTree);
  EXPECT_EQ(supervisor->state().rootTree->children.size(), 1u);

  // Covers an HTTP error, a 200 that reports an error and a dropped connection. Even the server's
  // "No tree." is not passed on, unlike the messages of a failed hire.
  for (const Reply& reply :
       {Reply::error(503, u"down"_s),
        Reply::json(200, {{"status", "error"}, {"message", "No tree."}}), Reply::drop()}) {
    server.once("GET", kTreePath, reply);
    await(supervisor->loadEndlessTree());
    EXPECT_EQ(supervisor->state().errorMessage, u"Failed to load endless tree."_s);
    EXPECT_FALSE(supervisor->state().isLoading);
    EXPECT_EQ(supervisor->state().rootTree->children.size(), 1u) << "the tree stays";
  }
}

TEST_F(SupervisorMatrixNotifierTest, AHireShowsCredentialsAndTextTogetherThenReloadsTheMatrix) {
  server.on("GET", kMatrixPath, Reply::success({{"team_performance", ServerJson::array()}}));
  server.once("POST", kHirePath,
              Reply::success({{"name", "Salem"}, {"username", "777111222"}, {"password", "x9"}}));
  // The blanks around the phone and the empty cut would reveal any trimming or dropping of fields
  // by the notifier.
  const Json body{{"name", "Salem"}, {"phone", " 777111222 "}, {"commission_cut", ""}};
  EXPECT_TRUE(await(supervisor->hireTeamMember(body)));

  ASSERT_EQ(server.received("POST", kHirePath).size(), 1);
  EXPECT_EQ(server.received("POST", kHirePath)[0].json(), body) << "sent unchanged";
  // Looks through the recorded states for the first with credentials, because the reload changes
  // the state again before the await returns. The text and the cleared submitting flag are then
  // checked on that same snapshot.
  const auto shown = std::find_if(supervisorStates.begin(), supervisorStates.end(),
                                  [](const SupervisorMatrixState& s) { return s.credentials; });
  ASSERT_NE(shown, supervisorStates.end());
  EXPECT_EQ(shown->credentials->username, u"777111222"_s);
  EXPECT_EQ(shown->credentials->password, u"x9"_s);
  EXPECT_EQ(shown->successMessage, u"Team member hired successfully!"_s) << "the same change";
  EXPECT_FALSE(shown->isSubmitting);
  EXPECT_EQ(server.received("GET", kMatrixPath).size(), 1) << "waited for the reload";
  EXPECT_TRUE(supervisor->state().matrix);
  EXPECT_TRUE(supervisor->state().credentials) << "kept until the dialog clears them";
  supervisor->clearCredentials();
  EXPECT_FALSE(supervisor->state().credentials);
}

TEST_F(SupervisorMatrixNotifierTest, AFailedHireSaysSoAndAnswersFalse) {
  struct Case {
    Reply reply;
    QString error;
  };
  // Without a message the notifier's own text is used; a message from the server wins, whether it
  // comes with a 200 or a 400.
  const Case cases[] = {
      {Reply::json(200, {{"status", "error"}}), u"Hire team request failed"_s},
      {Reply::json(200, {{"status", "error"}, {"message", "Phone already registered."}}),
       u"Phone already registered."_s},
      {Reply::error(400, u"Commission cut exceeds yours."_s), u"Commission cut exceeds yours."_s},
  };
  for (const Case& c : cases) {
    // Emptied in each round, so that the front is the first state of this hire and must already
    // show it as submitting.
    supervisorStates.clear();
    server.once("POST", kHirePath, c.reply);
    EXPECT_FALSE(await(supervisor->hireTeamMember(Json{{"name", "N"}})));
    EXPECT_EQ(supervisor->state().errorMessage, c.error);
    EXPECT_FALSE(supervisor->state().isSubmitting);
    EXPECT_FALSE(supervisor->state().successMessage);
    EXPECT_FALSE(supervisor->state().credentials);
    ASSERT_FALSE(supervisorStates.empty());
    EXPECT_TRUE(supervisorStates.front().isSubmitting);
  }
  EXPECT_TRUE(server.received("GET", kMatrixPath).isEmpty()) << "no reload after a failure";
}

// The development server's supervisor as ./run.sh shows it.
class SupervisorDemoTest : public test::DemoScreenTest {
 protected:
  void SetUp() override {
    DemoScreenTest::SetUp();
    setLanguage("en");
    start(u"SUPERVISOR_DISTRIBUTOR"_s, {registerPartnersRepositories}, {registerPartners});
  }
};

TEST_F(SupervisorDemoTest, TheDemoMatrixHasAThreeLevelTreeAndAHireJoinsTheTeam) {
  SupervisorMatrixNotifier n(client);
  await(n.loadMatrix());
  ASSERT_TRUE(n.state().matrix && n.state().rootTree)
      << n.state().errorMessage.value_or(u""_s).toStdString();
  // Counted before the hire, so the test does not depend on how many members the demo data holds.
  const std::size_t team = n.state().matrix->teamPerformance.size();
  EXPECT_GE(team, 2u);
  // Follows the first child at each level: root, child, grandchild, whose own children form the
  // third level.
  EXPECT_FALSE(n.state().rootTree->children.at(0).children.at(0).children.empty())
      << "three levels below the supervisor";
  EXPECT_TRUE(member(n.state().matrix->kpis, "total_override_profit_yer").is_number());

  const Json body{{"name", "Salem Ali"},    {"phone", "777900111"},    {"phone_code", "+967"},
                  {"commission_cut", "12"}, {"country_id", 1},         {"governorate_id", nullptr},
                  {"region_id", nullptr},   {"sub_region_id", nullptr}};
  EXPECT_TRUE(await(n.hireTeamMember(body)));
  EXPECT_EQ(n.state().credentials->username, u"777900111"_s);
  EXPECT_FALSE(n.state().credentials->password.isEmpty());
  EXPECT_EQ(n.state().matrix->teamPerformance.size(), team + 1) << "the reload shows the hire";
  // The same body again: its phone now belongs to the member just hired, so the server refuses it.
  EXPECT_FALSE(await(n.hireTeamMember(body)));
  EXPECT_EQ(n.state().errorMessage, u"Phone already registered."_s);
}

}  // namespace
}  // namespace hc
