#pragma once
// A journal voucher as the voucher dialogs compose it, and the voucher map
// they hand to ChartOfAccountsNotifier::postJournalVoucher.
//
//   JournalVoucherLine   one debit or credit to one ledger account; its
//                        amount is the typed text trimmed and read as a
//                        number, 0 when it does not read as one.
//   JournalVoucherTotals the debit and credit sums; balanced when they are
//                        less than a cent apart and the debits are above 0
//                        (two sums of 0 are not a voucher).
//   journalVoucherJson   {"memo", "date" ("yyyy-MM-dd"), "lines": [{"account_id",
//                        "debit_amount", "credit_amount", "description"}]},
//                        the amounts as numbers (0 on the other side), the
//                        memo trimmed and carried by every line.
//   manualJournalEntryJson  the two-leg voucher of the manual entry: the debit
//                        leg ("Debit Leg: <memo>") then the credit leg
//                        ("Credit Leg: <memo>"), no date (the server's day).

#include "core/json.h"
#include "core/money.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct JournalVoucherLine {
  bool isDebit = true;
  std::optional<qint64> accountId;
  QString amountText;

  Money amount() const;
  bool operator==(const JournalVoucherLine&) const = default;
};

struct JournalVoucherTotals {
  Money debits;
  Money credits;

  bool isBalanced() const;
};

JournalVoucherTotals journalVoucherTotals(const std::vector<JournalVoucherLine>& lines);

// Every line must have its account.
Json journalVoucherJson(const QString& memo, QDate date,
                        const std::vector<JournalVoucherLine>& lines);

Json manualJournalEntryJson(const QString& memo, qint64 debitAccountId, qint64 creditAccountId,
                            Money amount);

}  // namespace hc
