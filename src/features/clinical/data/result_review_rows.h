#pragma once
// What the review cards show of one row of a result review page: the reading
// rules of both kinds in one place, so the screens only lay them out.
//
// Every key may be missing; a missing or null value reads as empty text unless
// a default is given. Values that are not texts are read in their text form
// (a number result 5.4 as "5.4").

#include "core/json.h"

#include <QString>

#include <optional>

namespace hc {

// A laboratory result.
struct LabReviewRow {
  std::optional<QString> patientName;  // none: the screen shows its own default
  QString serviceName;                 // "Laboratory Test" when absent
  bool isCompleted = false;            // "status" is exactly "completed"
  QString resultValue;                 // trimmed
  QString normalRange;                 // trimmed
  QString abnormalFlags;               // as received
  bool isAbnormal = false;             // the flags are not blank
  QString dateOrdered;                 // up to the first "T"
  QString patientPhone;                // as received; empty: no call button
  QString reportFile;                  // an http(s) address, trimmed; else empty

  bool operator==(const LabReviewRow&) const = default;
};

// A radiology order.
struct RadiologyReviewRow {
  QString id;                          // the order's identifier as text; empty when absent
  std::optional<QString> patientName;  // none: the screen shows its own default
  QString serviceName;                 // "Radiology" when absent
  bool isCompleted = false;            // "status" is exactly "completed"
  std::optional<QString> modality;     // upper-cased; none when absent (empty is kept)
  QString radiologistNotes;            // as received; empty when blank
  QString dateOrdered;                 // up to the first "T"
  QString patientPhone;                // as received; empty: no call button
  QString reportFile;                  // an http(s) address, trimmed; else empty

  bool operator==(const RadiologyReviewRow&) const = default;
};

LabReviewRow labReviewRowFromJson(const Json& row);
RadiologyReviewRow radiologyReviewRowFromJson(const Json& row);

// `text` up to its first "T" (the date of an ISO-8601 instant); the whole
// text when it has none.
QString datePartOf(const QString& text);

// `text` trimmed when it is an http or https address with a host; otherwise
// empty. Report addresses come from the server and are opened in a viewer:
// nothing else is handed on.
QString webAddressOrEmpty(const QString& text);

}  // namespace hc
