/*
 * Fetches a searchable list page by page and keeps one notifier per endpoint. A search applies its
 * loading flags through update(), waits for the server and then applies the outcome; the const
 * helpers return a set of changes and leave state_ alone, so update() is the one place that writes
 * it. searchGeneration_ is raised by fresh searches alone and decides whether a reply still
 * counts. PublicCatalogFamily creates a notifier when its endpoint is first asked for and starts
 * the first search.
 */
#include "features/public/state/public_catalog_notifier.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/error_kinds.h"
#include "core/notifier_holders.h"
#include "core/service_locator.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace hc {

using namespace Qt::StringLiterals;

PublicCatalogNotifier::PublicCatalogNotifier(std::shared_ptr<ApiClient> client, QString endpoint,
                                             QObject* parent)
    : QObject(parent), client_(std::move(client)), endpoint_(std::move(endpoint)) {}

// copyWith clears errorMessage unless the changes carry one, so a step that wants to keep the text
// has to pass it on.
void PublicCatalogNotifier::update(PublicCatalogState::Changes changes) {
  state_ = state_.copyWith(std::move(changes));
  Q_EMIT stateChanged(state_);
}

QCoro::Task<> PublicCatalogNotifier::search() {
  return search(SearchArgs{});
}

QCoro::Task<> PublicCatalogNotifier::search(SearchArgs args) {
  if (args.loadMore && (!state_.hasMore || state_.isLoadingMore)) co_return;
  QPointer<PublicCatalogNotifier> self(this);
  const std::shared_ptr<ApiClient> client = client_;
  const QString text = args.query.value_or(state_.query);
  if (args.loadMore) {
    update(loadMoreStarted());
  } else {
    ++searchGeneration_;
    update(freshSearchStarted(text));
  }
  // Read after the branch above: a fresh search holds its own new number, a load-more shares the
  // number of the search it extends.
  const quint64 generation = searchGeneration_;
  // A load-more leaves state_.page alone until its rows are applied: when page 3 fails, the state
  // still says 2 and the next load-more asks for 3 again.
  const int page = args.loadMore ? state_.page + 1 : 1;

  QueryParams query;
  query.emplace_back(u"q"_s, text);
  query.emplace_back(u"page"_s, QString::number(page));
  std::exception_ptr failure;
  std::optional<ApiReply> reply;
  try {
    reply = co_await client->get(endpoint_, std::move(query));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (generation != searchGeneration_) {
    // A newer search replaced this one: its rows belong to another text.
    if (args.loadMore) update(loadingEnded(state_.errorMessage));
    co_return;
  }
  if (failure) {
    update(loadingEnded(netErrorMessage(failure)));
    co_return;
  }
  update(pageApplied(reply->body, args.loadMore, page));
}

PublicCatalogState::Changes PublicCatalogNotifier::loadMoreStarted() const {
  PublicCatalogState::Changes changes;
  changes.isLoadingMore = true;
  return changes;
}

// The empty vector is a value and so removes the old rows; leaving items unset would keep them.
// The text is stored at once, for the load-more calls that follow.
PublicCatalogState::Changes PublicCatalogNotifier::freshSearchStarted(const QString& text) const {
  PublicCatalogState::Changes changes;
  changes.isLoading = true;
  changes.hasMore = true;
  changes.page = 1;
  changes.items = std::vector<Json>{};
  changes.query = text;
  return changes;
}

PublicCatalogState::Changes PublicCatalogNotifier::loadingEnded(
    std::optional<QString> errorMessage) const {
  PublicCatalogState::Changes changes;
  changes.isLoading = false;
  changes.isLoadingMore = false;
  changes.errorMessage = std::move(errorMessage);
  return changes;
}

// Reads the whole reply before building the changes, so a wrong shape found halfway becomes an
// error text and the rows stay as they are.
PublicCatalogState::Changes PublicCatalogNotifier::pageApplied(const Json& body, bool loadMore,
                                                               int page) const {
  try {
    // Anything but "success": the loading ends and nothing else changes.
    if (textOr(body, "status") != u"success"_s) return loadingEnded(state_.errorMessage);
    const Json& data = member(body, "data");
    if (!data.is_object()) throw FormatError("The reply's \"data\" is not a map.");
    const Json& results = member(data, "results");
    if (!results.is_null() && !results.is_array())
      throw FormatError("The reply's \"results\" is not a list.");
    const Json& hasMore = member(data, "has_more");
    if (!hasMore.is_null() && !hasMore.is_boolean())
      throw FormatError("The reply's \"has_more\" is not true or false.");
    // A load-more starts from a copy of the present rows and appends: 20 rows and a reply of 15
    // objects make 35.
    std::vector<Json> rows = loadMore ? state_.items : std::vector<Json>{};
    if (results.is_array()) {
      for (const Json& row : results) {
        if (row.is_object()) rows.push_back(row);
      }
    }
    PublicCatalogState::Changes changes = loadingEnded(std::nullopt);
    changes.hasMore = hasMore.is_boolean() && hasMore.get<bool>();
    changes.page = page;
    changes.items = std::move(rows);
    return changes;
  } catch (...) {
    return loadingEnded(netErrorMessage(std::current_exception()));
  }
}

// Defined here because the header only declares LifelongNotifierHolder, and destroying the map's
// unique_ptr needs the complete type.
PublicCatalogFamily::PublicCatalogFamily() = default;
PublicCatalogFamily::~PublicCatalogFamily() = default;

PublicCatalogNotifier& PublicCatalogFamily::get(const QString& endpoint) {
  auto found = holders_.find(endpoint);
  if (found == holders_.end()) {
    found =
        holders_
            .emplace(endpoint,
                     std::make_unique<LifelongNotifierHolder<PublicCatalogNotifier>>([endpoint] {
                       return std::make_unique<PublicCatalogNotifier>(
                           serviceLocator().get<ApiClient>(), endpoint);
                     }))
            .first;
  }
  // Asked before get(), which creates the notifier; afterwards a new one could not be told from an
  // old one.
  const bool created = found->second->peek() == nullptr;
  PublicCatalogNotifier& notifier = found->second->get();
  if (created) fireAndForget(notifier.search());
  return notifier;
}

PublicCatalogNotifier* PublicCatalogFamily::peek(const QString& endpoint) const {
  auto found = holders_.find(endpoint);
  return found == holders_.end() ? nullptr : found->second->peek();
}

// References and pointers handed out earlier by get() and peek() must not be used after this.
void PublicCatalogFamily::reset() {
  holders_.clear();
}

PublicCatalogFamily& publicCatalogFamily() {
  static PublicCatalogFamily family;
  return family;
}

}  // namespace hc
