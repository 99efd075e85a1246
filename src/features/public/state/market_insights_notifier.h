#pragma once
// The national prescription figures of "public/market-insights/" for one
// time window ("daily", "weekly", "monthly", "all"), for anyone, signed in
// or not. Created on first use, it loads "monthly" at once.
//
// load(timeframe) keeps the figures on screen while the new ones come. A
// reply whose "status" is not "success" fails with its "message"; a failure
// (also no answer or a reply of the wrong shape) is reported, keeps the
// figures and sets errorMessage to the shared mapper's text; the next load
// clears it. A reply of a load that a newer one has replaced is dropped.
// Nothing is kept on disk. Main thread only.

#include "core/json.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace hc {

class ApiClient;
template <typename N>
class NotifierHolder;

struct MarketInsightsState {
  bool isLoading = false;
  QString timeframe = QStringLiteral("monthly");
  Json kpis = Json::object();
  std::vector<Json> topMedications;
  std::vector<Json> supplierDistribution;
  std::vector<Json> categoryDistribution;
  std::optional<QString> errorMessage;

  // The ticker entries of "kpis" (none when absent or not a list).
  std::vector<Json> tickerStream() const;

  bool operator==(const MarketInsightsState&) const = default;
};

class MarketInsightsNotifier : public QObject {
  Q_OBJECT
 public:
  // Starts nothing; the holder starts the first load.
  explicit MarketInsightsNotifier(std::shared_ptr<ApiClient> client, QObject* parent = nullptr);

  const MarketInsightsState& state() const { return state_; }

  QCoro::Task<> load(QString timeframe);

 Q_SIGNALS:
  void stateChanged(const hc::MarketInsightsState& state);

 private:
  void publish(MarketInsightsState next);

  std::shared_ptr<ApiClient> client_;
  MarketInsightsState state_;
  quint64 loads_ = 0;
};

// The application's notifier over the locator's ApiClient, while a screen
// watches it.
NotifierHolder<MarketInsightsNotifier>& marketInsightsProvider();

}  // namespace hc
