#pragma once
// The state of one result review list (laboratory or radiology): the rows
// shown, the counters, the paging, the filters and the offline badge.

#include "core/json.h"
#include "core/network/api_request.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

namespace review_filters {
// The filter names, in the order they are sent.
inline const QString timeframe = QStringLiteral("timeframe");
inline const QString status = QStringLiteral("status");
inline const QString query = QStringLiteral("q");
inline const QString abnormal = QStringLiteral("abnormal");
inline const QString modality = QStringLiteral("modality");
}  // namespace review_filters

// timeframe "month", status "all", and q, abnormal and modality empty.
QueryParams defaultResultReviewFilters();

struct ResultReviewsState {
  bool isLoading = false;      // a reload runs while no rows are held
  bool isLoadingMore = false;  // a next page is being loaded
  bool isOfflineData = false;  // the rows are not those of the last server reply
  bool hasMore = true;         // the server said further pages exist
  int page = 1;                // the last page loaded
  std::vector<Json> results;   // the rows shown, each a JSON object
  Json kpis = Json::object();  // the counters shown above the list
  QueryParams filters = defaultResultReviewFilters();
  // The shared error text of the last failed load that left no rows.
  std::optional<QString> error;

  // The fields to change; an absent one keeps its value. clearError drops
  // the error text whatever `error` says.
  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<bool> isLoadingMore{};
    std::optional<bool> isOfflineData{};
    std::optional<bool> hasMore{};
    std::optional<int> page{};
    std::optional<std::vector<Json>> results{};
    std::optional<Json> kpis{};
    std::optional<QueryParams> filters{};
    std::optional<QString> error{};
    bool clearError = false;
  };

  //   state.copyWith({.isLoading = true, .clearError = true})
  ResultReviewsState copyWith(Changes changes) const;

  // The value of the filter `name`; empty when it has none.
  QString filter(const QString& name) const;

  bool operator==(const ResultReviewsState&) const = default;
};

// `filters` with `name` set to `value` (added at the end when absent).
QueryParams withReviewFilter(QueryParams filters, const QString& name, const QString& value);

// The rows of `rows` that pass the search ("q": in the patient or service
// name, any case), status ("status": equal in any case, "all" keeps every
// row) and abnormal ("abnormal" = "true": non-blank "abnormal_flags")
// filters, in their order. The time frame and modality are the server's.
std::vector<Json> filterResultReviewRows(const std::vector<Json>& rows, const QueryParams& filters);

}  // namespace hc
