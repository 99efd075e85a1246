#pragma once
// The patient area: the patient portal: the patient's dashboard, booking and
// health record.
//
// Other areas it may use (their data/ and state/ only; areas.cmake): practice.
// Everything else between areas goes through the shell's registries.
//
// The composition root (src/app/feature_areas.cpp) calls both functions once:
// the repositories while the services are registered, the rest before the
// first router is built.

namespace hc {

struct FeatureRegistries;
class ServiceLocator;

// Registers the area's repositories in the service locator (lazy singletons).
void registerPatientRepositories(ServiceLocator& locator);

// Adds the area's screens, dialogs, openers and home figures to the shell's
// registries.
void registerPatient(const FeatureRegistries& registries);

}  // namespace hc
