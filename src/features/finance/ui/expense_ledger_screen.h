#pragma once
// The expense ledger ("/finance/expenses"): the facility's general expenses
// and its debts to suppliers under three tabs (All, Pending: every status
// but "approved", Approved), one expandable card each. A pending card,
// opened, offers approval (paying the supplier for a supplier payable) and
// rejection; while one decision runs both are disabled everywhere, and a
// refusal shows the server's message. An expense logged here that the
// server has not confirmed yet shows a "pending sync" hint instead: the
// server cannot decide on a number it never saw. The floating button opens
// LogExpenseSheet.
//
// The expenses are the finance workspace's (financeProvider()); the screen
// loads them after its first frame and on the refresh button, a pull or F5.
// The progress ring shows only while a load runs over an empty list.

#include "features/finance/data/finance_records.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace hc {

class FinanceNotifier;
class LazyListView;
class PullToRefresh;
class Router;
struct FinanceState;
template <typename T>
class RowListModel;

// A debt to a supplier, which approval pays ("B2B Supplier Payables").
bool isSupplierPayable(const ExpenseRecord& expense);

class ExpenseLedgerScreen : public QWidget {
  Q_OBJECT
 public:
  enum Tab { all, pending, approved };

  // `router` must outlive the screen. Without a notifier the screen watches
  // the workspace's (financeProvider()).
  explicit ExpenseLedgerScreen(Router& router, FinanceNotifier* notifier = nullptr,
                               QWidget* parent = nullptr);

  FinanceNotifier& notifier() const;
  bool showsProgress() const;
  QTabBar* tabs() const { return tabs_; }
  // The expense cards built (those in view and near it), in list order.
  std::vector<QWidget*> expenseCards() const;
  QToolButton* refreshButton() const { return refresh_; }
  QPushButton* logButton() const { return log_; }

  void openLogExpense();
  // Opens or closes the card of `expenseId`.
  void toggleExpanded(qint64 expenseId);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct ExpenseRow {
    ExpenseRecord expense;
    QString language;
    bool expanded = false;
    bool deciding = false;  // a decision runs (on any card)
    bool operator==(const ExpenseRow&) const = default;
  };

  void render();
  void retranslate();
  void decide(qint64 expenseId, const QString& action);
  QWidget* buildCard(const ExpenseRow& row);
  void placeLogButton();

  QPointer<FinanceNotifier> notifier_;
  std::vector<qint64> expanded_;
  std::optional<qint64> deciding_;

  QLabel* title_;
  QToolButton* refresh_;
  QTabBar* tabs_;
  QStackedWidget* body_;
  QWidget* loading_;
  PullToRefresh* pull_;
  QLabel* empty_;
  RowListModel<ExpenseRow>* rows_;
  LazyListView* list_;
  QPushButton* log_;
};

}  // namespace hc
