#pragma once
// The patient advance deposit slip (featureDialogRegistry()'s
// "AdvanceDepositDialog", behind the hub's and the front desk's openers):
// money taken ahead of an admission or a surgery, credited by the server to
// the patient liabilities (2200) and the cashier's drawer (1010).
//
// The amount opens at 50000 and its Arabic words (amountInArabicWords)
// follow every keystroke; an amount that does not read as a finite number
// shows the zero words. "RECEIVE DEPOSIT & PRINT SLIP"
// (submitAdvanceDeposit) needs a patient (trimmed) and a finite amount
// above 0, else "Please provide Patient ID and valid deposit amount.". The
// deposit is posted online only (data/cash_desk_api.h); once the server has
// booked it, the slip (its "receipt_number", else "DEP-00", for its
// "patient_name", else "Patient") is printed, the sheet closes, the shift
// reloads (not waited for) and the green "✅ Advance Deposit of <amount>
// YER credited to Liabilities (2200)!" is shown. A refusal or failure keeps
// the sheet and every field, with "Deposit Failed: " and its message in
// red.

#include "features/finance/ui/cash_dialog.h"

#include "core/bilingual.h"

#include <memory>

class QLabel;
class QPlainTextEdit;

namespace hc {

class ApiClient;
class CashierShiftsNotifier;

class AdvanceDepositDialog : public CashDialog {
  Q_OBJECT
 public:
  static const Bilingual& missingFieldsText();

  // `shifts` (reloaded after a deposit) may be null.
  AdvanceDepositDialog(bool arabic, std::shared_ptr<ApiClient> client,
                       CashierShiftsNotifier* shifts, QWidget* parent = nullptr);

  QLineEdit* patientField() const { return patient_; }
  QLineEdit* amountField() const { return amount_; }
  QPlainTextEdit* notesField() const { return notes_; }
  QString wordsText() const;

  // The receive button's action.
  void submitAdvanceDeposit();

 private:
  void showWords();

  std::shared_ptr<ApiClient> client_;
  QPointer<CashierShiftsNotifier> shifts_;
  QLineEdit* patient_;
  QLineEdit* amount_;
  QLabel* words_;
  QPlainTextEdit* notes_;
};

}  // namespace hc
