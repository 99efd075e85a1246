#pragma once
// The supplier's purchase orders from clinics and hospitals in a grid
// ("/supplier/procurement"): number, buyer, total, date issued, status and
// the actions of each open order (the purchase-order message to the buyer,
// and fulfilment). A filter row under the column titles narrows the rows.
//
// The screen shows the workspace's pendingPurchaseOrders and changes nothing
// itself: it loads the supplier's dashboard once its first frame is shown
// (and on a pull or F5), and fulfils through the notifier. A load's failure
// lands in the notifier's state; a fulfilment's outcome shows in the message
// bar (showWriteReport): the green confirmation once posted, the shared
// queued text while it waits in the outbox, the server's reason in red.

#include "features/partners/state/partner_portal_notifier.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

#include <set>
#include <vector>

class QLabel;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace hc {

class ColumnFilterHeader;
class ColumnFilterProxyModel;
class PullToRefresh;
class Router;

// The date shown for an order's date text: the local date of an instant
// that names its zone ("2024-05-01T23:30:00Z"), else the text up to its
// first "T" ("" stays "").
QString procurementDateText(const QString& date);

class SupplierProcurementScreen : public QWidget {
  Q_OBJECT
 public:
  // The grid's columns, in order.
  enum Column { poNumber, buyerName, totalCost, dateIssued, status, actions, columnCount };

  // Watches the workspace's notifier (partnerPortal()) unless one is given.
  explicit SupplierProcurementScreen(Router& router, PartnerPortalNotifier* notifier = nullptr,
                                     QWidget* parent = nullptr);

  QTableView* table() const { return table_; }
  ColumnFilterHeader* filterHeader() const { return header_; }
  // The actions cell of the grid's `row` as shown (after filtering).
  QWidget* actionsCell(int row) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void retranslate();
  void render(const PartnerPortalState& state);
  void fillRows();
  // Puts the actions cell into the rows in view and near it that have none,
  // and takes it from the rows far from the view.
  void placeActionCells();
  QWidget* buildActionCell(const PurchaseOrder& order);
  void fulfil(long long orderId);

  QPointer<Router> router_;
  QPointer<PartnerPortalNotifier> notifier_;
  QToolButton* back_ = nullptr;
  QLabel* title_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QLabel* empty_ = nullptr;
  PullToRefresh* pull_ = nullptr;
  QTableView* table_ = nullptr;
  ColumnFilterHeader* header_ = nullptr;
  QStandardItemModel* model_ = nullptr;
  ColumnFilterProxyModel* proxy_ = nullptr;
  std::vector<PurchaseOrder> orders_;  // the rows shown, in the state's order
  std::set<long long> fulfilling_;     // orders whose fulfilment runs
  // The cells that hold an actions widget.
  std::vector<QPersistentModelIndex> actionCells_;
};

}  // namespace hc
