#pragma once
// The supplier's tab set in the partner portal: seven tabs in a scrolling
// bar on a dark navy strip (Command Center, Purchase Orders, Products
// Catalog, Claims Log, Market Demand, Contract Pricing, TurnKey Network),
// the first selected, and their views filling the rest of the screen.
//
// The Command Center (SupplierCommandCentre), the Purchase Orders and
// TurnKey Network tabs (supplier_orders_tabs.h) and the Products Catalog,
// Claims Log, Market Demand and Contract Pricing (supplier_catalogue_tabs.h).
// The views read the notifier's state themselves.

#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QTabBar;
class QVariantAnimation;

namespace hc {

class PartnerPortalNotifier;
class Router;

class SupplierPartnerDashboard : public QWidget {
  Q_OBJECT
 public:
  enum Tab {
    commandCenter,
    purchaseOrders,
    productsCatalog,
    claimsLog,
    marketDemand,
    contractPricing,
    turnkeyNetwork,
    tabCount
  };
  // How long moveToTab slides the new view in.
  static constexpr int kTabMoveMs = 300;

  // `router` and `notifier` must outlive the tab set.
  SupplierPartnerDashboard(Router& router, PartnerPortalNotifier& notifier,
                           QWidget* parent = nullptr);

  QTabBar* tabBar() const { return tabs_; }
  int currentTab() const;
  QWidget* tabView(int index) const;

  // Selects `index` and slides its view in over kTabMoveMs with the
  // standard ease curve (the duration set below).
  void moveToTab(int index);
  // Tests pass 0.
  void setTabMoveDuration(int milliseconds);

 private:
  void retranslate();

  QTabBar* tabs_;
  QStackedWidget* views_;
  QVariantAnimation* slide_;
};

}  // namespace hc
