// The master catalogue boxes: row keys, the formulary sync and the loaders.

#include "core/offline/clinical_catalog_repository.h"

#include "core/network/client_fixture.h"
#include "support/cache_box_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using test::Reply;

// A numeric id becomes its decimal text, and a null id counts as absent, so the code is tried
// next. A value that is not an object has no key at all, whatever it contains.
TEST(CatalogRowKeyTest, IdElseCodeElseName) {
  const std::vector<std::pair<Json, std::optional<QString>>> cases{
      {{{"id", 7}, {"code", "AMX"}, {"name", "Amoxicillin"}}, QStringLiteral("7")},
      {{{"id", "m-7"}}, QStringLiteral("m-7")},
      {{{"code", "AMX"}, {"name", "Amoxicillin"}}, QStringLiteral("AMX")},
      {{{"id", nullptr}, {"code", "AMX"}}, QStringLiteral("AMX")},
      {{{"name", "Amoxicillin"}}, QStringLiteral("Amoxicillin")},
      {{{"label", "no key"}}, std::nullopt},
      {Json::array({1}), std::nullopt},
      {Json("text"), std::nullopt},
  };
  for (const auto& [row, key] : cases) EXPECT_EQ(catalogRowKey(row), key) << row.dump();
}

// Joins the loopback server and client of one base with the temporary boxes of the other, so a
// test can set a reply, run the sync and then look at what was stored. The members are initialised
// in the order they are declared: the repository takes sharedClient and must stay below it.
class ClinicalCatalogTest : public test::ClientFixture, public test::CacheBoxFixture {
 protected:
  // The base fixture keeps ownership of the client. The empty deleter stops the shared pointer
  // from deleting it a second time.
  std::shared_ptr<ApiClient> sharedClient{client.get(), [](ApiClient*) {}};
  ClinicalCatalogRepository repository{sharedClient,
                                       [this](const QString& name) { return openCacheBox(name); }};
  test::LogCapture log;
};

TEST_F(ClinicalCatalogTest, SyncStoresEachListUnderItsRowKeys) {
  // Five entries become two rows: the one with only a label and the bare string have no key and
  // are dropped, and the second entry with id 1 overwrites the first because both are stored under
  // "1".
  server.on("GET", "/api/catalog/essential-formulary/",
            Reply::success(Json{{"medications",
                                 {{{"id", 1}, {"name", "Paracetamol"}},
                                  {{"code", "AMX"}, {"name", "Amoxicillin"}},
                                  {{"label", "dropped"}},
                                  "not a row",
                                  {{"id", 1}, {"name", "Paracetamol 500"}}}},
                                {"labs", {{{"name", "CBC"}}}},
                                {"radiology", {{{"id", "r1"}, {"name", "Chest X-ray"}}}}}));
  test::await(repository.syncEssentialFormulary());
  EXPECT_EQ(repository.loadMedicationCatalog(),
            (std::vector<Json>{{{"id", 1}, {"name", "Paracetamol 500"}},
                               {{"code", "AMX"}, {"name", "Amoxicillin"}}}));
  // Reads the box directly, which shows the key the row was stored under; the loader returns rows
  // without their keys.
  EXPECT_EQ(storedValue("catalog_meds", "AMX"), (Json{{"code", "AMX"}, {"name", "Amoxicillin"}}));
  EXPECT_EQ(repository.loadLabCatalog(), (std::vector<Json>{{{"name", "CBC"}}}));
  EXPECT_EQ(repository.loadRadiologyCatalog().size(), 1u);
  // The reply has no diagnoses member. That is not a failure: the box stays empty and the message
  // about the finished sync is still logged below.
  EXPECT_TRUE(repository.loadDiagnosisCatalog().empty());
  EXPECT_TRUE(log.contains(
      LogLevel::info,
      QStringLiteral("✅ Essential Formulary Pack cached. Offline Search Engine ready.")));
}

TEST_F(ClinicalCatalogTest, SyncAddsAndReplacesButNeverRemoves) {
  // Row 1 is in the reply and must be replaced, while row 9 is not and must survive. A sync that
  // cleared the box first would lose row 9.
  putRows("catalog_meds",
          {{"1", Json{{"id", 1}, {"name", "Old"}}}, {"9", Json{{"id", 9}, {"name", "Withdrawn"}}}});
  putRows("catalog_labs", {{"CBC", Json{{"name", "CBC"}}}});
  server.on("GET", "/api/catalog/essential-formulary/",
            Reply::success(Json{{"medications", {{{"id", 1}, {"name", "New"}}}}}));
  test::await(repository.syncEssentialFormulary());
  EXPECT_EQ(repository.loadMedicationCatalog(),
            (std::vector<Json>{{{"id", 1}, {"name", "New"}}, {{"id", 9}, {"name", "Withdrawn"}}}));
  // A member the reply leaves out leaves its box as it was.
  EXPECT_EQ(repository.loadLabCatalog(), (std::vector<Json>{{{"name", "CBC"}}}));
}

TEST_F(ClinicalCatalogTest, WithoutTheServerTheLoadersKeepTheStoredRows) {
  putRows("catalog_devices", {{"d1", Json{{"id", "d1"}, {"name", "Monitor"}}}});
  // Three ways to get no catalogue: a dropped connection, an HTTP error, and a successful status
  // whose body lacks the data. The sync must complete normally in all three, since an exception
  // would come out of the await and fail the test.
  for (const Reply& reply :
       {Reply::drop(), Reply::error(500, "down"), Reply::json(200, Json{{"status", "success"}})}) {
    server.on("GET", "/api/catalog/essential-formulary/", reply);
    test::await(repository.syncEssentialFormulary());
    EXPECT_EQ(repository.loadDeviceCatalog().size(), 1u);
  }
  // The count compares whole strings, so the warning must have exactly this text, once for each of
  // the three replies.
  EXPECT_EQ(log.messages(LogLevel::warning)
                .count(QStringLiteral(
                    "Essential Formulary sync skipped (using cached offline database)")),
            3);
}

TEST_F(ClinicalCatalogTest, ACatalogueThatCannotBeStoredLeavesTheOthersUpdated) {
  putRows("catalog_meds", {{"1", Json{{"id", 1}, {"name", "Old"}}}});
  // A key over the store's limit fails the whole batch of its catalogue.
  const std::string overlong(300, 'k');
  // Medications mix a good row with an overlong key, devices hold only an overlong key, and
  // diagnoses and labs are valid. This separates a failure inside one batch from its effect on the
  // other catalogues.
  server.on("GET", "/api/catalog/essential-formulary/",
            Reply::success(Json{{"medications", {{{"id", 1}, {"name", "New"}}, {{"id", overlong}}}},
                                {"diagnoses", {{{"code", "J10"}}}},
                                {"devices", {{{"id", overlong}}}},
                                {"labs", {{{"name", "CBC"}}}}}));
  test::await(repository.syncEssentialFormulary());

  // The valid row for id 1 was in the failed batch, so "New" must not appear: a catalogue is
  // written as a whole or left as it was.
  EXPECT_EQ(repository.loadMedicationCatalog(), (std::vector<Json>{{{"id", 1}, {"name", "Old"}}}));
  EXPECT_EQ(repository.loadDiagnosisCatalog().size(), 1u);
  EXPECT_EQ(repository.loadLabCatalog().size(), 1u);
  const QStringList warnings = log.messages(LogLevel::warning);
  // Both failures are gathered into a single warning. Its total of 6 counts the catalogues the
  // sync handles, not the four that this reply contains.
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings[0].contains(QStringLiteral("2 of 6"))) << warnings[0].toStdString();
  EXPECT_TRUE(warnings[0].contains(QStringLiteral("catalog_meds: ")));
  EXPECT_TRUE(warnings[0].contains(QStringLiteral("catalog_devices: ")));
  // A partial failure must not announce that the pack is ready.
  EXPECT_FALSE(log.contains(
      LogLevel::info,
      QStringLiteral("✅ Essential Formulary Pack cached. Offline Search Engine ready.")));
}

TEST_F(ClinicalCatalogTest, InstrumentsStayEmptyAndABoxWithAForeignValueReadsEmpty) {
  EXPECT_TRUE(repository.loadInstrumentCatalog().empty());
  // One value that is not a row makes the entire box read as empty, even though row "a" is well
  // formed.
  putRows("catalog_procedures", {{"a", Json{{"name", "Suture"}}}, {"b", Json("not a row")}});
  EXPECT_TRUE(repository.loadProcedureCatalog().empty());
  // The box opener itself throws here, and the loader must turn that into an empty list.
  ClinicalCatalogRepository unopenable(
      sharedClient, [](const QString&) -> JsonBox { throw std::runtime_error("locked"); });
  EXPECT_TRUE(unopenable.loadMedicationCatalog().empty());
}

TEST_F(ClinicalCatalogTest, DiagnosisWordsMatchInAnyOrderAcrossNameArabicNameAndCode) {
  putRows("catalog_diagnoses",
          {{"1", Json{{"k", "1"},
                      {"name", "Heart failure"},
                      {"name_ar", "قصور القلب"},
                      {"icd_10_code", "I50.9"}}},
           {"2", Json{{"k", "2"}, {"name", "Heartburn"}, {"icd_10_code", "R12"}}},
           {"3", Json{{"k", "3"}, {"name_ar", "فشل كلوي"}}}});
  // Every word of the query has to occur somewhere in the row, but different words may match
  // different fields: "i50 heart" finds row 1 through its code and its name. Words match as parts
  // of text, so "heart" also finds "Heartburn", and "heart r13" finds nothing because no row
  // contains "r13". A blank query returns no rows instead of the full catalogue.
  const std::vector<std::pair<QString, std::vector<QString>>> cases{
      {QStringLiteral("heart fail"), {QStringLiteral("1")}},
      {QStringLiteral("  FAIL   heart "), {QStringLiteral("1")}},
      {QStringLiteral("i50 heart"), {QStringLiteral("1")}},
      {QStringLiteral("heart"), {QStringLiteral("1"), QStringLiteral("2")}},
      {QStringLiteral("القلب قصور"), {QStringLiteral("1")}},
      {QStringLiteral("كلوي"), {QStringLiteral("3")}},
      {QStringLiteral("heart r13"), {}},
      {QStringLiteral("   "), {}},
  };
  for (const auto& [query, expected] : cases) {
    std::vector<QString> found;
    // The "k" member exists just for this test, so that results can be compared as short labels.
    for (const Json& row : repository.searchLocalDiagnoses(query))
      found.push_back(textOr(row, "k"));
    EXPECT_EQ(found, expected) << query.toStdString();
  }
}

TEST_F(ClinicalCatalogTest, DiagnosisSearchStopsAtFortyInBoxOrder) {
  std::vector<std::pair<QString, Json>> rows;
  // Fifty rows, ten more than the limit. Starting at 10 keeps all keys two digits long, so their
  // order as text equals their order as numbers and the first forty are 10 to 49.
  for (int i = 10; i < 60; ++i)
    rows.emplace_back(QString::number(i), Json{{"name", "Fracture " + std::to_string(i)}});
  putRows("catalog_diagnoses", rows);
  const std::vector<Json> found = repository.searchLocalDiagnoses(QStringLiteral("fracture"));
  ASSERT_EQ(found.size(), 40u);
  EXPECT_EQ(found.front()["name"], "Fracture 10");
  EXPECT_EQ(found.back()["name"], "Fracture 49");
}

// Unlike catalogRowKey, the name is no fallback here, and the code is read from icd_10_code.
TEST_F(ClinicalCatalogTest, ADiagnosisIsCachedUnderItsIdElseItsCodeElseNotAtAll) {
  repository.cacheDiagnosis(Json{{"id", 5}, {"icd_10_code", "J10"}, {"name", "Flu"}});
  repository.cacheDiagnosis(Json{{"icd_10_code", "I50.9"}, {"name", "Heart failure"}});
  repository.cacheDiagnosis(Json{{"name", "No key"}});
  repository.cacheDiagnosis(Json{{"id", 5}, {"name", "Influenza"}});
  // The later row replaces the earlier one completely: the icd_10_code of the first "5" is gone,
  // not merged in.
  EXPECT_EQ(storedValue("catalog_diagnoses", "5"), (Json{{"id", 5}, {"name", "Influenza"}}));
  EXPECT_EQ(storedValue("catalog_diagnoses", "I50.9")->at("name"), "Heart failure");
  // Four calls leave two rows, because one had no key and one reused "5".
  EXPECT_EQ(repository.loadDiagnosisCatalog().size(), 2u);
  ClinicalCatalogRepository unopenable(
      sharedClient, [](const QString&) -> JsonBox { throw std::runtime_error("locked"); });
  unopenable.cacheDiagnosis(Json{{"id", 6}});  // ignored, never thrown
  EXPECT_TRUE(unopenable.searchLocalDiagnoses(QStringLiteral("flu")).empty());
}

}  // namespace
}  // namespace hc
