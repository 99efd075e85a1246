#pragma once
// The server and the local copy behind the doctor's result reviews.
//
//   ResultReviewPage page = co_await repository.fetchPage(kind, filters, 2);
//   repository.cacheFirstPage(kind, firstPage, tenantAskedFor);
//   std::optional<ResultReviewPage> cached = repository.cachedFirstPage(kind);
//
// The notifier (state/result_reviews_notifier.h) decides when a page is
// cached: only the first page of a reload that is still the newest one.
// The cache lives in the encrypted cache box of the signed-in facility
// (result_reviews::kCacheBox). Main thread only.

#include "core/network/api_request.h"
#include "features/clinical/data/result_review_page.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace hc {

class ApiClient;

class ResultReviewRepository {
 public:
  explicit ResultReviewRepository(std::shared_ptr<ApiClient> client);

  // GET of the kind's endpoint with `filters` in their order followed by
  // "page"; empty filters are sent as empty parameters. Throws what the
  // client throws, and FormatError for a reply that is not an envelope object
  // or whose "data" is not a page (readResultReviewPage).
  QCoro::Task<ResultReviewPage> fetchPage(ResultReviewKind kind, QueryParams filters, int page);

  // The facility whose cache a request started now belongs to; pass it to
  // cacheFirstPage once the reply is in.
  std::optional<QString> activeTenant() const;

  // Stores `page` as the kind's first page in `tenant`'s cache box. Throws
  // when the box cannot be opened or written.
  void cacheFirstPage(ResultReviewKind kind, const ResultReviewPage& page,
                      const std::optional<QString>& tenant);

  // The kind's cached first page in the signed-in facility's box; none when
  // nothing is stored or the stored value is not a map. Throws when the box
  // cannot be read or the map is not a page.
  std::optional<ResultReviewPage> cachedFirstPage(ResultReviewKind kind);

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
