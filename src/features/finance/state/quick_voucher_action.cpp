/*
 * Checks the dialog's input, builds a two-line voucher, closes the dialog and posts, then reports
 * the outcome through the dialog's hooks if the screen survived the wait.
 */
#include "features/finance/state/quick_voucher_action.h"

#include "core/json.h"
#include "features/finance/data/finance_records.h"
#include "features/finance/state/chart_of_accounts_notifier.h"

namespace hc {

QCoro::Task<bool> submitQuickVoucher(ChartOfAccountsNotifier& notifier, QuickVoucherEntry dialog,
                                     qint64 debitAccountId, qint64 creditAccountId, bool isArabic) {
  const Money amount = amountFromText(dialog.amount);
  if (amount <= Money() || dialog.memo.isEmpty()) co_return false;
  // Both lines take the same amount, which keeps the voucher balanced: 250 gives debit 250 and
  // 0.0, then 0.0 and credit 250.
  Json voucher{{"memo", toStd(dialog.memo.trimmed())},
               {"lines", Json::array({Json{{"account_id", debitAccountId},
                                           {"debit_amount", amountJson(amount)},
                                           {"credit_amount", 0.0}},
                                      Json{{"account_id", creditAccountId},
                                           {"debit_amount", 0.0},
                                           {"credit_amount", amountJson(amount)}}})}};
  if (dialog.closeDialog) dialog.closeDialog();
  const FinanceOutcome outcome = co_await notifier.postJournalVoucher(std::move(voucher));
  if (dialog.screen && dialog.showMessage) {
    const WriteReport report = outcome.report(quick_voucher_texts::posted, isArabic);
    // The fallback text needs both a blank report and a voucher that was not kept.
    const QString text = report.text.trimmed().isEmpty() && !report.kept()
                             ? quick_voucher_texts::failed.pick(isArabic)
                             : report.text;
    dialog.showMessage(text, report.kept());
  }
  // True even after a refusal, since it only says that the voucher was handed over.
  co_return true;
}

}  // namespace hc
