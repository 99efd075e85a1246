#pragma once
// The general journal voucher (featureDialogRegistry()'s
// "JournalVoucherDialog"): a memo and any number of lines, each a debit or a
// credit to one ledger account, with the two totals following every
// keystroke, posted through ChartOfAccountsNotifier::postJournalVoucher.
//
// A new voucher has two lines, a debit and a credit; "Add Line" appends a
// debit line; every card shows a delete icon while there are three lines or
// more, so a voucher keeps two. The account lists are the ledger's accounts,
// followed as the chart reloads (a chosen account that leaves the chart is
// unchosen, never posted unseen).
//
// "POST & SEAL JOURNAL VOUCHER" (submitJournalVoucher): the memo must not be
// blank, every line needs its account and an amount above 0 (the fields say
// "Required" / "Enter valid amount"); then the totals must balance, else the
// red "Unbalanced voucher: ..." message. The voucher (data/
// journal_voucher_draft.h, dated today) goes to the notifier with the button
// busy. Posted: the sheet closes with the green posted text; queued in the
// outbox: it closes with the voucher's kept-on-this-device text; refused:
// the sheet stays with every field and shows the notifier's message in red.

#include "features/finance/data/journal_voucher_draft.h"
#include "features/finance/data/ledger_records.h"
#include "features/finance/ui/cash_dialog.h"

#include "core/bilingual.h"

#include <QPointer>

#include <optional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace hc {

class ChartOfAccountsNotifier;
class FinanceOutcome;

namespace voucher_texts {
// A voucher kept in the outbox until the server answers.
extern const Bilingual kept;
extern const Bilingual unbalanced;
extern const Bilingual posted;
}  // namespace voucher_texts

// What a voucher dialog tells about `outcome`: `posted` once posted, the
// kept text while queued, the refusal's own message.
WriteReport voucherReport(const FinanceOutcome& outcome, const Bilingual& posted, bool arabic);

// "[<code>] " and the account's Arabic name, or its name when that is empty.
QString ledgerAccountItemText(const LedgerAccount& account);
// Fills `list` with the accounts (their ids as item data) and chooses
// `chosen` when it is among them; answers the account chosen now.
std::optional<qint64> showLedgerAccounts(QComboBox* list,
                                         const std::vector<LedgerAccount>& accounts,
                                         std::optional<qint64> chosen);

class JournalVoucherDialog : public CashDialog {
  Q_OBJECT
 public:
  JournalVoucherDialog(ChartOfAccountsNotifier& notifier, bool arabic, QWidget* parent = nullptr);

  const std::vector<JournalVoucherLine>& lines() const { return lines_; }
  Money totalDebits() const { return journalVoucherTotals(lines_).debits; }
  Money totalCredits() const { return journalVoucherTotals(lines_).credits; }
  bool isBalanced() const { return journalVoucherTotals(lines_).isBalanced(); }

  QLineEdit* memoField() const { return memo_; }
  QPushButton* addLineButton() const { return addLine_; }
  // One card per line, in order ("jvLineDebit", "jvLineCredit",
  // "jvLineDelete", "jvLineAccount", "jvLineAmount" and the error labels
  // "jvLineAccountError", "jvLineAmountError" inside).
  std::vector<QWidget*> lineCards() const;

  // The post button's action.
  void submitJournalVoucher();

 private:
  struct LineCard;

  void rebuildLines();
  QWidget* buildLineCard(int index);
  void showAccounts();
  void refreshTotals();
  bool validate();

  QPointer<ChartOfAccountsNotifier> notifier_;
  std::vector<LedgerAccount> accounts_;
  std::vector<JournalVoucherLine> lines_;
  QLineEdit* memo_;
  QLabel* memoError_;
  QFrame* totals_;
  QLabel* debits_;
  QLabel* credits_;
  QLabel* balanceIcon_;
  QPushButton* addLine_;
  QVBoxLayout* linesColumn_;
  std::vector<QWidget*> cards_;
};

}  // namespace hc
