/*
 * Loads the signed-in user's profile and saves changes to it, working from local boxes first and
 * the server second. loadProfile() shows the cached entries, then replaces them with the server's
 * reply. updateFullProfile() writes the change locally and shows it, then sends it or leaves it in
 * the outbox, and takes the local part back when the write is refused. State changes pass through
 * setState(), which signals listeners. The user entry and the detailed map are stored as a pair in
 * two boxes and must stay in step. After an await the code checks that the notifier still exists
 * before using it.
 */
#include "shell/profile/profile_settings_notifier.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/error_reporter.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/offline/connectivity_watcher.h"
#include "core/offline/write_outcome.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "shell/auth/auth_repository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

constexpr int kProfilePriority = 90;
const QString kEndpoint = u"profile/"_s;
const QString kMethod = u"PATCH"_s;

JsonBox userProfilesBox() {
  return coreBox(core_boxes::userProfiles);
}
JsonBox offlineCacheBox() {
  return coreBox(core_boxes::emrOfflineCache);
}

// A value of the map, or `fallback` when absent or null.
Json valueOr(const Json& map, const char* key, Json fallback) {
  // A `map` that is not an object also gives the fallback, so callers may pass cached JSON
  // unchecked.
  if (map.is_object()) {
    if (auto it = map.find(key); it != map.end() && !it->is_null()) return *it;
  }
  return fallback;
}

// A picked image copied into the media folder as "<prefix><ms><.ext>".
QString copyIntoMedia(const QString& source, const QString& folder, const QString& prefix,
                      qint64 ms) {
  // The source's last extension is kept: "photo.jpg" with prefix "avatar_" and ms 1700000000000
  // becomes "avatar_1700000000000.jpg". A source without an extension gets no trailing dot.
  const QString suffix = QFileInfo(source).suffix();
  const QString name =
      prefix + QString::number(ms) + (suffix.isEmpty() ? QString() : u"."_s + suffix);
  const QString target = QDir(folder).filePath(name);
  // QFile::copy() does not overwrite, so a file left under the same name would make the copy fail.
  QFile::remove(target);
  if (!QFile::copy(source, target)) {
    throw std::runtime_error("Could not copy the picked image into the profile media folder");
  }
  return target;
}

}  // namespace

// An unset field means "leave as it is", so user and profile can be replaced but not emptied here.
// clearMessages wins: a message given in the same call is dropped.
ProfileSettingsState ProfileSettingsState::copyWith(const Changes& changes) const {
  ProfileSettingsState next = *this;
  if (changes.isLoading) next.isLoading = *changes.isLoading;
  if (changes.isSaving) next.isSaving = *changes.isSaving;
  if (changes.user) next.user = changes.user;
  if (changes.profile) next.profile = changes.profile;
  if (changes.clearMessages) {
    next.errorMessage.reset();
    next.successMessage.reset();
  } else {
    if (changes.errorMessage) next.errorMessage = changes.errorMessage;
    if (changes.successMessage) next.successMessage = changes.successMessage;
  }
  return next;
}

// Leaves out what the form left blank instead of sending an empty value: a city of "  Basra " is
// sent as "Basra", one of "   " gives no key at all.
Json buildProfilePayload(const ProfileUpdate& update, const QString& offlineId) {
  Json payload = Json::object();
  payload["offline_id"] = toStd(offlineId);
  const auto putTrimmed = [&payload](const char* key, const QString& value) {
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty()) payload[key] = toStd(trimmed);
  };
  putTrimmed("first_name", update.firstName);
  putTrimmed("last_name", update.lastName);
  putTrimmed("email", update.email);
  putTrimmed("phone_number", update.phone);
  putTrimmed("city", update.city);
  putTrimmed("country", update.country);
  // Passwords are not trimmed, since spaces can be part of them.
  if (!update.currentPassword.isEmpty()) payload["old_password"] = toStd(update.currentPassword);
  if (!update.newPassword.isEmpty()) payload["new_password"] = toStd(update.newPassword);
  // Unlike the other texts, a given but empty biography is sent, so it can be cleared; an unset
  // one is left out.
  if (update.biography) payload["bio"] = toStd(update.biography->trimmed());
  if (update.consultationFee) {
    payload["consultation_fee"] = toStd(textFormQ(Json(*update.consultationFee)));
  }
  const auto putGiven = [&putTrimmed](const char* key, const std::optional<QString>& value) {
    if (value) putTrimmed(key, *value);
  };
  putGiven("specialization", update.specialization);
  putGiven("clinic_name", update.clinicName);
  putGiven("clinic_address", update.clinicAddress);
  putGiven("primary_color", update.primaryColour);
  putGiven("partner_name", update.partnerName);
  return payload;
}

ProfileSettingsNotifier::ProfileSettingsNotifier(Dependencies deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {}

// Emits on every call, even when the new state equals the old one.
void ProfileSettingsNotifier::setState(ProfileSettingsState next) {
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

void ProfileSettingsNotifier::clearMessages() {
  setState(state_.copyWith({.clearMessages = true}));
}

// Works in two stages: the cache fills the page at once, then the server's reply replaces it. A
// failure in either stage is only logged, so the user sees no error message from a load.
QCoro::Task<> ProfileSettingsNotifier::loadProfile() {
  QPointer<ProfileSettingsNotifier> self(this);
  setState(state_.copyWith({.isLoading = true, .clearMessages = true}));

  try {
    const std::optional<Json> cachedUser = userProfilesBox().find(profile_boxes::currentUserKey);
    const std::optional<Json> cachedProfile =
        offlineCacheBox().find(profile_boxes::detailedProfileKey);
    // Without a cached user nothing is shown yet and isLoading stays true until the server stage
    // ends. If just the detailed map is missing, the user entry stands in for it.
    if (cachedUser && cachedUser->is_object()) {
      const Json profile =
          cachedProfile && cachedProfile->is_object() ? *cachedProfile : *cachedUser;
      setState(state_.copyWith(
          {.isLoading = false, .user = userProfileFromJson(*cachedUser), .profile = profile}));
    }
  } catch (...) {
    logWarning(u"Cached profile could not be read"_s, std::current_exception());
  }

  if (isOffline()) {
    setState(state_.copyWith({.isLoading = false}));
    co_return;
  }

  std::exception_ptr failure;
  try {
    const ApiReply reply = co_await deps_.client->get(kEndpoint);
    if (!self) co_return;
    if (member(reply.body, "status") == "success") {
      // Checked before anything is replaced: a malformed reply keeps the cache.
      const Json data = member(reply.body, "data");
      const UserProfile user = userProfileFromServer(data);
      userProfilesBox().put(profile_boxes::currentUserKey, userProfileToJson(user));
      offlineCacheBox().put(profile_boxes::detailedProfileKey, data);
      setState(state_.copyWith({.isLoading = false, .user = user, .profile = data}));
    } else {
      // An answer without the success status leaves the cache and the shown profile alone and just
      // ends the loading state.
      setState(state_.copyWith({.isLoading = false}));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Network errors and unreadable replies meet here, after the try block, where the notifier's
  // existence can be checked once for both.
  if (failure && self) {
    logWarning(u"Profile remote fetch skipped, operating on local data"_s, failure);
    setState(state_.copyWith({.isLoading = false}));
  }
}

// Keeps the stored sign-in in line with the profile after a save. The login name is the saved one,
// else the phone number, else the username; the password is the new one, else the saved one. With
// no saved credentials and no new password there is nothing to store, and it returns without a
// write.
QCoro::Task<> ProfileSettingsNotifier::storeOfflineSignIn(UserProfile user, QString newPassword) {
  QPointer<ProfileSettingsNotifier> self(this);
  const std::optional<LoginCredentials> saved = co_await deps_.session.readLoginCredentials();
  if (!self) co_return;
  QString loginName = saved && !saved->username.trimmed().isEmpty()
                          ? saved->username
                          : user.phoneNumber.value_or(QString());
  if (loginName.isEmpty()) loginName = user.username;
  const QString password = !newPassword.isEmpty() ? newPassword
                           : saved                ? saved->password
                                                  : QString();
  if (password.isEmpty() || loginName.isEmpty()) co_return;
  co_await deps_.auth->storeOfflineCredentials(password, user, loginName);
  // deps_ goes with the notifier, so the second write must not start without this check.
  if (!self) co_return;
  co_await deps_.session.saveLoginCredentials(loginName, password);
}

// Runs in two steps. The first builds the payload, copies the images, stores the new profile
// locally and shows it; the second sends the write. The result is true when the server accepted
// the change or it was queued, and false when it was refused, an error was thrown or the notifier
// went away during an await.
QCoro::Task<bool> ProfileSettingsNotifier::updateFullProfile(ProfileUpdate update) {
  QPointer<ProfileSettingsNotifier> self(this);
  setState(state_.copyWith({.isSaving = true, .clearMessages = true}));

  // What the save replaces, to put back when the server refuses the change.
  const ProfileSettingsState before = state_;
  std::optional<Json> previousUserEntry;
  std::optional<Json> previousProfileEntry;
  // Declared outside the try block because the sending step below needs what the local step made.
  Json payload;
  FormFiles files;
  std::vector<QString> copies;
  UserProfile newUser;
  std::exception_ptr failure;

  try {
    payload = buildProfilePayload(update, deps_.uuids());

    // Copies of the picked images.
    if (!QDir().mkpath(deps_.mediaFolder)) {
      throw std::runtime_error("Could not create the profile media folder");
    }
    // One time stamp serves all three images; the prefixes keep their names apart.
    const qint64 ms = deps_.clock.nowMs();
    const auto copyPicked = [&](const std::optional<QString>& picked,
                                const QString& prefix) -> std::optional<QString> {
      // A path that is not an existing file counts as no pick, so the earlier image stays. Copies
      // made are listed in `copies`, for the undo to delete.
      if (!picked || !QFileInfo(*picked).isFile()) return std::nullopt;
      QString copy = copyIntoMedia(*picked, deps_.mediaFolder, prefix, ms);
      copies.push_back(copy);
      return copy;
    };
    const std::optional<QString> avatarCopy = copyPicked(update.avatarFile, u"avatar_"_s);
    const std::optional<QString> stampCopy = copyPicked(update.stampFile, u"stamp_"_s);
    const std::optional<QString> logoCopy = copyPicked(update.logoFile, u"logo_"_s);
    if (avatarCopy) files.emplace_back(u"profile_picture"_s, *avatarCopy);
    if (stampCopy) files.emplace_back(u"signature_stamp"_s, *stampCopy);
    // One picked logo is sent under two field names, and the detailed map below likewise holds one
    // path under both.
    if (logoCopy) {
      files.emplace_back(u"clinic_logo"_s, *logoCopy);
      files.emplace_back(u"partner_logo"_s, *logoCopy);
    }

    const Json oldProfile =
        state_.profile && state_.profile->is_object() ? *state_.profile : Json::object();
    // A new copy comes first, then the image already known. For the logo that is the old
    // clinic_logo, or partner_logo when clinic_logo is absent or null.
    std::optional<QString> picturePath = avatarCopy;
    if (!picturePath && state_.user) picturePath = state_.user->profilePicture;
    const Json stampPath =
        stampCopy ? Json(toStd(*stampCopy)) : valueOr(oldProfile, "doctor_stamp", nullptr);
    Json logoPath = logoCopy ? Json(toStd(*logoCopy)) : valueOr(oldProfile, "clinic_logo", nullptr);
    if (logoPath.is_null()) logoPath = valueOr(oldProfile, "partner_logo", nullptr);

    // The new user.
    UserProfile base;
    if (state_.user) {
      base = *state_.user;
    } else {
      base.username = update.phone;
      base.email = update.email;
    }
    // Trimming removes the joining space when one name is empty: "Sara" and "" give "Sara".
    const QString fullName = (update.firstName + u' ' + update.lastName).trimmed();
    newUser = base.copyWith(fullName, update.email, update.biography.value_or(base.bio),
                            update.phone, std::nullopt, picturePath);

    // The new detailed map.
    Json detailed = oldProfile;
    // The detailed map starts from the old one, so keys the form does not know survive. The
    // passwords are skipped because this map is stored in the cache and shown in the state.
    for (auto it = payload.begin(); it != payload.end(); ++it) {
      if (it.key() == "old_password" || it.key() == "new_password") continue;
      detailed[it.key()] = it.value();
    }
    detailed["full_name"] = toStd(newUser.fullName);
    detailed["email"] = toStd(newUser.email);
    detailed["phone_number"] = toStd(newUser.phoneNumber.value_or(QString()));
    // The map carries some values under a second name besides the payload's: the fee stands as
    // text in consultation_fee and as the given value in doctor_fee. Fields the form did not give
    // keep their old value.
    detailed["doctor_bio"] =
        update.biography ? Json(toStd(*update.biography)) : valueOr(oldProfile, "doctor_bio", "");
    detailed["doctor_fee"] = update.consultationFee ? Json(*update.consultationFee)
                                                    : valueOr(oldProfile, "doctor_fee", 0.0);
    detailed["doctor_specialty"] = update.specialization
                                       ? Json(toStd(*update.specialization))
                                       : valueOr(oldProfile, "doctor_specialty", "");
    detailed["doctor_stamp"] = stampPath;
    detailed["clinic_logo"] = logoPath;
    detailed["partner_logo"] = logoPath;
    detailed["clinic_name"] = update.clinicName ? Json(toStd(*update.clinicName))
                                                : valueOr(oldProfile, "clinic_name", "");
    detailed["clinic_address"] = update.clinicAddress ? Json(toStd(*update.clinicAddress))
                                                      : valueOr(oldProfile, "clinic_address", "");
    detailed["clinic_primary_color"] = update.primaryColour
                                           ? Json(toStd(*update.primaryColour))
                                           : valueOr(oldProfile, "clinic_primary_color", "#0A5C8E");

    // Stored on this machine.
    JsonBox users = userProfilesBox();
    JsonBox cache = offlineCacheBox();
    // Must be read before the puts below, as these are the entries the undo writes back.
    previousUserEntry = users.find(profile_boxes::currentUserKey);
    previousProfileEntry = cache.find(profile_boxes::detailedProfileKey);
    users.put(profile_boxes::currentUserKey, userProfileToJson(newUser));
    cache.put(profile_boxes::detailedProfileKey, detailed);
    // isSaving ends here, before the network is tried: the form shows the local save and does not
    // wait for the server.
    setState(state_.copyWith({.isSaving = false, .user = newUser, .profile = detailed}));
  } catch (...) {
    failure = std::current_exception();
  }

  // Undoes the local part: the earlier entries back, the copied images gone.
  const auto undoLocalCopy = [&previousUserEntry, &previousProfileEntry, &copies] {
    JsonBox users = userProfilesBox();
    JsonBox cache = offlineCacheBox();
    // An entry that did not exist before is removed, so a refused first save leaves no profile
    // behind.
    if (previousUserEntry) {
      users.put(profile_boxes::currentUserKey, *previousUserEntry);
    } else {
      users.remove(profile_boxes::currentUserKey);
    }
    if (previousProfileEntry) {
      cache.put(profile_boxes::detailedProfileKey, *previousProfileEntry);
    } else {
      cache.remove(profile_boxes::detailedProfileKey);
    }
    for (const QString& copy : copies) QFile::remove(copy);
  };
  // Tells the error path at the end whether the stores were put back, so that the shown state can
  // match them.
  bool undone = false;

  if (!failure) {
    try {
      // One multipart PATCH; offline, or when the server cannot be reached,
      // the change waits in the outbox (multipart only with images).
      WriteChannel channel{
          .client = deps_.client, .outbox = deps_.outbox, .session = &deps_.session};
      WriteRequest request{.endpoint = kEndpoint,
                           .method = kMethod,
                           .payload = payload,
                           .priority = kProfilePriority,
                           .refusalFallback = profile_messages::serverRefused,
                           .files = files,
                           .multipart = true};
      // The captured references point to this coroutine's locals, so the rollback may run only
      // while the await below is pending; it must not be kept for later.
      request.rollback = [&undoLocalCopy, &undone] {
        undone = true;
        undoLocalCopy();
      };
      const WriteOutcome outcome = co_await sendOrQueue(std::move(channel), std::move(request));
      // False here says only that the notifier is gone; the write itself may have been sent or
      // queued.
      if (!self) co_return false;

      if (outcome.isPosted()) {
        // The change is on the server; its copy replaces the local one only
        // when it is a readable user.
        const Json accepted = member(outcome.reply, "data");
        std::optional<UserProfile> serverUser;
        try {
          serverUser = userProfileFromServer(accepted);
        } catch (...) {
          logWarning(u"Profile reply unreadable; the local copy stands"_s,
                     std::current_exception());
        }
        // With an unreadable reply the local copy stays stored and shown, and the save still
        // counts as a success.
        if (serverUser) {
          userProfilesBox().put(profile_boxes::currentUserKey, userProfileToJson(*serverUser));
          offlineCacheBox().put(profile_boxes::detailedProfileKey, accepted);
          setState(state_.copyWith({.user = serverUser, .profile = accepted}));
        }
        // Runs only once the server has accepted the change, and prefers the server's version of
        // the user to the local one.
        co_await storeOfflineSignIn(serverUser.value_or(newUser), update.newPassword);
        if (!self) co_return false;
        setState(state_.copyWith({.successMessage = profile_messages::savedAndSynced}));
        co_return true;
      }

      if (outcome.isRefused()) {
        // Refused: nothing of the change is kept.
        ProfileSettingsState restored = state_;
        restored.user = before.user;
        restored.profile = before.profile;
        setState(restored.copyWith({.errorMessage = outcome.message()}));
        co_return false;
      }

      // Queued: without a network as such, or after the server gave no answer.
      QString queuedMessage = profile_messages::savedOffline;
      // A failure here means sending was tried and got no answer, which the user is told in a
      // different message from plain offline use.
      if (outcome.failure) {
        logWarning(u"Online update failed, queuing for offline sync"_s, outcome.failure);
        queuedMessage = profile_messages::savedAndQueued;
      }
      co_await storeOfflineSignIn(newUser, update.newPassword);
      if (!self) co_return false;
      setState(state_.copyWith({.successMessage = queuedMessage}));
      co_return true;
    } catch (...) {
      failure = std::current_exception();
    }
  }

  // Reached only after an exception, from the local step or from sending.
  fireAndForget(reportError(u"updateFullProfile failed"_s, failure));
  if (!self) co_return false;
  ProfileSettingsState next = state_;
  // Without an undo the state is left as it is: an error after the local save, such as one in
  // storeOfflineSignIn(), still leaves the new values in the stores.
  if (undone) {
    // The write was not kept anywhere: the form's values are not shown as saved.
    next.user = before.user;
    next.profile = before.profile;
  }
  // isSaving is cleared again because the local step may have thrown before it did so itself.
  setState(next.copyWith({.isSaving = false, .errorMessage = netErrorMessage(failure)}));
  co_return false;
}

std::unique_ptr<ProfileSettingsNotifier> createProfileSettingsNotifier() {
  ServiceLocator& locator = serviceLocator();
  auto notifier = std::make_unique<ProfileSettingsNotifier>(ProfileSettingsNotifier::Dependencies{
      .client = locator.get<ApiClient>(),
      .outbox = outboxOf(locator.get<SyncEngine>()),
      .session = SessionManager::instance(),
      .auth = locator.get<AuthRepository>(),
      .mediaFolder =
          QDir(encryptedStorage().documentsFolder()).filePath(profile_boxes::mediaFolderName),
  });
  // The load is not awaited: the caller gets the notifier while the fetch may still be running and
  // follows it through stateChanged. Destroying the notifier early is allowed for by the check
  // after the fetch in loadProfile().
  fireAndForget(notifier->loadProfile());
  return notifier;
}

}  // namespace hc
