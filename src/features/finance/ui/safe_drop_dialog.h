#pragma once
// The till-to-safe drop (featureDialogRegistry()'s "SafeDropDialog", behind
// the hub's and the finance hub's openSafeDropSheet): the cashier moves
// surplus cash from the drawer into the main vault (account 1015), with the
// vault officer who receives it as witness.
//
// The subtitle "Current Drawer Till: <cash> YER" follows the shift notifier's
// expectedCash (no decimals) as it reloads; 0 until its first load ends.
// "EXECUTE SAFE DROP VOUCHER" runs submitSafeDrop (state/safe_drop_action.h),
// which checks the amount, posts the drop online only and closes the sheet
// once the server booked it; a refusal keeps the sheet and every field. The
// button rests with a progress ring while the drop runs, and a second press
// meanwhile does nothing.

#include "features/finance/ui/cash_dialog.h"

#include "core/money.h"

#include <memory>

namespace hc {

class ApiClient;
class CashierShiftsNotifier;
struct CashierShiftState;

class SafeDropDialog : public CashDialog {
  Q_OBJECT
 public:
  // `shifts` (shown and reloaded after a drop) may be null: the till then
  // reads 0.
  SafeDropDialog(bool arabic, std::shared_ptr<ApiClient> client, CashierShiftsNotifier* shifts,
                 QWidget* parent = nullptr);

  QLineEdit* amountField() const { return amount_; }
  QLineEdit* witnessField() const { return witness_; }
  // "Current Drawer Till: <cash> YER" in the dialog's language.
  QString tillText() const;

  // The button's action.
  void submitDrop();

 private:
  void showTill(const CashierShiftState& state);

  std::shared_ptr<ApiClient> client_;
  QPointer<CashierShiftsNotifier> shifts_;
  QLabel* till_ = nullptr;
  QLineEdit* amount_;
  QLineEdit* witness_;
};

}  // namespace hc
