/*
 * Drives the authentication state: the actions await the repository, the session or the Google
 * client and write the outcome through setState(), the one place that replaces state_ and fires
 * stateChanged. They are coroutines that may outlive the notifier, so they copy the shared
 * pointers they need into locals and check a QPointer to the notifier before they write its state
 * after an await. Failures are carried out of the catch blocks in an exception_ptr, because C++
 * allows no co_await inside a handler. The push registration comes after the state change and
 * swallows its own failure, so it cannot undo a sign-in.
 */
#include "shell/auth/auth_notifier.h"

#include "core/app_logger.h"
#include "core/app_settings.h"
#include "core/async.h"
#include "core/error_reporter.h"
#include "core/network/api_client.h"
#include "core/notifications/push_registration.h"
#include "core/security/device_authentication.h"
#include "core/service_locator.h"
#include "shell/auth/desktop_google_sign_in_client.h"

#include <QCoreApplication>
#include <QPointer>

namespace hc {

QCoro::Task<> registerPushTokenForUser(std::optional<UserProfile> user) {
  PushRecipient recipient;
  if (user) {
    recipient.role = user->role;
    recipient.tenant = user->clinicId.value_or(QString());
  }
  // The call below takes the client by reference; this local shared pointer keeps it alive in the
  // coroutine frame until the registration ends.
  const std::shared_ptr<ApiClient> client = serviceLocator().get<ApiClient>();
  co_await registerPushToken(*client, std::move(recipient));
}

AuthNotifier::AuthNotifier(std::shared_ptr<AuthRepository> repository, SessionManager& session,
                           std::shared_ptr<GoogleSignInClient> google,
                           PushTokenRegistration registerPush, QObject* parent)
    : QObject(parent),
      repository_(std::move(repository)),
      session_(session),
      google_(std::move(google)),
      registerPush_(registerPush ? std::move(registerPush)
                                 : PushTokenRegistration(&registerPushTokenForUser)) {
  // The event's flag is ignored: either value signs the user out. With `this` as context, the
  // connection ends with the notifier.
  connect(&session_, &SessionManager::sessionEvent, this,
          [this](bool) { setState(AuthState::signedOut()); });
  // Started from the event loop, so that whoever created the notifier has
  // connected to stateChanged before the first change.
  QMetaObject::invokeMethod(
      this, [this] { fireAndForget(restoreSession()); }, Qt::QueuedConnection);
}

// An equal state is dropped, so listeners hear real changes only. state_ is replaced before the
// signal, so a slot that reads state() already sees the new one.
void AuthNotifier::setState(AuthState next) {
  if (next == state_) return;
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

// The function object is copied first, since a coroutine lambda reads its captures from it while
// suspended. After the await only locals are used, so the notifier may be gone by then.
QCoro::Task<> AuthNotifier::registerPushToken() {
  const PushTokenRegistration registration = registerPush_;
  std::exception_ptr failure;
  try {
    co_await registration(state_.user);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logWarning(QStringLiteral("Failed to register FCM token: ") + errorTextQ(failure));
}

// The state must be set first: registerPushToken() reads the user from state_. Callers have
// already cleared an old error when they set isLoading.
QCoro::Task<> AuthNotifier::finishSignIn(UserProfile user) {
  setState(state_.copyWith({.isLoading = false, .user = std::move(user), .isAuthenticated = true}));
  co_await registerPushToken();
}

QCoro::Task<> AuthNotifier::restoreSession() {
  QPointer<AuthNotifier> self(this);
  const std::shared_ptr<AuthRepository> repository = repository_;
  std::optional<QString> token;
  std::exception_ptr readFailure;
  try {
    token = co_await session_.readAccessToken();
  } catch (...) {
    readFailure = std::current_exception();
  }
  if (!self) co_return;
  if (readFailure) {
    // Without a readable session the application starts signed out.
    logWarning(QStringLiteral("The saved session could not be read"), readFailure);
    co_return;
  }
  if (!token || token->isEmpty()) co_return;
  // Signed in before the profile is known, so that a slow server does not hold up the start. Until
  // the fetch ends, listeners see isAuthenticated without a user.
  setState(state_.copyWith({.isAuthenticated = true}));

  std::optional<UserProfile> user;
  // ServerAuthRepository answers a failed request with its stored user, so this flag covers only
  // what escapes that fallback.
  bool failed = false;
  try {
    user = co_await repository->fetchCurrentUser();
  } catch (...) {
    failed = true;
  }
  if (!self) co_return;
  if (failed) {
    logInfo(QStringLiteral("App booted offline. Proceeding with cached credentials."));
    co_return;
  }
  // No failure and no user either, for instance offline with no stored profile: the state stays
  // signed in and no device is registered.
  if (!user) co_return;
  setState(state_.copyWith({.user = std::move(*user)}));
  co_await registerPushToken();
}

QCoro::Task<> AuthNotifier::login(QString loginName, QString password) {
  QPointer<AuthNotifier> self(this);
  const std::shared_ptr<AuthRepository> repository = repository_;
  setState(state_.copyWith({.isLoading = true, .clearError = true}));

  std::optional<UserProfile> user;
  std::exception_ptr failure;
  try {
    user = co_await repository->login(std::move(loginName), std::move(password));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    // The report is not awaited, so the message reaches the screen without waiting for it.
    fireAndForget(reportError(QStringLiteral("Login failed:"), failure, currentStackTrace()));
    setState(state_.copyWith({.isLoading = false, .errorMessage = netErrorMessage(failure)}));
    co_return;
  }
  co_await finishSignIn(std::move(*user));
}

// The locals tell the endings apart: no failure and no account is a cancel, and a failure with
// idToken set came from the repository, after Google had answered.
QCoro::Task<> AuthNotifier::signInWithGoogle() {
  QPointer<AuthNotifier> self(this);
  const std::shared_ptr<AuthRepository> repository = repository_;
  const std::shared_ptr<GoogleSignInClient> google = google_;
  setState(state_.copyWith({.isLoading = true, .clearError = true}));

  std::optional<GoogleAccount> account;
  std::optional<QString> idToken;
  std::optional<UserProfile> user;
  std::exception_ptr failure;
  try {
    account = co_await google->signIn();
    if (account) {
      // Thrown while idToken is still unset, so this failure cannot pass for an incomplete profile
      // below.
      if (!account->idToken || account->idToken->isEmpty())
        throw AppError(ErrorType::unknown, auth_notifier_messages::googleTokenMissing);
      idToken = account->idToken;
      user = co_await repository->signInWithGoogle(*idToken);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;

  if (!failure && !account) {  // the user cancelled
    setState(state_.copyWith({.isLoading = false}));
    co_return;
  }
  if (!failure) {
    co_await finishSignIn(std::move(*user));
    co_return;
  }
  // The repository reports a missing phone as an ordinary validation error, so only its text
  // identifies it. An error that no longer contains incompleteProfile would be shown as a plain
  // failure.
  if (idToken && errorTextQ(failure).contains(auth_messages::incompleteProfile)) {
    setState(state_.copyWith({.isLoading = false,
                              .needsRegistrationCompletion = true,
                              .pendingGoogleIdToken = idToken,
                              .clearError = true}));
    co_return;
  }
  setState(state_.copyWith({.isLoading = false, .errorMessage = netErrorMessage(failure)}));
}

QCoro::Task<> AuthNotifier::completeGoogleRegistration(QString phone, QString role) {
  QPointer<AuthNotifier> self(this);
  if (!state_.pendingGoogleIdToken) {
    setState(state_.copyWith({.errorMessage = auth_notifier_messages::googleSessionLost}));
    co_return;
  }
  // Copied out, because state_ may be replaced while the request runs.
  const QString idToken = *state_.pendingGoogleIdToken;
  const std::shared_ptr<AuthRepository> repository = repository_;
  setState(state_.copyWith({.isLoading = true, .clearError = true}));

  std::optional<UserProfile> user;
  std::exception_ptr failure;
  try {
    user = co_await repository->registerWithGoogle(idToken, std::move(phone), std::move(role));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    // needsRegistrationCompletion and the pending token are left as they are, so the user can send
    // the form again.
    setState(state_.copyWith({.isLoading = false, .errorMessage = netErrorMessage(failure)}));
    co_return;
  }
  AuthState next = state_.copyWith({.isLoading = false,
                                    .user = std::move(*user),
                                    .isAuthenticated = true,
                                    .needsRegistrationCompletion = false});
  // The token is dropped from the copy before setState(), so listeners get one change with the
  // sign-up finished and the token gone.
  next.pendingGoogleIdToken.reset();
  setState(std::move(next));
  co_await registerPushToken();
}

void AuthNotifier::applyRegisteredUser(UserProfile user) {
  setState(state_.copyWith(
      {.isLoading = false, .user = std::move(user), .isAuthenticated = true, .clearError = true}));
  fireAndForget(registerPushToken());
}

// The steps run in a fixed order: device support, the unlock prompt, the stored token, then the
// user. The token is read only once the prompt has succeeded.
QCoro::Task<> AuthNotifier::unlockWithBiometrics() {
  QPointer<AuthNotifier> self(this);
  const std::shared_ptr<AuthRepository> repository = repository_;
  setState(state_.copyWith({.isLoading = true, .clearError = true}));

  bool supported = false;
  std::exception_ptr checkFailure;
  try {
    supported = co_await deviceSupportsAuthentication();
  } catch (...) {
    checkFailure = std::current_exception();
  }
  // A check that failed leaves `supported` false, so the user is then told that device security is
  // not set up.
  if (checkFailure) co_await reportError(QStringLiteral("Security check failed"), checkFailure);
  if (!self) co_return;

  std::optional<UserProfile> user;
  bool authenticated = false;
  std::exception_ptr failure;
  try {
    if (!supported) throw AppError(ErrorType::validation, auth_notifier_messages::securityNotSetUp);
    authenticated = co_await authenticateWithBiometrics(auth_notifier_messages::unlockReason);
    if (authenticated) {
      const std::optional<QString> token = co_await session_.readAccessToken();
      if (token && !token->isEmpty()) user = co_await repository->fetchCurrentUser();
      // Covers a missing token, an empty one and an absent profile alike. Past this line an
      // authenticated run has a user, which finishSignIn() below relies on.
      if (!user) throw AppError(ErrorType::unauthorized, auth_notifier_messages::noActiveSession);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    setState(state_.copyWith({.isLoading = false, .errorMessage = netErrorMessage(failure)}));
    co_return;
  }
  if (!authenticated) {
    setState(state_.copyWith(
        {.isLoading = false, .errorMessage = auth_notifier_messages::authenticationFailed}));
    co_return;
  }
  co_await finishSignIn(std::move(*user));
}

QCoro::Task<> AuthNotifier::logout() {
  QPointer<AuthNotifier> self(this);
  const std::shared_ptr<AuthRepository> repository = repository_;
  const std::shared_ptr<GoogleSignInClient> google = google_;
  setState(state_.copyWith({.isLoading = true}));
  co_await google->signOut();
  co_await repository->logout();
  if (!self) co_return;
  // When the session event has already signed the state out, setState() drops this equal one.
  setState(AuthState::signedOut());
}

AuthNotifier& authNotifier() {
  // The application object owns the notifier and deletes it; the QPointer then turns null, and a
  // later call builds a new one instead of returning a dangling reference.
  static QPointer<AuthNotifier> notifier;
  if (!notifier) {
    auto google = std::make_shared<DesktopGoogleSignInClient>(
        DesktopGoogleSignInClient::Config{.clientId = appSettings().googleClientId});
    notifier = new AuthNotifier(serviceLocator().get<AuthRepository>(), SessionManager::instance(),
                                std::move(google), {}, QCoreApplication::instance());
  }
  return *notifier;
}

}  // namespace hc
