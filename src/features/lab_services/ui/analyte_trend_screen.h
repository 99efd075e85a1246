#pragma once
// One patient's history of one analyte (route
// "/lis/trends/:patientId/:analyteCode"): a summary card with the server's
// four statistics and one card per past result, flagged abnormal or not as
// the server says. No chart is drawn.
//
// Online only through LabServicesRepository; the load runs once. A failure,
// a reply that is no object, or a trend without points shows "No historical
// data found." (values the server left out show as null).

#include "core/json.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class LabServicesRepository;
struct LabServicesBar;

// A label (grey, 11) over a value (bold, 16), centred.
class TrendStatTile : public QWidget {
  Q_OBJECT
 public:
  TrendStatTile(const QString& label, const QString& value, QWidget* parent = nullptr);
};

class AnalyteTrendScreen : public QWidget {
  Q_OBJECT
 public:
  // An empty `analyteCode` asks for "HBA1C".
  AnalyteTrendScreen(std::shared_ptr<LabServicesRepository> repository, QString patientId,
                     QString analyteCode, QWidget* parent = nullptr);
  ~AnalyteTrendScreen() override;

  const std::optional<Json>& trend() const { return trend_; }
  bool isLoading() const { return loading_; }
  const QString& analyteCode() const { return analyteCode_; }

  // Never throws.
  QCoro::Task<> loadAnalyteTrend();

 private:
  void render();

  std::shared_ptr<LabServicesRepository> repository_;
  QString patientId_;
  QString analyteCode_;
  std::optional<Json> trend_;
  bool loading_ = true;

  std::unique_ptr<LabServicesBar> bar_;
  QStackedWidget* body_;
  QWidget* loadingPage_;
  QWidget* trendPage_;
  QVBoxLayout* trendColumn_;
  QWidget* emptyPage_;
  QLabel* emptyText_;
};

// Whether `trend` has points to show: its "datapoints_count" reads as a
// number other than 0.
bool trendHasPoints(const Json& trend);

}  // namespace hc
