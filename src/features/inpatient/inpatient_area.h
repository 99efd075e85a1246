#pragma once
// The inpatient area: inpatient wards and nursing: admissions, the bed board
// and ward map, transfers and discharge, the inpatient chart, the nursing
// station and the hospital's infrastructure, staff, command centre and
// housekeeping.
//
// Other areas it may use (their data/ and state/ only; areas.cmake): reception,
// finance. Everything else between areas goes through the shell's registries.
//
// The composition root (src/app/feature_areas.cpp) calls both functions once:
// the repositories while the services are registered, the rest before the
// first router is built.

namespace hc {

struct FeatureRegistries;
class ServiceLocator;

// Registers the area's repositories in the service locator (lazy singletons).
void registerInpatientRepositories(ServiceLocator& locator);

// Adds the area's screens, dialogs, openers and home figures to the shell's
// registries.
void registerInpatient(const FeatureRegistries& registries);

}  // namespace hc
