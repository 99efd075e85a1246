#pragma once
// The "Post Voucher" button of the chart-of-accounts screen's quick voucher
// dialog ("Create Balanced Journal Voucher"): one balanced two-line voucher
// between the debit and the credit account the dialog shows (1 and 2 unless
// the user picks others).
//
//   submitQuickVoucher  the amount field (0 when unreadable) must be above 0
//                       and the memo field not empty (blanks pass and are
//                       sent as an empty memo); otherwise nothing happens and
//                       the dialog stays open. Else the dialog closes and
//                       the voucher {"memo": memo trimmed, "lines": [{debit
//                       account, amount, 0.0}, {credit account, 0.0,
//                       amount}]} goes to postJournalVoucher; then, while the
//                       screen still exists, what became of it (shown for
//                       4 s): green "Voucher Posted" once posted, green with
//                       the shared queued text (write_texts::queued) while
//                       it waits in the outbox, red with the refusal's or
//                       failure's own message ("Failed to post voucher" when
//                       it has none).
//
// Answers whether the voucher went to the notifier (the dialog closed).

#include "core/bilingual.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace hc {

class ChartOfAccountsNotifier;

// What the quick voucher dialog (ui/quick_voucher_dialog.h) lends its
// action. Every hook may be empty.
struct QuickVoucherEntry {
  // The screen that shows the message; once it is gone nothing is shown.
  QPointer<QObject> screen;
  QString memo;
  QString amount;
  std::function<void()> closeDialog;
  std::function<void(const QString& text, bool success)> showMessage;
};

namespace quick_voucher_texts {
inline const Bilingual posted{QStringLiteral("تم ترحيل القيد بنجاح"),
                              QStringLiteral("Voucher Posted")};
// A refusal or failure that brings no text of its own.
inline const Bilingual failed{QStringLiteral("Failed to post voucher"),
                              QStringLiteral("Failed to post voucher")};
}  // namespace quick_voucher_texts

QCoro::Task<bool> submitQuickVoucher(ChartOfAccountsNotifier& notifier, QuickVoucherEntry dialog,
                                     qint64 debitAccountId, qint64 creditAccountId, bool isArabic);

}  // namespace hc
