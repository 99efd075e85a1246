#pragma once
// The finance team's start page ("/finance/hub", also
// "/finance/reports/department-revenue"): live figures from five finance
// notifiers, whether the general ledger balances, the nine finance modules,
// and five immediate cash and ledger operations.
//
// The hub keeps no state and computes nothing but presentation. It watches
// the chart of accounts (its trial balance verdict), the financial reports
// (the profit and loss and the display currency), the cashier shift (the
// expected cash and whether a shift is open), the waterfall (the pending
// payouts) and the insurance claims (their billed total and count); watching
// creates each of them, and each starts its first load when created.
//
// "Refresh All" starts the five loads in this order without waiting:
// chart of accounts, reports, active shift, waterfall splits, claims. A
// pull reloads the same five and waits for all of them.
//
// The KPI grid has 3 columns when the screen is wider than 900 px, 2 when
// wider than 600 px, else 1; its figures are always rials (the display
// currency shows only in the "Base Currency:" badge). A module tile pushes
// its route on top of the hub. "Financial Actions" opens the actions sheet,
// which closes before it opens the chosen dialog: the journal voucher (the
// hub's own), petty cash, safe drop, refund and the FX converter (the shell's
// openers).

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace hc {

class BottomSheet;
class CashierShiftsNotifier;
class ChartOfAccountsNotifier;
class FinanceStatusChip;
class FinancialReportsNotifier;
class PullToRefresh;
class Router;
class TpaClaimsNotifier;
class WaterfallNotifier;

// The notifiers the hub watches; each one left null is the application's.
struct CfoHubNotifiers {
  ChartOfAccountsNotifier* chart = nullptr;
  FinancialReportsNotifier* reports = nullptr;
  CashierShiftsNotifier* shifts = nullptr;
  WaterfallNotifier* waterfall = nullptr;
  TpaClaimsNotifier* claims = nullptr;
};

class CfoHubScreen : public QWidget {
  Q_OBJECT
 public:
  // The actions of the sheet, in its order.
  enum class Action { journalVoucher, pettyCash, safeDrop, refund, fxConverter };

  // `router` must outlive the screen.
  explicit CfoHubScreen(Router& router, CfoHubNotifiers notifiers = {}, QWidget* parent = nullptr);

  int kpiColumns() const { return columns_; }
  // The KPI cards, in their order (1 to 6).
  const std::vector<QWidget*>& kpiCards() const { return kpiCards_; }
  // The module tiles, in their order (1 to 9).
  const std::vector<QWidget*>& moduleTiles() const { return tiles_; }
  FinanceStatusChip* ledgerChip() const { return chip_; }
  QLabel* currencyBadge() const { return currencyBadge_; }
  QToolButton* refreshButton() const { return refresh_; }
  QPushButton* actionsButton() const { return actions_; }

  // The refresh button: the five loads, started and not awaited.
  void refreshAll();
  // The pull: the five loads, awaited.
  QCoro::Task<> refreshAndWait();
  // Opens the actions sheet.
  BottomSheet* openActionsSheet();
  // Opens the dialog of `action` over the hub.
  void openAction(Action action);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  std::vector<QCoro::Task<>> startLoads();
  void render();
  void arrangeKpis();
  void buildTiles();

  Router& router_;
  QPointer<ChartOfAccountsNotifier> chart_;
  QPointer<FinancialReportsNotifier> reports_;
  QPointer<CashierShiftsNotifier> shifts_;
  QPointer<WaterfallNotifier> waterfall_;
  QPointer<TpaClaimsNotifier> claims_;
  int columns_ = 0;

  QLabel* title_;
  FinanceStatusChip* chip_;
  QToolButton* refresh_;
  QLabel* telemetry_;
  QLabel* currencyBadge_;
  QGridLayout* kpiGrid_;
  std::vector<QWidget*> kpiCards_;
  QLabel* modulesHeading_;
  QWidget* tilesHost_;
  std::vector<QWidget*> tiles_;
  PullToRefresh* pull_;
  QPushButton* actions_;
};

}  // namespace hc
