/*
 * Reads a sensor from a reply, formats its temperature and time for display, and builds the body
 * that submits a typed reading. The two directions treat a missing number differently. A received
 * temperature that does not read stays empty and shows as "--", while a typed one that does not
 * read is replaced by a fixed default before it is sent.
 */
#include "features/lab_services/data/environmental_sensor.h"

#include "core/errors.h"
#include "features/lab/data/specimen_tube.h"

#include <cmath>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

std::optional<double> telemetryNumber(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

EnvironmentalSensor EnvironmentalSensor::fromJson(const Json& json) {
  if (!json.is_object()) throw FormatError("a sensor is not a JSON object");
  EnvironmentalSensor sensor;
  sensor.id = labIdentifier(json, "id");
  sensor.sensorIdentifier = textOr(json, "sensor_identifier");
  sensor.sensorLocation = textOr(json, "sensor_location");
  const std::optional<double> temperature =
      readNumber(member(json, "recorded_temperature_celsius"));
  // A reading that is not finite is dropped here, so sensorTemperatureText shows "--" for it.
  if (temperature && std::isfinite(*temperature)) sensor.recordedTemperatureCelsius = temperature;
  sensor.isThresholdBreached = labFlag(json, "is_threshold_breached");
  sensor.timestamp = labInstant(json, "timestamp");
  return sensor;
}

QString sensorTemperatureText(const EnvironmentalSensor& sensor) {
  if (!sensor.recordedTemperatureCelsius) return u"--"_s;
  return fromStd(realText(*sensor.recordedTemperatureCelsius)) + u"°C"_s;
}

QString sensorTimeText(const EnvironmentalSensor& sensor) {
  if (!sensor.timestamp) return u"--"_s;
  return sensor.timestamp->toLocalTime().toString(u"HH:mm"_s);
}

Json telemetryBody(const QString& identifier, const QString& location, const QString& temperature,
                   const QString& humidity) {
  return Json{{"sensor_identifier", toStd(identifier.trimmed())},
              {"sensor_location", toStd(location.trimmed())},
              {"temperature", telemetryNumber(temperature).value_or(4.0)},
              {"humidity", telemetryNumber(humidity).value_or(40.0)}};
}

}  // namespace hc
