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

std::optional<qint64> wholeNumberOfText(const QString& text) {
  const auto read = readIntegerText(Json(toStd(text)));
  if (!read) return std::nullopt;
  return static_cast<qint64>(*read);
}

std::optional<double> decimalOfText(const QString& text) {
  return readNumber(Json(toStd(text)));
}

}  // namespace hc
