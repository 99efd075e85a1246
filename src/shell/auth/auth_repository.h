#pragma once
// Turning credentials into a session.
//
// AuthRepository is the only code that calls the authentication endpoints:
// "token/", "auth/google/", "auth/google/register/", "auth/register/" and
// "profile/". It signs in with a login name and password (online, or offline
// against the credentials stored on this machine), with a Google ID token,
// completes a Google sign-up, registers accounts (online, or queued in the
// outbox while offline), persists the session every sign-in returns, fetches
// the current user and tears the session down at logout.
//
// It also keeps the doctor's team of receptionists: the roster
// ("doctor/receptionists/", cached under "hired_receptionists_roster" in
// "emr_offline_cache"), suspending and reactivating an account, hiring one
// from a form and the one-step quick create. Hires and quick creates add a
// local roster row first and go through the write outcome: queued while the
// server cannot be reached, refused (the local row taken back, nothing
// queued, the server's message thrown) when it turns the account down.
//
// Operations that "fail with a message" throw AppError (core/network/
// error_kinds.h) carrying that text, so netErrorMessage shows it as it is.
// Passwords, tokens and ID tokens never reach a log line or an error report.
//
// The interface is what the notifiers use (tests give them a double);
// ServerAuthRepository is the implementation over the server client, the
// session and the core boxes "user_profiles" and "offline_user_credentials".
// Main thread only.

#include "core/bilingual.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/network/error_kinds.h"
#include "core/offline/write_outcome.h"
#include "core/session_manager.h"
#include "core/storage/json_box.h"
#include "core/uuid.h"
#include "shell/auth/offline_credentials.h"
#include "shell/auth/team_member.h"
#include "shell/auth/user_profile.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hc {

class ApiClient;

// The texts of the failures.
namespace auth_messages {
inline const QString offlineNoCredentials = QStringLiteral(
    "لا يمكن تسجيل الدخول بدون إنترنت. لم يتم العثور على بيانات اعتماد محفوظة لهذا الحساب على "
    "هذا الجهاز.");
inline const QString loginFailed = QStringLiteral("Login failed");
inline const QString invalidCredentialsOrUnreachable =
    QStringLiteral("بيانات الاعتماد غير صحيحة أو تعذر الاتصال بالخادم.");
inline const QString incompleteProfile = QStringLiteral("INCOMPLETE_PROFILE");
inline const QString googleAuthFailed = QStringLiteral("Google Auth Failed");
inline const QString googleSignInFailed = QStringLiteral("فشل تسجيل الدخول عبر Google.");
inline const QString googleRegistrationFailed = QStringLiteral("Google Registration failed");
inline const QString googleCompletionFailed = QStringLiteral("فشل استكمال التسجيل عبر Google.");
inline const QString registrationFailed = QStringLiteral("Registration failed.");
inline const QString registrationServerFailed = QStringLiteral("فشل إنشاء الحساب عبر الخادم.");
}  // namespace auth_messages

// What the sign-up form gives AuthRepository::registerAccount.
struct RegistrationRequest {
  QString email{};
  QString firstName{};
  QString lastName{};
  std::optional<QString> organizationName{};
  QString password{};
  QString phoneCode{};  // "+967"
  QString phone{};      // as typed
  QString role{};
  std::optional<QString> specialization{};
};

// The hire form of a receptionist account, as typed.
struct HireRequest {
  QString email{};
  QString firstName{};
  QString lastName{};
  QString password{};
  QString username{};
};

// The quick create of a receptionist account.
struct QuickReceptionistRequest {
  QString firstName{};
  QString lastName{};
  QString password{};
  QString dialCode{};     // "+967"
  QString phoneNumber{};  // as typed
  // The login name; the dial code and the cleaned number when absent or empty.
  std::optional<QString> username{};
};

namespace team_roster {
// The cache key of the roster in "emr_offline_cache".
inline const QString cacheKey = QStringLiteral("hired_receptionists_roster");
// The e-mail domain of an account created on this device (reserved, never
// delivered): "<username>@local.invalid".
inline const QString localEmailDomain = QStringLiteral("local.invalid");
// The outbox priorities.
inline constexpr int togglePriority = 50;
inline constexpr int hirePriority = 90;
inline constexpr int quickCreatePriority = 100;
// A phone number without blanks and "-", then without its leading zeros:
// " 0-777 123 " gives "777123", "000" gives "".
QString cleanPhone(const QString& phone);
// Why a toggle failed when the server's refusal says nothing.
inline const Bilingual toggleRefused{QStringLiteral("لم يقبل الخادم تغيير حالة هذا الحساب."),
                                     QStringLiteral("The server did not change this account.")};
}  // namespace team_roster

class AuthRepository {
 public:
  virtual ~AuthRepository() = default;

  // Signs in with a login name (trimmed by the caller) and a password (as
  // typed); the user of the new session. An account registered offline that
  // the server has refused since fails the next online sign-in of its login
  // name once, with the server's reason.
  virtual QCoro::Task<UserProfile> login(QString loginName, QString password) = 0;
  // Fails with "INCOMPLETE_PROFILE" when the account still needs a phone.
  virtual QCoro::Task<UserProfile> signInWithGoogle(QString idToken) = 0;
  virtual QCoro::Task<UserProfile> registerWithGoogle(QString idToken, QString phone,
                                                      QString role) = 0;
  // Registers an account; offline (or with the server unreachable) the
  // registration is queued and a local user is signed in.
  virtual QCoro::Task<UserProfile> registerAccount(RegistrationRequest request) = 0;
  // Stores the session data {"access", "refresh", "user_profile"}.
  virtual QCoro::Task<UserProfile> persistSession(Json session) = 0;
  // The current user from the server, else the stored one; never fails on a
  // network problem.
  virtual QCoro::Task<std::optional<UserProfile>> fetchCurrentUser() = 0;
  // Clears the session, forgets the saved sign-in and the "X-Tenant-ID" entry.
  virtual QCoro::Task<> logout() = 0;
  // Never fails: a failure is reported under "Failed to store offline credentials".
  virtual QCoro::Task<> storeOfflineCredentials(QString password, UserProfile user,
                                                QString loginName) = 0;
  // The stored user when the password matches; never fails (a failure is
  // reported under "Offline credential verification failed").
  virtual QCoro::Task<std::optional<UserProfile>> verifyOfflineCredentials(QString password,
                                                                           QString loginName) = 0;

  // --- the doctor's team ----------------------------------------------------
  // Offline: the cached roster. Online: GET "doctor/receptionists/"; a
  // "success" reply whose "data" is a list (absent counts as empty) replaces
  // the cache with the rows that read as members and is the answer; any other
  // reply or a failed request answers the cached roster. Rows that do not
  // read as members are skipped. Throws only when the cache cannot be used.
  virtual QCoro::Task<std::vector<TeamMember>> loadMyTeamRoster() = 0;
  // POST "doctor/receptionists/<id>/toggle-status/" through sendOrQueue
  // (priority 50): the server flips the account. The cached row's
  // "is_active" flips first. Answers posted or queued (offline, no answer);
  // a refusal sets the cached flag back and throws ApiReplyError with the
  // reply's "message" (else toggleRefused).
  virtual QCoro::Task<WriteStatus> toggleStaffStatus(qint64 memberId) = 0;
  // Appends a local row (id from the clock, "_is_offline_mock") to the cached
  // roster, then posts "doctor/receptionists/" or queues it (priority 90).
  // Posted: the member of the reply's "data". Queued: the local member.
  // Refused: the local row goes and the server's message is thrown.
  virtual QCoro::Task<TeamMember> hireReceptionist(HireRequest request) = 0;
  // Inserts a local row first in the cached roster, then posts
  // "doctor/receptionists/quick-create/" or queues it (priority 100).
  // Posted: the reply's "data" with "password" set to the one sent. Queued:
  // {"id", "name", "username", "password", "phone", "is_offline": true}.
  // Refused: the local row goes and the server's message is thrown.
  virtual QCoro::Task<Json> quickCreateReceptionist(QuickReceptionistRequest request) = 0;
};

// Queues a write in the outbox: endpoint, method, payload, priority. A write
// the outbox did not keep throws (SyncEngine: OutboxWriteError), and the
// registration then fails with it.
using OfflineMutationQueue =
    std::function<QCoro::Task<>(QString endpoint, QString method, Json payload, int priority)>;

// The session data of a session built on this machine: both tokens
// "offline_token_<uuid>", the user's map, and "_is_offline_session": true.
Json buildOfflineSession(const UserProfile& user, const UuidGenerator& uuids = newUuidV4);

class ServerAuthRepository final : public AuthRepository {
 public:
  struct Dependencies {
    ApiClient& client;
    SessionManager& session;
    OfflineMutationQueue queueMutation;
    store::Zorel& store = store::Zorel::instance();
    Clock& clock = appClock();
    UuidGenerator uuids = newUuidV4;
    RandomBytesSource random = secureRandomBytes;
    // The team roster's writes; applicationWriteChannel() when empty.
    std::function<WriteChannel()> writeChannel = {};
    // "emr_offline_cache"; the core box when empty.
    std::function<JsonBox()> offlineCache = {};
  };
  // Everything in `deps` must outlive the repository.
  explicit ServerAuthRepository(Dependencies deps);

  QCoro::Task<UserProfile> login(QString loginName, QString password) override;
  QCoro::Task<UserProfile> signInWithGoogle(QString idToken) override;
  QCoro::Task<UserProfile> registerWithGoogle(QString idToken, QString phone,
                                              QString role) override;
  QCoro::Task<UserProfile> registerAccount(RegistrationRequest request) override;
  QCoro::Task<UserProfile> persistSession(Json session) override;
  QCoro::Task<std::optional<UserProfile>> fetchCurrentUser() override;
  QCoro::Task<> logout() override;
  QCoro::Task<> storeOfflineCredentials(QString password, UserProfile user,
                                        QString loginName) override;
  QCoro::Task<std::optional<UserProfile>> verifyOfflineCredentials(QString password,
                                                                   QString loginName) override;
  QCoro::Task<std::vector<TeamMember>> loadMyTeamRoster() override;
  QCoro::Task<WriteStatus> toggleStaffStatus(qint64 memberId) override;
  QCoro::Task<TeamMember> hireReceptionist(HireRequest request) override;
  QCoro::Task<Json> quickCreateReceptionist(QuickReceptionistRequest request) override;

 private:
  WriteChannel teamChannel() const;
  JsonBox teamCache() const;
  QCoro::Task<UserProfile> signInOffline(UserProfile user);
  QCoro::Task<UserProfile> queueRegistration(Json payload, UserProfile localUser, QString password,
                                             QString loginName);
  void setClockOffsetFrom(const Json& data);
  // The server's message about a queued registration of `loginName` that it
  // refused and that was not shown yet; marks it shown and forgets the
  // registration's offline sign-in. Never fails (a failure is logged).
  std::optional<QString> takeRegistrationRefusal(const QString& loginName);
  std::optional<QString> findRegistrationRefusal(const QString& loginName);

  Dependencies deps_;
  OfflineCredentialStore credentials_;
};

}  // namespace hc
