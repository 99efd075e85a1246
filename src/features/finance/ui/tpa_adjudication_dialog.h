#pragma once
// The payer's decision on one insurance claim: approved in full, partly
// paid, denied with a CARC code and reason, or under appeal, with the
// approved amount.
//
// It opens on the claim's billed amount (two decimals), the decision
// APPROVED and the CARC code "CO-16". The code and reason fields show for
// every decision, since every decision sends them.
//
// "COMMIT ADJUDICATION" (submitClaimStatusUpdate) plays a haptic click and
// posts to "finance/tpa-claims/":
//   {"claim_id", "status" (APPROVED, PARTIAL, DENIED or APPEALED),
//    "approved_amount" (the typed amount as a number, 0 when unreadable),
//    "denial_code", "denial_reason" (both trimmed)}
// Online only and never queued. While it runs the button rests. Once the
// server took it ("status" "success") the dialog closes with a result, for
// the screen to load the list again; a refusal or a failure keeps the
// dialog open with what was typed and shows the mapped message in red.

#include "features/finance/data/tpa_claim.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace hc {

class ApiClient;
class CentredDialog;

class TpaAdjudicationDialog : public QWidget {
  Q_OBJECT
 public:
  // The decisions of the drop-down, in its order.
  static constexpr ClaimStatus kDecisions[] = {ClaimStatus::approved, ClaimStatus::partial,
                                               ClaimStatus::denied, ClaimStatus::appealed};

  TpaAdjudicationDialog(std::shared_ptr<ApiClient> client, TpaClaim claim,
                        QWidget* parent = nullptr);

  QComboBox* decisionField() const { return decision_; }
  QLineEdit* amountField() const { return amount_; }
  QLineEdit* carcField() const { return carc_; }
  QPlainTextEdit* reasonField() const { return reason_; }
  QPushButton* commitButton() const { return commit_; }
  QLabel* errorLabel() const { return error_; }

  // The map the commit sends.
  Json adjudicationPayload() const;
  // The commit button's action.
  void submitClaimStatusUpdate();

 private:
  void retranslate();

  std::shared_ptr<ApiClient> client_;
  TpaClaim claim_;
  bool committing_ = false;
  QLabel* title_;
  QLabel* reference_;
  QLabel* patient_;
  QLabel* decisionLabel_;
  QComboBox* decision_;
  QLabel* amountLabel_;
  QLineEdit* amount_;
  QLabel* carcLabel_;
  QLineEdit* carc_;
  QLabel* reasonLabel_;
  QPlainTextEdit* reason_;
  QLabel* error_;
  QPushButton* cancel_;
  QPushButton* commit_;
};

// Opens the dialog over the window of `screen`.
CentredDialog* openTpaAdjudicationDialog(QWidget* screen, std::shared_ptr<ApiClient> client,
                                         const TpaClaim& claim);

}  // namespace hc
