#pragma once
// The statistical quality-control records the server sends: a control lot
// (a control material with its target mean and one standard deviation) and
// one control run measured on an analyzer, with the server's z score and
// Westgard verdict.
//
// Read-only: both are built from one element of a list reply and never
// written back. A fact the server left out stays absent (the run's value,
// z score and time), so a screen can show it as missing rather than as 0.0
// or as the time it was read.

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace hc {

struct QcLot {
  qint64 id = 0;  // labIdentifier
  QString name;
  QString lotNumber;
  QString analyteName;
  // The text form of "target_mean" and "standard_deviation_sd" read as a
  // decimal; 0.0 when missing or unreadable.
  double targetMean = 0.0;
  double sd = 0.0;

  // Reads "id", "name", "lot_number", "analyte_name", "target_mean" and
  // "standard_deviation_sd"; any other key is ignored. A non-object gives an
  // empty lot.
  static QcLot fromJson(const Json& json);

  bool operator==(const QcLot&) const = default;
};

struct QcRun {
  qint64 id = 0;  // labIdentifier
  std::optional<QString> analyzerName;
  // Absent when the server sent none or an unreadable value.
  std::optional<double> value;
  std::optional<double> zScore;
  QString westgardViolation;
  bool isRejected = false;  // only the JSON true
  // "run_at" read as ISO-8601 (with its own offset, local time without
  // one); absent when missing or unreadable.
  std::optional<QDateTime> runAt;
  std::optional<QString> techName;

  static QcRun fromJson(const Json& json);

  bool operator==(const QcRun&) const = default;
};

// A QC figure in its shortest decimal form that reads back the same, a whole
// number keeping one decimal ("100.0", "1.25"); "--" when absent.
QString qcFigureText(std::optional<double> value);

// A run's time in local time as "yyyy-MM-dd HH:mm" (16 characters); "--"
// when absent.
QString qcRunTimeText(const std::optional<QDateTime>& runAt);

// The Westgard verdict of one evaluated run.
struct QcVerdict {
  bool isRejected = false;    // only the JSON true
  QString westgardViolation;  // "" when absent
};

}  // namespace hc
