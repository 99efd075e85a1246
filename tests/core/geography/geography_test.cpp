// The geography records and the notifier's cache-then-refresh load.

#include "core/geography/geography_notifier.h"

#include "core/errors.h"
#include "core/network/client_fixture.h"
#include "support/cache_box_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using test::Reply;

Json sampleTree(const char* countryName = "Yemen") {
  return Json::array(
      {{{"id", 1},
        {"name_en", countryName},
        {"name_ar", "اليمن"},
        {"iso_code", "YE"},
        {"governorates",
         {{{"id", 10},
           {"name_en", "Sana'a"},
           {"name_ar", "صنعاء"},
           {"regions",
            {{{"id", 100},
              {"name_en", "Old City"},
              {"name_ar", "المدينة القديمة"},
              {"subregions", {{{"id", 1000}, {"name_en", "Bab"}, {"name_ar", "باب"}}}}}}}}}}}});
}

TEST(GeoRecordsTest, ReadsTheWholeTree) {
  const std::vector<GeoCountry> countries = geoCountriesFromJson(sampleTree());
  ASSERT_EQ(countries.size(), 1u);
  EXPECT_EQ(countries[0].id, 1);
  EXPECT_EQ(countries[0].nameAr, u"اليمن");
  const GeoRegion& region = countries[0].governorates.at(0).regions.at(0);
  EXPECT_EQ(region.nameEn, u"Old City");
  EXPECT_EQ(region.subregions.at(0),
            (GeoSubRegion{1000, QStringLiteral("Bab"), QStringLiteral("باب")}));
}

TEST(GeoRecordsTest, IsoCodeMayBeAbsentOrNullButNotAnotherType) {
  Json tree = sampleTree();
  tree[0].erase("iso_code");
  EXPECT_NO_THROW(geoCountriesFromJson(tree));
  tree[0]["iso_code"] = nullptr;
  EXPECT_NO_THROW(geoCountriesFromJson(tree));
  tree[0]["iso_code"] = 967;
  EXPECT_THROW(geoCountriesFromJson(tree), FormatError);
}

TEST(GeoRecordsTest, AnyMissingOrMistypedFieldFailsTheWholeTree) {
  const std::vector<std::function<void(Json&)>> faults{
      [](Json& t) { t[0]["id"] = "1"; },
      [](Json& t) { t[0]["id"] = 1.0; },
      [](Json& t) { t[0].erase("name_ar"); },
      [](Json& t) { t[0]["name_en"] = nullptr; },
      [](Json& t) { t[0]["governorates"] = Json::object(); },
      [](Json& t) { t[0]["governorates"][0].erase("regions"); },
      [](Json& t) { t[0]["governorates"][0]["regions"][0]["subregions"][0]["id"] = nullptr; },
      [](Json& t) { t[0]["governorates"][0]["regions"][0]["subregions"] = nullptr; },
      [](Json& t) { t.push_back("not a country"); },
      [](Json& t) { t = Json::object(); },
  };
  for (std::size_t i = 0; i < faults.size(); ++i) {
    Json tree = sampleTree();
    faults[i](tree);
    EXPECT_THROW(geoCountriesFromJson(tree), FormatError) << "fault " << i;
  }
}

TEST(GeographyStateTest, CopyKeepsTheListUnlessGivenOne) {
  const GeographyState state{false, geoCountriesFromJson(sampleTree())};
  EXPECT_EQ(state.copyWith(true).countries, state.countries);
  EXPECT_TRUE(state.copyWith(true).isLoading);
  EXPECT_TRUE(state.copyWith(false, std::vector<GeoCountry>{}).countries.empty());
}

class GeographyNotifierTest : public test::ClientFixture, public test::CacheBoxFixture {
 protected:
  GeographyNotifier::BoxOpener opener() {
    return [this](const QString& name) { return openCacheBox(name); };
  }
  void cacheTree(const Json& value) { putRows(kGeographyCacheBox, {{kGeographyCacheKey, value}}); }
  std::optional<Json> cachedTree() { return storedValue(kGeographyCacheBox, kGeographyCacheKey); }
  int geographyRequests() {
    return static_cast<int>(server.received("GET", "/api/catalog/geography/").size());
  }

  GeographyNotifier notifier{*client, opener()};
  test::LogCapture log;
};

TEST_F(GeographyNotifierTest, FirstRunWithoutServerEndsNotLoadingAndEmpty) {
  server.on("GET", "/api/catalog/geography/", Reply::drop());
  std::vector<GeographyState> states;
  QObject::connect(&notifier, &GeographyNotifier::stateChanged,
                   [&](const GeographyState& s) { states.push_back(s); });
  test::await(notifier.loadGeographyTree());
  EXPECT_EQ(notifier.state(), (GeographyState{false, {}}));
  ASSERT_GE(states.size(), 2u);
  EXPECT_TRUE(states.front().isLoading);
  EXPECT_TRUE(log.contains(LogLevel::warning, QStringLiteral("Failed to sync geography tree")));
  EXPECT_EQ(cachedTree(), std::nullopt);
}

TEST_F(GeographyNotifierTest, ServerTreeIsShownAndCachedAsText) {
  server.on("GET", "/api/catalog/geography/", Reply::success(sampleTree()));
  test::await(notifier.loadGeographyTree());
  EXPECT_FALSE(notifier.state().isLoading);
  EXPECT_EQ(notifier.state().countries, geoCountriesFromJson(sampleTree()));
  EXPECT_EQ(cachedTree(), Json(dumpCompact(sampleTree())));
  EXPECT_TRUE(log.contains(LogLevel::info, QStringLiteral("Geography Tree Synced.")));
}

TEST_F(GeographyNotifierTest, CachedTreeIsShownAtOnceThenRefreshed) {
  cacheTree(Json(dumpCompact(sampleTree("Cached"))));
  server.on("GET", "/api/catalog/geography/",
            Reply::success(sampleTree("Fresh")).after(std::chrono::milliseconds(50)));
  test::await(notifier.loadGeographyTree());
  EXPECT_FALSE(notifier.state().isLoading);
  EXPECT_EQ(notifier.state().countries.at(0).nameEn, u"Cached");
  ASSERT_TRUE(test::waitUntil([&] { return notifier.state().countries.at(0).nameEn == u"Fresh"; }));
  EXPECT_EQ(cachedTree(), Json(dumpCompact(sampleTree("Fresh"))));
}

TEST_F(GeographyNotifierTest, UnreadableCacheIsIgnoredAndReplacedFromTheServer) {
  Json badCountry = sampleTree();
  badCountry[0]["iso_code"] = 967;
  for (const Json& cached : {Json("{not json"), Json(42), Json(dumpCompact(Json::object())),
                             Json(dumpCompact(badCountry))}) {
    cacheTree(cached);
    server.on("GET", "/api/catalog/geography/", Reply::success(sampleTree()));
    GeographyNotifier fresh(*client, opener());
    test::await(fresh.loadGeographyTree());
    EXPECT_EQ(fresh.state().countries, geoCountriesFromJson(sampleTree())) << cached.dump();
    EXPECT_EQ(cachedTree(), Json(dumpCompact(sampleTree())));
  }
}

TEST_F(GeographyNotifierTest, RepliesThatAreNotATreeLeaveCacheAndListAsTheyWere) {
  cacheTree(Json(dumpCompact(sampleTree("Cached"))));
  Json badTree = sampleTree();
  badTree[0]["iso_code"] = 967;
  const std::vector<Reply> replies{
      Reply::json(200, Json{{"status", "pending"}, {"data", Json::array()}}),
      Reply::success(badTree),
      Reply::success(Json{{"countries", Json::array()}}),
      Reply::error(500, "down"),
  };
  for (const Reply& reply : replies) {
    server.on("GET", "/api/catalog/geography/", reply);
    GeographyNotifier fresh(*client, opener());
    int changes = 0;
    QObject::connect(&fresh, &GeographyNotifier::stateChanged, [&] { ++changes; });
    test::await(fresh.loadGeographyTree());
    // loading, the cached tree, then the end of the background refresh
    ASSERT_TRUE(test::waitUntil([&] { return changes == 3; }));
    EXPECT_FALSE(fresh.state().isLoading);
    EXPECT_EQ(fresh.state().countries.at(0).nameEn, u"Cached");
    EXPECT_EQ(cachedTree(), Json(dumpCompact(sampleTree("Cached"))));
  }
}

TEST_F(GeographyNotifierTest, CacheBoxThatCannotBeOpenedEndsTheLoad) {
  server.on("GET", "/api/catalog/geography/", Reply::success(sampleTree()));
  GeographyNotifier broken(
      *client, [](const QString&) -> JsonBox { throw std::runtime_error("box locked"); });
  test::await(broken.loadGeographyTree());
  EXPECT_FALSE(broken.state().isLoading);
  EXPECT_TRUE(broken.state().countries.empty());
  EXPECT_TRUE(log.contains(LogLevel::warning, QStringLiteral("Failed to sync geography tree")));
}

}  // namespace
}  // namespace hc
