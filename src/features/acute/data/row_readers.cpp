/*
 * Parses row timestamps and checks typed readings, reporting bad input through an empty optional
 * or the refusals list.
 */
#include "features/acute/data/row_readers.h"

namespace hc {

std::optional<QDateTime> localTimeOf(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const QString text = fromStd(value.get_ref<const std::string&>()).trimmed();
  QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!parsed.isValid()) parsed = QDateTime::fromString(text, Qt::ISODate);
  if (!parsed.isValid()) return std::nullopt;
  return parsed.toLocalTime();
}

// With `nullWhenEmpty` set, a key missing from the body means its reading was refused, so check
// isRefused() before sending.
void ReadingsBody::put(const char* key, VitalSign sign, const QString& text, bool nullWhenEmpty) {
  const VitalEntry entry = readVitalEntry(sign, text);
  if (entry.isRefused()) {
    refusals.push_back({key, entry.message});
  } else if (entry.isAccepted()) {
    body[key] = vitalRange(sign).whole ? Json(*entry.whole()) : Json(*entry.real());
  } else if (nullWhenEmpty) {
    body[key] = nullptr;
  }
}

}  // namespace hc
