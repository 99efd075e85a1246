#pragma once
// The state of the sign-up form and the action that registers an account.
//
// SignupNotifier holds one immutable SignupState. registerAccount() hands the
// form's values to AuthRepository::registerAccount (online, or queued with an
// offline session), signs the returned user in through
// AuthNotifier::applyRegisteredUser and ends in the success state; a failure
// ends with the mapped error text. The sign-up screen shows the state and
// resets it after a success. Main thread only.

#include "shell/auth/auth_repository.h"
#include "shell/auth/user_profile.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace hc {

class AuthNotifier;

struct SignupState {
  bool isLoading = false;
  std::optional<QString> errorMessage;
  bool isSuccess = false;
  std::optional<UserProfile> user;

  // isLoading always; an absent value keeps the old one; clearError drops the
  // error text.
  struct Changes {
    bool isLoading = false;
    std::optional<QString> errorMessage{};
    std::optional<bool> isSuccess{};
    std::optional<UserProfile> user{};
    bool clearError = false;
  };
  SignupState copyWith(const Changes& changes) const;

  bool operator==(const SignupState&) const = default;
};

class SignupNotifier : public QObject {
  Q_OBJECT
 public:
  // `auth` must outlive the notifier.
  SignupNotifier(std::shared_ptr<AuthRepository> repository, AuthNotifier& auth,
                 QObject* parent = nullptr);

  const SignupState& state() const { return state_; }

  // Registers the account and signs it in. Returns when the state has been
  // updated; never fails to its caller (the failure becomes errorMessage).
  QCoro::Task<> registerAccount(RegistrationRequest request);
  // Back to the initial state.
  void reset();

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::SignupState& state);

 private:
  void setState(SignupState next);

  std::shared_ptr<AuthRepository> repository_;
  AuthNotifier& auth_;
  SignupState state_;
};

// The application's notifier, created on first use from the service
// locator's AuthRepository and authNotifier(); it lives as long as the
// application object.
SignupNotifier& signupNotifier();

}  // namespace hc
