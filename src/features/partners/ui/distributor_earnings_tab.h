#pragma once
// The command board's first tab, "Earnings & KPIs": one page that always
// scrolls, under a pull-to-refresh control whose pull reloads the dashboard.

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace hc {

class DistributorNotifier;
class PullToRefresh;
class Router;
struct DistributorState;

class DistributorEarningsTab : public QWidget {
  Q_OBJECT
 public:
  // `router` and `notifier` must outlive the tab.
  DistributorEarningsTab(Router& router, DistributorNotifier& notifier, QWidget* parent = nullptr);

  PullToRefresh* pull() const { return pull_; }
  QScrollArea* scrollArea() const { return scroll_; }

 private:
  void render(const DistributorState& state);

  QPointer<Router> router_;
  QPointer<DistributorNotifier> notifier_;
  QScrollArea* scroll_;
  PullToRefresh* pull_;
  QVBoxLayout* page_;
};

}  // namespace hc
