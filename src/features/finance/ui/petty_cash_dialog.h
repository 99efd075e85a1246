#pragma once
// The petty cash expense (featureDialogRegistry()'s "PettyCashDialog",
// behind openPettyCashSheet of the hub and the finance hubs): a small cash
// expense taken straight out of the cashier's drawer.
//
// "CONFIRM & POST EXPENSE" (submitPettyCash) needs an amount above 0 and a
// description (trimmed), else "Please enter a valid amount and
// description.". It hands FinanceNotifier::logExpense the currency code as
// chosen ("YER", "USD" or "SAR", never converted), the description, the
// justification trimmed (or "Petty cash expense via Quick Action" when
// empty) and the amount. Kept (posted, or queued in the outbox): the sheet
// closes with the green "✅ Expense recorded and queued into General
// Ledger!". Refused: the sheet and every field stay, with the notifier's
// message in red. The button rests with a progress ring meanwhile.

#include "features/finance/ui/cash_dialog.h"

#include "core/bilingual.h"

class QComboBox;
class QPlainTextEdit;

namespace hc {

class FinanceNotifier;

class PettyCashDialog : public CashDialog {
  Q_OBJECT
 public:
  static const Bilingual& invalidFieldsText();

  // `finance` may be null: the dialog then watches financeProvider()'s.
  PettyCashDialog(bool arabic, FinanceNotifier* finance, QWidget* parent = nullptr);

  QLineEdit* amountField() const { return amount_; }
  QComboBox* currencyList() const { return currency_; }
  QLineEdit* descriptionField() const { return description_; }
  QPlainTextEdit* justificationField() const { return justification_; }

  void submitPettyCash();

 private:
  QPointer<FinanceNotifier> finance_;
  QLineEdit* amount_;
  QComboBox* currency_;
  QLineEdit* description_;
  QPlainTextEdit* justification_;
};

}  // namespace hc
