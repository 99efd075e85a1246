#pragma once
// One cold-chain or environmental sensor of the laboratory as the server
// sends it, with the server's breach verdict.
//
// A reading the server did not send stays missing: the screen shows "--"
// rather than a temperature of 0 or a time that is only when the list was
// read.

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace hc {

struct EnvironmentalSensor {
  qint64 id = 0;
  QString sensorIdentifier;
  QString sensorLocation;
  // None when missing or unreadable.
  std::optional<double> recordedTemperatureCelsius;
  bool isThresholdBreached = false;
  std::optional<QDateTime> timestamp;

  // "id" (labIdentifier), the texts in their text form ("" when missing or
  // null), the temperature from a number or a numeric text,
  // "is_threshold_breached" (labFlag), "timestamp" (labInstant). Throws
  // FormatError when `json` is no object.
  static EnvironmentalSensor fromJson(const Json& json);

  bool operator==(const EnvironmentalSensor&) const = default;
};

// "4.0°C", "3.5°C"; "--" without a reading.
QString sensorTemperatureText(const EnvironmentalSensor& sensor);
// The reading's time of day, "HH:mm", in the machine's local time; "--"
// without one.
QString sensorTimeText(const EnvironmentalSensor& sensor);

// {"sensor_identifier" and "sensor_location" trimmed, "temperature" and
// "humidity" as numbers}: the typed texts read as decimal numbers (blanks
// around allowed), 4 and 40 when they do not read.
Json telemetryBody(const QString& identifier, const QString& location, const QString& temperature,
                   const QString& humidity);

}  // namespace hc
