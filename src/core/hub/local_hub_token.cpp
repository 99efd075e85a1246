/*
 * Derives the hub's daily token by hashing the local date with the signing key, and compares a
 * presented token with the expected one.
 */
#include "core/hub/local_hub_token.h"

#include "core/app_settings.h"
#include "core/clock.h"

#include <openssl/crypto.h>

#include <QCryptographicHash>

namespace hc {

QString localHubToken(const QDateTime& now, const QString& signingKey) {
  const QString date = now.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
  const QByteArray digest =
      QCryptographicHash::hash((date + u':' + signingKey).toUtf8(), QCryptographicHash::Sha256);
  return QString::fromLatin1(digest.toHex().left(16));
}

QString localHubToken(const Clock& clock) {
  return localHubToken(clock.now(), appSettings().requestSigningKey);
}

bool hubTokenMatches(QByteArrayView presented, QByteArrayView expected) {
  // CRYPTO_memcmp reads expected.size() bytes from both buffers, so unequal lengths must be turned
  // away first.
  if (expected.isEmpty() || presented.size() != expected.size()) return false;
  return CRYPTO_memcmp(presented.data(), expected.data(), static_cast<size_t>(expected.size())) ==
         0;
}

}  // namespace hc
