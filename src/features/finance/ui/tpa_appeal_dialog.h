#pragma once
// The appeal of a denied insurance claim: its denial code and reason, and
// the clinical justification the appeal carries.
//
// "Submit Appeal" runs submitClaimAppeal: a justification of blanks only
// keeps the dialog open and sends nothing; otherwise the dialog closes and
// the claims notifier appeals, and the screen the dialog was opened from
// tells what became of it (the notifier's success text, or the refusal's
// own message in red). The button rests while an appeal runs. "Cancel"
// closes the dialog.

#include "features/finance/data/tpa_claim.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace hc {

class CentredDialog;
class TpaClaimsNotifier;

class TpaAppealDialog : public QWidget {
  Q_OBJECT
 public:
  // `screen` shows the outcome (nothing is shown once it is gone).
  TpaAppealDialog(TpaClaimsNotifier& notifier, TpaClaim claim, QWidget* screen,
                  QWidget* parent = nullptr);

  QPlainTextEdit* justificationField() const { return justification_; }
  QPushButton* submitButton() const { return submit_; }

  // The submit button's action.
  void submitClaimAppeal();

 private:
  void retranslate();

  QPointer<TpaClaimsNotifier> notifier_;
  TpaClaim claim_;
  QPointer<QWidget> screen_;
  QLabel* title_;
  QLabel* denialCode_;
  QLabel* denialReason_;
  QLabel* justificationLabel_;
  QPlainTextEdit* justification_;
  QPushButton* cancel_;
  QPushButton* submit_;
};

// Opens the dialog in the middle of the window of `screen`.
CentredDialog* openTpaAppealDialog(QWidget* screen, TpaClaimsNotifier& notifier,
                                   const TpaClaim& claim);

}  // namespace hc
