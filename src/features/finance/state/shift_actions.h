#pragma once
// The button actions of the cashier's shift screens, written against what a
// screen lends them (ShiftScreen) so that the screens stay thin and tests
// need no widgets.
//
//   submitOpenShift       the open button of the drawer shift ledger: the
//                         float field (trimmed, 0 when unreadable), busy while
//                         the open runs, then the green "✅ Shift opened
//                         successfully!" or the failure in red.
//   submitCloseShift      the "CONFIRM & CLOSE SHIFT" button of its close
//                         dialog: counted cash and notes (trimmed), the dialog
//                         closes at once, then green "Shift closed
//                         successfully." or the failure in red.
//   submitShiftReconcile  the "Reconcile & Close Shift" button of the shift
//                         reconcile screen: counted cash, notes as typed and
//                         the held shift's "id"; green "Shift reconciled &
//                         closed successfully" and the screen closes, or the
//                         failure in red and the screen stays. Without a held
//                         shift nothing is sent. The screen disables the
//                         button while the state says isSubmitting.
// Green means the notifier reports the action done: its text once posted,
// the shared queued text (write_texts::queued) while the write waits in the
// outbox. A failure, a refusal included, is never shown as success. After the notifier answers, the
// hooks are called only while `screen` still exists. Messages are in the
// language the action is given; the screen shows them for 4 s (green
// #16C60C, red #D63B3B).

#include "core/bilingual.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace hc {

class CashierShiftsNotifier;
class FinanceNotifier;

enum class ShiftField { startingFloat, countedCash, notes };

struct ShiftMessage {
  QString text;
  bool success = false;  // green; red otherwise
};

// What a shift screen lends its actions. Every hook may be left empty.
struct ShiftScreen {
  // The screen; once it is destroyed no hook is called again.
  QPointer<QObject> screen;
  std::function<QString(ShiftField)> fieldText;
  std::function<void(bool busy)> setBusy;
  std::function<void(const ShiftMessage&)> showMessage;
  std::function<void()> closeDialog;  // the close dialog of the drawer shift ledger
  std::function<void()> closeScreen;  // the reconcile screen
};

namespace shift_action_texts {
inline const Bilingual shiftOpened{QStringLiteral("✅ تم فتح الوردية وتفعيل الصندوق بنجاح!"),
                                   QStringLiteral("✅ Shift opened successfully!")};
inline const Bilingual shiftClosed{QStringLiteral("تم إغلاق الوردية وترحيل التسوية بنجاح."),
                                   QStringLiteral("Shift closed successfully.")};
inline const Bilingual shiftReconciled{QStringLiteral("تم إقفال الوردية وترحيل قيود التسوية بنجاح"),
                                       QStringLiteral("Shift reconciled & closed successfully")};
inline const Bilingual noShiftToReconcile{
    QStringLiteral("لا توجد وردية مفتوحة لإقفالها. حدّث الشاشة ثم أعد المحاولة."),
    QStringLiteral("There is no open shift to reconcile. Refresh and try again.")};
}  // namespace shift_action_texts

QCoro::Task<> submitOpenShift(FinanceNotifier& notifier, ShiftScreen screen, bool isArabic);
QCoro::Task<> submitCloseShift(FinanceNotifier& notifier, ShiftScreen screen, qint64 shiftId,
                               bool isArabic);
QCoro::Task<> submitShiftReconcile(CashierShiftsNotifier& notifier, ShiftScreen screen,
                                   bool isArabic);

}  // namespace hc
