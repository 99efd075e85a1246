/*
 * Supplies the value operations behind a review list: default filters, changed copies of a state,
 * and the narrowing of rows without the server. Filters are a list of name and value pairs
 * searched from the front. Results are returned as new values, so the notifier decides when a
 * change is published.
 */
#include "features/clinical/state/result_reviews_state.h"

#include <algorithm>

namespace hc {

QueryParams defaultResultReviewFilters() {
  return {{review_filters::timeframe, QStringLiteral("month")},
          {review_filters::status, QStringLiteral("all")},
          {review_filters::query, QString()},
          {review_filters::abnormal, QString()},
          {review_filters::modality, QString()}};
}

// Presence decides, not the value: {.isLoading = false} sets false, while leaving the field out
// keeps it.
ResultReviewsState ResultReviewsState::copyWith(Changes c) const {
  ResultReviewsState next = *this;
  if (c.isLoading) next.isLoading = *c.isLoading;
  if (c.isLoadingMore) next.isLoadingMore = *c.isLoadingMore;
  if (c.isOfflineData) next.isOfflineData = *c.isOfflineData;
  if (c.hasMore) next.hasMore = *c.hasMore;
  if (c.page) next.page = *c.page;
  if (c.results) next.results = std::move(*c.results);
  if (c.kpis) next.kpis = std::move(*c.kpis);
  if (c.filters) next.filters = std::move(*c.filters);
  // An absent error means "keep", so removal needs the separate clearError.
  if (c.error) next.error = std::move(c.error);
  if (c.clearError) next.error.reset();
  return next;
}

QString ResultReviewsState::filter(const QString& name) const {
  for (const auto& [key, value] : filters) {
    if (key == name) return value;
  }
  return {};
}

QueryParams withReviewFilter(QueryParams filters, const QString& name, const QString& value) {
  auto it = std::find_if(filters.begin(), filters.end(),
                         [&name](const auto& entry) { return entry.first == name; });
  if (it == filters.end()) {
    filters.emplace_back(name, value);
  } else {
    // Overwriting in place keeps the order of the filters and avoids a second entry of the same
    // name.
    it->second = value;
  }
  return filters;
}

namespace {

QString reviewLowerText(const Json& row, std::string_view key) {
  return textOr(row, key).toLower();
}

QString reviewFilterValue(const QueryParams& filters, const QString& name,
                          const QString& fallback) {
  for (const auto& [key, value] : filters) {
    if (key == name) return value;
  }
  // Reached only when the name is missing; a filter present with an empty value returns that empty
  // value.
  return fallback;
}

}  // namespace

std::vector<Json> filterResultReviewRows(const std::vector<Json>& rows,
                                         const QueryParams& filters) {
  // " CBC " becomes "cbc" and so finds a service named "CBC panel"; a search of blanks alone
  // filters nothing.
  const QString search = reviewFilterValue(filters, review_filters::query, {}).trimmed().toLower();
  const QString status =
      reviewFilterValue(filters, review_filters::status, QStringLiteral("all")).trimmed().toLower();
  // Only the exact text "true" turns this filter on.
  const bool abnormalOnly =
      reviewFilterValue(filters, review_filters::abnormal, {}) == QLatin1String("true");
  std::vector<Json> kept;
  for (const Json& row : rows) {
    if (!search.isEmpty() && !reviewLowerText(row, "patient_name").contains(search) &&
        !reviewLowerText(row, "service_name").contains(search)) {
      continue;
    }
    if (status != QLatin1String("all") && reviewLowerText(row, "status") != status) continue;
    if (abnormalOnly && textOr(row, "abnormal_flags").trimmed().isEmpty()) continue;
    kept.push_back(row);
  }
  return kept;
}

}  // namespace hc
