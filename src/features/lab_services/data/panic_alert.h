#pragma once
// One critical (panic) value alert as the server sends it.
//
// An alert is resolved once its read-back is confirmed (the JSON true) and
// the server recorded when it was resolved; every other alert is pending.

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace hc {

struct PanicAlert {
  qint64 id = 0;
  QString analyteName = QStringLiteral("Analyte");
  QString patientName = QStringLiteral("Patient");
  QString valueDisplay;
  QString notifiedClinicianName;
  bool readBackConfirmed = false;
  // None when the server sent no readable instant.
  std::optional<QDateTime> alertedAt;
  std::optional<QDateTime> resolvedAt;
  std::optional<QString> resolvedByTechName;

  bool isResolved() const { return readBackConfirmed && resolvedAt.has_value(); }

  // "id" (labIdentifier), the texts in their text form with the defaults
  // above, "read_back_confirmed" (labFlag), the two instants (labInstant).
  // Throws FormatError when `json` is no object.
  static PanicAlert fromJson(const Json& json);

  bool operator==(const PanicAlert&) const = default;
};

// "HH:mm • yyyy-MM-dd" of the alert's instant in local time; "--" without one.
QString panicAlertedText(const PanicAlert& alert);

// "lis/critical-alerts/<id>/resolve/", the id through pathSegment.
QString panicAlertResolvePath(qint64 alertId);

}  // namespace hc
