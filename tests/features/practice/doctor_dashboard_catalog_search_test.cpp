// The order composer's catalogue searches against a loopback server and real
// catalogue boxes: what is asked, how server rows are kept and ordered, and
// the local boxes when the server cannot answer.

#include "features/practice/state/doctor_dashboard_notifier.h"

#include "core/network/client_fixture.h"
#include "core/offline/clinical_catalog_repository.h"
#include "features/practice/data/catalog_search.h"
#include "features/practice/data/offline_doctor_emr_repository.h"
#include "support/cache_box_fixture.h"
#include "support/log_capture.h"
#include "support/recording_outbox.h"

#include <algorithm>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

const QString kMedications = u"/api/catalog/medications/"_s;
const QString kLabs = u"/api/catalog/labs/"_s;
const QString kProcedures = u"/api/catalog/procedures/"_s;

// Reduces rows to their names in answer order, so one list comparison checks both which rows were
// kept and how they were sorted.
QStringList namesOf(const std::vector<Json>& rows) {
  QStringList names;
  for (const Json& row : rows) names << textOr(row, "name");
  return names;
}

// Puts the notifier on top of a real repository, client and cache boxes, so a search runs from the
// public call down to the request and the stored rows. Tests steer it through the replies set on
// the loopback server and the rows put in the boxes. They check the answer, the requests received
// and what was stored.
class CatalogSearchTest : public test::ClientFixture, protected test::CacheBoxFixture {
 protected:
  CatalogSearchTest() {
    ClientFixture::storage->values.insert(session_keys::accessToken, u"access-1"_s);
  }

  // Waits for the search task to finish, so the tests can compare its rows directly.
  std::vector<Json> search(const char* kind, const QString& query) {
    return test::await(notifier.searchCatalog(QString::fromLatin1(kind), query));
  }
  // Row numbers start at 1 and keys at 1001. The key is not the row's own id: row 3 lies under
  // "1003" while its id field says 3. Four digits for each key keep text order and number order
  // the same for the counts used here.
  void putCatalog(const QString& box, int count, const std::function<Json(int)>& row) {
    std::vector<std::pair<QString, Json>> rows;
    for (int i = 1; i <= count; ++i) rows.emplace_back(QString::number(1000 + i), row(i));
    putRows(box, rows);
  }

  test::LogCapture log;
  // The fixture's own pointer owns the client, so this one has a deleter that does nothing. With
  // the default deleter the client would be destroyed twice.
  std::shared_ptr<ApiClient> shared{client.get(), [](ApiClient*) {}};
  // Built from `shared`, so it must stay declared after it: members are initialised in the order
  // of declaration.
  std::shared_ptr<OfflineDoctorEmrRepository> repo =
      std::make_shared<OfflineDoctorEmrRepository>(OfflineDoctorEmrRepository::Dependencies{
          .channel = {.client = shared,
                      .outbox = std::make_shared<test::RecordingOutbox>(),
                      .session = &session}});
  // Declared last because it takes the repository and the client above. It is therefore destroyed
  // first, while the things its lambdas reach through `this` still exist.
  DoctorDashboardNotifier notifier{
      {.repository = repo,
       .session = session,
       .clock = clock,
       .catalogs =
           [this] {
             return std::make_shared<ClinicalCatalogRepository>(
                 shared, [this](const QString& name) { return openCacheBox(name); });
           },
       .client = [this] { return shared; }}};
};

// Row 1 has "cbc" in neither name and drops out. Rows 4 and 3 are promoted with scores 12 and 5,
// row 2 has 12 without promotion, and rows 7, 5 and 6 have no score. The text "12" counts as a
// number, since as text it would sort below "5". "CBC auto" comes before "Cbc text flag" because a
// capital B has the lower code.
TEST_F(CatalogSearchTest, ServerRowsAreFilteredByWhatWasTypedThenOrdered) {
  server.on(
      "GET", kLabs,
      Reply::success(ServerJson::array({
          {{"id", 1}, {"name", "Lipid profile"}},
          {{"id", 2}, {"name", "CBC basic"}, {"promotion_score", "12"}},
          {{"id", 3}, {"name", "CBC with diff"}, {"is_promoted", true}, {"promotion_score", 5}},
          {{"id", 4}, {"name", "CBC plus"}, {"is_promoted", true}, {"promotion_score", "12"}},
          {{"id", 5}, {"name", "Cbc text flag"}, {"is_promoted", "true"}},
          {{"id", 6}, {"name", "Serum iron"}, {"name_ar", "حديد cbc"}},
          {{"id", 7}, {"name", "CBC auto"}},
      })));
  // Promoted first (12 before 5), then the score, then the name by character
  // codes; "true" as text does not promote, the Arabic name matches too.
  EXPECT_EQ(namesOf(search("lab", u"  cbc "_s)),
            (QStringList{u"CBC plus"_s, u"CBC with diff"_s, u"CBC basic"_s, u"CBC auto"_s,
                         u"Cbc text flag"_s, u"Serum iron"_s}));
  // The request carries no query, so the narrowing to "cbc" was done on this side after the whole
  // list arrived.
  const QList<test::ReceivedRequest> sent = server.received("GET", kLabs);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_TRUE(sent.first().query.isEmpty()) << "only procedures send the query";
  // A kind that names no catalogue gives an empty list, not an error.
  EXPECT_TRUE(search("nonsense", u"cbc"_s).empty());
}

// The query splits into "amox" and "500", and a row must hold both, in whatever case and across
// its fields. Amoxil has one in its name and the other in its strength. Amoxil forte fails on 250
// mg, and the last row has both words in its name.
TEST_F(CatalogSearchTest, MedicationRowsMatchEveryWordAndAreKeptUnderTheirId) {
  server.on("GET", kMedications,
            Reply::success(ServerJson::array({
                {{"id", 15},
                 {"name", "Amoxil"},
                 {"active_ingredient", "Amoxicillin"},
                 {"strength", "500 mg"}},
                {{"id", "m-16"}, {"name", "Amoxil forte"}, {"strength", "250 mg"}},
                {{"name", "No id AMOX 500"}},
            })));
  EXPECT_EQ(namesOf(search("prescription", u"AMOX 500"_s)),
            (QStringList{u"Amoxil"_s, u"No id AMOX 500"_s}));
  EXPECT_EQ(storedValue(u"catalog_meds"_s, u"15"_s).value_or(Json()).value("strength", ""),
            "500 mg");
  // This row did not match the search, yet it is stored: the whole reply is kept before the
  // filter, so later offline searches can find it.
  EXPECT_TRUE(storedValue(u"catalog_meds"_s, u"m-16"_s).has_value());
  EXPECT_EQ(openCacheBox(u"catalog_meds"_s).values().size(), 2u) << "a row without id is not kept";

  // A blank query asks nothing.
  server.clearReceived();
  EXPECT_TRUE(search("prescription", u"   "_s).empty());
  // The record was cleared after the first search, so an empty one proves that this call sent
  // nothing.
  EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(CatalogSearchTest, FailuresAndEmptyAnswersFallBackToTheBoxes) {
  // Odd rows are Amoxicillin and even rows Paracetamol, 25 of each. All 50 have the strength 500,
  // in differing case, so "500" alone matches more rows than the limit lets through.
  putCatalog(u"catalog_meds"_s, 50, [](int i) {
    return Json{{"name", i % 2 ? "Amoxicillin" : "Paracetamol"},
                {"name_ar", "دواء"},
                {"strength", i % 2 ? "500 MG" : "500 mg"},
                {"id", i}};
  });
  putCatalog(u"catalog_labs"_s, 40, [](int i) {
    return Json{{"name", i <= 35 ? "CBC panel" : "Lipids"}, {"id", i}};
  });
  struct Case {
    const char* name;
    Reply reply;
  };
  // An empty list stands among the failures on purpose: a successful answer without rows also
  // sends the search to the box.
  const Case cases[] = {
      {"no answer", Reply::drop()},
      {"a server fault", Reply::error(500, u"down"_s)},
      {"a refusal", Reply::json(200, {{"status", "error"}, {"message", "Nope"}})},
      {"a row that is not a map", Reply::success(ServerJson::array({"text"}))},
      {"an empty list", Reply::success(ServerJson::array())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("GET", kMedications, c.reply);
    server.on("GET", kLabs, c.reply);
    const std::vector<Json> medications = search("prescription", u"amox 500"_s);
    EXPECT_EQ(medications.size(), 25u);  // 25 of the 50 match, under the limit of 40
    EXPECT_TRUE(std::all_of(medications.begin(), medications.end(),
                            [](const Json& row) { return row["name"] == "Amoxicillin"; }));
    // All 50 rows match, and the answer is cut at 40.
    EXPECT_EQ(search("prescription", u"500"_s).size(), 40u);
    // 35 rows match but labs stop at 30, a lower limit than for medications. The 5 lipid rows
    // below stay under it.
    EXPECT_EQ(search("lab", u"CBC"_s).size(), 30u);
    EXPECT_EQ(search("lab", u"lipids"_s).size(), 5u);
  }
}

// ECG recording does not contain "sut" and is still answered: the server has already searched, so
// its rows are only sorted by name and not filtered again.
TEST_F(CatalogSearchTest, ProceduresSendTheQueryAndKeepTheServersAnswer) {
  server.on("GET", kProcedures,
            Reply::success(ServerJson::array({{{"id", 2}, {"name", "Wound suturing"}},
                                              {{"id", 1}, {"name", "ECG recording"}}})));
  EXPECT_EQ(namesOf(search("procedure", u" sut"_s)),
            (QStringList{u"ECG recording"_s, u"Wound suturing"_s}));
  EXPECT_EQ(server.received("GET", kProcedures).last().queryItem(u"q"_s), u" sut"_s);
  EXPECT_EQ(test::await(repo->fetchProcedureCatalog(u"x"_s)).size(), 2u);

  // Offline: the box's rows matching the name, 25 for a blank query.
  server.on("GET", kProcedures, Reply::drop());
  // Only row 3 is a suture, so the search in capitals must find exactly one of the 28 rows.
  putCatalog(u"catalog_procedures"_s, 28, [](int i) {
    return Json{{"name", i == 3 ? "Suture removal" : "Dressing"}, {"id", i}};
  });
  EXPECT_EQ(namesOf(search("procedure", u"SUTURE"_s)), QStringList{u"Suture removal"_s});
  // Unlike a blank medication search, a blank procedure search lists rows: 25 of the 28 stored.
  EXPECT_EQ(test::await(notifier.searchProcedureCatalog(u" "_s)).size(), 25u);
}

// --- diagnosis search ------------------------------------------------------------

const QString kDiagnoses = u"/api/catalog/diagnoses/"_s;

TEST_F(CatalogSearchTest, ABlankDiagnosisQueryAsksNothing) {
  EXPECT_TRUE(test::await(notifier.searchDiagnoses(u"   "_s)).empty());
  EXPECT_TRUE(server.received("GET", kDiagnoses).isEmpty());
}

// The first row is stored under "7" and the second under its code "I10". The third has neither, so
// it is answered but not stored, which leaves three rows in the answer and two in the box.
TEST_F(CatalogSearchTest, ServerDiagnosesAreKeptUnderTheirIdElseTheirCodeAndAnsweredInOrder) {
  server.on("GET", kDiagnoses,
            Reply::success(ServerJson::array({{{"id", 7}, {"name", "Heart failure"}},
                                              {{"icd_10_code", "I10"}, {"name", "Hypertension"}},
                                              {{"name", "No key"}}})));
  const std::vector<Json> rows = test::await(notifier.searchDiagnoses(u" heart  fail"_s));
  EXPECT_EQ(namesOf(rows), (QStringList{u"Heart failure"_s, u"Hypertension"_s, u"No key"_s}));
  const auto asked = server.received("GET", kDiagnoses);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].queryItem(u"q"_s), u" heart  fail"_s);  // as typed
  EXPECT_EQ(storedValue(u"catalog_diagnoses"_s, u"7"_s)->at("name"), "Heart failure");
  EXPECT_EQ(storedValue(u"catalog_diagnoses"_s, u"I10"_s)->at("name"), "Hypertension");
  EXPECT_EQ(openCacheBox(u"catalog_diagnoses"_s).values().size(), 2u);
}

// Each word is looked for by itself in the name and the code. "fail heart" leaves out Heartburn,
// which lacks "fail", and "i50 heart" takes its first word from the code I50.9 and its second from
// the name.
TEST_F(CatalogSearchTest, NoServerRowsOrNoServerFallBackToTheBoxWithWordsInAnyOrder) {
  putRows(u"catalog_diagnoses"_s,
          {{u"1"_s, Json{{"name", "Heart failure"}, {"icd_10_code", "I50.9"}}},
           {u"2"_s, Json{{"name", "Heartburn"}, {"icd_10_code", "R12"}}}});
  server.on("GET", kDiagnoses, Reply::success(ServerJson::array()));
  EXPECT_EQ(namesOf(test::await(notifier.searchDiagnoses(u"fail heart"_s))),
            QStringList{u"Heart failure"_s});
  server.on("GET", kDiagnoses, Reply::error(500, u"down"_s));
  EXPECT_EQ(namesOf(test::await(notifier.searchDiagnoses(u"i50 heart"_s))),
            QStringList{u"Heart failure"_s});
  // A successful reply holding a map where a list belongs counts as no rows, so the box answers
  // here too.
  server.on("GET", kDiagnoses, Reply::success({{"unexpected", "map"}}));
  EXPECT_EQ(namesOf(test::await(notifier.searchDiagnoses(u"heart"_s))),
            (QStringList{u"Heart failure"_s, u"Heartburn"_s}));
}

}  // namespace
}  // namespace hc
