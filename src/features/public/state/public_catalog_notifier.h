#pragma once
// The notifier of one public catalogue list ("catalog/labs/" ...): pages of
// rows from the server, for anyone, signed in or not.
//
// search() starts a fresh search (page 1 replaces the rows) or, with
// loadMore, appends the next page of the current search. Only one load-more
// runs at a time and none after the server said there are no more pages; a
// fresh search is never refused. The query keys are "q" (sent also when
// empty) and "page"; the reply's "data" holds "results" (a missing list
// counts as empty) and "has_more" (missing counts as false).
//
// Typing starts fresh searches while an earlier one may still run: only the
// reply of the latest fresh search is applied, and a load-more whose search
// was replaced meanwhile is dropped (its rows belong to another text).
//
// A reply that does not say "success" ends the loading and changes nothing
// else. A failure (no answer, an error status, a reply of the wrong shape)
// ends the loading and sets errorMessage to the shared mapper's text (in
// Arabic, as the mapper gives it without a language); the rows, page and
// text stay as they were when the request started. Nothing is kept on disk.
//
// The notifiers live for the run, one per endpoint (publicCatalogFamily()):
// opening a list again shows the same rows without asking again. Main thread
// only.

#include "features/public/state/public_catalog_state.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>

namespace hc {

class ApiClient;
template <typename N>
class LifelongNotifierHolder;

class PublicCatalogNotifier : public QObject {
  Q_OBJECT
 public:
  struct SearchArgs {
    bool loadMore = false;
    std::optional<QString> query{};  // a fresh search's text; none repeats the current one
  };

  // Starts nothing: the family starts the first search.
  PublicCatalogNotifier(std::shared_ptr<ApiClient> client, QString endpoint,
                        QObject* parent = nullptr);

  const PublicCatalogState& state() const { return state_; }
  const QString& endpoint() const { return endpoint_; }

  // Ends once the state holds this request's outcome (or at once when a
  // load-more is refused).
  QCoro::Task<> search(SearchArgs args);
  QCoro::Task<> search();

 Q_SIGNALS:
  void stateChanged(const hc::PublicCatalogState& state);

 private:
  void update(PublicCatalogState::Changes changes);
  PublicCatalogState::Changes loadMoreStarted() const;
  PublicCatalogState::Changes freshSearchStarted(const QString& text) const;
  PublicCatalogState::Changes loadingEnded(std::optional<QString> errorMessage) const;
  // The state a reply makes (a failure's text when it does not read).
  PublicCatalogState::Changes pageApplied(const Json& body, bool loadMore, int page) const;

  std::shared_ptr<ApiClient> client_;
  QString endpoint_;
  PublicCatalogState state_;
  // Counts fresh searches: a reply is applied only while its search is the
  // latest.
  quint64 searchGeneration_ = 0;
};

// The seven catalogues' notifiers, one per endpoint, each created on first
// use (starting its first search at once) and kept for the run.
class PublicCatalogFamily {
 public:
  PublicCatalogFamily();
  ~PublicCatalogFamily();
  PublicCatalogFamily(const PublicCatalogFamily&) = delete;
  PublicCatalogFamily& operator=(const PublicCatalogFamily&) = delete;

  // The notifier of `endpoint`, with the locator's ApiClient.
  PublicCatalogNotifier& get(const QString& endpoint);
  PublicCatalogNotifier* peek(const QString& endpoint) const;
  // Drops every notifier (tests start each case from none).
  void reset();

 private:
  std::map<QString, std::unique_ptr<LifelongNotifierHolder<PublicCatalogNotifier>>> holders_;
};

PublicCatalogFamily& publicCatalogFamily();

}  // namespace hc
