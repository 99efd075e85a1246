/*
 * Reads pathology cases, filters them by a search text and builds the path that signs one out.
 */
#include "features/lab_services/data/pathology_case.h"

#include "core/errors.h"
#include "core/network/path_segment.h"
#include "features/lab/data/specimen_tube.h"

namespace hc {

using namespace Qt::StringLiterals;

PathologyCase PathologyCase::fromJson(const Json& json) {
  if (!json.is_object()) throw FormatError("a pathology case is not a JSON object");
  PathologyCase c;
  c.id = labIdentifier(json, "id");
  c.caseNumber = textOr(json, "case_number");
  c.clinicalHistory = textOr(json, "clinical_history");
  c.preopDiagnosis = textOr(json, "preop_diagnosis");
  c.grossDescription = textOr(json, "gross_description");
  c.finalDiagnosis = textOr(json, "final_diagnosis");
  // The name and the sign-out instant are optional, unlike the texts above, so their absence stays
  // distinct from an empty value.
  c.pathologistName = optionalText(json, "pathologist_name");
  c.signedOutAt = labInstant(json, "signed_out_at");
  return c;
}

bool pathologyCaseMatches(const PathologyCase& pathologyCase, const QString& query) {
  const QString needle = query.trimmed().toLower();
  // A blank query matches every case, so an empty search box filters nothing out.
  if (needle.isEmpty()) return true;
  // Both sides are lower-cased, so " BX" finds "bx-12". One matching field is enough; the gross
  // description and final diagnosis are not searched.
  return pathologyCase.caseNumber.toLower().contains(needle) ||
         pathologyCase.preopDiagnosis.toLower().contains(needle) ||
         pathologyCase.clinicalHistory.toLower().contains(needle);
}

QString pathologySignOutPath(qint64 caseId) {
  return u"lis/pathology/cases/"_s + pathSegment(QString::number(caseId)) + u"/sign-out/"_s;
}

}  // namespace hc
