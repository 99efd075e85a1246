/*
 * Takes a cashier's shift action from the screen's fields to a notifier and brings the outcome
 * back as a message. Each action reads the fields it needs before its first co_await, awaits the
 * notifier, then hands the outcome to report(). The ShiftScreen is taken by value, so its hooks
 * live in the coroutine frame; the notifier is only a reference and must outlive the action.
 */
#include "features/finance/state/shift_actions.h"

#include "features/finance/data/finance_records.h"
#include "features/finance/state/cashier_shifts_notifier.h"
#include "features/finance/state/finance_notifier.h"

namespace hc {

namespace {

// An empty hook reads as an empty field, which amountFromText then has to turn into an amount.
QString textOf(const ShiftScreen& screen, ShiftField field) {
  return screen.fieldText ? screen.fieldText(field) : QString();
}

void setBusy(const ShiftScreen& screen, bool busy) {
  if (screen.screen && screen.setBusy) screen.setBusy(busy);
}

void show(const ShiftScreen& screen, QString text, bool success) {
  if (screen.screen && screen.showMessage) screen.showMessage({std::move(text), success});
}

// What became of the write: `done` once posted, the queued text while
// queued (both green), the failure in red.
void report(const ShiftScreen& screen, const FinanceOutcome& outcome, const Bilingual& done,
            bool arabic) {
  const WriteReport told = outcome.report(done, arabic);
  show(screen, told.text, told.kept());
}

}  // namespace

QCoro::Task<> submitOpenShift(FinanceNotifier& notifier, ShiftScreen screen, bool isArabic) {
  const Money startingFloat = amountFromText(textOf(screen, ShiftField::startingFloat));
  setBusy(screen, true);
  const FinanceOutcome outcome = co_await notifier.openShift(startingFloat);
  report(screen, outcome, shift_action_texts::shiftOpened, isArabic);
  setBusy(screen, false);
}

QCoro::Task<> submitCloseShift(FinanceNotifier& notifier, ShiftScreen screen, qint64 shiftId,
                               bool isArabic) {
  const Money counted = amountFromText(textOf(screen, ShiftField::countedCash));
  QString notes = textOf(screen, ShiftField::notes).trimmed();
  // Both fields are read above, because closing the dialog may take its inputs away.
  if (screen.screen && screen.closeDialog) screen.closeDialog();
  const FinanceOutcome outcome = co_await notifier.closeShift(shiftId, std::move(notes), counted);
  report(screen, outcome, shift_action_texts::shiftClosed, isArabic);
}

QCoro::Task<> submitShiftReconcile(CashierShiftsNotifier& notifier, ShiftScreen screen,
                                   bool isArabic) {
  const std::optional<Json>& shift = notifier.state().activeShift;
  if (!shift) {
    show(screen, shift_action_texts::noShiftToReconcile.pick(isArabic), false);
    co_return;
  }
  // The id is copied out before the co_await: `shift` refers into the notifier's state, which may
  // be replaced while the call runs.
  const qint64 shiftId = shiftIdOf(*shift);
  const Money counted = amountFromText(textOf(screen, ShiftField::countedCash));
  QString notes = textOf(screen, ShiftField::notes);
  const FinanceOutcome outcome =
      co_await notifier.reconcileAndClose(shiftId, std::move(notes), counted);
  report(screen, outcome, shift_action_texts::shiftReconciled, isArabic);
  // A queued outcome counts as true too, so the screen also closes while the write still waits.
  if (outcome && screen.screen && screen.closeScreen) screen.closeScreen();
}

}  // namespace hc
