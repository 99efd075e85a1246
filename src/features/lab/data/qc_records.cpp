/*
 * Reads control lots and control runs out of single list elements and formats a run's figures and
 * time for display. Parsing is lenient: an unreadable value falls back to a default or stays
 * absent, and an element that is not an object gives an empty record. The formatters take those
 * optional values directly and show absence as "--".
 */
#include "features/lab/data/qc_records.h"

#include "features/lab/data/specimen_tube.h"

namespace hc {
namespace {

// A decimal from a number or its text form; none when absent or unreadable.
std::optional<double> qcDecimal(const Json& object, std::string_view key) {
  const Json& value = member(object, key);
  // A boolean is refused before readNumber sees it, so true can never turn into a figure.
  if (value.is_null() || value.is_boolean()) return std::nullopt;
  return readNumber(value);
}

bool qcTrue(const Json& object, std::string_view key) {
  const Json& value = member(object, key);
  return value.is_boolean() && value.get<bool>();
}

}  // namespace

QcLot QcLot::fromJson(const Json& json) {
  QcLot lot;
  if (!json.is_object()) return lot;
  lot.id = labIdentifier(json, "id");
  lot.name = textOr(json, "name");
  lot.lotNumber = textOr(json, "lot_number");
  lot.analyteName = textOr(json, "analyte_name");
  lot.targetMean = qcDecimal(json, "target_mean").value_or(0.0);
  lot.sd = qcDecimal(json, "standard_deviation_sd").value_or(0.0);
  return lot;
}

QcRun QcRun::fromJson(const Json& json) {
  QcRun run;
  if (!json.is_object()) return run;
  run.id = labIdentifier(json, "id");
  run.analyzerName = optionalText(json, "analyzer_name");
  run.value = qcDecimal(json, "value");
  run.zScore = qcDecimal(json, "z_score");
  run.westgardViolation = textOr(json, "westgard_violation");
  run.isRejected = qcTrue(json, "is_rejected");
  const Json& at = member(json, "run_at");
  if (at.is_string()) {
    // Only a valid time is stored. An invalid QDateTime inside the optional would count as
    // present, and qcRunTimeText would give an empty text instead of "--".
    const QDateTime parsed = QDateTime::fromString(textFormQ(at), Qt::ISODateWithMs);
    if (parsed.isValid()) run.runAt = parsed;
  }
  run.techName = optionalText(json, "tech_name");
  return run;
}

QString qcFigureText(std::optional<double> value) {
  if (!value) return QStringLiteral("--");
  return fromStd(realText(*value));
}

QString qcRunTimeText(const std::optional<QDateTime>& runAt) {
  if (!runAt) return QStringLiteral("--");
  // The date can shift with the zone: 22:30 UTC on 1 March shows as 01:30 on 2 March at UTC+3.
  return runAt->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

}  // namespace hc
