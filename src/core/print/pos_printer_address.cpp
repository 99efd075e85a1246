/*
 * Reads and writes one secure storage entry, trimming both ways; saving only blanks stores an
 * empty string, which loads as no address.
 */
#include "core/print/pos_printer_address.h"

namespace hc {

QCoro::Task<std::optional<QString>> loadPosPrinterIp(SecureStorage& storage) {
  const std::optional<QString> stored = co_await storage.read(kPosPrinterAddressKey);
  if (!stored || stored->trimmed().isEmpty()) co_return std::nullopt;
  co_return stored->trimmed();
}

QCoro::Task<> savePosPrinterIp(SecureStorage& storage, QString address) {
  co_await storage.write(kPosPrinterAddressKey, address.trimmed());
}

}  // namespace hc
