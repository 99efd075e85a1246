/*
 * Writes and checks the password entries that let a user sign in without the server. store() and
 * verify() depend on the same two helpers: normalizeLoginName() finds the entry and
 * hashOfflinePassword() digests the password, so changing either leaves entries already written
 * unreachable or unmatched. The box is taken from the store anew in each call, and nothing is
 * cached between calls.
 */
#include "shell/auth/offline_credentials.h"

#include "core/errors.h"
#include "core/storage/json_box.h"

#include <QCryptographicHash>

#include <openssl/crypto.h>

namespace hc {

namespace {

JsonBox credentialBox(store::Zorel& store) {
  return JsonBox(store.box<store::Value>(auth_boxes::offlineCredentials));
}

}  // namespace

QString normalizeLoginName(const QString& loginName) {
  return loginName.trimmed().toLower();
}

QString newCredentialSalt(const RandomBytesSource& random) {
  const QByteArray bytes = random(16);
  // A short draw stops here, before anything is written; otherwise the entry would be stored with
  // a weaker salt and still verify.
  if (bytes.size() != 16) throw StateError("the random source gave a short salt");
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

QString hashOfflinePassword(const QString& password, const QString& salt) {
  // Stored hashes depend on this exact layout: salt "ab" and password "x" digest the text
  // "ab:x:ab".
  const QString text = salt + u':' + password + u':' + salt;
  return QString::fromLatin1(
      QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool digestsEqual(const QString& a, const QString& b) {
  const QByteArray x = a.toUtf8();
  const QByteArray y = b.toUtf8();
  // CRYPTO_memcmp reads the same number of bytes from both sides, so unequal lengths must be
  // turned away first.
  if (x.size() != y.size()) return false;
  return CRYPTO_memcmp(x.constData(), y.constData(), static_cast<size_t>(x.size())) == 0;
}

OfflineCredentialStore::OfflineCredentialStore(store::Zorel& store, Clock& clock,
                                               RandomBytesSource random)
    : store_(store), clock_(clock), random_(std::move(random)) {}

void OfflineCredentialStore::store(const QString& password, const UserProfile& user,
                                   const QString& loginName) {
  JsonBox box = credentialBox(store_);
  const QString key = normalizeLoginName(loginName);
  const QString salt = newCredentialSalt(random_);
  const QString updatedAt =
      clock_.now().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  box.put(key, Json{{"username", toStd(key)},
                    {"salt", toStd(salt)},
                    {"hash", toStd(hashOfflinePassword(password, salt))},
                    {"profile", userProfileToJson(user)},
                    {"updated_at", toStd(updatedAt)}});
}

std::optional<UserProfile> OfflineCredentialStore::verify(const QString& password,
                                                          const QString& loginName) const {
  const std::optional<Json> entry = credentialBox(store_).find(normalizeLoginName(loginName));
  if (!entry) return std::nullopt;
  const QString salt = requireText(*entry, "salt");
  const QString hash = requireText(*entry, "hash");
  if (!digestsEqual(hashOfflinePassword(password, salt), hash)) return std::nullopt;
  // The profile is decoded only after the digest matched, so a malformed one throws only when the
  // password was right.
  return userProfileFromJson(requireObject(*entry, "profile"));
}

bool OfflineCredentialStore::hasEntry(const QString& loginName) const {
  return credentialBox(store_).contains(normalizeLoginName(loginName));
}

void OfflineCredentialStore::forget(const QString& loginName) {
  credentialBox(store_).remove(normalizeLoginName(loginName));
}

}  // namespace hc
