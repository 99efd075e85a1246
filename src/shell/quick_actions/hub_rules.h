#pragma once
// The rules of the quick-action hub: the record number of a path, the
// hospital operator test, and which area's set of tiles a path gets.

#include "shell/navigation/shell_session.h"

#include <QString>

#include <optional>

namespace hc {

// The record number that ends `path` (an appointment, admission, requisition,
// specimen, case or patient number, depending on the route): the path is
// split on "/", empty segments dropped, and the last one read as the route
// table reads numeric parameters (parseRouteInteger). nullopt when there is no
// segment or the last one is not a number.
std::optional<qint64> patientIdFromLocation(const QString& path);

// The facility type is exactly "hospital", or the role (normalised) is
// HOSPITAL_ADMIN, IPD_MANAGER or NURSE.
bool isHospitalOperator(const QString& facilityType, const QString& role);
bool isHospitalOperator(const ShellUser& user);

// The hub's areas, in the order they are tested.
enum class HubArea { finance, doctor, reception, hospital, laboratory, pharmacy, none };

// The first area that matches (plain, case-sensitive text tests on the path):
// finance ("/finance" prefix, or "/rcm" or "/pos" anywhere), doctor ("/doctor"
// prefix or "/workspace" anywhere), reception ("/reception" prefix), hospital
// ("/hospital" or "/ipd" prefix), laboratory ("/lis" prefix), pharmacy (role
// PHARMACY, or "/pharmacy" anywhere); none otherwise.
HubArea hubAreaFor(const QString& path, const QString& role);

}  // namespace hc
