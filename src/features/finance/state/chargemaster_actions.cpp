/*
 * Reads the adjustment sheet's value text as a number and runs the bulk adjustment with it,
 * closing the sheet in between.
 */
#include "features/finance/state/chargemaster_actions.h"

#include "features/finance/data/charge_item.h"
#include "features/finance/state/chargemaster_notifier.h"

namespace hc {

QCoro::Task<bool> submitBulkAdjustment(ChargemasterNotifier& notifier, BulkAdjustmentForm form,
                                       std::function<void()> closeSheet) {
  const std::optional<Money> value = readPriceText(form.valueText);
  if (!value) co_return false;
  // The form is a copy held by this coroutine, so its fields outlive the closed sheet.
  if (closeSheet) closeSheet();
  const double adjustment = value->toDouble();
  const bool done =
      co_await notifier.bulkAdjust(std::move(form.mode), std::move(form.roundingRule), adjustment);
  co_return done;
}

}  // namespace hc
