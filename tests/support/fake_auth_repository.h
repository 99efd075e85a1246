/*
 * Scripts the answers of an AuthRepository and records how it was used. An operation first notes
 * itself in `calls`, then may wait at a gate, and last returns or throws what the test has set.
 * Sign-ins, account registration and the current-user fetch wait at `gate`, roster loads at
 * `rosterGate`, hires and quick creates at `writeGate`; the others go straight on. Because the
 * answer is read after the wait, a test can still set it while the call is held.
 */
#pragma once
// An auth repository whose answers a test sets: a user, nothing, or a
// failure per operation. While `gate` is closed every operation waits at it
// first, so a test can act while a sign-in is under way.

#include "shell/auth/auth_repository.h"
#include "support/gate.h"

#include <QStringList>

#include <stdexcept>

namespace hc::test {

class FakeAuthRepository final : public AuthRepository {
 public:
  template <typename T>
  struct Answer {
    std::optional<T> value;
    // An answer nobody set throws, so a forgotten set-up shows up as an error and not as an empty
    // value.
    std::exception_ptr failure = std::make_exception_ptr(std::logic_error("not set by the test"));

    void succeed(T v) {
      value = std::move(v);
      // get() looks at the failure first, so an earlier or initial one has to be cleared.
      failure = nullptr;
    }
    template <typename E>
    void fail(E error) {
      value.reset();
      failure = std::make_exception_ptr(std::move(error));
    }
    T get() const {
      if (failure) std::rethrow_exception(failure);
      return *value;
    }
  };

  QCoro::Task<UserProfile> login(QString loginName, QString password) override {
    calls << QStringLiteral("login:") + loginName;
    lastPassword = password;
    co_await gate.wait();
    co_return loginAnswer.get();
  }
  QCoro::Task<UserProfile> signInWithGoogle(QString idToken) override {
    calls << QStringLiteral("signInWithGoogle");
    idTokens << idToken;
    co_await gate.wait();
    co_return googleAnswer.get();
  }
  QCoro::Task<UserProfile> registerWithGoogle(QString idToken, QString phone,
                                              QString role) override {
    // Both values are filled in by one arg() call, so a %2 inside the phone text would stay as it
    // is. Phone 555 and role staff give registerWithGoogle:555:staff.
    calls << QStringLiteral("registerWithGoogle:%1:%2").arg(phone, role);
    idTokens << idToken;
    co_await gate.wait();
    co_return googleRegistrationAnswer.get();
  }
  QCoro::Task<UserProfile> registerAccount(RegistrationRequest) override {
    calls << QStringLiteral("registerAccount");
    co_await gate.wait();
    co_return registrationAnswer.get();
  }
  QCoro::Task<UserProfile> persistSession(Json) override {
    calls << QStringLiteral("persistSession");
    // Shares the answer of registerAccount(), so setting it once covers both steps.
    co_return registrationAnswer.get();
  }
  QCoro::Task<std::optional<UserProfile>> fetchCurrentUser() override {
    calls << QStringLiteral("fetchCurrentUser");
    co_await gate.wait();
    // succeed(std::nullopt) means that there is no current user, which differs from an answer not
    // set, where this throws.
    co_return currentUserAnswer.get();
  }
  QCoro::Task<> logout() override {
    calls << QStringLiteral("logout");
    // Null lets logout succeed; unlike an Answer it needs no set-up.
    if (logoutFailure) std::rethrow_exception(logoutFailure);
    co_return;
  }
  QCoro::Task<> storeOfflineCredentials(QString password, UserProfile user,
                                        QString loginName) override {
    calls << QStringLiteral("storeOfflineCredentials");
    // The struct lists the login name first, unlike the parameters of this call.
    storedCredentials.push_back({loginName, password, user});
    co_return;
  }
  QCoro::Task<std::optional<UserProfile>> verifyOfflineCredentials(QString, QString) override {
    calls << QStringLiteral("verifyOfflineCredentials");
    // Finds no user, whatever credentials were stored before.
    co_return std::nullopt;
  }

  // The team roster: `roster` is what loads answer; hires and quick creates
  // answer their Answer (a failure throws) and record their request. While
  // `rosterGate` is closed, roster loads wait at it.
  QCoro::Task<std::vector<TeamMember>> loadMyTeamRoster() override {
    calls << QStringLiteral("loadMyTeamRoster");
    co_await rosterGate.wait();
    if (rosterFailure) std::rethrow_exception(rosterFailure);
    // Copied after the wait, so members changed while the load was held are in it, and the test's
    // own list stays untouched.
    std::vector<TeamMember> members = roster;
    co_return members;
  }
  QCoro::Task<WriteStatus> toggleStaffStatus(qint64 memberId) override {
    calls << QStringLiteral("toggleStaffStatus:%1").arg(memberId);
    // Leaves `roster` alone: a later load shows the old status unless the test changes the list.
    co_return toggleAnswer.get();
  }
  QCoro::Task<TeamMember> hireReceptionist(HireRequest request) override {
    calls << QStringLiteral("hireReceptionist:") + request.username;
    hires.push_back(request);
    co_await writeGate.wait();
    co_return hireAnswer.get();
  }
  QCoro::Task<Json> quickCreateReceptionist(QuickReceptionistRequest request) override {
    calls << QStringLiteral("quickCreateReceptionist:") + request.phoneNumber;
    quickCreates.push_back(request);
    co_await writeGate.wait();
    co_return quickCreateAnswer.get();
  }

  std::vector<TeamMember> roster;
  std::exception_ptr rosterFailure;
  Gate rosterGate;
  Gate writeGate;
  Answer<WriteStatus> toggleAnswer;
  Answer<TeamMember> hireAnswer;
  Answer<Json> quickCreateAnswer;
  std::vector<HireRequest> hires;
  std::vector<QuickReceptionistRequest> quickCreates;

  Answer<UserProfile> loginAnswer;
  Answer<UserProfile> googleAnswer;
  Answer<UserProfile> googleRegistrationAnswer;
  Answer<UserProfile> registrationAnswer;
  Answer<std::optional<UserProfile>> currentUserAnswer;
  std::exception_ptr logoutFailure;

  Gate gate;
  QStringList calls;
  QStringList idTokens;
  struct StoredCredential {
    QString loginName;
    QString password;
    UserProfile user;
  };
  // Every storeOfflineCredentials call, in order.
  std::vector<StoredCredential> storedCredentials;
  QString lastPassword;
};

}  // namespace hc::test
