/*
 * Keeps the ledger's accounts, trial balance and journal in one state value and posts manual
 * vouchers to it. Three independent loads each fetch one part, and loadAll runs them side by side.
 * A voucher is summed and checked locally before the repository sees it; once accepted, its entry
 * is put into the journal directly, while the balances are fetched again. Failures are caught into
 * an exception_ptr and handled after the catch block, because C++ does not allow co_await inside a
 * handler. After each suspension the notifier is touched only if its QPointer still holds.
 */
#include "features/finance/state/chart_of_accounts_notifier.h"

#include "core/async.h"
#include "core/error_reporter.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "features/finance/data/finance_ledger_repository.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// The shortest text that reads back to the same amount, with ".0" on whole
// numbers: 100.0, 100.004.
QString voucherSumText(Money sum) {
  return fromStd(realText(sum.toDouble()));
}

// Both languages receive the same number texts, so the sums read alike whichever one is shown.
Bilingual unbalancedVoucherText(Money debits, Money credits) {
  const QString d = voucherSumText(debits);
  const QString c = voucherSumText(credits);
  return {u"قيد غير متوازن! إجمالي المدين (%1) يجب أن يساوي إجمالي الدائن (%2)."_s.arg(d, c),
          u"Unbalanced Voucher! Total Debits (%1) must equal Total Credits (%2)."_s.arg(d, c)};
}

struct VoucherSums {
  Money debits;
  Money credits;
};

// The sums of the voucher's lines. Throws FormatError when "lines" is there
// but is not a list of maps.
VoucherSums voucherSums(const Json& voucher) {
  VoucherSums sums;
  const Json& lines = member(voucher, "lines");
  // Without lines both sums stay zero, which postJournalVoucher treats as balanced.
  if (lines.is_null()) return sums;
  if (!lines.is_array()) throw FormatError("The voucher's lines must be a list");
  for (const Json& line : lines) {
    // One malformed line rejects the whole voucher, since a sum that skipped it could look
    // balanced by accident. postJournalVoucher catches the throw and handles it like a failed
    // request.
    if (!line.is_object()) throw FormatError("A voucher line must be a JSON object");
    sums.debits += Money::fromJsonOrZero(member(line, "debit_amount"));
    sums.credits += Money::fromJsonOrZero(member(line, "credit_amount"));
  }
  return sums;
}

}  // namespace

namespace finance_messages {
QString journalEntryPosted(const QString& entryNumber) {
  return u"Journal Entry #%1 posted successfully."_s.arg(entryNumber);
}
}  // namespace finance_messages

// The first text is the technical description; the bilingual one is what userMessage() hands to
// the notifier.
UnbalancedVoucherError::UnbalancedVoucherError(Money debits, Money credits)
    : UserFacingError("The voucher's debits and credits differ",
                      unbalancedVoucherText(debits, credits)) {}

ChartOfAccountsNotifier::ChartOfAccountsNotifier(
    std::shared_ptr<FinanceLedgerRepository> repository, QObject* parent)
    : QObject(parent), repository_(std::move(repository)) {}

ChartOfAccountsNotifier::~ChartOfAccountsNotifier() = default;

void ChartOfAccountsNotifier::setState(ChartOfAccountsState next) {
  // The new state is stored before the signal goes out, so a slot that reads state() sees the same
  // value it is given.
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

QCoro::Task<> ChartOfAccountsNotifier::loadAll() {
  QPointer<ChartOfAccountsNotifier> self(this);
  setState(state_.copyWith({.isLoading = true, .clearError = true}));
  // Started together; each sets only its own fields.
  QCoro::Task<> accounts = loadAccounts();
  QCoro::Task<> trialBalance = loadTrialBalance();
  QCoro::Task<> journal = loadJournalEntries();
  // QCoro tasks start when they are called, so all three requests are already under way and
  // awaiting them in turn does not run them one after another. isLoading ends only when the
  // slowest is done.
  co_await std::move(accounts);
  co_await std::move(trialBalance);
  co_await std::move(journal);
  if (!self) co_return;
  setState(state_.copyWith({.isLoading = false}));
}

QCoro::Task<> ChartOfAccountsNotifier::loadAccounts() {
  QPointer<ChartOfAccountsNotifier> self(this);
  const std::shared_ptr<FinanceLedgerRepository> repository = repository_;
  std::exception_ptr failure;
  std::vector<LedgerAccount> accounts;
  try {
    accounts = co_await repository->fetchChartOfAccounts();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The failure is reported even if the notifier is already gone. Reporting suspends too, so
    // self has to be tested after it, not before.
    co_await reportError(u"Failed to load Chart of Accounts"_s, failure);
    if (self) setState(state_.copyWith({.error = netErrorMessage(failure)}));
    co_return;
  }
  if (!self) co_return;
  setState(state_.copyWith({.accounts = std::move(accounts), .clearError = true}));
}

QCoro::Task<> ChartOfAccountsNotifier::loadTrialBalance() {
  QPointer<ChartOfAccountsNotifier> self(this);
  const std::shared_ptr<FinanceLedgerRepository> repository = repository_;
  std::exception_ptr failure;
  std::vector<TrialBalanceRow> rows;
  try {
    rows = co_await repository->fetchTrialBalance();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await reportError(u"Failed to load Trial Balance"_s, failure);
    if (self) setState(state_.copyWith({.error = netErrorMessage(failure)}));
    co_return;
  }
  if (!self) co_return;
  Money debits;
  Money credits;
  // The totals are taken before the rows are moved into the state. An empty list gives 0 and 0,
  // which counts as balanced.
  for (const TrialBalanceRow& row : rows) {
    debits += row.debit;
    credits += row.credit;
  }
  // Rows, totals and flag change in one step, so no listener sees new rows beside old totals.
  // Debits of 100.004 against credits of 100 differ by 0.004 and are balanced; 100.01 against 100
  // differs by a full cent and is not.
  setState(state_.copyWith({.trialBalance = std::move(rows),
                            .isTrialBalanced = (debits - credits).abs() < kCent,
                            .totalDebits = debits,
                            .totalCredits = credits,
                            .clearError = true}));
}

QCoro::Task<> ChartOfAccountsNotifier::loadJournalEntries() {
  QPointer<ChartOfAccountsNotifier> self(this);
  const std::shared_ptr<FinanceLedgerRepository> repository = repository_;
  std::exception_ptr failure;
  std::vector<JournalEntry> entries;
  try {
    entries = co_await repository->fetchJournalEntries();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await reportError(u"Failed to load Journal Entries"_s, failure);
    if (self) setState(state_.copyWith({.error = netErrorMessage(failure)}));
    co_return;
  }
  if (!self) co_return;
  setState(state_.copyWith({.journalEntries = std::move(entries), .clearError = true}));
}

QCoro::Task<FinanceOutcome> ChartOfAccountsNotifier::postJournalVoucher(Json voucher) {
  QPointer<ChartOfAccountsNotifier> self(this);
  const std::shared_ptr<FinanceLedgerRepository> repository = repository_;
  setState(state_.copyWith({.isSubmitting = true, .clearError = true, .clearSuccess = true}));

  std::exception_ptr failure;
  Written<JournalEntry> entry;
  try {
    const VoucherSums sums = voucherSums(voucher);
    // Uses the same one-cent limit as the trial balance, from the other side: a difference of
    // exactly 0.01 is refused.
    if ((sums.debits - sums.credits).abs() >= kCent) {
      const UnbalancedVoucherError refusal(sums.debits, sums.credits);
      setState(state_.copyWith({.isSubmitting = false, .error = refusal.userMessage().en}));
      // Returning from inside the try skips both the repository and reportError, so a refusal
      // reaches the user without being reported as a failure.
      co_return FinanceOutcome::of(std::make_exception_ptr(refusal));
    }
    entry = co_await repository->createJournalEntry(std::move(voucher));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await reportError(u"Failed to post manual journal entry"_s, failure);
    if (self) setState(state_.copyWith({.isSubmitting = false, .error = netErrorMessage(failure)}));
    co_return FinanceOutcome::of(failure);
  }
  // The entry was accepted, so the outcome is success even though no state is left to update.
  if (!self) co_return FinanceOutcome::done(entry.status);

  std::vector<JournalEntry> entries;
  entries.reserve(state_.journalEntries.size() + 1);
  // The number and status are taken out first, because the entry is moved into the list before the
  // success text is built.
  const QString number = entry.value.entryNumber;
  const WriteStatus status = entry.status;
  entries.push_back(std::move(entry.value));
  // The list is read after the request, so entries that a journal load brought in meanwhile are
  // kept behind the new one.
  entries.insert(entries.end(), state_.journalEntries.begin(), state_.journalEntries.end());
  setState(state_.copyWith(
      {.isSubmitting = false,
       .journalEntries = std::move(entries),
       .success = financeSuccessText(status, finance_messages::journalEntryPosted(number))}));
  co_await loadTrialBalance();
  // The notifier may have gone during the trial balance reload, and calling a member on it then
  // would be invalid. Failed reloads set error but do not change the outcome, since the voucher is
  // already accepted.
  if (self) co_await loadAccounts();
  co_return FinanceOutcome::done(status);
}

// The local static is built on the first call, so the service locator must hold the ledger
// repository before the notifier is first created.
LifelongNotifierHolder<ChartOfAccountsNotifier>& chartOfAccountsProvider() {
  static LifelongNotifierHolder<ChartOfAccountsNotifier> holder([] {
    auto notifier =
        std::make_unique<ChartOfAccountsNotifier>(serviceLocator().get<FinanceLedgerRepository>());
    fireAndForget(notifier->loadAll());
    return notifier;
  });
  return holder;
}

}  // namespace hc
