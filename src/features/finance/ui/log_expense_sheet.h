#pragma once
// "Log New General Expense": the amount, the currency (YER or USD), the
// description or invoice reference and the justification of a general
// expense, in a bottom sheet.
//
// "SUBMIT EXPENSE" does nothing while the amount or the description is
// empty (blanks pass: an amount that does not read logs 0). Otherwise it
// runs FinanceNotifier::logExpense and waits for it, disabled meanwhile:
// posted, the sheet closes and "✅ Expense submitted and locked in ledger!"
// shows; queued in the outbox, it closes with the shared queued text; a
// refusal keeps the sheet and the fields and shows the server's message.

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hc {

class BottomSheet;
class FinanceNotifier;

class LogExpenseSheet : public QWidget {
  Q_OBJECT
 public:
  // `screen` shows the outcome once the sheet has closed.
  LogExpenseSheet(FinanceNotifier& notifier, QWidget* screen, QWidget* parent = nullptr);

  QLineEdit* amountField() const { return amount_; }
  QComboBox* currencyField() const { return currency_; }
  QLineEdit* descriptionField() const { return description_; }
  QLineEdit* justificationField() const { return justification_; }
  QPushButton* submitButton() const { return submit_; }

  // The button's action.
  void submit();

 private:
  void retranslate();

  QPointer<FinanceNotifier> notifier_;
  QPointer<QWidget> screen_;
  QLabel* title_;
  QLabel* amountLabel_;
  QLineEdit* amount_;
  QLabel* currencyLabel_;
  QComboBox* currency_;
  QLabel* descriptionLabel_;
  QLineEdit* description_;
  QLabel* justificationLabel_;
  QLineEdit* justification_;
  QPushButton* submit_;
  bool submitting_ = false;
};

// Opens the sheet over the window of `screen`.
BottomSheet* openLogExpenseSheet(QWidget* screen, FinanceNotifier& notifier);

}  // namespace hc
