/*
 * Loads the insurance claims and sends appeals, publishing each step as a whole new state through
 * setState. Both coroutines take a QPointer to the notifier and their own share of the repository
 * before the first co_await, so they can outlive the notifier and check `self` before touching it
 * again. Exceptions are kept in `failure` and handled after the try block, since C++ allows no
 * co_await inside a catch handler.
 */
#include "features/finance/state/tpa_claims_notifier.h"

#include "core/async.h"
#include "core/error_reporter.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "features/finance/data/finance_ledger_repository.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

namespace finance_messages {
QString claimAppealSubmitted(const QString& claimReference) {
  return u"Claim #%1 dispute appeal submitted."_s.arg(claimReference);
}
}  // namespace finance_messages

TpaClaimsNotifier::TpaClaimsNotifier(std::shared_ptr<FinanceLedgerRepository> repository,
                                     QObject* parent)
    : QObject(parent), repository_(std::move(repository)) {}

TpaClaimsNotifier::~TpaClaimsNotifier() = default;

// The state is stored before the signal goes out, so a slot that calls state() sees the same value
// it was sent.
void TpaClaimsNotifier::setState(TpaClaimsState next) {
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

QCoro::Task<> TpaClaimsNotifier::loadClaims() {
  QPointer<TpaClaimsNotifier> self(this);
  const std::shared_ptr<FinanceLedgerRepository> repository = repository_;
  setState(state_.copyWith({.isLoading = true, .clearError = true}));
  std::exception_ptr failure;
  std::vector<TpaClaim> claims;
  try {
    claims = co_await repository->fetchTpaClaims();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await reportError(u"Failed to load TPA Insurance Claims"_s, failure);
    // `self` is checked after the report, not before it, because the notifier may be destroyed
    // while the report is awaited.
    if (self) setState(state_.copyWith({.isLoading = false, .error = netErrorMessage(failure)}));
    co_return;
  }
  if (!self) co_return;
  // The totals must be taken first: the move below leaves `claims` without its content.
  const TpaClaimTotals totals = tpaClaimTotals(claims);
  setState(state_.copyWith({.isLoading = false,
                            .claims = std::move(claims),
                            .totalBilled = totals.billed,
                            .totalApproved = totals.approved,
                            .totalDenied = totals.denied}));
}

void TpaClaimsNotifier::setStatusFilter(const QString& key) {
  setState(state_.copyWith({.statusFilter = key}));
}

QCoro::Task<FinanceOutcome> TpaClaimsNotifier::appealClaim(qint64 claimId, QString justification) {
  // The refusal leaves the state alone, so isSubmitting and the texts still belong to the appeal
  // that runs.
  if (state_.isSubmitting) {
    co_return FinanceOutcome::of(std::make_exception_ptr(AppealRunningError()));
  }
  QPointer<TpaClaimsNotifier> self(this);
  const std::shared_ptr<FinanceLedgerRepository> repository = repository_;
  setState(state_.copyWith({.isSubmitting = true, .clearError = true, .clearSuccess = true}));

  std::exception_ptr failure;
  Written<TpaClaim> written;
  try {
    written = co_await repository->appealTpaClaim(claimId, std::move(justification));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await reportError(u"Failed to appeal TPA Claim"_s, failure);
    if (self) {
      setState(state_.copyWith({.isSubmitting = false, .error = netErrorMessage(failure)}));
    }
    co_return FinanceOutcome::of(failure);
  }
  // The write went through even though the notifier is gone, so the caller still learns whether it
  // was posted or queued.
  if (!self) co_return FinanceOutcome::done(written.status);
  const bool queued = written.status == WriteStatus::queued;
  // Copied from the state after the co_await, so a list that loadClaims put there in the meantime
  // is the one updated.
  std::vector<TpaClaim> claims = state_.claims;
  for (TpaClaim& claim : claims) {
    if (claim.id != claimId) continue;
    // While queued the claim keeps what is known of it; the server's copy
    // replaces it once posted.
    claim = queued ? appealedClaim(claim) : written.value;
  }
  const QString reference = queued ? kQueuedAppealReference : written.value.claimReference;
  setState(state_.copyWith({.isSubmitting = false,
                            .claims = std::move(claims),
                            .success = finance_messages::claimAppealSubmitted(reference)}));
  co_return FinanceOutcome::done(written.status);
}

LifelongNotifierHolder<TpaClaimsNotifier>& tpaClaimsProvider() {
  static LifelongNotifierHolder<TpaClaimsNotifier> holder([] {
    auto notifier =
        std::make_unique<TpaClaimsNotifier>(serviceLocator().get<FinanceLedgerRepository>());
    // loadClaims runs at once up to its first suspension, and the rest goes on after the holder
    // has its notifier.
    fireAndForget(notifier->loadClaims());
    return notifier;
  });
  return holder;
}

}  // namespace hc
