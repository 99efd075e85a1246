/*
 * Draws ids and random bytes through Qt.
 */
#include "core/uuid.h"

#include <QList>
#include <QRandomGenerator>
#include <QUuid>

namespace hc {

QString newUuidV4() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

UuidGenerator defaultUuidGenerator() { return &newUuidV4; }

QByteArray secureRandomBytes(int count) {
  if (count <= 0) return {};
  // Rounds up to whole 32-bit words: 5 bytes take (5 + 3) / 4 = 2 words, of which the first 5
  // bytes are kept.
  QList<quint32> words((count + 3) / 4);
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  return QByteArray(reinterpret_cast<const char*>(words.constData()), count);
}

}  // namespace hc
