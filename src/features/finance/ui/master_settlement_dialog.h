#pragma once
// The master consolidated settlement (featureDialogRegistry()'s
// "MasterSettlementDialog", behind the hub's "Master Settle Charges"):
// everything a patient was charged and has not paid, listed with its total
// and settled in cash in one step.
//
// On opening the charges load (loadUnbilledCharges): GET
// "hospital/billing/patient/<id>/unbilled-charges/", the reply checked; its
// "data" map gives the total ("total_unbilled_due", 0 when absent or
// unreadable) and the charges ("items"). A progress ring shows meanwhile;
// then the rows with "Total Due:" and the settle button, or, without items,
// "No unbilled charges found for this patient.". A load that fails shows the
// mapper's text with "Retry", never "nothing owed". Without a patient
// identifier nothing is asked and the dialog says so.
//
// "SETTLE ALL CHARGES & PRINT RECEIPT" (settleUnbilledCharges): POST
// "hospital/billing/patient/<id>/settle-unbilled/" {"payment_method":
// "cash"}, online only, the reply checked. Booked: the shift reloads (not
// waited for), the receipt ("receipt_number" in its text form, else
// "SETTLE-00") prints under "Master Settlement Invoice", and the sheet
// closes with the green "✅ Settle completed for <total, no decimals> YER!".
// A reply without "success" keeps the sheet with the server's message in
// red; a failed request "Settlement Failed: " and the mapper's text.

#include "features/finance/ui/cash_dialog.h"

#include "core/bilingual.h"
#include "core/json.h"

#include <memory>

class QStackedWidget;

namespace hc {

class ApiClient;
class CashierShiftsNotifier;

class MasterSettlementDialog : public CashDialog {
  Q_OBJECT
 public:
  enum class View { loading, charges, noCharges, failed };
  static const Bilingual& noPatientText();

  // `shifts` (reloaded after a settlement) may be null.
  MasterSettlementDialog(QString patientId, QString patientLabel, bool arabic,
                         std::shared_ptr<ApiClient> client, CashierShiftsNotifier* shifts,
                         QWidget* parent = nullptr);

  View view() const { return view_; }
  // The charge rows shown, and "<total> YER".
  int chargeRows() const;
  QString totalText() const;
  // The failed view's text.
  QString failureText() const;

  void loadUnbilledCharges();
  void settleUnbilledCharges();

 private:
  void showView(View view);
  void showCharges(const Json& items, double total);
  void showFailure(const QString& text, bool retry);

  QString patientId_;
  QString patientLabel_;
  std::shared_ptr<ApiClient> client_;
  QPointer<CashierShiftsNotifier> shifts_;
  View view_ = View::loading;
  double totalDue_ = 0.0;
  QStackedWidget* pages_;
  QWidget* rows_;
  QLabel* total_;
  QLabel* failure_;
  QPushButton* retry_;
};

}  // namespace hc
