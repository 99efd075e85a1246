/*
 * Loads the onboarding state and runs the set-up actions, with publish as the one way to change
 * the state. The actions differ just in the coroutine they wrap: each turns its repository call
 * into an ActionResult and hands it to runAction, which admits one action at a time, publishes the
 * result and then reloads through loadOnboarding. An exception from the repository ends as a
 * logged warning and an errorMessage, not in the caller.
 */
#include "features/inpatient/state/onboarding_notifier.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/notifier_holders.h"
#include "core/service_locator.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

OnboardingState OnboardingState::copyWith(Changes changes) const {
  OnboardingState next = *this;
  if (changes.isLoading) next.isLoading = *changes.isLoading;
  if (changes.isBusy) next.isBusy = *changes.isBusy;
  if (changes.snapshot) next.snapshot = std::move(changes.snapshot);
  if (changes.readiness) next.readiness = std::move(changes.readiness);
  // Generated staff survive actions that bring none: those hand over nullopt, and an absent value
  // keeps the last list.
  if (changes.generatedStaff) next.generatedStaff = std::move(*changes.generatedStaff);
  if (changes.clear) {
    next.errorMessage.reset();
    next.successMessage.reset();
  } else {
    if (changes.errorMessage) next.errorMessage = std::move(changes.errorMessage);
    if (changes.successMessage) next.successMessage = std::move(changes.successMessage);
  }
  return next;
}

OnboardingNotifier::OnboardingNotifier(std::shared_ptr<OnboardingRepository> repository,
                                       std::function<bool()> arabic, QObject* parent)
    : QObject(parent), repository_(std::move(repository)), arabic_(std::move(arabic)) {}

void OnboardingNotifier::publish(OnboardingState::Changes changes) {
  state_ = state_.copyWith(std::move(changes));
  Q_EMIT stateChanged(state_);
}

QString OnboardingNotifier::failureText(const std::exception_ptr& failure) const {
  return netErrorMessage(failure, arabic_ ? arabic_() : isArabicUi());
}

void OnboardingNotifier::clearMessages() {
  if (!state_.errorMessage && !state_.successMessage) return;
  publish({.clear = true});
}

QCoro::Task<> OnboardingNotifier::loadOnboarding() {
  QPointer<OnboardingNotifier> self(this);
  const std::shared_ptr<OnboardingRepository> repository = repository_;
  publish({.isLoading = true, .clear = true});
  std::optional<OnboardingSnapshot> snapshot;
  std::optional<ReadinessReport> readiness;
  std::exception_ptr failure;
  try {
    snapshot = co_await repository->fetchOnboardingState();
    // Read after the snapshot but published with it: if this check throws, the fresh snapshot is
    // dropped as well and the old pair stays.
    readiness = co_await repository->verifyReadiness();
  } catch (...) {
    failure = std::current_exception();
  }
  // The notifier may have been deleted during the awaits; members, failureText included, may be
  // used only past this test.
  if (!self) co_return;
  if (failure) {
    logWarning(u"[OnboardingNotifier] Loading the onboarding state failed"_s, failure);
    publish({.isLoading = false, .errorMessage = failureText(failure)});
    co_return;
  }
  publish({.isLoading = false, .snapshot = std::move(snapshot), .readiness = std::move(readiness)});
}

QCoro::Task<bool> OnboardingNotifier::runAction(Action action) {
  // No await lies between this test and raising isBusy, so on one thread a second call cannot slip
  // in: it gets false at once and changes nothing, messages included.
  if (state_.isBusy) co_return false;
  QPointer<OnboardingNotifier> self(this);
  const std::shared_ptr<OnboardingRepository> repository = repository_;
  publish({.isBusy = true, .clear = true});
  std::optional<ActionResult> result;
  std::exception_ptr failure;
  try {
    result = co_await action(repository);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;
  if (failure) {
    logWarning(u"[OnboardingNotifier] An onboarding action failed"_s, failure);
    publish({.isBusy = false, .errorMessage = failureText(failure)});
    co_return false;
  }
  // result holds a value here, since the action either returned one or threw. isBusy falls before
  // the reload, so another action may start while the reload is still running.
  publish({.isBusy = false,
           .generatedStaff = std::move(result->staff),
           .successMessage = result->message});
  co_await loadOnboarding();
  // True speaks for the action alone: loadOnboarding puts a failure of its own in the state and
  // does not throw it here.
  co_return true;
}

QCoro::Task<bool> OnboardingNotifier::presetInfrastructure() {
  Action action =
      [](std::shared_ptr<OnboardingRepository> repository) -> QCoro::Task<ActionResult> {
    QString message = co_await repository->presetInfrastructure();
    co_return ActionResult{std::move(message), std::nullopt};
  };
  co_return co_await runAction(std::move(action));
}

QCoro::Task<bool> OnboardingNotifier::presetStaff() {
  Action action =
      [](std::shared_ptr<OnboardingRepository> repository) -> QCoro::Task<ActionResult> {
    std::vector<Json> staff = co_await repository->presetStaff();
    co_return ActionResult{u"Staff Roster generated! WhatsApp credentials prepared."_s,
                           std::move(staff)};
  };
  co_return co_await runAction(std::move(action));
}

QCoro::Task<bool> OnboardingNotifier::importSpecialtyBundle(QString bundleKey) {
  // bundleKey is read again after the await and lives in the closure, not in the coroutine's
  // frame. That holds because runAction keeps the closure as its own parameter until the action
  // has ended.
  Action action =
      [bundleKey](std::shared_ptr<OnboardingRepository> repository) -> QCoro::Task<ActionResult> {
    co_await repository->importSpecialtyBundle(bundleKey);
    co_return ActionResult{u"Specialty bundle ("_s + bundleKey + u") integrated successfully!"_s,
                           std::nullopt};
  };
  co_return co_await runAction(std::move(action));
}

QCoro::Task<> OnboardingNotifier::seedTrainingSandbox() {
  Action action =
      [](std::shared_ptr<OnboardingRepository> repository) -> QCoro::Task<ActionResult> {
    QString message = co_await repository->seedTrainingSandbox();
    co_return ActionResult{std::move(message), std::nullopt};
  };
  // Drops runAction's answer: a caller learns of a failed repository call from errorMessage, not
  // from the task.
  co_await runAction(std::move(action));
}

QCoro::Task<> OnboardingNotifier::purgeTrainingSandbox() {
  Action action =
      [](std::shared_ptr<OnboardingRepository> repository) -> QCoro::Task<ActionResult> {
    QString message = co_await repository->purgeTrainingSandbox();
    co_return ActionResult{std::move(message), std::nullopt};
  };
  co_await runAction(std::move(action));
}

NotifierHolder<OnboardingNotifier>& onboardingProvider() {
  static NotifierHolder<OnboardingNotifier> holder([] {
    auto notifier =
        std::make_unique<OnboardingNotifier>(serviceLocator().get<OnboardingRepository>());
    // The first load starts inside the factory, before the new notifier is handed to anyone.
    fireAndForget(notifier->loadOnboarding());
    return notifier;
  });
  return holder;
}

}  // namespace hc
