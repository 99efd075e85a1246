/*
 * Loads one review list page by page and publishes each new state through stateChanged. start
 * shows the cached rows and then launches load, which replaces the list with page 1 or appends the
 * next page; a changed filter goes through the same reload. Since load is suspended while its
 * request runs, generation_ tells whether the reply is still wanted, and reloading_ holds next
 * pages back meanwhile. Offline or after a failure, endWithoutServer narrows the rows kept in
 * unfiltered_ instead.
 */
#include "features/clinical/state/result_reviews_notifier.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/offline/connectivity_watcher.h"
#include "core/service_locator.h"
#include "features/clinical/data/result_review_repository.h"

#include <QPointer>

#include <optional>

namespace hc {

ResultReviewsNotifier::ResultReviewsNotifier(ResultReviewKind kind,
                                             std::shared_ptr<ResultReviewRepository> repository,
                                             QObject* parent)
    : QObject(parent), kind_(kind), repository_(std::move(repository)) {}

void ResultReviewsNotifier::start() {
  if (started_) return;
  started_ = true;
  hydrateFromCache();
  fireAndForget(load());
}

// The state is stored before the signal, so a slot that calls state() sees the new one. It fires
// even when nothing differs.
void ResultReviewsNotifier::setState(ResultReviewsState next) {
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

QCoro::Task<> ResultReviewsNotifier::load(bool loadMore) {
  if (loadMore && (!state_.hasMore || state_.isLoadingMore || reloading_)) co_return;
  // state_.page moves only on success: with page 2 loaded this asks for 3, and after a failure for
  // 3 again.
  const int page = loadMore ? state_.page + 1 : 1;
  if (!loadMore) {
    ++generation_;  // older reloads and a next page under way are dropped
    reloading_ = true;
  }
  // The request's own copy, compared after the wait. A next page begun under generation 1 finds 2
  // there if a filter was changed meanwhile, and its reply is dropped.
  const quint64 generation = generation_;

  if (loadMore) {
    setState(state_.copyWith({.isLoadingMore = true}));
  } else if (state_.results.empty()) {
    setState(state_.copyWith({.isLoading = true, .isLoadingMore = false, .clearError = true}));
  } else if (state_.isLoadingMore) {
    // The abandoned next page returns at the generation check without touching the state, so its
    // loading mark has to be cleared here.
    setState(state_.copyWith({.isLoadingMore = false}));
  } else {
    Q_EMIT stateChanged(state_);  // the reload started (isReloading)
  }

  if (isOffline()) {
    // Cleared before the state is set, so that listeners to the resulting signal already find
    // isReloading() false.
    if (!loadMore) reloading_ = false;
    endWithoutServer(nullptr);
    co_return;
  }

  // Copies: the notifier may go while the request runs, and the reply still
  // belongs in the cache of the facility it was asked for.
  const std::shared_ptr<ResultReviewRepository> repository = repository_;
  const ResultReviewKind kind = kind_;
  const std::optional<QString> tenant = repository->activeTenant();
  const QueryParams filters = state_.filters;
  QPointer<ResultReviewsNotifier> self(this);

  std::optional<ResultReviewPage> fetched;
  std::exception_ptr failure;
  ++requestsInFlight_;
  try {
    fetched = co_await repository->fetchPage(kind, filters, page);
  } catch (...) {
    // Kept rather than handled here, because the checks below must come first for failures as well
    // as replies.
    failure = std::current_exception();
  }

  // The notifier is gone, so this branch may use only the local copies, no member.
  if (!self) {
    if (fetched && page == 1) {
      try {
        repository->cacheFirstPage(kind, *fetched, tenant);
      } catch (...) {
        logWarning(QStringLiteral("Failed to cache the reviews' first page"),
                   std::current_exception());
      }
    }
    co_return;
  }
  // Counted down before the generation check, so dropped replies leave the count too.
  --requestsInFlight_;
  // Leaving here also keeps reloading_ set, which by now belongs to the newer reload.
  if (generation != generation_) co_return;  // a newer reload has started since
  if (!loadMore) reloading_ = false;
  if (failure) {
    endWithoutServer(failure);
    co_return;
  }

  std::vector<Json> rows = loadMore ? state_.results : std::vector<Json>{};
  rows.insert(rows.end(), fetched->rows.begin(), fetched->rows.end());
  // Copied before rows is moved into the state below.
  unfiltered_ = rows;
  setState(state_.copyWith({.isLoading = false,
                            .isLoadingMore = false,
                            .isOfflineData = false,
                            .hasMore = fetched->hasMore,
                            .page = page,
                            .results = std::move(rows),
                            .kpis = fetched->kpis,
                            .clearError = true}));
  if (page != 1) co_return;
  try {
    repository->cacheFirstPage(kind, *fetched, tenant);
  } catch (...) {
    logWarning(QStringLiteral("Failed to cache the reviews' first page"), std::current_exception());
    endWithoutServer(std::current_exception());
  }
}

void ResultReviewsNotifier::endWithoutServer(const std::exception_ptr& failure) {
  // Has to run first: the error below depends on the rows left after filtering. Being offline
  // passes a null failure and so sets no error text.
  filterLocally();
  ResultReviewsState::Changes changes{
      .isLoading = false, .isLoadingMore = false, .isOfflineData = true};
  if (failure && state_.results.empty()) {
    changes.error = netErrorMessage(failure, isArabicUi());
  }
  setState(state_.copyWith(std::move(changes)));
}

void ResultReviewsNotifier::setFilter(const QString& name, const QString& value) {
  // Stored before the reload starts, because load takes the request's filters from the state.
  setState(state_.copyWith({.filters = withReviewFilter(state_.filters, name, value)}));
  fireAndForget(load());
}

void ResultReviewsNotifier::hydrateFromCache() {
  std::optional<ResultReviewPage> cached;
  try {
    cached = repository_->cachedFirstPage(kind_);
  } catch (...) {
    logWarning(QStringLiteral("Failed to hydrate local reviews cache: ") +
               errorTextQ(std::current_exception()));
    return;
  }
  if (!cached) return;
  // A copy, since the rows are moved out of cached just below.
  unfiltered_ = cached->rows;
  setState(state_.copyWith({.isLoading = false,
                            .isOfflineData = true,
                            .results = std::move(cached->rows),
                            .kpis = std::move(cached->kpis)}));
}

void ResultReviewsNotifier::filterLocally() {
  setState(state_.copyWith({.results = filterResultReviewRows(unfiltered_, state_.filters)}));
}

KeyedNotifierHolder<ResultReviewKind, ResultReviewsNotifier>& resultReviewNotifiers() {
  static KeyedNotifierHolder<ResultReviewKind, ResultReviewsNotifier> holder(
      [](const ResultReviewKind& kind) {
        // The repository is looked up when a notifier is made, not when the holder is.
        return std::make_unique<ResultReviewsNotifier>(
            kind, serviceLocator().get<ResultReviewRepository>());
      });
  return holder;
}

}  // namespace hc
