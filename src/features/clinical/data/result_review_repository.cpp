/*
 * Fetches review pages from the server and keeps a first page per kind in an encrypted cache box
 * that belongs to one tenant. A caller reads activeTenant before it awaits fetchPage and hands
 * that value to cacheFirstPage, because the signed-in facility can change while the request is
 * suspended. Both kinds share one box and are kept apart by their cache keys.
 */
#include "features/clinical/data/result_review_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/storage/encrypted_storage.h"

namespace hc {

ResultReviewRepository::ResultReviewRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<ResultReviewPage> ResultReviewRepository::fetchPage(ResultReviewKind kind,
                                                                QueryParams filters, int page) {
  QueryParams query = std::move(filters);
  query.emplace_back(QStringLiteral("page"), QString::number(page));
  // The client may go while the request runs (it then ends cancelled).
  std::shared_ptr<ApiClient> client = client_;
  const ApiReply reply = co_await client->get(result_reviews::endpoint(kind), std::move(query));
  // When the reader is given no data, Json() stands in for it; being null and not an object, it
  // makes readResultReviewPage throw instead of giving an empty page.
  const auto envelope = parseApiEnvelope(
      reply.body, [](const Json* data) { return readResultReviewPage(data ? *data : Json()); });
  co_return envelope.data;
}

std::optional<QString> ResultReviewRepository::activeTenant() const {
  return encryptedStorage().activeTenant();
}

void ResultReviewRepository::cacheFirstPage(ResultReviewKind kind, const ResultReviewPage& page,
                                            const std::optional<QString>& tenant) {
  encryptedStorage()
      .openTenantCacheBox(QLatin1String(result_reviews::kCacheBox), tenant)
      .put(result_reviews::cacheKey(kind), resultReviewCacheEntry(page));
}

std::optional<ResultReviewPage> ResultReviewRepository::cachedFirstPage(ResultReviewKind kind) {
  const std::optional<Json> stored =
      openCacheBox(QLatin1String(result_reviews::kCacheBox)).find(result_reviews::cacheKey(kind));
  // Only a value that is not an object counts as nothing cached; an object with, say, a text under
  // "results" still throws.
  if (!stored || !stored->is_object()) return std::nullopt;
  return readResultReviewPage(*stored);
}

}  // namespace hc
