#pragma once
// One specimen tube as the server sends it, and the readers of the
// laboratory's replies.
//
// A tube is read only from a server reply (SpecimenTube::fromJson); the
// accession station shows it and the requisition dossier lists its tubes.
// The status is the server's free text: the client keeps no state machine
// of its own for tubes.

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace hc {

struct SpecimenTube {
  qint64 id = 0;
  QString accessionBarcode;
  QString tubeColor = QStringLiteral("SST");
  QString status = QStringLiteral("pending");
  // Serum indices (hemolysis, icterus, lipemia).
  qint64 hemolysisIndex = 0;
  qint64 icterusIndex = 0;
  qint64 lipemiaIndex = 0;
  bool isRejected = false;
  // The requisition the tube belongs to; 0 when the server names none.
  qint64 requisitionId = 0;

  // Reads "id" and "requisition" (labIdentifier), "accession_barcode" (text
  // form, "" when missing), "tube_color" ("SST"), "status" ("pending"), the
  // three "*_index" values (a JSON number truncated towards zero, 0 when
  // missing or null) and "is_rejected" (true only for the JSON true). Other
  // keys of the server's tube are not kept. Throws FormatError when `json` is not an
  // object or an index is anything but a number (a text included).
  static SpecimenTube fromJson(const Json& json);

  bool operator==(const SpecimenTube&) const = default;
};

// The elements of a list reply: a JSON array, or an object whose "results"
// is one (a missing or null "results" gives none). Throws FormatError for
// any other shape.
std::vector<Json> labListItems(const Json& body);

// An identifier of a laboratory record: a JSON integer as it is; any other
// value's text form read as a decimal integer ("17" gives 17; "17a" and
// 17.0 give 0); 0 when missing, null or unreadable.
qint64 labIdentifier(const Json& object, std::string_view key);

// `body` when it is a JSON object; throws FormatError otherwise.
const Json& labReplyObject(const Json& body);

// A flag of a laboratory record: true only for the JSON true (1, "true" and
// a missing key are false), as SpecimenTube reads "is_rejected".
bool labFlag(const Json& object, std::string_view key);

// An instant of a laboratory record, read from its ISO-8601 text (with or
// without an offset or "Z"; without one it is local time); nullopt when the
// key is missing, not a text or not a readable instant.
std::optional<QDateTime> labInstant(const Json& object, std::string_view key);

}  // namespace hc
