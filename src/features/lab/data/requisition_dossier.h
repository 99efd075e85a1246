#pragma once
// One requisition's analytical dossier as the workbench shows it: the
// patient, the ordering doctor and every result measured on its specimens,
// flattened into one list.
//
// Read only from the server's reply (RequisitionDossier::fromJson); the
// requisition dossier screen shows it and nothing writes it back.

#include "core/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct RequisitionResult {
  qint64 id = 0;
  QString analyteName = QStringLiteral("Analyte");
  QString analyteCode;
  QString unit;
  std::optional<QString> analyzerName;
  std::optional<double> numericValue;
  std::optional<QString> qualitativeValue;
  // The server's flag ("H", "LL", "D", "N" ...); none when the reply gave
  // none, which is no verdict at all (not "N").
  std::optional<QString> flag;
  QString flagDisplay = QStringLiteral("Normal");

  // Reads "id" (labIdentifier), "analyte_name", "analyte_code", "unit",
  // "analyzer_name", "numeric_value" (a JSON number or a numeric text; none
  // for "<5" and the like), "qualitative_value", "flag" and "flag_display";
  // a missing or null value gives the default. Throws FormatError when
  // `json` is not an object.
  static RequisitionResult fromJson(const Json& json);

  bool operator==(const RequisitionResult&) const = default;
};

struct RequisitionDossier {
  qint64 id = 0;
  QString requisitionNumber;
  QString status = QStringLiteral("ordered");
  QString priority = QStringLiteral("ROUTINE");
  QString patientName = QStringLiteral("Patient");
  QString patientPhone;
  QString doctorName = QStringLiteral("Physician");
  QString doctorSpecialty = QStringLiteral("General Practice");
  // Every specimen's results, in specimen order and then result order.
  std::vector<RequisitionResult> results;

  // Reads the reply object. A missing or null "patient" or
  // "ordering_doctor" counts as empty, a missing or null "specimens" as no
  // specimens. Each specimen must read as a SpecimenTube; a specimen
  // without a "results" list adds nothing. Throws FormatError when `json`
  // is not an object, "specimens" is neither a list nor null, or a
  // specimen or a result is not an object.
  static RequisitionDossier fromJson(const Json& json);

  bool operator==(const RequisitionDossier&) const = default;
};

// "HH" or "LL", exactly: a panic value (red frame, red value).
bool isCriticalFlag(const RequisitionResult& result);
// "H", "L", "D" or a critical flag, exactly: the result gets a frame.
bool isAbnormalFlag(const RequisitionResult& result);

}  // namespace hc
