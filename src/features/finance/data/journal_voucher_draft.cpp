/*
 * Turns the lines typed into a voucher dialog into money, sums and the voucher map. Each line
 * keeps only its text, so the totals and the map both parse it through
 * JournalVoucherLine::amount() and agree on the figure. Neither map builder checks the balance;
 * isBalanced() is a separate question for the caller.
 */
#include "features/finance/data/journal_voucher_draft.h"

#include "features/finance/data/finance_records.h"

namespace hc {

using namespace Qt::StringLiterals;

Money JournalVoucherLine::amount() const {
  return amountFromText(amountText);
}

bool JournalVoucherTotals::isBalanced() const {
  // The limit is strict: 100.00 against 99.99 is a whole cent apart and does not balance.
  return (debits - credits).abs() < kCent && debits > Money();
}

JournalVoucherTotals journalVoucherTotals(const std::vector<JournalVoucherLine>& lines) {
  JournalVoucherTotals totals;
  for (const JournalVoucherLine& line : lines) {
    (line.isDebit ? totals.debits : totals.credits) += line.amount();
  }
  return totals;
}

Json journalVoucherJson(const QString& memo, QDate date,
                        const std::vector<JournalVoucherLine>& lines) {
  const std::string description = toStd(memo.trimmed());
  Json rows = Json::array();
  for (const JournalVoucherLine& line : lines) {
    // A missing account is written as 0 and not refused, so accountId has to be checked before
    // this call.
    rows.push_back({{"account_id", line.accountId.value_or(0)},
                    {"debit_amount", amountJson(line.isDebit ? line.amount() : Money())},
                    {"credit_amount", amountJson(line.isDebit ? Money() : line.amount())},
                    {"description", description}});
  }
  // An invalid QDate formats as an empty text.
  return {{"memo", description},
          {"date", toStd(date.toString(u"yyyy-MM-dd"_s))},
          {"lines", std::move(rows)}};
}

Json manualJournalEntryJson(const QString& memo, qint64 debitAccountId, qint64 creditAccountId,
                            Money amount) {
  const QString trimmed = memo.trimmed();
  // One amount fills both legs, so they balance by construction.
  return {{"memo", toStd(trimmed)},
          {"lines", Json::array({{{"account_id", debitAccountId},
                                  {"debit_amount", amountJson(amount)},
                                  {"credit_amount", 0.0},
                                  {"description", toStd(u"Debit Leg: "_s + trimmed)}},
                                 {{"account_id", creditAccountId},
                                  {"debit_amount", 0.0},
                                  {"credit_amount", amountJson(amount)},
                                  {"description", toStd(u"Credit Leg: "_s + trimmed)}}})}};
}

}  // namespace hc
