#pragma once
// Version-4 UUIDs and the operating system's secure random source.

#include <QByteArray>
#include <QString>

#include <functional>

namespace hc {

// A random version-4 UUID in lower-case text form without braces.
QString newUuidV4();

// Injected where ids must be predictable in tests.
using UuidGenerator = std::function<QString()>;
UuidGenerator defaultUuidGenerator();

// `count` bytes from the operating system's secure random source.
QByteArray secureRandomBytes(int count);
using RandomBytesSource = std::function<QByteArray(int)>;

}  // namespace hc
