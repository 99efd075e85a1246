/*
 * Reads quality incidents from the server, offers the phases a new report can name and builds that
 * report's body. The value of an IncidentPhase is what nonConformanceBody expects as its phase,
 * while the label is for display. The body has no id or incident number, though a report read back
 * has fields for both.
 */
#include "features/lab_services/data/non_conformance_report.h"

#include "core/errors.h"
#include "features/lab/data/specimen_tube.h"

namespace hc {

using namespace Qt::StringLiterals;

NonConformanceReport NonConformanceReport::fromJson(const Json& json) {
  if (!json.is_object()) throw FormatError("a quality incident is not a JSON object");
  NonConformanceReport report;
  report.id = labIdentifier(json, "id");
  report.incidentNumber = textOr(json, "incident_number");
  report.incidentTypeDisplay = textOr(json, "incident_type_display", report.incidentTypeDisplay);
  report.description = textOr(json, "description");
  report.immediateActionTaken = textOr(json, "immediate_action_taken");
  report.requiresCapa = labFlag(json, "requires_capa");
  return report;
}

const std::vector<IncidentPhase>& incidentPhases() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers.
  static const std::vector<IncidentPhase> phases{
      {u"pre_analytical"_s, u"ما قبل التحليل (Pre-Analytical / Sample Integrity)"_s},
      {u"analytical"_s, u"أثناء التحليل (Analytical / QC Failure)"_s},
      {u"post_analytical"_s, u"ما بعد التحليل (Post-Analytical / Clerical)"_s},
      {u"equipment"_s, u"عطل جهاز (Equipment Breakdown)"_s},
  };
  return phases;
}

QString incidentTitle(const NonConformanceReport& report) {
  // A number of "1234567890" with the type "Analytical" gives "Analytical (12345678)"; a shorter
  // number is shown whole.
  return report.incidentTypeDisplay + u" ("_s + report.incidentNumber.left(8) + u')';
}

// The two free texts are trimmed, but the phase goes out exactly as passed and is not checked
// against incidentPhases.
Json nonConformanceBody(const QString& phase, const QString& description,
                        const QString& immediateAction, bool requiresCapa) {
  return Json{{"incident_type", toStd(phase)},
              {"description", toStd(description.trimmed())},
              {"immediate_action_taken", toStd(immediateAction.trimmed())},
              {"requires_capa", requiresCapa}};
}

}  // namespace hc
