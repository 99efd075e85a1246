#pragma once
// The authentication state of the application and the actions that change it.
//
// AuthNotifier holds one immutable AuthState. It restores the saved session
// when it is created, signs in with a password, a Google account or a device
// unlock, completes a Google sign-up, accepts a user registered by the sign-up
// screen and logs out. Screens show state().isLoading and errorMessage and
// call the actions; the router listens to stateChanged and reads
// authRedirectInput(state()). Screens never navigate after a sign-in: the new
// state does it.
//
// Every action but logout() catches its failures and turns them into
// errorMessage (through netErrorMessage, Arabic); logout() lets a failure of
// the Google sign-out or of the repository reach its caller. The actions are
// not serialised against each other: screens disable their buttons while
// isLoading. A session event of SessionManager (the session was cleared, by a
// logout or by the refresh path) replaces the state with the signed-out
// state; a sign-in still running then applies its result to that state.
//
// Main thread only.

#include "core/session_manager.h"
#include "shell/auth/auth_repository.h"
#include "shell/auth/auth_state.h"
#include "shell/auth/google_sign_in_client.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace hc {

// Registers this device for push messages of the signed-in user (the user
// may be absent). Failures are logged by the notifier.
using PushTokenRegistration = std::function<QCoro::Task<>(std::optional<UserProfile> user)>;

// The application's registration: registerPushToken (core/notifications/
// push_registration.h) over the shared server client with the user's role and
// tenant. On the desktop, which has no push service, it reports that no token
// could be acquired and sends nothing.
QCoro::Task<> registerPushTokenForUser(std::optional<UserProfile> user);

namespace auth_notifier_messages {
inline const QString googleTokenMissing = QStringLiteral("Failed to retrieve Google ID Token");
inline const QString googleSessionLost = QStringLiteral("Google session lost. Please try again.");
inline const QString securityNotSetUp =
    QStringLiteral("Device security is not set up on this device.");
inline const QString unlockReason = QStringLiteral("Unlock Quenor Secure Environment");
inline const QString noActiveSession =
    QStringLiteral("No active session found. Please log in manually with your password.");
inline const QString authenticationFailed = QStringLiteral("Authentication failed.");
}  // namespace auth_notifier_messages

class AuthNotifier : public QObject {
  Q_OBJECT
 public:
  // Starts in the signed-out state, subscribes to `session`'s events and
  // starts restoreSession() from the event loop (not waited for). `session` must outlive the
  // notifier; an empty `registerPush` means registerPushTokenForUser.
  AuthNotifier(std::shared_ptr<AuthRepository> repository, SessionManager& session,
               std::shared_ptr<GoogleSignInClient> google, PushTokenRegistration registerPush = {},
               QObject* parent = nullptr);

  const AuthState& state() const { return state_; }

  // With a stored access token: signed in, then with the user once fetched
  // (and registered for push). Without a server the state stays signed in
  // without a user ("App booted offline. Proceeding with cached credentials.").
  QCoro::Task<> restoreSession();
  // A password sign-in; a failure is reported under "Login failed:" and shown.
  QCoro::Task<> login(QString loginName, QString password);
  // A Google sign-in. Cancelling ends without an error; an account that still
  // needs a phone and role sets needsRegistrationCompletion and keeps the ID
  // token for completeGoogleRegistration().
  QCoro::Task<> signInWithGoogle();
  QCoro::Task<> completeGoogleRegistration(QString phone, QString role);
  // Signs in with a user that the sign-up screen registered (at once), then
  // starts the push registration without waiting.
  void applyRegisteredUser(UserProfile user);
  // The quick unlock of a saved session through the device authentication gate.
  QCoro::Task<> unlockWithBiometrics();
  // Signs out of Google, tears the session down and ends signed out.
  QCoro::Task<> logout();
  // Registers the device for push messages of the current user.
  QCoro::Task<> registerPushToken();

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::AuthState& state);

 private:
  void setState(AuthState next);
  QCoro::Task<> finishSignIn(UserProfile user);

  std::shared_ptr<AuthRepository> repository_;
  SessionManager& session_;
  std::shared_ptr<GoogleSignInClient> google_;
  PushTokenRegistration registerPush_;
  AuthState state_;
};

// The application's notifier, created on first use from the service locator's
// AuthRepository, SessionManager::instance(), the desktop Google sign-in with
// the client identifier of the settings, and the push registration. It lives
// as long as the application object. Main thread only.
AuthNotifier& authNotifier();

}  // namespace hc
