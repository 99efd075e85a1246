/*
 * Loads the market figures for one time window and publishes them as a single state value. load()
 * first publishes the old figures marked as loading, then asks the server, reads the reply into a
 * separate state and publishes either the new figures or an error text. The counter loads_ ties a
 * reply to its request, so the latest call decides what is shown.
 */
#include "features/public/state/market_insights_notifier.h"

#include "core/async.h"
#include "core/error_reporter.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/notifier_holders.h"
#include "core/service_locator.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// A null list gives no rows, a value of another type throws FormatError, and rows that are not
// objects are left out: of [{...}, 5, null] one row remains.
std::vector<Json> marketRows(const Json& data, const char* key) {
  const Json& list = member(data, key);
  if (list.is_null()) return {};
  if (!list.is_array())
    throw FormatError(std::string("The market reply's \"") + key + "\" is not a list.");
  std::vector<Json> rows;
  for (const Json& row : list) {
    if (row.is_object()) rows.push_back(row);
  }
  return rows;
}

}  // namespace

std::vector<Json> MarketInsightsState::tickerStream() const {
  std::vector<Json> entries;
  const Json& stream = member(kpis, "ticker_stream");
  if (!stream.is_array()) return entries;
  for (const Json& entry : stream) {
    if (entry.is_object()) entries.push_back(entry);
  }
  return entries;
}

MarketInsightsNotifier::MarketInsightsNotifier(std::shared_ptr<ApiClient> client, QObject* parent)
    : QObject(parent), client_(std::move(client)) {}

void MarketInsightsNotifier::publish(MarketInsightsState next) {
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

QCoro::Task<> MarketInsightsNotifier::load(QString timeframe) {
  // Both locals serve the time after the await: self tells whether the notifier still exists, and
  // the copied pointer keeps the client alive until the request has ended.
  QPointer<MarketInsightsNotifier> self(this);
  const std::shared_ptr<ApiClient> client = client_;
  const quint64 load = ++loads_;
  MarketInsightsState started = state_;
  started.isLoading = true;
  started.timeframe = timeframe;
  started.errorMessage.reset();
  publish(std::move(started));

  QueryParams query;
  query.emplace_back(u"timeframe"_s, timeframe);
  std::exception_ptr failure;
  std::optional<MarketInsightsState> loaded;
  try {
    const ApiReply reply = co_await client->get(u"public/market-insights/"_s, std::move(query));
    checkApiReply(reply.body);
    const Json& data = member(reply.body, "data");
    if (!data.is_object()) throw FormatError("The market reply has no data map.");
    MarketInsightsState next;
    const Json& kpis = member(data, "kpis");
    if (!kpis.is_null() && !kpis.is_object())
      throw FormatError("The market reply's \"kpis\" is not a map.");
    next.kpis = kpis.is_object() ? kpis : Json::object();
    next.topMedications = marketRows(data, "top_medications");
    next.supplierDistribution = marketRows(data, "supplier_distribution");
    next.categoryDistribution = marketRows(data, "category_distribution");
    loaded = std::move(next);
  } catch (...) {
    failure = std::current_exception();
  }
  // self is tested first because loads_ is a member. If "weekly" (load 2) starts while "monthly"
  // (load 1) waits, reply 1 sees loads_ at 2 and ends without publishing or reporting its failure.
  if (!self || load != loads_) co_return;  // a newer load decides
  // Copied from state_ after the wait, so timeframe stays as the start of this load set it and a
  // failure keeps the old figures.
  MarketInsightsState next = state_;
  next.isLoading = false;
  if (failure) {
    fireAndForget(reportError(u"Failed to load Market Insights"_s, failure));
    next.errorMessage = netErrorMessage(failure);
  } else {
    next.kpis = std::move(loaded->kpis);
    next.topMedications = std::move(loaded->topMedications);
    next.supplierDistribution = std::move(loaded->supplierDistribution);
    next.categoryDistribution = std::move(loaded->categoryDistribution);
  }
  publish(std::move(next));
}

NotifierHolder<MarketInsightsNotifier>& marketInsightsProvider() {
  static NotifierHolder<MarketInsightsNotifier> holder([] {
    auto notifier = std::make_unique<MarketInsightsNotifier>(serviceLocator().get<ApiClient>());
    // QCoro runs load() at once up to its first real wait, so the state already says loading when
    // the holder receives the notifier.
    fireAndForget(notifier->load(u"monthly"_s));
    return notifier;
  });
  return holder;
}

}  // namespace hc
