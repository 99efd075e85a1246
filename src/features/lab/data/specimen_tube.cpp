/*
 * Reads a specimen tube from a reply and supplies the small readers that the other laboratory data
 * files build on. They differ in strictness on purpose of use: identifiers, flags and instants
 * fall back to a neutral value, while reply shapes and serum indices throw FormatError. None of
 * them keeps state.
 */
#include "features/lab/data/specimen_tube.h"

#include "core/errors.h"

#include <limits>

namespace hc {
namespace {

// The largest unsigned JSON integer that is an identifier.
constexpr std::uint64_t kLargestId = std::uint64_t(std::numeric_limits<qint64>::max());

// A serum index: a JSON number truncated towards zero; 0 when missing or null.
qint64 serumIndex(const Json& object, std::string_view key) {
  const Json& value = member(object, key);
  if (value.is_null()) return 0;
  // A value such as 9223372036854775808 does not fit qint64, so it is caught here and ends in the
  // throw below.
  const bool tooLarge = value.is_number_unsigned() && value.get<std::uint64_t>() > kLargestId;
  if (value.is_number() && !tooLarge) {
    if (const auto whole = readWholeNumber(value)) return *whole;
  }
  throw FormatError("the tube's " + std::string(key) + " is not a number in range");
}

}  // namespace

SpecimenTube SpecimenTube::fromJson(const Json& json) {
  if (!json.is_object()) throw FormatError("a specimen tube is not a JSON object");
  SpecimenTube tube;
  tube.id = labIdentifier(json, "id");
  tube.accessionBarcode = textOr(json, "accession_barcode");
  tube.tubeColor = textOr(json, "tube_color", tube.tubeColor);
  tube.status = textOr(json, "status", tube.status);
  // Indices are stricter than identifiers: the text "2" throws here, though labIdentifier would
  // read it as 2.
  tube.hemolysisIndex = serumIndex(json, "hemolysis_index");
  tube.icterusIndex = serumIndex(json, "icterus_index");
  tube.lipemiaIndex = serumIndex(json, "lipemia_index");
  const Json& rejected = member(json, "is_rejected");
  tube.isRejected = rejected.is_boolean() && rejected.get<bool>();
  tube.requisitionId = labIdentifier(json, "requisition");
  return tube;
}

std::vector<Json> labListItems(const Json& body) {
  // A pointer lets one check serve both shapes, the bare array and the object's "results". The
  // elements are copied out, so the returned vector does not depend on body.
  const Json* list = &body;
  if (body.is_object()) {
    list = &member(body, "results");
    if (list->is_null()) return {};
  }
  if (!list->is_array()) throw FormatError("a list reply is neither a list nor has a results list");
  return std::vector<Json>(list->begin(), list->end());
}

qint64 labIdentifier(const Json& object, std::string_view key) {
  const Json& value = member(object, key);
  // Unsigned must be tested first, because is_number_integer is also true for unsigned values and
  // a too large one would not survive the read as qint64.
  if (value.is_number_unsigned()) {
    const auto id = value.get<std::uint64_t>();
    return id > kLargestId ? 0 : qint64(id);
  }
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_null()) return 0;
  bool ok = false;
  // Texts and fractions arrive here; 17.0 fails because its text form has a decimal point.
  const qint64 parsed = textFormQ(value).toLongLong(&ok, 10);
  return ok ? parsed : 0;
}

const Json& labReplyObject(const Json& body) {
  if (!body.is_object()) throw FormatError("the reply is not a JSON object");
  // The result refers to body itself, so it is valid only as long as body is.
  return body;
}

bool labFlag(const Json& object, std::string_view key) {
  const Json& value = member(object, key);
  return value.is_boolean() && value.get<bool>();
}

std::optional<QDateTime> labInstant(const Json& object, std::string_view key) {
  const Json& value = member(object, key);
  if (!value.is_string()) return std::nullopt;
  const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
  QDateTime instant = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!instant.isValid()) instant = QDateTime::fromString(text, Qt::ISODate);
  if (!instant.isValid()) return std::nullopt;
  return instant;
}

}  // namespace hc
