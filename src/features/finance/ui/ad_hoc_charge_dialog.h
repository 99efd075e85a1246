#pragma once
// The direct ad-hoc charge (featureDialogRegistry()'s "AdHocChargeDialog",
// behind the hub's and the front desk's openers): a walk-in service billed,
// printed and posted on the spot.
//
// A preset chip puts its service name and price into the fields. "COLLECT
// & PRINT RECEIPT" (submitAdHocCharge) needs a patient, a service (both
// trimmed) and an amount above 0, else "Please fill all required fields.".
// The charge is posted online only (data/cash_desk_api.h) with the payment
// code "1010" (till) or "1020" (bank). Once the server has booked it, the
// shift and the ledger reload (not waited for), the receipt "ADH-<revenue
// id>" (the millisecond clock when the server gives none) is printed for
// "Walk-in Patient", and the sheet closes with the green "✅ Collected
// <amount> YER for "<service>"!". A refusal or failure keeps the sheet and
// every field, and shows "Charge Failed: " and its message in red.

#include "features/finance/ui/cash_dialog.h"

#include "core/bilingual.h"

#include <memory>
#include <vector>

class QComboBox;
class QPushButton;

namespace hc {

class ApiClient;
class CashierShiftsNotifier;
class ChartOfAccountsNotifier;

class AdHocChargeDialog : public CashDialog {
  Q_OBJECT
 public:
  struct ServicePreset {
    QString name;  // one text for both languages
    QString price;
  };
  static const std::vector<ServicePreset>& servicePresets();
  static const Bilingual& missingFieldsText();

  // The notifiers that reload after a charge may be null.
  AdHocChargeDialog(bool arabic, std::shared_ptr<ApiClient> client, CashierShiftsNotifier* shifts,
                    ChartOfAccountsNotifier* ledger, QWidget* parent = nullptr);

  QLineEdit* patientField() const { return patient_; }
  QLineEdit* serviceField() const { return service_; }
  QLineEdit* amountField() const { return amount_; }
  QComboBox* paymentList() const { return payment_; }
  // The chip of servicePresets()[index].
  QPushButton* presetChip(int index) const;

  // The collect button's action.
  void submitAdHocCharge();

 private:
  std::shared_ptr<ApiClient> client_;
  QPointer<CashierShiftsNotifier> shifts_;
  QPointer<ChartOfAccountsNotifier> ledger_;
  std::vector<QPushButton*> chips_;
  QLineEdit* patient_;
  QLineEdit* service_;
  QLineEdit* amount_;
  QComboBox* payment_;
};

}  // namespace hc
