/*
 * Validates the amount, posts the drop and waits, then updates the shift and the dialog
 * separately, since either may be gone by then. The dialog is reached only through its optional
 * hooks, each tested before it is called.
 */
#include "features/finance/state/safe_drop_action.h"

#include "core/async.h"
#include "core/json.h"
#include "core/network/api_client.h"
#include "core/network/error_kinds.h"
#include "features/finance/data/cash_desk_api.h"
#include "features/finance/state/cashier_shifts_notifier.h"

namespace hc {

using namespace Qt::StringLiterals;

QString safe_drop_texts::dropped(const QString& amount, bool arabic) {
  return arabic ? u"✅ تم توريد مبلغ "_s + amount + u" ريال بنجاح للقاصة المركزية (#1015)!"_s
                : u"✅ Safe Drop of "_s + amount + u" YER posted to Vault Account (#1015)!"_s;
}

namespace {

QString safeDropField(const SafeDropSheet& dialog, SafeDropField field) {
  return dialog.fieldText ? dialog.fieldText(field) : QString();
}

bool safeDropShown(const SafeDropSheet& dialog) {
  // A missing stillShown hook counts as shown, so the dialog's existence alone then decides.
  return dialog.dialog && (!dialog.stillShown || dialog.stillShown());
}

void safeDropMessage(const SafeDropSheet& dialog, const QString& text, bool success) {
  if (dialog.showMessage) dialog.showMessage(text, success);
}

}  // namespace

QCoro::Task<> submitSafeDrop(std::shared_ptr<ApiClient> client, CashierShiftsNotifier* shifts,
                             SafeDropSheet dialog, bool isArabic) {
  const std::optional<double> amount =
      cashAmountFromText(safeDropField(dialog, SafeDropField::amount));
  // The empty case is tested first, because *amount may only be read when a number was found.
  if (!amount || *amount <= 0) {
    safeDropMessage(dialog, safe_drop_texts::invalidAmount.pick(isArabic), false);
    co_return;
  }
  if (dialog.setBusy) dialog.setBusy(true);
  // Taken before the wait, so a notifier destroyed meanwhile reads as null instead of dangling.
  const QPointer<CashierShiftsNotifier> shiftsLeft(shifts);
  const Json body{{"amount", *amount},
                  {"witness_name", toStd(safeDropField(dialog, SafeDropField::witness).trimmed())}};
  const QString fallback = u"Drop failed."_s;
  std::exception_ptr failure;
  try {
    co_await postCashDeskWrite(*client, cash_desk_paths::safeDrop, body, fallback);
  } catch (...) {
    // Kept for later, so that the busy flag is cleared in one place for success and failure.
    failure = std::current_exception();
  }
  // Comes before the dialog test, so a booked drop reloads the shift even when the dialog was
  // closed during the wait.
  if (!failure && shiftsLeft) fireAndForget(shiftsLeft->loadActiveShift());
  if (!safeDropShown(dialog)) co_return;
  if (dialog.setBusy) dialog.setBusy(false);
  if (failure) {
    safeDropMessage(dialog, netErrorMessage(failure, isArabic), false);
    co_return;
  }
  if (dialog.closeSheet) dialog.closeSheet();
  safeDropMessage(dialog, safe_drop_texts::dropped(textFormQ(Json(*amount)), isArabic), true);
}

}  // namespace hc
