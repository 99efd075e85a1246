#pragma once
// The notifier of one result review list: laboratory results or radiology
// orders, page by page, with local filtering while the server is out of
// reach.
//
// One notifier per kind lives while a review screen of that kind watches it
// (resultReviewNotifiers()); the screen starts it after its first frame: the
// cached first page first, then page 1 from the server. Closing the screen
// discards the notifier; opening it again starts from the default filters.
//
// Loads:
//  - A reload (page 1) is never refused. It starts a new generation: the
//    reply of an older reload that arrives later is dropped, and a next page
//    under way is abandoned (its reply is dropped too), so rows of an old
//    filter never show under a new one. While no rows are held the reload
//    shows isLoading; with rows held they stay on screen until the reply.
//  - A next page (load(true)) runs only when hasMore, no next page is
//    loading and no reload is under way; its rows are appended.
//  - Offline (isOffline()), nothing is sent: the rows are filtered locally
//    and marked as offline data.
//  - A failure filters locally too; the error text is set only when no rows
//    remain. page and hasMore stay, so a failed next page is asked for again.
//  - Local filtering starts from the rows of the last successful load (or of
//    the cache before any), so a filter cleared offline widens the list again.
//  - Only the first page of a successful reload is cached, in the facility
//    the request was made for; a reload still running when the notifier goes
//    still writes it.
//
// Main thread only.

#include "core/notifier_holders.h"
#include "features/clinical/data/result_review_page.h"
#include "features/clinical/state/result_reviews_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>

namespace hc {

class ResultReviewRepository;

class ResultReviewsNotifier : public QObject {
  Q_OBJECT
 public:
  ResultReviewsNotifier(ResultReviewKind kind, std::shared_ptr<ResultReviewRepository> repository,
                        QObject* parent = nullptr);

  ResultReviewKind kind() const { return kind_; }
  const ResultReviewsState& state() const { return state_; }

  // hydrateFromCache(), then a reload of page 1 without waiting for it; only
  // the first call does anything.
  void start();

  // Loads page 1, or with `loadMore` the next page (see above). Completes
  // once the state is set; never throws.
  QCoro::Task<> load(bool loadMore = false);

  // Sets the filter `name` ("q", "timeframe", "status", "abnormal") and
  // starts a reload of page 1 without waiting for it.
  void setFilter(const QString& name, const QString& value);

  // Shows the cached first page as offline data. Nothing changes when none
  // is cached or the cached value is not a map; a failure is logged as a
  // warning and changes nothing.
  void hydrateFromCache();

  // Shows the unfiltered rows that pass the current filters.
  void filterLocally();

  // Server requests started and not yet answered (dropped replies included).
  int requestsInFlight() const { return requestsInFlight_; }
  // A reload of the first page is under way: rows shown meanwhile may be the
  // cache's, which says nothing yet of being offline. stateChanged fires when
  // one starts and when it ends.
  bool isReloading() const { return reloading_; }

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::ResultReviewsState& state);

 private:
  void setState(ResultReviewsState next);
  // The local filter and the offline badge after a load that reached no
  // server reply; `failure` sets the error text when no rows remain.
  void endWithoutServer(const std::exception_ptr& failure);

  ResultReviewKind kind_;
  std::shared_ptr<ResultReviewRepository> repository_;
  ResultReviewsState state_;
  // The rows of the last successful load, or of the cache before any.
  std::vector<Json> unfiltered_;
  quint64 generation_ = 0;
  bool started_ = false;
  bool reloading_ = false;
  int requestsInFlight_ = 0;
};

// The notifiers of both kinds: made when a screen first watches one (with the
// repository from the service locator), discarded once no screen watches it.
KeyedNotifierHolder<ResultReviewKind, ResultReviewsNotifier>& resultReviewNotifiers();

}  // namespace hc
