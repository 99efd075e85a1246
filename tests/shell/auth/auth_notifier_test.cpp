// AuthNotifier's transitions with a repository, Google and device
// authentication doubles.

#include "shell/auth/auth_notifier.h"

#include "core/errors.h"
#include "core/network/error_kinds.h"
#include "support/await.h"
#include "support/fake_auth_repository.h"
#include "support/fake_device_authenticator.h"
#include "support/fake_google_sign_in_client.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using test::FakeDeviceAuthenticator;

// Both the restore answer and the password sign-in answer use this profile, so tests can compare a
// whole user with doctor() instead of field by field.
UserProfile doctor() {
  UserProfile u;
  u.id = 8;
  u.username = QStringLiteral("+967770000008");
  u.role = QStringLiteral("DOCTOR");
  u.clinicId = QStringLiteral("clinic-1");
  return u;
}

// Runs a real AuthNotifier and a real SessionManager against doubles for storage, repository and
// Google. A test arranges the doubles, calls create(), acts on the notifier, then reads `state()`
// for the latest state, `states` for the changes in order and `pushedFor` for the users handed to
// the push callback. The notifier does not exist before create(), because its constructor already
// starts the restore and would read whatever has been arranged by then.
class AuthNotifierTest : public ::testing::Test {
 protected:
  // Success is the default for both answers, so a test overrides just the one it is about.
  AuthNotifierTest() {
    repository->currentUserAnswer.succeed(doctor());
    repository->loginAnswer.succeed(doctor());
  }

  // Creates the notifier (which starts restoring the session) and waits
  // until the restore has settled.
  AuthNotifier& create() {
    // A second call in one test replaces the earlier notifier, while the doubles and `states` keep
    // what they have gathered so far.
    notifier = std::make_unique<AuthNotifier>(
        repository, session, google, [this](std::optional<UserProfile> user) -> QCoro::Task<> {
          // The user is recorded before the throw, so `pushedFor` counts attempts to register,
          // including those that fail.
          pushedFor.push_back(user);
          if (pushFails) throw std::runtime_error("push service down");
          co_return;
        });
    // The connection is made after the constructor has returned. Tests that count the restore's
    // changes rely on those being emitted later than this line. With the notifier as context
    // object the connection ends with it.
    QObject::connect(notifier.get(), &AuthNotifier::stateChanged, notifier.get(),
                     [this](const AuthState& s) { states.push_back(s); });
    // Zero waiting calls is also true before the restore has made its first call, which is why a
    // pass over the event queue follows.
    test::waitUntil([this] { return repository->gate.waiting() == 0; });
    QCoreApplication::processEvents();
    return *notifier;
  }

  const AuthState& state() const { return notifier->state(); }
  // Writes straight into the fake's map and not through SessionManager. A later call overwrites
  // the earlier token, as both use the same key.
  void storeToken(const QString& token = QStringLiteral("access-1")) {
    storage->values.insert(session_keys::accessToken, token);
  }

  test::LogCapture log;
  test::ScopedCrashReporter crash;
  std::shared_ptr<test::FakeSecureStorage> storage = std::make_shared<test::FakeSecureStorage>();
  // Built from `storage`, so it has to be declared after it.
  SessionManager session{storage};
  std::shared_ptr<test::FakeAuthRepository> repository =
      std::make_shared<test::FakeAuthRepository>();
  std::shared_ptr<test::FakeGoogleSignInClient> google =
      std::make_shared<test::FakeGoogleSignInClient>();
  std::vector<std::optional<UserProfile>> pushedFor;
  // Read at the moment of the push call, so a test may set it after create().
  bool pushFails = false;
  std::vector<AuthState> states;
  // Declared last and therefore destroyed first: its callback and its signal handler use
  // `pushedFor`, `pushFails` and `states`, which have to outlive it.
  std::unique_ptr<AuthNotifier> notifier;
};

// --- restore ------------------------------------------------------------------

TEST_F(AuthNotifierTest, RestoreWithAStoredTokenSignsInThenAddsTheUser) {
  // The token has to be there before create(), since the restore looks for it at construction.
  storeToken();
  create();
  // The token alone gives the first change, signed in without a user. The second follows when the
  // repository has answered with the profile.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_TRUE(states[0].isAuthenticated);
  EXPECT_FALSE(states[0].user);
  EXPECT_EQ(states[1].user, doctor());
  EXPECT_EQ(pushedFor, (std::vector<std::optional<UserProfile>>{doctor()}));
}

TEST_F(AuthNotifierTest, RestoreWithoutAServerStaysSignedInWithoutAUser) {
  storeToken();
  // A failure to fetch the user does not undo the sign-in that the token gave, and it leaves no
  // error text. With no user known, the push callback is not called either.
  repository->currentUserAnswer.fail(std::runtime_error("box closed"));
  create();
  EXPECT_TRUE(state().isAuthenticated);
  EXPECT_FALSE(state().user);
  EXPECT_FALSE(state().errorMessage);
  EXPECT_TRUE(pushedFor.empty());
  EXPECT_TRUE(log.contains(
      LogLevel::info, QStringLiteral("App booted offline. Proceeding with cached credentials.")));
}

TEST_F(AuthNotifierTest, RestoreWithoutATokenOrWithoutAUserAsksNoFurther) {
  create();
  EXPECT_EQ(state(), AuthState::signedOut());
  // Without a token the repository must not be asked for a user at all.
  EXPECT_TRUE(repository->calls.isEmpty());

  storeToken(QString());  // an empty token is no session
  create();
  EXPECT_EQ(state(), AuthState::signedOut());

  storeToken();
  // Here the repository answers, but with no user. The token still counts as a session, so the
  // state stays signed in, and nothing is registered for push.
  repository->currentUserAnswer.succeed(std::nullopt);
  create();
  EXPECT_TRUE(state().isAuthenticated);
  EXPECT_FALSE(state().user);
  EXPECT_TRUE(pushedFor.empty());
}

TEST_F(AuthNotifierTest, UnreadableSessionStartsSignedOut) {
  // Storage that cannot be read is treated like storage without a token, and the failure does not
  // go to the crash reporter.
  storage->unavailable = true;
  create();
  EXPECT_EQ(state(), AuthState::signedOut());
  EXPECT_TRUE(crash->reports.empty());
}

// --- password sign-in ---------------------------------------------------------

TEST_F(AuthNotifierTest, LoginGoesThroughLoadingToSignedInAndRegistersForPush) {
  create();
  test::await(notifier->login(QStringLiteral("sara"), QStringLiteral("pw")));
  // The restore found no token and emitted nothing, so both entries belong to the login: loading
  // first, then the result.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_TRUE(states[0].isLoading);
  EXPECT_FALSE(states[0].isAuthenticated);
  EXPECT_FALSE(states[1].isLoading);
  EXPECT_TRUE(states[1].isAuthenticated);
  EXPECT_EQ(states[1].user, doctor());
  EXPECT_FALSE(states[1].errorMessage);
  EXPECT_EQ(repository->calls, QStringList{QStringLiteral("login:sara")});
  EXPECT_EQ(pushedFor.size(), 1u);
  // The redirect input boils the state down to the signed-in flag and the user's role.
  EXPECT_EQ(authRedirectInput(state()), (AuthRedirectInput{true, QStringLiteral("DOCTOR")}));
}

TEST_F(AuthNotifierTest, TwoFailedSignInsWithOneMessageAreTwoChanges) {
  create();
  repository->loginAnswer.fail(AppError(ErrorType::unauthorized, QStringLiteral("Login failed")));
  test::await(notifier->login(QStringLiteral("sara"), QStringLiteral("pw")));
  test::await(notifier->login(QStringLiteral("sara"), QStringLiteral("pw")));

  // Two attempts with two changes each: loading, failed, loading, failed. Because loading clears
  // the error, the second failure is a change again although its text is the same, and a listener
  // can show it twice.
  ASSERT_EQ(states.size(), 4u);
  EXPECT_EQ(states[1].errorMessage, QStringLiteral("Login failed"));
  EXPECT_FALSE(states[2].errorMessage);  // cleared while loading
  EXPECT_TRUE(states[2].isLoading);
  EXPECT_EQ(states[3].errorMessage, QStringLiteral("Login failed"));
  EXPECT_FALSE(states[3].isLoading);
  EXPECT_FALSE(states[3].isAuthenticated);
  // The log lines may arrive after login() has finished, so the test waits for both before it
  // counts them.
  test::waitUntil([this] { return log.messages(LogLevel::error).size() >= 2; });
  EXPECT_EQ(log.messages(LogLevel::error).count(QStringLiteral("Login failed:")), 2);
  EXPECT_TRUE(pushedFor.empty());
}

TEST_F(AuthNotifierTest, FailureTextsComeFromTheErrorMapperInArabic) {
  create();
  // For a plain exception the leading "Exception: " is dropped and the rest becomes the message.
  repository->loginAnswer.fail(std::runtime_error("Exception: something odd"));
  test::await(notifier->login(QStringLiteral("sara"), QStringLiteral("pw")));
  EXPECT_EQ(state().errorMessage, QStringLiteral("something odd"));

  repository->loginAnswer.fail(TimeoutError("slow"));
  test::await(notifier->login(QStringLiteral("sara"), QStringLiteral("pw")));
  // The expected text comes from netErrorMessage itself, so this pins the use of the mapper and
  // not a certain wording.
  EXPECT_EQ(state().errorMessage,
            netErrorMessage(std::make_exception_ptr(TimeoutError("slow")), true));
}

TEST_F(AuthNotifierTest, PushRegistrationFailureIsLoggedAndTheSignInStands) {
  create();
  pushFails = true;
  test::await(notifier->login(QStringLiteral("sara"), QStringLiteral("pw")));
  // The callback throws after the sign-in has succeeded. That costs a warning with the exception's
  // text, but neither the session nor the user.
  EXPECT_TRUE(state().isAuthenticated);
  EXPECT_TRUE(log.contains(LogLevel::warning,
                           QStringLiteral("Failed to register FCM token: push service down")));
}

TEST_F(AuthNotifierTest, SessionEventWhileLoadingSignsOutAndTheResultStillApplies) {
  create();
  // The closed gate holds the login inside the repository, so the session can end while the call
  // is still under way.
  repository->gate.close();
  // The task runs up to the gate without being awaited, which is why the state is loading right
  // away.
  auto login = notifier->login(QStringLiteral("sara"), QStringLiteral("pw"));
  EXPECT_TRUE(state().isLoading);

  // Clearing the session makes the notifier sign out, and the loading flag goes with it although
  // the login is still pending.
  test::await(session.clearSession());
  EXPECT_EQ(state(), AuthState::signedOut());

  repository->gate.open();
  // The login that was held is not discarded: its result is applied on top of the signed-out
  // state.
  test::await(std::move(login));
  EXPECT_TRUE(state().isAuthenticated);
  EXPECT_EQ(state().user, doctor());
}

// --- Google -------------------------------------------------------------------

TEST_F(AuthNotifierTest, CancelledGoogleSignInEndsWithoutAnError) {
  create();
  // No account stands for a user who closed the Google dialog. The state goes to loading and back
  // to signed out, with no error and no call to the repository.
  google->account = std::nullopt;
  test::await(notifier->signInWithGoogle());
  EXPECT_EQ(state(), AuthState::signedOut());
  ASSERT_EQ(states.size(), 2u);
  EXPECT_TRUE(states[0].isLoading);
  EXPECT_TRUE(repository->calls.isEmpty());
}

TEST_F(AuthNotifierTest, GoogleSignInSucceeds) {
  create();
  google->account = GoogleAccount{QStringLiteral("s@x"), QStringLiteral("id-token")};
  repository->googleAnswer.succeed(doctor());
  test::await(notifier->signInWithGoogle());
  EXPECT_TRUE(state().isAuthenticated);
  EXPECT_EQ(state().user, doctor());
  // The ID token of the Google account is what the repository receives.
  EXPECT_EQ(repository->idTokens, QStringList{QStringLiteral("id-token")});
  EXPECT_EQ(pushedFor.size(), 1u);
}

TEST_F(AuthNotifierTest, IncompleteGoogleAccountKeepsTheTokenForTheCompletion) {
  create();
  google->account = GoogleAccount{QStringLiteral("s@x"), QStringLiteral("id-token")};
  // This message is not shown as an error. It turns into the completion flag, and the ID token is
  // kept in the state because the completion needs it again.
  repository->googleAnswer.fail(
      AppError(ErrorType::validation, QStringLiteral("INCOMPLETE_PROFILE")));
  test::await(notifier->signInWithGoogle());

  EXPECT_FALSE(state().isAuthenticated);
  EXPECT_FALSE(state().isLoading);
  EXPECT_TRUE(state().needsRegistrationCompletion);
  EXPECT_EQ(state().pendingGoogleIdToken, QStringLiteral("id-token"));
  EXPECT_FALSE(state().errorMessage);

  // A failed completion keeps the flag and the token.
  repository->googleRegistrationAnswer.fail(
      AppError(ErrorType::conflict, QStringLiteral("Phone taken")));
  // The caller passes just phone and role; the ID token is taken from the state. It must therefore
  // survive a failed attempt, or the user could not try again.
  test::await(notifier->completeGoogleRegistration(QStringLiteral("771"), QStringLiteral("NURSE")));
  EXPECT_EQ(state().errorMessage, QStringLiteral("Phone taken"));
  EXPECT_TRUE(state().needsRegistrationCompletion);
  EXPECT_EQ(state().pendingGoogleIdToken, QStringLiteral("id-token"));

  repository->googleRegistrationAnswer.succeed(doctor());
  test::await(notifier->completeGoogleRegistration(QStringLiteral("771"), QStringLiteral("NURSE")));
  EXPECT_TRUE(state().isAuthenticated);
  EXPECT_EQ(state().user, doctor());
  // Success clears the flag, the pending token and the text of the earlier failure together.
  EXPECT_FALSE(state().needsRegistrationCompletion);
  EXPECT_FALSE(state().pendingGoogleIdToken);
  EXPECT_FALSE(state().errorMessage);
  EXPECT_EQ(repository->calls.last(), QStringLiteral("registerWithGoogle:771:NURSE"));
  EXPECT_EQ(repository->idTokens.last(), QStringLiteral("id-token"));
}

TEST_F(AuthNotifierTest, GoogleFailures) {
  create();
  // An account without an ID token fails with a text of its own.
  google->account = GoogleAccount{QStringLiteral("s@x"), std::nullopt};
  test::await(notifier->signInWithGoogle());
  EXPECT_EQ(state().errorMessage, QStringLiteral("Failed to retrieve Google ID Token"));
  EXPECT_FALSE(state().isLoading);

  google->account = GoogleAccount{QStringLiteral("s@x"), QStringLiteral("t")};
  repository->googleAnswer.fail(
      AppError(ErrorType::unauthorized, QStringLiteral("Google Auth Failed")));
  test::await(notifier->signInWithGoogle());
  EXPECT_EQ(state().errorMessage, QStringLiteral("Google Auth Failed"));
  EXPECT_FALSE(state().needsRegistrationCompletion);

  // The account from the previous step is still set; the exception from the Google client decides
  // the outcome.
  google->failure =
      std::make_exception_ptr(AppError(ErrorType::unknown, QStringLiteral("no browser")));
  test::await(notifier->signInWithGoogle());
  EXPECT_EQ(state().errorMessage, QStringLiteral("no browser"));
  EXPECT_FALSE(state().isAuthenticated);
  EXPECT_TRUE(crash->reports.empty());  // Google failures are shown, not reported
}

TEST_F(AuthNotifierTest, CompletionWithoutAPendingTokenOnlySetsTheLostSessionText) {
  create();
  const AuthState before = state();
  test::await(notifier->completeGoogleRegistration(QStringLiteral("771"), QStringLiteral("NURSE")));
  // Comparing the whole state shows that the error text is the one field that changed: no loading
  // flag is left behind and no user appears.
  AuthState expected = before;
  expected.errorMessage = QStringLiteral("Google session lost. Please try again.");
  EXPECT_EQ(state(), expected);
  EXPECT_TRUE(repository->calls.isEmpty());
}

TEST_F(AuthNotifierTest, AppliedRegisteredUserSignsInAtOnce) {
  create();
  notifier->applyRegisteredUser(doctor());
  EXPECT_TRUE(state().isAuthenticated);
  EXPECT_EQ(state().user, doctor());
  EXPECT_FALSE(state().isLoading);
  // The state is set before applyRegisteredUser returns, but the push registration runs on its own
  // and has to be waited for.
  test::waitUntil([this] { return !pushedFor.empty(); });
  EXPECT_EQ(pushedFor.size(), 1u);
}

// --- device unlock ------------------------------------------------------------

class AuthNotifierUnlockTest : public AuthNotifierTest {
 protected:
  // The test keeps its own pointer so it can change the double's answers after `scoped` has put it
  // in place.
  std::shared_ptr<FakeDeviceAuthenticator> device = std::make_shared<FakeDeviceAuthenticator>();
  test::ScopedDeviceAuthenticator scoped{device};
};

TEST_F(AuthNotifierUnlockTest, ConfirmedUserWithASavedSessionIsSignedIn) {
  create();
  // Stored after create(), so the restore found nothing and the sign-in can come from the unlock
  // alone.
  storeToken();
  test::await(notifier->unlockWithBiometrics());
  EXPECT_TRUE(state().isAuthenticated);
  EXPECT_EQ(state().user, doctor());
  EXPECT_FALSE(state().errorMessage);
  EXPECT_EQ(device->reasons, QStringList{QStringLiteral("Unlock Quenor Secure Environment")});
  EXPECT_EQ(pushedFor.size(), 1u);
}

TEST_F(AuthNotifierUnlockTest, UnlockMessages) {
  create();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    QString message;
  };
  // Apart from "no user", no case stores a token. That "unsupported" and "declined" still give
  // their own texts shows that the device check and the confirmation come before the search for a
  // session.
  const std::vector<Case> cases = {
      {"unsupported", [&] { device->supported = false; },
       QStringLiteral("Device security is not set up on this device.")},
      {"check fails", [&] { device->supportCheckFails = true; },
       QStringLiteral("Device security is not set up on this device.")},
      {"no token", [] {},
       QStringLiteral("No active session found. Please log in manually with your password.")},
      {"no user",
       [&] {
         // A token whose user cannot be found gives the same text as no token at all.
         storeToken();
         repository->currentUserAnswer.succeed(std::nullopt);
       },
       QStringLiteral("No active session found. Please log in manually with your password.")},
      {"declined", [&] { device->answer = FakeDeviceAuthenticator::Answer::no; },
       QStringLiteral("Authentication failed.")},
      {"not enrolled", [&] { device->answer = FakeDeviceAuthenticator::Answer::platformError; },
       QStringLiteral("Authentication failed.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    *device = FakeDeviceAuthenticator();
    // One notifier and one set of doubles serve all cases, so each round goes back to a willing
    // device, empty storage and a known user. Otherwise the token of "no user" would leak into
    // "declined".
    storage->values.clear();
    repository->currentUserAnswer.succeed(doctor());
    c.arrange();
    test::await(notifier->unlockWithBiometrics());
    EXPECT_EQ(state().errorMessage, c.message);
    EXPECT_FALSE(state().isLoading);
    EXPECT_FALSE(state().isAuthenticated);
  }
  EXPECT_TRUE(log.contains(LogLevel::error, QStringLiteral("Security check failed")));
  EXPECT_TRUE(
      log.contains(LogLevel::warning, QStringLiteral("Security not enrolled or available.")));
}

// --- logout -------------------------------------------------------------------

TEST_F(AuthNotifierTest, LogoutSignsOutOfGoogleTearsDownAndEndsSignedOut) {
  storeToken();
  create();
  test::await(notifier->logout());
  EXPECT_EQ(google->signOutCalls, 1);
  EXPECT_EQ(repository->calls.last(), QStringLiteral("logout"));
  EXPECT_EQ(state(), AuthState::signedOut());
  // Counted from the end, because the restore has already added changes of its own.
  EXPECT_TRUE(states[states.size() - 2].isLoading);
}

TEST_F(AuthNotifierTest, LogoutFailureReachesTheCallerAndLeavesTheStateLoading) {
  storeToken();
  create();
  // Google comes first: when its sign-out throws, the repository's logout is not reached and the
  // user remains signed in.
  google->signOutFailure = std::make_exception_ptr(std::runtime_error("google down"));
  EXPECT_THROW(test::await(notifier->logout()), std::runtime_error);
  EXPECT_TRUE(state().isLoading);
  EXPECT_TRUE(state().isAuthenticated);
  EXPECT_FALSE(repository->calls.contains(QStringLiteral("logout")));

  google->signOutFailure = nullptr;
  // With Google working again, the second attempt gets as far as the repository, and that failure
  // reaches the caller in the same way.
  repository->logoutFailure = std::make_exception_ptr(std::runtime_error("storage down"));
  EXPECT_THROW(test::await(notifier->logout()), std::runtime_error);
  EXPECT_TRUE(state().isLoading);
}

TEST(AuthStateTest, CopyWithKeepsAbsentFieldsAndClearsTheErrorOnlyOnRequest) {
  AuthState s = AuthState::signedOut().copyWith(
      {.errorMessage = QStringLiteral("e"), .pendingGoogleIdToken = QStringLiteral("t")});
  EXPECT_EQ(s.errorMessage, QStringLiteral("e"));
  AuthState kept = s.copyWith({.isLoading = true});
  EXPECT_EQ(kept.errorMessage, QStringLiteral("e"));
  EXPECT_EQ(kept.pendingGoogleIdToken, QStringLiteral("t"));
  // When one call both sets and clears the error, clearing wins.
  EXPECT_FALSE(s.copyWith({.errorMessage = QStringLiteral("x"), .clearError = true}).errorMessage);
  EXPECT_EQ(authRedirectInput(AuthState::signedOut()), (AuthRedirectInput{false, QString()}));
  // A signed-in user whose role was never set is routed as PATIENT.
  EXPECT_EQ(authRedirectInput(s.copyWith({.user = UserProfile{}, .isAuthenticated = true})),
            (AuthRedirectInput{true, QStringLiteral("PATIENT")}));
}

}  // namespace
}  // namespace hc
