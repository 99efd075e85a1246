#pragma once
// The chart of accounts ("/finance/coa"): a search over codes and names,
// one chip per account group (with "All"), and one card per account with its
// code in the group's colour, its name, group and currency, and its balance
// with two decimals (red when negative). The refresh button, a pull and F5
// reload the chart, the trial balance and the journal together (loadAll);
// while that runs the progress ring stands in place of the list. The
// floating button opens the quick voucher (quick_voucher_dialog.h).
//
// The screen keeps only its search text and chosen group; the accounts are
// the general ledger's notifier's (chartOfAccountsProvider()).

#include "features/finance/data/ledger_records.h"
#include "features/finance/state/chart_of_accounts_state.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace hc {

class ChartOfAccountsNotifier;
class LazyListView;
class PullToRefresh;
class Router;
template <typename T>
class RowListModel;

// The accounts that pass the screen's filter, in their order: the code or
// the Arabic name holds `search` (case-sensitive), or the English name does
// ignoring case; and `type`, when given, is the account's group. An empty
// search passes every account.
std::vector<LedgerAccount> filterLedgerAccounts(const std::vector<LedgerAccount>& accounts,
                                                const QString& search,
                                                std::optional<AccountType> type);

class ChartOfAccountsScreen : public QWidget {
  Q_OBJECT
 public:
  // `router` must outlive the screen. Without a notifier the screen watches
  // the application's (chartOfAccountsProvider()).
  explicit ChartOfAccountsScreen(Router& router, ChartOfAccountsNotifier* notifier = nullptr,
                                 QWidget* parent = nullptr);

  ChartOfAccountsNotifier& notifier() const;
  bool showsProgress() const;
  // The account cards built (those in view and near it), in list order.
  std::vector<QWidget*> accountCards() const;
  QLineEdit* searchField() const { return search_; }
  // The chip of a group; none gives "All".
  QPushButton* chip(std::optional<AccountType> type) const;
  QToolButton* refreshButton() const { return refresh_; }
  QPushButton* voucherButton() const { return voucher_; }
  PullToRefresh* pullToRefresh() const { return pull_; }

  void openQuickVoucher();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct AccountRow {
    LedgerAccount account;
    QString language;
    bool operator==(const AccountRow&) const = default;
  };

  void render();
  void retranslate();
  void selectType(std::optional<AccountType> type);
  QWidget* buildCard(const AccountRow& row) const;
  void placeVoucherButton();

  QPointer<ChartOfAccountsNotifier> notifier_;
  QString searchText_;
  std::optional<AccountType> selectedType_;

  QLabel* title_;
  QToolButton* refresh_;
  QLineEdit* search_;
  QPushButton* allChip_;
  std::map<AccountType, QPushButton*> typeChips_;
  QStackedWidget* body_;
  QWidget* loading_;
  PullToRefresh* pull_;
  QLabel* empty_;
  RowListModel<AccountRow>* rows_;
  LazyListView* list_;
  QPushButton* voucher_;
};

}  // namespace hc
