/*
 * Each load turns the stored dates into local days, asks the repository for one report and merges
 * the answer into the state as it is by then, so loads running side by side keep each other's
 * results. The setters store their dates before starting a load, because a load reads them from
 * the state at its start. Failures are caught inside the loads and end in keepFailure, so the
 * methods that await them need no handler of their own; with several failures the last one stays
 * as the error.
 */
#include "features/finance/state/financial_reports_notifier.h"

#include "core/async.h"
#include "core/error_reporter.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "features/finance/data/finance_ledger_repository.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// The zone is converted before the time is dropped, since the day can differ: 22:30 UTC on 31
// March is already 1 April at UTC+3.
QDate localDay(const QDateTime& time) {
  return time.toLocalTime().date();
}

}  // namespace

FinancialReportsNotifier::FinancialReportsNotifier(
    std::shared_ptr<FinanceLedgerRepository> repository, Clock* clock, QObject* parent)
    : QObject(parent),
      repository_(std::move(repository)),
      state_(FinancialReportsState::initial((clock ? *clock : appClock()).now())) {}

FinancialReportsNotifier::~FinancialReportsNotifier() = default;

// The state is replaced before the signal, so a slot that calls state() sees the same value it was
// handed.
void FinancialReportsNotifier::setState(FinancialReportsState next) {
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

QCoro::Task<> FinancialReportsNotifier::keepFailure(QString context, std::exception_ptr failure) {
  QPointer<FinancialReportsNotifier> self(this);
  co_await reportError(std::move(context), failure);
  // Checked after the report is awaited, because the notifier may be destroyed meanwhile; failure
  // is this coroutine's own copy and outlives it.
  if (self) setState(state_.copyWith({.error = netErrorMessage(failure)}));
}

QCoro::Task<> FinancialReportsNotifier::loadAll() {
  QPointer<FinancialReportsNotifier> self(this);
  setState(state_.copyWith({.isLoading = true, .clearError = true}));
  // Started together; each sets only its own field.
  QCoro::Task<> profitLoss = loadProfitAndLoss();
  QCoro::Task<> balanceSheet = loadBalanceSheet();
  QCoro::Task<> departments = loadDepartmentProfitability();
  // All three are already running, so awaiting them in turn costs about as long as the slowest
  // one, and the loading flag drops only after the last has ended.
  co_await std::move(profitLoss);
  co_await std::move(balanceSheet);
  co_await std::move(departments);
  if (self) setState(state_.copyWith({.isLoading = false}));
}

QCoro::Task<> FinancialReportsNotifier::loadProfitAndLoss() {
  QPointer<FinancialReportsNotifier> self(this);
  // This copy keeps the repository alive while the request is suspended, even when the notifier
  // that owns the other reference is destroyed.
  const std::shared_ptr<FinanceLedgerRepository> repository = repository_;
  const QDate start = localDay(state_.startDate);
  const QDate end = localDay(state_.endDate);
  // Carries the exception out of the handler, because C++ does not allow co_await inside a catch
  // block and keepFailure has to be awaited.
  std::exception_ptr failure;
  std::optional<ProfitLossStatement> statement;
  try {
    statement = co_await repository->fetchProfitAndLoss(start, end);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (self) co_await keepFailure(u"Failed to compute Profit & Loss statement"_s, failure);
    co_return;
  }
  if (self) setState(state_.copyWith({.profitLoss = std::move(statement)}));
}

QCoro::Task<> FinancialReportsNotifier::loadBalanceSheet() {
  QPointer<FinancialReportsNotifier> self(this);
  const std::shared_ptr<FinanceLedgerRepository> repository = repository_;
  // Read before the request suspends, so a later change of the date does not alter the one being
  // asked for.
  const QDate asOf = localDay(state_.asOfDate);
  std::exception_ptr failure;
  std::optional<BalanceSheetStatement> statement;
  try {
    statement = co_await repository->fetchBalanceSheet(asOf);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (self) co_await keepFailure(u"Failed to compute Balance Sheet"_s, failure);
    co_return;
  }
  if (self) setState(state_.copyWith({.balanceSheet = std::move(statement)}));
}

QCoro::Task<> FinancialReportsNotifier::loadDepartmentProfitability() {
  QPointer<FinancialReportsNotifier> self(this);
  const std::shared_ptr<FinanceLedgerRepository> repository = repository_;
  const QDate start = localDay(state_.startDate);
  const QDate end = localDay(state_.endDate);
  std::exception_ptr failure;
  std::vector<DepartmentRevenueRow> rows;
  try {
    rows = co_await repository->fetchDepartmentProfitability(start, end);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (self) co_await keepFailure(u"Failed to compute Departmental Profitability"_s, failure);
    co_return;
  }
  // An empty answer still counts as a given value, so a period without rows empties the table
  // instead of keeping the old one.
  if (self) setState(state_.copyWith({.departments = std::move(rows)}));
}

QCoro::Task<> FinancialReportsNotifier::setAsOfDate(QDateTime asOf) {
  QPointer<FinancialReportsNotifier> self(this);
  setState(state_.copyWith({.isLoading = true, .asOfDate = std::move(asOf), .clearError = true}));
  co_await loadBalanceSheet();
  if (self) setState(state_.copyWith({.isLoading = false}));
}

QCoro::Task<> FinancialReportsNotifier::setReportPeriod(QDateTime start, QDateTime end) {
  QPointer<FinancialReportsNotifier> self(this);
  // The period has to be in the state before the two loads are created, as each reads its dates
  // straight away.
  setState(state_.copyWith({.startDate = std::move(start), .endDate = std::move(end)}));
  setState(state_.copyWith({.isLoading = true, .clearError = true}));
  QCoro::Task<> profitLoss = loadProfitAndLoss();
  QCoro::Task<> departments = loadDepartmentProfitability();
  co_await std::move(profitLoss);
  co_await std::move(departments);
  if (self) setState(state_.copyWith({.isLoading = false}));
}

void FinancialReportsNotifier::setDisplayCurrency(const QString& currency) {
  setState(state_.copyWith({.currency = currency}));
}

LifelongNotifierHolder<FinancialReportsNotifier>& financialReportsProvider() {
  static LifelongNotifierHolder<FinancialReportsNotifier> holder([] {
    auto notifier =
        std::make_unique<FinancialReportsNotifier>(serviceLocator().get<FinanceLedgerRepository>());
    // The task starts at once, so loadAll() has already emitted its first change before the
    // holder's caller can connect; a new watcher should read state() first.
    fireAndForget(notifier->loadAll());
    return notifier;
  });
  return holder;
}

}  // namespace hc
