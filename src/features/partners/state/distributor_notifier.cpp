/*
 * Runs the command board's loads and writes as coroutines and publishes each step as a new
 * DistributorState. Every change goes through update(), which replaces the state and then emits
 * it. Writes end in a WriteOutcome: a refusal sets the error text and stops, anything else goes on
 * to fetchDashboard(). An operation can outlive the notifier, so each holds a QPointer to it and
 * tests that after a wait before touching members.
 */
#include "features/partners/state/distributor_notifier.h"

#include "core/async.h"
#include "core/error_reporter.h"
#include "core/i18n/app_localizations.h"
#include "core/network/error_kinds.h"
#include "core/offline/write_report.h"
#include "core/service_locator.h"
#include "features/partners/state/distributor_texts.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

bool distributorArabic() {
  return appLocalizations().isArabic();
}

QString distributorPicked(const Bilingual& text) {
  return text.pick(distributorArabic());
}

// The reply's "message" when it has a readable one, else `fallback`.
QString distributorReplyMessage(const Json& reply, const Bilingual& fallback) {
  const Json& message = member(reply, "message");
  // A null, a list or a map is no readable message, and neither is a text of blanks. A number or
  // flag is used in its text form.
  if (!message.is_null() && !message.is_structured()) {
    const QString text = textFormQ(message);
    if (!text.trimmed().isEmpty()) return text;
  }
  return distributorPicked(fallback);
}

}  // namespace

DistributorNotifier::DistributorNotifier(std::shared_ptr<DistributorRepository> repository,
                                         bool loadNow, QObject* parent)
    : QObject(parent), repository_(std::move(repository)) {
  // The coroutine runs at once up to its first real wait, so isLoading can already be true when
  // the constructor returns. Nobody is connected yet to hear that change; a new watcher has to
  // read state() first.
  if (loadNow) fireAndForget(fetchDashboard());
}

void DistributorNotifier::update(DistributorState::Changes changes) {
  // The state is replaced before the signal goes out, so a slot that calls state() sees the same
  // values as its argument.
  state_ = state_.copyWith(std::move(changes));
  Q_EMIT stateChanged(state_);
}

void DistributorNotifier::clearMessages() {
  update({.clearError = true, .clearSuccess = true});
}

QCoro::Task<> DistributorNotifier::fetchDashboard() {
  QPointer<DistributorNotifier> self(this);
  // This copy keeps the repository alive until the load ends, even if the notifier and its own
  // pointer go meanwhile.
  const std::shared_ptr<DistributorRepository> repository = repository_;
  update({.isLoading = true, .clearError = true, .clearSuccess = true});
  std::exception_ptr failure;
  try {
    DistributorDashboard dashboard = co_await repository->loadDashboard();
    if (!self) co_return;
    // The tree is awaited before anything is published: if it throws, the dashboard just loaded is
    // dropped too and the earlier data stays whole.
    std::optional<Json> tree = co_await repository->fetchEndlessTree();
    if (!self) co_return;
    // A tree of none leaves the earlier one in place, because copyWith skips absent values.
    update({.isLoading = false,
            .agreement = dashboard.agreement,
            .clinics = std::move(dashboard.clinics),
            .suppliers = std::move(dashboard.suppliers),
            .payoutsLedger = std::move(dashboard.payoutsLedger),
            .endlessTree = std::move(tree),
            .saasComm = dashboard.saasComm,
            .posComm = dashboard.posComm,
            .supComm = dashboard.supComm,
            .grossCommission = dashboard.grossCommission,
            .pendingPayoutTotal = dashboard.pendingPayoutTotal,
            .availableBalance = dashboard.availableBalance});
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  // Reported before the check on self, so a failed load is recorded even when the notifier is
  // already gone.
  fireAndForget(reportError(u"fetchDashboard failed"_s, failure));
  if (!self) co_return;
  update({.isLoading = false, .errorMessage = netErrorMessage(failure, distributorArabic())});
}

QCoro::Task<> DistributorNotifier::manageAgent(long long agentId, QString action,
                                               std::optional<double> commissionCut) {
  QPointer<DistributorNotifier> self(this);
  const std::shared_ptr<DistributorRepository> repository = repository_;
  update({.isLoading = true, .clearError = true, .clearSuccess = true});
  std::exception_ptr failure;
  Json reply;
  try {
    reply = co_await repository->manageAgent(agentId, action, commissionCut);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    update({.isLoading = false, .errorMessage = netErrorMessage(failure, distributorArabic())});
    co_return;
  }
  // The text needs its own update, since fetchDashboard() clears both texts in its first step; a
  // screen catches it from this signal. isLoading is left true here, so it stays on without a gap
  // into the reload.
  update({.successMessage = distributorReplyMessage(reply, distributor_texts::agentUpdated)});
  co_await fetchDashboard();
}

// `write` has already been started by the caller; this only waits for its result. No text is
// cleared beforehand, so a refusal replaces an earlier error directly.
QCoro::Task<> DistributorNotifier::toggle(QCoro::Task<WriteOutcome> write) {
  QPointer<DistributorNotifier> self(this);
  const WriteOutcome outcome = co_await settleWrite(std::move(write));
  if (!self) co_return;
  if (outcome.isRefused()) {
    update({.errorMessage = outcome.message(distributorArabic())});
    co_return;
  }
  // A posted toggle sets no text; its effect shows in the reloaded lists.
  if (outcome.isQueued()) update({.successMessage = distributorPicked(write_texts::queued)});
  co_await fetchDashboard();
}

QCoro::Task<> DistributorNotifier::toggleSupplier(long long supplierId) {
  return toggle(repository_->toggleSupplier(supplierId));
}

QCoro::Task<> DistributorNotifier::toggleClinic(QString clinicId) {
  return toggle(repository_->toggleClinic(std::move(clinicId)));
}

QCoro::Task<bool> DistributorNotifier::onboardSupplier(Json payload) {
  return onboard(Onboarding::supplier, std::move(payload));
}

QCoro::Task<bool> DistributorNotifier::onboardClinic(Json payload) {
  return onboard(Onboarding::clinic, std::move(payload));
}

// Shared path of both onboardings; `kind` picks the repository call and the notices. An earlier
// success text survives the start, as only the error is cleared.
QCoro::Task<bool> DistributorNotifier::onboard(Onboarding kind, Json payload) {
  QPointer<DistributorNotifier> self(this);
  const std::shared_ptr<DistributorRepository> repository = repository_;
  const bool supplier = kind == Onboarding::supplier;
  update({.isSubmitting = true, .clearError = true});
  QCoro::Task<WriteOutcome> write = supplier ? repository->onboardSupplier(std::move(payload))
                                             : repository->onboardClinic(std::move(payload));
  const WriteOutcome outcome = co_await settleWrite(std::move(write));
  // With the notifier gone there is no state to set and no reload, but the caller still learns
  // whether the write was kept.
  if (!self) co_return !outcome.isRefused();
  if (outcome.isRefused()) {
    update({.isSubmitting = false, .errorMessage = outcome.message(distributorArabic())});
    co_return false;
  }
  QString notice;
  // Refusals have returned above, so what is not posted is queued. Only a posted write has a
  // server reply to take a message from.
  if (outcome.isPosted()) {
    notice = distributorReplyMessage(outcome.reply, supplier ? distributor_texts::supplierOnboarded
                                                             : distributor_texts::clinicOnboarded);
  } else if (supplier) {
    notice = distributorPicked(distributor_texts::supplierQueued);
  } else {
    // No failure: the device was offline and nothing was sent.
    notice = distributorPicked(outcome.failure ? distributor_texts::clinicQueuedUnanswered
                                               : distributor_texts::clinicQueuedOffline);
  }
  update({.isSubmitting = false, .successMessage = std::move(notice)});
  // isSubmitting is already off, so during the reload only isLoading is on. fetchDashboard() turns
  // a failed load into an error text, so the answer stays true: the write was kept even if the
  // board could not refresh. No member is touched after this wait.
  co_await fetchDashboard();
  co_return true;
}

QCoro::Task<bool> DistributorNotifier::requestPayout(QString justification, double amount) {
  QPointer<DistributorNotifier> self(this);
  const std::shared_ptr<DistributorRepository> repository = repository_;
  update({.isSubmitting = true, .clearError = true});
  // The amount is passed on unchecked; the limits against the balance are in acceptedPayoutAmount.
  const WriteOutcome outcome =
      co_await settleWrite(repository->requestPayout(std::move(justification), amount));
  if (!self) co_return !outcome.isRefused();
  if (outcome.isRefused()) {
    update({.isSubmitting = false, .errorMessage = outcome.message(distributorArabic())});
    co_return false;
  }
  update(
      {.isSubmitting = false,
       .successMessage = distributorPicked(outcome.isPosted() ? distributor_texts::payoutSubmitted
                                                              : distributor_texts::payoutQueued)});
  co_await fetchDashboard();
  co_return true;
}

NotifierHolder<DistributorNotifier>& distributorProvider() {
  // The holder is made on the first call and lives until the program ends, while the notifier
  // inside comes and goes. The factory leaves loadNow at its default, so each new notifier starts
  // a load.
  static NotifierHolder<DistributorNotifier> holder([] {
    return std::make_unique<DistributorNotifier>(serviceLocator().get<DistributorRepository>());
  });
  return holder;
}

}  // namespace hc
