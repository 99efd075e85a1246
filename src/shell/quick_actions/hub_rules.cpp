/*
 * Pure decisions on a path, a role and a facility type, with no state of their own. The tests run
 * from the top and the first match wins, so their order is part of the rule.
 */
#include "shell/quick_actions/hub_rules.h"

#include "shell/navigation/auth_redirect.h"
#include "shell/navigation/route_state.h"

namespace hc {

std::optional<qint64> patientIdFromLocation(const QString& path) {
  const QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
  if (segments.isEmpty()) return std::nullopt;
  // "/hospital/inpatient/57/" gives 57; a path ending in a word gives nullopt even when a number
  // stands earlier in it.
  return parseRouteInteger(segments.last());
}

bool isHospitalOperator(const QString& facilityType, const QString& role) {
  if (facilityType == u"hospital") return true;
  const QString key = normalizeRole(role);
  return key == u"HOSPITAL_ADMIN" || key == u"IPD_MANAGER" || key == u"NURSE";
}

bool isHospitalOperator(const ShellUser& user) {
  return isHospitalOperator(user.facilityType, user.role);
}

HubArea hubAreaFor(const QString& path, const QString& role) {
  if (path.startsWith(u"/finance") || path.contains(u"/rcm") || path.contains(u"/pos")) {
    return HubArea::finance;
  }
  if (path.startsWith(u"/doctor") || path.contains(u"/workspace")) return HubArea::doctor;
  if (path.startsWith(u"/reception")) return HubArea::reception;
  if (path.startsWith(u"/hospital") || path.startsWith(u"/ipd")) return HubArea::hospital;
  if (path.startsWith(u"/lis")) return HubArea::laboratory;
  // A PHARMACY user on "/lis/42" has already been given laboratory; the role decides once the path
  // tests above have failed.
  if (normalizeRole(role) == u"PHARMACY" || path.contains(u"/pharmacy")) return HubArea::pharmacy;
  return HubArea::none;
}

}  // namespace hc
