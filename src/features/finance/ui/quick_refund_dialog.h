#pragma once
// The quick refund and credit note (featureDialogRegistry()'s
// "QuickRefundDialog", behind openRefundSheet of the hub and the finance
// hubs): cash back to a patient with a written reason; the server issues the
// credit note and posts the reversal.
//
// "ISSUE REFUND & REVERSAL" (submitQuickRefund) needs an amount above 0 and
// a reason (both trimmed), else "Please provide a valid refund amount and
// justification." and nothing is sent. POST "finance/quick-refund/"
// {"invoice_id" (null without one), "amount", "reason"} online only, the
// reply checked ("Refund failed." when a refusal has no message). Booked:
// the ledger and the shift reload (not waited for) and the sheet closes
// with the green "✅ Refund approved & Credit Note posted to General
// Ledger!". Any failure keeps the sheet and every field, with the mapper's
// text in red; nothing is queued.

#include "features/finance/ui/cash_dialog.h"

#include "core/bilingual.h"

#include <memory>
#include <optional>

class QPlainTextEdit;

namespace hc {

class ApiClient;
class CashierShiftsNotifier;
class ChartOfAccountsNotifier;

class QuickRefundDialog : public CashDialog {
  Q_OBJECT
 public:
  static const Bilingual& invalidFieldsText();

  // The notifiers that reload after a refund may be null.
  QuickRefundDialog(std::optional<qint64> invoiceId, bool arabic, std::shared_ptr<ApiClient> client,
                    CashierShiftsNotifier* shifts, ChartOfAccountsNotifier* ledger,
                    QWidget* parent = nullptr);

  QLineEdit* amountField() const { return amount_; }
  QPlainTextEdit* reasonField() const { return reason_; }

  void submitQuickRefund();

 private:
  std::optional<qint64> invoiceId_;
  std::shared_ptr<ApiClient> client_;
  QPointer<CashierShiftsNotifier> shifts_;
  QPointer<ChartOfAccountsNotifier> ledger_;
  QLineEdit* amount_;
  QPlainTextEdit* reason_;
};

}  // namespace hc
