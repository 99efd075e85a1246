#pragma once
// The laboratory's quality incidents (non-conformance reports) as the server
// sends them, the phases a new report names, and its body.

#include "core/json.h"

#include <QString>

#include <vector>

namespace hc {

struct NonConformanceReport {
  qint64 id = 0;
  QString incidentNumber;
  QString incidentTypeDisplay = QStringLiteral("Analytical");
  QString description;
  QString immediateActionTaken;
  bool requiresCapa = false;

  // "id" (labIdentifier), the texts in their text form with the defaults
  // above (null counts as missing), "requires_capa" (labFlag). Throws
  // FormatError when `json` is no object.
  static NonConformanceReport fromJson(const Json& json);

  bool operator==(const NonConformanceReport&) const = default;
};

// A phase of the testing process; its label is the same in both languages.
struct IncidentPhase {
  QString value;
  QString label;
};
// "pre_analytical", "analytical", "post_analytical", "equipment".
const std::vector<IncidentPhase>& incidentPhases();

// "<type> (<number cut to 8 characters>)".
QString incidentTitle(const NonConformanceReport& report);

// {"incident_type", "description" and "immediate_action_taken" trimmed,
// "requires_capa"}.
Json nonConformanceBody(const QString& phase, const QString& description,
                        const QString& immediateAction, bool requiresCapa);

}  // namespace hc
