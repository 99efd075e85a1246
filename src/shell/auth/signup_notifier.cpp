/*
 * Takes the sign-up form through one registration: loading, then either success with the user or
 * an error text. Each change of state goes through setState(), which stores the new value before
 * announcing it. A failure of the repository call and one while applying the user share the same
 * error ending.
 */
#include "shell/auth/signup_notifier.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/error_reporter.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "shell/auth/auth_notifier.h"

#include <QCoreApplication>
#include <QPointer>

namespace hc {

SignupState SignupState::copyWith(const Changes& changes) const {
  SignupState next = *this;
  next.isLoading = changes.isLoading;
  // clearError wins over an errorMessage given in the same call; with neither, the old text stays.
  if (changes.clearError) {
    next.errorMessage.reset();
  } else if (changes.errorMessage) {
    next.errorMessage = changes.errorMessage;
  }
  if (changes.isSuccess) next.isSuccess = *changes.isSuccess;
  // An absent user means "keep", so a user once set can be dropped only by reset().
  if (changes.user) next.user = changes.user;
  return next;
}

SignupNotifier::SignupNotifier(std::shared_ptr<AuthRepository> repository, AuthNotifier& auth,
                               QObject* parent)
    : QObject(parent), repository_(std::move(repository)), auth_(auth) {}

void SignupNotifier::setState(SignupState next) {
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

void SignupNotifier::reset() {
  setState(SignupState{});
}

QCoro::Task<> SignupNotifier::registerAccount(RegistrationRequest request) {
  QPointer<SignupNotifier> self(this);
  // Copied now because the request is moved into the repository call, while the log line still
  // needs the role.
  const QString role = request.role;
  setState(state_.copyWith({.isLoading = true, .clearError = true}));
  std::exception_ptr failure;
  std::optional<UserProfile> user;
  try {
    user = co_await repository_->registerAccount(std::move(request));
  } catch (...) {
    failure = std::current_exception();
  }
  // The notifier may have been destroyed while the call was pending; no member may be touched
  // before this check.
  if (!self) co_return;
  if (!failure) {
    try {
      // Applied before the success state is published, so listeners of stateChanged find the user
      // already handed to the auth notifier, and a throw here leads to the error state instead.
      auth_.applyRegisteredUser(*user);
      setState(state_.copyWith({.isLoading = false, .isSuccess = true, .user = *user}));
      logInfo(QStringLiteral("Successfully registered & authenticated role (") + role +
              QStringLiteral(") [Offline/Online Ready]"));
      co_return;
    } catch (...) {
      failure = std::current_exception();
    }
  }
  fireAndForget(reportError(QStringLiteral("Registration failed:"), failure));
  setState(state_.copyWith({.isLoading = false, .errorMessage = netErrorMessage(failure)}));
}

SignupNotifier& signupNotifier() {
  static QPointer<SignupNotifier> notifier;
  // The QPointer turns null when the application object deletes its child, so a later call builds
  // a new notifier rather than returning a dangling reference.
  if (!notifier) {
    notifier = new SignupNotifier(serviceLocator().get<AuthRepository>(), authNotifier(),
                                  QCoreApplication::instance());
  }
  return *notifier;
}

}  // namespace hc
