#pragma once
// The hospital's insurance claims of the revenue cycle ("/hospital/rcm"):
// one card per claim with its patient, claimed amount and diagnosis codes,
// and its status on a tag in the status's colour.
//
// The claims are the hospital operations notifier's
// (hospitalOperationsProvider()), which loads nothing by itself: the screen
// loads them after its first frame and on the refresh button, a pull or F5.
// A later visit shows the claims held at once. Offline the notifier serves
// the cached list; an empty one shows "No insurance claims found.".

#include "core/json.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace hc {

class HospitalOperationsNotifier;
class LazyListView;
class PullToRefresh;
class Router;
template <typename T>
class RowListModel;

// The colour of a claim's exact "status": "submitted" #FF9800, "denied"
// #F44336, "approved" #16C60C, anything else (other case included, or none)
// #9E9E9E.
QColor claimStatusColour(const Json& claim);

class RcmClaimsScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` must outlive the screen. Without a notifier the screen watches
  // the application's (hospitalOperationsProvider()).
  explicit RcmClaimsScreen(Router& router, HospitalOperationsNotifier* notifier = nullptr,
                           QWidget* parent = nullptr);

  HospitalOperationsNotifier& notifier() const;
  bool showsProgress() const;
  // The claim cards built (those in view and near it), in list order.
  std::vector<QWidget*> claimCards() const;
  QToolButton* refreshButton() const { return refresh_; }

 private:
  struct ClaimRow {
    Json claim;
    QString language;
    bool operator==(const ClaimRow&) const = default;
  };

  void render();
  void retranslate();
  QWidget* buildCard(const ClaimRow& row) const;

  QPointer<HospitalOperationsNotifier> notifier_;
  QLabel* title_;
  QToolButton* refresh_;
  QStackedWidget* body_;
  QWidget* loading_;
  PullToRefresh* pull_;
  QLabel* empty_;
  RowListModel<ClaimRow>* rows_;
  LazyListView* list_;
};

}  // namespace hc
