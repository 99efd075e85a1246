/*
 * Turns a reply's "data" into a checked page, and a page back into the map kept for offline use.
 * One reader serves both sources, because a cache entry uses the same "results" and "kpis" keys as
 * the reply. A wrong container type throws before the page is returned, so a caller gets a whole
 * page or none.
 */
#include "features/clinical/data/result_review_page.h"

#include "core/errors.h"

namespace hc {

namespace result_reviews {

QString endpoint(ResultReviewKind kind) {
  return kind == ResultReviewKind::laboratory ? QStringLiteral("doctor/labs/review/")
                                              : QStringLiteral("doctor/rads/review/");
}

QString cacheKey(ResultReviewKind kind) {
  return kind == ResultReviewKind::laboratory ? QStringLiteral("doctor_labs_review_cache")
                                              : QStringLiteral("doctor_rads_review_cache");
}

}  // namespace result_reviews

ResultReviewPage readResultReviewPage(const Json& data) {
  if (!data.is_object()) throw FormatError("Expected an object under \"data\"");
  ResultReviewPage page;
  const Json& results = member(data, "results");
  if (!results.is_null()) {
    if (!results.is_array()) throw FormatError("Expected a list under \"results\"");
    // Keeps the rule that rows holds objects only: a list of one object, 5 and null gives one row.
    for (const Json& row : results) {
      if (row.is_object()) page.rows.push_back(row);
    }
  }
  const Json& kpis = member(data, "kpis");
  if (!kpis.is_null()) {
    if (!kpis.is_object()) throw FormatError("Expected an object under \"kpis\"");
    page.kpis = kpis;
  }
  // A cache entry carries no "has_more", so a page read back from it has hasMore false.
  const Json& hasMore = member(data, "has_more");
  page.hasMore = hasMore.is_boolean() && hasMore.get<bool>();
  return page;
}

Json resultReviewCacheEntry(const ResultReviewPage& page) {
  // Starting from an explicit array makes a page without rows store [] rather than null.
  Json rows = Json::array();
  for (const Json& row : page.rows) rows.push_back(row);
  return Json{{"results", std::move(rows)}, {"kpis", page.kpis}};
}

}  // namespace hc
