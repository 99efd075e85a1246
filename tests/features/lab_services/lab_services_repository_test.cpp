// The dictionary's requests against the loopback server: the list shapes,
// the methods and paths of the writes, and failures that reach the caller.

#include "features/lab_services/data/lab_services_repository.h"

#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/api_client_error.h"
#include "lab_services_test_fixture.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

using LabServicesRepositoryTest = test::LabServicesTest;

// Fixes the contract between LabServicesRepository and the server: which replies count as a list,
// and which method and path each write uses. Every case registers replies on the loopback server,
// awaits a repository call and then checks the result or the bodies received. A missing or null
// "results" means an empty list, while one of a wrong type throws, so an odd reply is not mistaken
// for an empty dictionary.
TEST_F(LabServicesRepositoryTest, ListsComeBareOrUnderResults) {
  const struct {
    ServerJson reply;
    size_t count;
  } cases[] = {
      {ServerJson::array({{{"id", 1}}, {{"id", 2}}}), 2},
      {{{"results", {{{"id", 1}}}}}, 1},
      {{{"count", 0}}, 0},
      {{{"results", nullptr}}, 0},
  };
  // Both loaders get the same body, so they have to agree on each shape. Registering a path again
  // replaces the reply of the previous case.
  for (const auto& c : cases) {
    server.on("GET", u"/api/lis/analytes/"_s, Reply::json(200, c.reply));
    server.on("GET", u"/api/lis/calculated-formulas/"_s, Reply::json(200, c.reply));
    EXPECT_EQ(test::await(repository()->loadAnalytes()).size(), c.count) << c.reply.dump();
    EXPECT_EQ(test::await(repository()->loadFormulas()).size(), c.count) << c.reply.dump();
  }
  // The two failures differ in type: a reply of status 200 with text under "results" is a
  // FormatError, while a server error is an ApiClientError.
  server.on("GET", u"/api/lis/analytes/"_s, Reply::json(200, {{"results", "none"}}));
  EXPECT_THROW(test::await(repository()->loadAnalytes()), FormatError);
  server.on("GET", u"/api/lis/analytes/"_s, Reply::error(500, u"down"_s));
  EXPECT_THROW(test::await(repository()->loadAnalytes()), ApiClientError);
}

TEST_F(LabServicesRepositoryTest, WritesGoToTheirPathsWithTheirMethods) {
  server.on("POST", u"/api/lis/analytes/"_s, Reply::json(201, {{"id", 9}}));
  server.on("PUT", u"/api/lis/analytes/7/"_s, Reply::json(200, {{"id", 7}}));
  server.on("POST", u"/api/lis/reference-intervals/"_s, Reply::json(201, {{"id", 1}}));
  server.on("POST", u"/api/lis/calculated-formulas/"_s, Reply::json(201, {{"id", 1}}));
  server.on("POST", u"/api/lis/catalog/sync/"_s, Reply::json(200, {{"analytes_synced", 3}}));
  // The optional id decides between creating and changing: without one the body is posted to the
  // collection, with 7 it is put to analytes/7/.
  test::await(repository()->saveAnalyte(std::nullopt, Json{{"name", "A"}}));
  test::await(repository()->saveAnalyte(7, Json{{"name", "B"}}));
  test::await(repository()->saveReferenceInterval(Json{{"analyte", 7}}));
  test::await(repository()->saveCalculatedFormula(Json{{"target_analyte", 7}}));
  // The sync returns the server's reply as it came, so that callers can take the counts from it.
  EXPECT_EQ(test::await(repository()->syncCatalog(Json{{"action_type", "sync_clinic"}})),
            (Json{{"analytes_synced", 3}}));
  // The bodies are compared whole, so a field added or dropped on the way would fail here. Names A
  // and B show that the two writes did not swap paths.
  EXPECT_EQ(bodies("POST", u"/api/lis/analytes/"_s), (std::vector<ServerJson>{{{"name", "A"}}}));
  EXPECT_EQ(bodies("PUT", u"/api/lis/analytes/7/"_s), (std::vector<ServerJson>{{{"name", "B"}}}));
  EXPECT_EQ(bodies("POST", u"/api/lis/reference-intervals/"_s).size(), 1u);
  EXPECT_EQ(bodies("POST", u"/api/lis/calculated-formulas/"_s).size(), 1u);

  // An empty body is enough here, since the reply is fixed: what counts is that a refused change
  // throws and does not pass for a saved one.
  server.on("PUT", u"/api/lis/analytes/8/"_s, Reply::json(400, {{"detail", "bad"}}));
  EXPECT_THROW(test::await(repository()->saveAnalyte(8, Json::object())), ApiClientError);
}

}  // namespace
}  // namespace hc
