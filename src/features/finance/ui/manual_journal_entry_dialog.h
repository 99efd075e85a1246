#pragma once
// The manual journal entry (featureDialogRegistry()'s
// "ManualJournalEntryDialog", behind openJournalEntrySheet): one amount
// debited to one ledger account and credited to another, with one memo,
// posted through ChartOfAccountsNotifier::postJournalVoucher.
//
// Accounts: the two drop-downs offer the ledger's accounts in chart order
// ("[code] " and the Arabic name, else the name). Until the user picks, the
// debit is the first account and the credit the second (the first again in
// a chart of one account); the user's picks stay through every reload of
// the chart, and a picked account that leaves the chart is unchosen. While
// the chart has not loaded, or a drop-down shows no account, posting is
// held with a short hint: nothing goes to an account the user has not seen.
//
// "POST & SEAL VOUCHER" (submitManualJournalEntry): a blank memo, or an
// amount that is not a number above 0, gives "Please enter a valid memo and
// non-zero amount." and keeps every field. Otherwise the two-leg voucher
// (data/journal_voucher_draft.h) goes to the notifier; the button is busy
// while it or any other voucher of the ledger is being posted. Posted: the
// sheet closes with "✅ Balanced Journal Voucher posted!"; queued: with the
// voucher's kept-on-this-device text; refused: the sheet stays with its
// fields and shows the notifier's message in red.

#include "features/finance/data/ledger_records.h"
#include "features/finance/ui/cash_dialog.h"

#include "core/bilingual.h"

#include <QPointer>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace hc {

class ChartOfAccountsNotifier;
struct ChartOfAccountsState;

class ManualJournalEntryDialog : public CashDialog {
  Q_OBJECT
 public:
  static const Bilingual& invalidEntryText();
  static const Bilingual& postedText();

  ManualJournalEntryDialog(ChartOfAccountsNotifier& notifier, bool arabic,
                           QWidget* parent = nullptr);

  QLineEdit* memoField() const { return memo_; }
  QLineEdit* amountField() const { return amount_; }
  QComboBox* debitAccounts() const { return debit_; }
  QComboBox* creditAccounts() const { return credit_; }
  // The accounts the voucher would post between (none while not chosen).
  std::optional<qint64> debitAccountId() const { return debitId_; }
  std::optional<qint64> creditAccountId() const { return creditId_; }

  // The post button's action.
  void submitManualJournalEntry();

 protected:
  void updateActionButton() override;

 private:
  void render(const ChartOfAccountsState& state);
  bool accountsChosen() const;
  QString holdHint(const ChartOfAccountsState& state) const;

  QPointer<ChartOfAccountsNotifier> notifier_;
  std::vector<LedgerAccount> accounts_;
  std::optional<qint64> debitId_;
  std::optional<qint64> creditId_;
  bool initialised_ = false;  // the first accounts were taken
  bool ledgerSubmitting_ = false;
  QLineEdit* memo_;
  QLineEdit* amount_;
  QComboBox* debit_;
  QComboBox* credit_;
  QLabel* hint_ = nullptr;
};

}  // namespace hc
