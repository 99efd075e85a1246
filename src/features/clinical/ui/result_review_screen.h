#pragma once
// What both result review screens share: the coloured title bar with the
// offline badge and Refresh, the filter panel (counter tiles, search, time
// frame, status and, for the laboratory, the abnormal filter), and the result
// area (progress, empty message, or the lazily built list of cards with pull
// to refresh and the next page asked for 200 px before the end).
//
// The screen watches the notifier of its kind (resultReviewNotifiers(), or the
// one it is given) and starts it after its first frame; every control calls
// the notifier. The state's error text is never shown: a load that leaves no
// rows shows the empty message, with the offline badge.

#include "core/bilingual.h"
#include "core/json.h"
#include "features/clinical/data/result_review_page.h"
#include "features/clinical/state/result_reviews_notifier.h"
#include "features/clinical/state/result_reviews_state.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace hc {

class DebouncedSearchField;
class LazyListView;
class PullToRefresh;
class ReviewKpiCard;
class Router;
template <typename T>
class RowListModel;

class ResultReviewScreen : public QWidget {
  Q_OBJECT
 public:
  // How close to the end of the list (logical pixels) scrolling asks for the
  // next page.
  static constexpr int kNextPageDistance = 200;

  ResultReviewsNotifier& notifier() const { return *notifier_; }

  // The card actions: the dialler with `phone`, the report viewer with
  // `address` (pushed over this screen), the image viewer of `orderId`.
  void callPatient(const QString& phone);
  void openReport(const QString& address);
  void openImages(const QString& orderId);

  struct CounterTile {
    const char* key;  // in "kpis"
    Bilingual title;
    QColor color;
    QString icon;
  };
  struct FilterChoice {
    Bilingual label;
    QString value;
    QColor color;  // invalid: the usual text colour
  };
  using CardBuilder = std::function<QWidget*(const Json& row, ResultReviewScreen& screen)>;
  // A row of the list: a result, or the next page's progress at the end.
  struct ListRow {
    Json result;
    bool loadingMore = false;
    bool operator==(const ListRow&) const = default;
  };
  struct Design {
    ResultReviewKind kind;
    QColor barColor;
    Bilingual title;
    Bilingual searchHint;
    Bilingual emptyText;
    QString emptyIcon;
    std::vector<CounterTile> tiles;
    std::vector<FilterChoice> statusChoices;
    std::vector<FilterChoice> abnormalChoices;  // empty: no abnormal filter
    CardBuilder buildCard;
  };

 protected:
  // `router` must outlive the screen. Without a notifier the screen watches
  // the shared one of its kind.
  ResultReviewScreen(Design design, Router& router, ResultReviewsNotifier* notifier,
                     QWidget* parent);

 private:
  QComboBox* addFilter(const QString& objectName, const QString& filter,
                       const std::vector<FilterChoice>& choices);
  void retranslate();
  void render(const ResultReviewsState& state);
  void renderList(const ResultReviewsState& state);
  void bindRow(QWidget* row, int index);
  void askForNextPageNearEnd();

  Design design_;
  QPointer<Router> router_;
  QPointer<ResultReviewsNotifier> notifier_;
  QToolButton* menu_;
  QLabel* title_;
  QLabel* offlineBadge_;
  QToolButton* refresh_;
  std::vector<ReviewKpiCard*> tiles_;
  DebouncedSearchField* search_;
  QComboBox* timeframe_;
  QComboBox* status_;
  QComboBox* abnormal_ = nullptr;
  QStackedWidget* body_;
  QWidget* loading_;
  QWidget* empty_;
  QLabel* emptyIcon_;
  QLabel* emptyText_;
  RowListModel<ListRow>* rows_;
  LazyListView* list_;
  QScrollArea* page_;
  PullToRefresh* pull_;
  // Mixed into each card's stamp: a new language or theme builds new cards.
  std::size_t cardEpoch_ = 0;
};

}  // namespace hc
