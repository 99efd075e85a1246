#pragma once
// The clinical discount authorisation (featureDialogRegistry()'s
// "ClinicalDiscountDialog", behind the doctor hub's "Authorize Discount"): a
// discount on a visit's consultation fee, in YER or as a percentage of the
// fee, with its medical justification.
//
// "AUTHORIZE DISCOUNT" (authorizeDiscount) needs an appointment (visitId 1
// or more, else "No open visit to discount: open the visit's workspace
// first." and nothing is sent) and an amount above 0 ("Please enter a valid
// discount amount."). The discount is the number itself, or number / 100 ×
// fee in percent mode (above 100 % is not refused). It is posted online only:
// POST "finance/authorize-discount/" {"appointment_id", "discount_amount",
// "reason" (trimmed)}, the reply checked. Booked: the sheet closes with the
// green "✅ Discount of <discount, no decimals> YER authorized!", and the
// doctor's day and the front desk reload (not waited for). A reply without
// "success" keeps the sheet and shows the server's message in red; a failed
// request "Failed: " and the mapper's text. The button rests with a progress
// ring while the request runs.

#include "features/finance/ui/cash_dialog.h"

#include "core/bilingual.h"

#include <functional>
#include <memory>

class QPlainTextEdit;
class QPushButton;

namespace hc {

class ApiClient;

class ClinicalDiscountDialog : public CashDialog {
  Q_OBJECT
 public:
  static const Bilingual& invalidAmountText();
  static const Bilingual& noVisitText();

  // `reload` runs once the server booked a discount (the registration starts
  // the doctor's dashboard and the front desk's refresh); it may be empty.
  ClinicalDiscountDialog(qint64 visitId, const QString& patientName, double baseFee, bool arabic,
                         std::shared_ptr<ApiClient> client, std::function<void()> reload,
                         QWidget* parent = nullptr);

  QLineEdit* amountField() const { return amount_; }
  QPlainTextEdit* justificationField() const { return justification_; }
  QPushButton* amountModeButton() const { return amountMode_; }
  QPushButton* percentModeButton() const { return percentMode_; }
  QString amountCaption() const;
  bool isPercent() const;

  // The authorise button's action.
  void authorizeDiscount();

 private:
  void showMode();

  qint64 visitId_;
  double baseFee_;
  std::shared_ptr<ApiClient> client_;
  std::function<void()> reload_;
  QLabel* amountLabel_;
  QLineEdit* amount_;
  QPushButton* amountMode_;
  QPushButton* percentMode_;
  QPlainTextEdit* justification_;
};

}  // namespace hc
