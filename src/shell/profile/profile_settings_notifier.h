#pragma once
// The state behind the profile and facility settings screen, and the actions
// that load and save the profile.
//
// Loading is local-first: the cached user ("current_user" in "user_profiles")
// and the detailed profile map ("detailed_user_profile" in
// "emr_offline_cache") first, then GET "profile/" when the device is online.
//
// Saving is local-first too: the new values and copies of the picked images
// (in the media folder) are stored at once, then the change goes to the
// server as one multipart PATCH of "profile/" through sendOrQueue
// (core/offline/write_outcome.h). While offline, or when the server gives no
// answer or says "try later", the change waits in the outbox (priority 90)
// and is never lost. A change the server refuses (its reply says other than
// "success", or a 4xx) is not queued and not shown as saved: the earlier
// local copies are put back, the copied images removed, and the server's
// message becomes the error text. So is a change the outbox could not keep.
//
// The offline sign-in is stored again once the change is accepted or queued:
// under the saved sign-in name (the name the user signs in with; the phone,
// else the username, when none is saved), with the new password when one was
// given, else the saved one.
//
// One notifier per screen; main thread only. Loads and saves are not
// serialised against each other.

#include "core/clock.h"
#include "core/json.h"
#include "core/offline/write_outcome.h"
#include "core/uuid.h"
#include "shell/auth/user_profile.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace hc {

class ApiClient;
class AuthRepository;
class SessionManager;

namespace profile_messages {
inline const QString savedAndSynced =
    QStringLiteral("تم حفظ ومزامنة الملف الشخصي وإعدادات المنشأة بنجاح!");
inline const QString savedAndQueued = QStringLiteral("تم الحفظ محلياً وجدولة المزامنة السحابية.");
inline const QString savedOffline =
    QStringLiteral("تم حفظ التعديلات محلياً وتأمينها. ستتم المزامنة تلقائياً عند الاتصال بالإنترنت.");
inline const QString serverRefused = QStringLiteral("Failed to update profile on server.");
}  // namespace profile_messages

namespace profile_boxes {
inline const QString currentUserKey = QStringLiteral("current_user");
inline const QString detailedProfileKey = QStringLiteral("detailed_user_profile");
inline const QString mediaFolderName = QStringLiteral("offline_profile_media");
}  // namespace profile_boxes

struct ProfileSettingsState {
  bool isLoading = false;  // a load is running
  bool isSaving = false;   // the local part of a save is running
  std::optional<UserProfile> user;
  std::optional<Json> profile;  // the detailed profile map as the server sends it
  std::optional<QString> errorMessage;
  std::optional<QString> successMessage;

  // An absent value keeps the old one; clearMessages drops both texts
  // whatever texts are given with it.
  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<bool> isSaving{};
    std::optional<UserProfile> user{};
    std::optional<Json> profile{};
    std::optional<QString> errorMessage{};
    std::optional<QString> successMessage{};
    bool clearMessages = false;
  };
  ProfileSettingsState copyWith(const Changes& changes) const;

  bool operator==(const ProfileSettingsState&) const = default;
};

// What the form gives updateFullProfile. The texts are always given (maybe
// empty); a value that does not apply to the user's role is none.
struct ProfileUpdate {
  QString city{};
  QString country{};
  QString email{};
  QString firstName{};
  QString lastName{};
  QString newPassword{};
  QString currentPassword{};
  QString phone{};
  std::optional<QString> avatarFile{};
  std::optional<QString> biography{};
  std::optional<QString> clinicAddress{};
  std::optional<QString> clinicName{};
  std::optional<double> consultationFee{};
  std::optional<QString> logoFile{};
  std::optional<QString> partnerName{};
  std::optional<QString> primaryColour{};
  std::optional<QString> specialization{};
  std::optional<QString> stampFile{};
};

// The update payload, in order: "offline_id", then the trimmed non-empty
// texts, the passwords as typed when not empty, "bio" whenever a biography is
// given, the fee's text form ("1500.0") when given, and the trimmed non-empty
// specialization, clinic name and address, colour and partner name.
Json buildProfilePayload(const ProfileUpdate& update, const QString& offlineId);

class ProfileSettingsNotifier : public QObject {
  Q_OBJECT
 public:
  struct Dependencies {
    std::shared_ptr<ApiClient> client;
    // Where changes wait that the server did not take (outboxOf the engine).
    std::shared_ptr<WriteOutbox> outbox;
    SessionManager& session;
    std::shared_ptr<AuthRepository> auth;
    // Where picked images are copied ("<documents>/offline_profile_media").
    QString mediaFolder;
    Clock& clock = appClock();
    UuidGenerator uuids = newUuidV4;
  };
  // The boxes are the core boxes of the installed storage (coreBox()).
  explicit ProfileSettingsNotifier(Dependencies deps, QObject* parent = nullptr);

  const ProfileSettingsState& state() const { return state_; }

  // Never fails to its caller.
  QCoro::Task<> loadProfile();
  // True when the change is stored on this machine and sent or queued;
  // false when the local part failed or the server refused it (the error
  // text says why). Never fails to its caller.
  QCoro::Task<bool> updateFullProfile(ProfileUpdate update);
  void clearMessages();

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::ProfileSettingsState& state);

 private:
  void setState(ProfileSettingsState next);
  QCoro::Task<> storeOfflineSignIn(UserProfile user, QString newPassword);

  Dependencies deps_;
  ProfileSettingsState state_;
};

// A notifier over the application's services (the shared client and sync
// engine of the service locator, SessionManager::instance(), the auth
// repository and the documents folder of the box storage). It starts
// loadProfile() at once.
std::unique_ptr<ProfileSettingsNotifier> createProfileSettingsNotifier();

}  // namespace hc
