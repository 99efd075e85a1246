#pragma once
// "/public/market-insights", the national pharmaceutical dashboard, for
// anyone (also the health authorities' "Insights" tab): for the chosen time
// window the four headline figures, the ticker of medications, the most
// prescribed drugs and the supplier and category shares, all from
// MarketInsightsNotifier. The Refresh button, the pull and a chip load again
// (a chip its own window, the chosen one too); a failure shows a red banner
// over the figures shown before.
//
// Wider than 900 px: the figures in 4 columns (cards 1.5 times as wide as
// high) and the top medications beside the two distribution cards;
// narrower: 2 columns (ratio 1.15) and the cards stacked. Values count up
// from 0 and rows fade in; setAnimationsEnabled(false) shows the end state
// at once (tests, screenshots).

#include "core/json.h"
#include "features/public/state/market_insights_notifier.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace hc {

class MarketTickerStrip;
class Router;

class MarketInsightsScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWideFrom = 901;

  explicit MarketInsightsScreen(Router& router, QWidget* parent = nullptr);

  static void setAnimationsEnabled(bool enabled);
  static bool animationsEnabled();

  // "loading" or "content".
  QString shownPage() const;
  int figureColumns() const { return figureColumns_; }
  bool cardsSideBySide() const { return sideBySide_; }
  MarketTickerStrip* ticker() const { return ticker_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void render(const MarketInsightsState& state);
  void buildContent(const MarketInsightsState& state);
  QWidget* buildTimeframeHeader(const QString& timeframe);
  QWidget* buildFigureCard(int index, const Json& kpis);
  QWidget* buildTopMedications(const std::vector<Json>& rows);
  QWidget* buildDistribution(const QString& name, const QString& title, const QColor& accent,
                             const std::vector<Json>& rows);
  void sizeFigureCards();
  bool wide() const;

  Router& router_;
  QPointer<MarketInsightsNotifier> notifier_;
  bool arabic_;
  QStackedWidget* pages_ = nullptr;
  QVBoxLayout* content_ = nullptr;
  QGridLayout* figures_ = nullptr;
  std::vector<QWidget*> figureCards_;
  MarketTickerStrip* ticker_ = nullptr;
  int figureColumns_ = 0;
  bool sideBySide_ = false;
  bool builtWide_ = false;
};

}  // namespace hc
