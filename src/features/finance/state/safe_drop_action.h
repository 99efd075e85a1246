#pragma once
// The confirm button of the till-to-safe drop dialog: cash from the
// cashier's drawer into the main vault (account 1015), online only.
//
//   submitSafeDrop  the amount field trimmed must read as a finite number
//                   above 0, else the red "Please enter a valid transfer
//                   amount." and nothing is sent. Busy while
//                   POST "finance/cash-drawer-drop/" {"amount", "witness_name"
//                   (trimmed)} runs (data/cash_desk_api.h). Booked: the
//                   sheet closes, the shift reloads (not waited for) and the
//                   green "✅ Safe Drop of <amount> YER posted to Vault Account
//                   (#1015)!" follows (the amount in its plain form, 5000.0).
//                   A refusal (its "message", else "Drop failed.") or a
//                   failure keeps the sheet and shows the mapper's text in
//                   red. Texts in the language given.
//
// After the wait the hooks are called only while `dialog.dialog` exists and
// its stillShown() answers true. Messages are shown for 4 s (green #16C60C,
// red #D63B3B).

#include "core/bilingual.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace hc {

class ApiClient;
class CashierShiftsNotifier;

enum class SafeDropField { amount, witness };

// What the safe-drop dialog (ui/safe_drop_dialog.h) lends its action. Every
// hook may be empty.
struct SafeDropSheet {
  // The dialog; once it is destroyed no hook is called again.
  QPointer<QObject> dialog;
  std::function<QString(SafeDropField)> fieldText;
  std::function<void(bool busy)> setBusy;
  std::function<bool()> stillShown;
  std::function<void()> closeSheet;
  std::function<void(const QString& text, bool success)> showMessage;
};

namespace safe_drop_texts {
inline const Bilingual invalidAmount{QStringLiteral("يرجى إدخال مبلغ صحيح للتوريد."),
                                     QStringLiteral("Please enter a valid transfer amount.")};
// "✅ Safe Drop of <amount> YER posted to Vault Account (#1015)!"
QString dropped(const QString& amount, bool arabic);
}  // namespace safe_drop_texts

// `shifts` (reloaded after a drop) may be null.
QCoro::Task<> submitSafeDrop(std::shared_ptr<ApiClient> client, CashierShiftsNotifier* shifts,
                             SafeDropSheet dialog, bool isArabic);

}  // namespace hc
