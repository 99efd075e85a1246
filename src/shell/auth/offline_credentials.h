#pragma once
// Offline sign-in: per login name, a salted digest of the password and the
// user's profile, in the encrypted core box "offline_user_credentials".
//
// The key of an entry is the login name trimmed and lower-cased; its value is
//   {"username": <that key>, "salt": <16 random bytes, Base64url with padding>,
//    "hash": <hex SHA-256 of "<salt>:<password>:<salt>">,
//    "profile": <userProfileToJson>, "updated_at": <local ISO-8601, no zone>}.
// The salt text itself (not its bytes) is digested; each write draws a new
// salt. The password is never stored, logged or reported.
//
// Only the main thread reads and writes the box.

#include "core/clock.h"
#include "core/uuid.h"
#include "shell/auth/user_profile.h"

#include "store/zorel.h"

#include <QString>

#include <optional>

namespace hc {

namespace auth_boxes {
inline constexpr char offlineCredentials[] = "offline_user_credentials";
inline constexpr char userProfiles[] = "user_profiles";
}  // namespace auth_boxes

// The entry key of a login name: trimmed and lower-cased.
QString normalizeLoginName(const QString& loginName);

// A new salt: 16 bytes from `random`, Base64url with padding (24 characters).
QString newCredentialSalt(const RandomBytesSource& random = secureRandomBytes);

// Lower-case hex SHA-256 of the UTF-8 text "<salt>:<password>:<salt>".
QString hashOfflinePassword(const QString& password, const QString& salt);

// Compares two digest texts in time that does not depend on where they differ.
bool digestsEqual(const QString& a, const QString& b);

// The entries of the box. Every call takes the open box from `store` by name,
// so the store must have opened "offline_user_credentials" (start-up does;
// tests open it themselves). Failures (no such box, a failing write, an entry
// of the wrong shape) are thrown; AuthRepository turns them into reports.
class OfflineCredentialStore {
 public:
  explicit OfflineCredentialStore(store::Zorel& store = store::Zorel::instance(),
                                  Clock& clock = appClock(),
                                  RandomBytesSource random = secureRandomBytes);

  // Writes the entry of `loginName`, replacing any earlier one.
  void store(const QString& password, const UserProfile& user, const QString& loginName);
  // The stored user when `password` matches the entry of `loginName`;
  // nullopt when there is no entry or the password differs.
  std::optional<UserProfile> verify(const QString& password, const QString& loginName) const;
  // Whether `loginName` has an entry.
  bool hasEntry(const QString& loginName) const;
  // Removes the entry of `loginName` (nothing when it has none).
  void forget(const QString& loginName);

 private:
  store::Zorel& store_;
  Clock& clock_;
  RandomBytesSource random_;
};

}  // namespace hc
