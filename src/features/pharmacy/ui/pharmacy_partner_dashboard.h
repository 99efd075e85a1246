#pragma once
// The partner pharmacy's dashboard, the body of the partner portal for
// pharmacy users (registered as "PharmacyPartnerDashboard"): two tabs on a
// blue band, "Prescriptions" (the queue, as loaded) and "Shelf Inventory"
// (a search row with "Bulk Import" and "Add Drug" over the shelf rows that
// match the search).
//
// A prescription card shows the medication, a "controlled" badge, the
// patient and the doctor, dose • frequency • duration, the no-substitution
// notice of a dispense-as-written row and the pharmacist's query; a
// dispensed row ends in a green check, any other in the clinical query, the
// label print and DISPENSE (disabled while its dispense runs). A shelf card
// shows the name with LOW STOCK (quantity at or under the safety level),
// strength • form, the shown price with two decimals and the stock line (red
// and bold when low), the price and stock controls and the in-stock switch;
// tapping it opens the medication's public page.
//
// It renders the workspace's notifier and calls it; it holds no data of its
// own but the search text, which lives as long as the dashboard.

#include "features/partners/data/partner_records.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;
class QStackedWidget;
class QTabBar;

namespace hc {

class CardSlot;
class LazyListView;
class PartnerPortalNotifier;
struct PartnerPortalState;
class Router;
template <typename T>
class RowListModel;

// Whether the row matches the search text: the text trimmed and in lower
// case is empty, or found in the name, the strength or the form (ignoring
// case).
bool shelfItemMatchesSearch(const PharmacyShelfItem& item, const QString& query);
// Quantity at or under the safety level.
bool shelfItemIsLow(const PharmacyShelfItem& item);
// "/public/medications/<medication id>", or the row's own id when the
// medication id is under 1.
QString shelfMedicationRoute(const PharmacyShelfItem& item);

class PharmacyPartnerDashboard : public QWidget {
  Q_OBJECT
 public:
  enum Tab { prescriptions = 0, shelf = 1 };

  // `router` opens the medication pages (none: the cards are not
  // tappable). The workspace's notifier (partnerPortal()) unless one is given.
  explicit PharmacyPartnerDashboard(Router* router, PartnerPortalNotifier* notifier = nullptr,
                                    QWidget* parent = nullptr);

  QTabBar* tabs() const { return tabs_; }
  QLineEdit* searchField() const { return search_; }
  LazyListView* queueList() const { return queueList_; }
  LazyListView* shelfList() const { return shelfList_; }
  // The shelf rows shown, in the shelf's order.
  const std::vector<PharmacyShelfItem>& shownShelf() const;

 private:
  void render(const PartnerPortalState& state);
  void retranslate();
  QWidget* buildPrescriptionCard(const PharmacyPrescription& prescription, bool dispensing);
  QWidget* buildShelfCard(const PharmacyShelfItem& item);

  QPointer<PartnerPortalNotifier> notifier_;
  QPointer<Router> router_;
  QTabBar* tabs_;
  QStackedWidget* views_;
  QStackedWidget* queueBody_;
  QWidget* queueEmpty_;
  LazyListView* queueList_;
  RowListModel<PharmacyPrescription>* queueRows_;
  QLineEdit* search_;
  QStackedWidget* shelfBody_;
  QWidget* shelfEmpty_;
  LazyListView* shelfList_;
  RowListModel<PharmacyShelfItem>* shelfRows_;
};

}  // namespace hc
