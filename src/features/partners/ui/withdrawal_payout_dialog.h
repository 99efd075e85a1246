#pragma once
// The command board's two dialogs.
//
// WithdrawalPayoutDialog claims a payout from the available balance captured
// when it opened (a reload of the board behind it changes neither the line
// nor the limit): the amount field, empty at opening, is read exactly as a
// decimal number and accepted only when 0 < amount <= that balance
// (acceptedPayoutAmount); anything else shows the red bar "Invalid amount."
// and the dialog stays open with its texts. An accepted claim goes to
// DistributorNotifier::requestPayout with the notes (sent even when empty);
// the dialog closes when the claim was kept and stays open otherwise. "Submit
// Claim" is disabled while a claim or onboarding is being sent; "Cancel"
// closes and sends nothing. The outcome reaches the user through the board's
// listener.
//
//   CentredDialog::open(this, new WithdrawalPayoutDialog(notifier, state.availableBalance));
//
// RegistrationCredentialsDialog shows the server's reply to an onboarding
// that made logins, whole and selectable, so that the distributor can copy a
// username or password. Only its button closes it; open it with
// {.dismissible = false}. Nothing here logs the text.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace hc {

class DistributorNotifier;
struct DistributorState;

class WithdrawalPayoutDialog : public QWidget {
  Q_OBJECT
 public:
  WithdrawalPayoutDialog(DistributorNotifier& notifier, double balance, QWidget* parent = nullptr);

  double balance() const { return balance_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void submit();
  QCoro::Task<> send(QString notes, double amount);
  void follow(const DistributorState& state);

  QPointer<DistributorNotifier> notifier_;
  double balance_;
  QLineEdit* amount_;
  QLineEdit* notes_;
  QPushButton* submit_;
};

class RegistrationCredentialsDialog : public QWidget {
  Q_OBJECT
 public:
  explicit RegistrationCredentialsDialog(QString text, QWidget* parent = nullptr);

  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

}  // namespace hc
