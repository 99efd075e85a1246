/*
 * Builds one dossier from a nested reply by walking specimens and their results into a single flat
 * list, and classifies each result by its flag. Missing details fall back to the defaults of the
 * structs, but a wrong shape in the specimen tree throws, so a caller never receives a half-read
 * dossier.
 */
#include "features/lab/data/requisition_dossier.h"

#include "core/errors.h"
#include "features/lab/data/specimen_tube.h"

namespace hc {

using namespace Qt::StringLiterals;

RequisitionResult RequisitionResult::fromJson(const Json& json) {
  if (!json.is_object()) throw FormatError("a requisition result is not a JSON object");
  RequisitionResult result;
  result.id = labIdentifier(json, "id");
  result.analyteName = textOr(json, "analyte_name", result.analyteName);
  result.analyteCode = textOr(json, "analyte_code");
  result.unit = textOr(json, "unit");
  result.analyzerName = optionalText(json, "analyzer_name");
  result.numericValue = readNumber(member(json, "numeric_value"));
  result.qualitativeValue = optionalText(json, "qualitative_value");
  result.flag = optionalText(json, "flag");
  result.flagDisplay = textOr(json, "flag_display", result.flagDisplay);
  return result;
}

RequisitionDossier RequisitionDossier::fromJson(const Json& json) {
  if (!json.is_object()) throw FormatError("a requisition dossier is not a JSON object");
  RequisitionDossier dossier;
  dossier.id = labIdentifier(json, "id");
  dossier.requisitionNumber = textOr(json, "requisition_number");
  dossier.status = textOr(json, "status", dossier.status);
  dossier.priority = textOr(json, "priority", dossier.priority);
  // An absent patient needs no branch of its own: the reads below then fall back to the default
  // name and an empty phone. The doctor is handled the same way.
  const Json& patient = member(json, "patient");
  dossier.patientName = textOr(patient, "full_name", dossier.patientName);
  dossier.patientPhone = textOr(patient, "phone");
  const Json& doctor = member(json, "ordering_doctor");
  dossier.doctorName = textOr(doctor, "full_name", dossier.doctorName);
  dossier.doctorSpecialty = textOr(doctor, "specialty_display", dossier.doctorSpecialty);

  const Json& specimens = member(json, "specimens");
  // This return keeps the patient and doctor already read; only the results stay empty.
  if (specimens.is_null()) return dossier;
  if (!specimens.is_array()) throw FormatError("the dossier's specimens are not a list");
  for (const Json& specimen : specimens) {
    // Each specimen must be a readable tube, though the dossier keeps none.
    SpecimenTube::fromJson(specimen);
    const Json& results = member(specimen, "results");
    // A specimen whose results are missing or not a list is skipped, but it has already had to
    // pass the tube check. An element inside a list is held to more: one that is not an object
    // throws.
    if (!results.is_array()) continue;
    for (const Json& result : results) {
      dossier.results.push_back(RequisitionResult::fromJson(result));
    }
  }
  return dossier;
}

bool isCriticalFlag(const RequisitionResult& result) {
  // An absent flag equals no text, so it is neither critical nor abnormal. The comparison is
  // case-sensitive: "hh" does not match.
  return result.flag == u"HH"_s || result.flag == u"LL"_s;
}

bool isAbnormalFlag(const RequisitionResult& result) {
  return result.flag == u"H"_s || result.flag == u"L"_s || result.flag == u"D"_s ||
         isCriticalFlag(result);
}

}  // namespace hc
