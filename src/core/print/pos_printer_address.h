#pragma once
// The network address of the receipt printer, kept in secure storage.

#include "core/platform/secure_storage.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hc {

inline const QString kPosPrinterAddressKey = QStringLiteral("pos_lan_ip");

// The stored address, or nullopt when none (or only blanks) is stored.
// Storage failures reach the caller.
QCoro::Task<std::optional<QString>> loadPosPrinterIp(SecureStorage& storage);
// Stores `address` trimmed. Storage failures reach the caller.
QCoro::Task<> savePosPrinterIp(SecureStorage& storage, QString address);

}  // namespace hc
