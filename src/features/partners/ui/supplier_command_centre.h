#pragma once
// The supplier's Command Center, the first tab of the supplier's tab set:
// the count of the supplier's active catalogue drugs, two shortcuts into the
// catalogue and claims tabs, four shortcuts into provisioning and
// procurement (the "Orders" tile with the count of pending purchase orders),
// and the supplier's most prescribed products.
//
// It reads the notifier's supplierDashboard ("my_drugs_count",
// "pending_purchase_orders", "top_drugs") on every change and writes
// nothing; the shortcuts push their routes on the router, so going back
// returns to the portal.

#include "core/i18n/app_text.h"
#include "core/json.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace hc {

class AppCard;
class LazyListView;
class PartnerPortalNotifier;
class PartnerStatCard;
class PillLabel;
class Router;
struct PartnerPortalState;
template <typename T>
class RowListModel;

// One row of "top_drugs" as the list shows it: the title ("Unknown" in the
// interface language without a name) and the subtitle (strength, " • ",
// category, each empty when absent).
struct TopDrugLine {
  int rank = 0;  // its place in the list, from 0
  QString title;
  QString subtitle;

  bool operator==(const TopDrugLine&) const = default;
};
std::vector<TopDrugLine> topDrugLines(const Json& dashboard);

class SupplierCommandCentre : public QWidget {
  Q_OBJECT
 public:
  // Moves the enclosing tab set to a tab (SupplierPartnerDashboard::Tab).
  using MoveToTab = std::function<void(int tab)>;

  SupplierCommandCentre(Router& router, PartnerPortalNotifier& notifier, MoveToTab moveToTab,
                        QWidget* parent = nullptr);

  PartnerStatCard* figure() const { return figure_; }
  // The "Orders" tile's count, hidden when there is nothing pending.
  PillLabel* ordersBadge() const { return badge_; }
  LazyListView* topDrugs() const { return list_; }

 private:
  void render(const PartnerPortalState& state);
  void retranslate();
  AppCard* buildQuickAction(const QString& objectName, const QString& icon, const QColor& colour,
                            int tab);
  AppCard* buildTile(const QString& objectName, const QString& icon, const QColor& colour,
                     const QString& route);
  QWidget* buildDrugRow(const TopDrugLine& line);

  QPointer<Router> router_;
  MoveToTab moveToTab_;
  PartnerStatCard* figure_;
  PillLabel* badge_ = nullptr;
  std::vector<std::pair<QLabel*, const AppText*>> labels_;  // retranslated
  QStackedWidget* drugsBody_;
  QWidget* drugsEmpty_;
  LazyListView* list_;
  RowListModel<TopDrugLine>* rows_;
  Json shownDashboard_;
};

}  // namespace hc
