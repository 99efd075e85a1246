#pragma once
// The chart of accounts' quick voucher ("Create Balanced Journal Voucher"):
// a memo, an amount, and the two accounts the voucher posts between, shown
// read-only (code and name from the loaded chart) so the user sees where
// the money goes: the debit account 1 and the credit account 2.
//
// "Post Voucher" runs submitQuickVoucher (state/quick_voucher_action.h): an
// amount that is not above 0, or an empty memo, keeps the dialog open and
// silent; otherwise the dialog closes and the screen it was opened from
// shows what became of the voucher (posted, the shared queued text, or the
// refusal's own message in red). "Cancel" closes it.

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace hc {

class ChartOfAccountsNotifier;
class CentredDialog;

class QuickVoucherDialog : public QWidget {
  Q_OBJECT
 public:
  // The accounts every quick voucher posts between.
  static constexpr qint64 kDebitAccountId = 1;
  static constexpr qint64 kCreditAccountId = 2;

  // `screen` shows the outcome (nothing is shown once it is gone).
  QuickVoucherDialog(ChartOfAccountsNotifier& notifier, QWidget* screen, QWidget* parent = nullptr);

  QLineEdit* memoField() const { return memo_; }
  QLineEdit* amountField() const { return amount_; }
  QPushButton* postButton() const { return post_; }

  // The button's action.
  void post();

 private:
  void retranslate();

  QPointer<ChartOfAccountsNotifier> notifier_;
  QPointer<QWidget> screen_;
  QLabel* title_;
  QLabel* memoLabel_;
  QLineEdit* memo_;
  QLabel* amountLabel_;
  QLineEdit* amount_;
  QLabel* debit_;
  QLabel* credit_;
  QPushButton* cancel_;
  QPushButton* post_;
};

// Opens the dialog in the middle of the window of `screen`.
CentredDialog* openQuickVoucherDialog(QWidget* screen, ChartOfAccountsNotifier& notifier);

}  // namespace hc
