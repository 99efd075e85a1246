#pragma once
// The supplier's Purchase Orders and TurnKey Network tabs in the partner
// portal.
//
// Purchase Orders lists the workspace's pendingPurchaseOrders as cards:
// the order number and its status chip ("FULFILLED" for a fulfilled order,
// else "PENDING"), the buyer, "Total: <whole> YER • Items: <lines>", the
// purchase-order message to the buyer ("WhatsApp PO") and, for an open
// order, "Fulfill". "Data Grid" pushes "/supplier/procurement". A Fulfill
// stays disabled until its fulfilment has answered (through the reloads it
// causes); what became of it is the portal's message, and the reloaded list
// decides whether the order still offers it.
//
// TurnKey Network is the way into the deploy wizard ("/b2b/deploy/clinic",
// "/b2b/deploy/hospital") and the deployed network ("/b2b/network").

#include "features/partners/data/partner_records.h"

#include <QPointer>
#include <QWidget>

#include <set>

class QStackedWidget;
class QVBoxLayout;

namespace hc {

class PartnerPortalNotifier;
class Router;
struct PartnerPortalState;

class PurchaseOrdersTab : public QWidget {
  Q_OBJECT
 public:
  // `router` and `notifier` must outlive the tab.
  PurchaseOrdersTab(Router& router, PartnerPortalNotifier& notifier, QWidget* parent = nullptr);

 private:
  void render(const PartnerPortalState& state);
  void fulfil(long long orderId);

  QPointer<Router> router_;
  QPointer<PartnerPortalNotifier> notifier_;
  QStackedWidget* body_;
  QVBoxLayout* list_;
  std::set<long long> fulfilling_;  // orders whose fulfilment runs
};

QWidget* buildPurchaseOrdersTab(Router& router, PartnerPortalNotifier& notifier,
                                QWidget* parent = nullptr);

// One order's card (object name "purchaseOrderCard"): its "orderShareButton"
// sends the purchase-order message; its "orderFulfillButton" (open orders
// only; disabled when `fulfilling`) calls `onFulfil` with the order's id.
QWidget* buildPurchaseOrderCard(const PurchaseOrder& order, bool fulfilling,
                                std::function<void(long long)> onFulfil, QWidget* parent = nullptr);

QWidget* buildTurnkeyDeploymentTab(Router& router, QWidget* parent = nullptr);

}  // namespace hc
