#pragma once
// The doctor's result reviews as the server sends them: one page of
// laboratory results or radiology orders, with the counters shown above the
// list, and the copy of the first page kept for offline use.
//
// A page reply's "data":
//   {"results": [row, ...], "kpis": {"pending": 4, ...}, "has_more": true}
// Rows stay JSON maps as received (the screens read them through
// result_review_rows.h). The first page of the last successful reload is kept
// under the kind's cache key as {"results": [...], "kpis": {...}}.

#include "core/json.h"

#include <QString>

#include <vector>

namespace hc {

enum class ResultReviewKind { laboratory, radiology };

namespace result_reviews {
// The cache box of both kinds; it holds patient names, phones and results.
inline constexpr char kCacheBox[] = "doctor_reviews_offline_cache";

// "doctor/labs/review/" or "doctor/rads/review/".
QString endpoint(ResultReviewKind kind);
// "doctor_labs_review_cache" or "doctor_rads_review_cache".
QString cacheKey(ResultReviewKind kind);
}  // namespace result_reviews

struct ResultReviewPage {
  std::vector<Json> rows;      // every one a JSON object, in the order received
  Json kpis = Json::object();  // the counters; empty when the server sent none
  bool hasMore = false;        // true only when "has_more" is exactly true

  bool operator==(const ResultReviewPage&) const = default;
};

// Reads a page from a reply's "data" (or from a cache entry). "results" and
// "kpis" may be absent or null (no rows, no counters); a "results" that is not
// a list, a "kpis" that is not an object or a `data` that is not an object
// throws FormatError. Rows that are not objects are left out.
ResultReviewPage readResultReviewPage(const Json& data);

// The cache entry of a first page: {"results": rows, "kpis": counters}.
Json resultReviewCacheEntry(const ResultReviewPage& page);

}  // namespace hc
