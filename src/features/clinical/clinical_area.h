#pragma once
// The clinical area: the clinical workspace and orders: consultations,
// diagnosis search, the order composer with drug-safety checks, order sets,
// macros, procedure reports, referrals, result reviews and calculators.
//
// Other areas it may use (their data/ and state/ only; areas.cmake): practice,
// the data/ of acute. Everything else between areas goes through the shell's
// registries.
//
// The composition root (src/app/feature_areas.cpp) calls both functions once:
// the repositories while the services are registered, the rest before the
// first router is built.

namespace hc {

struct FeatureRegistries;
class ServiceLocator;

// Registers the area's repositories in the service locator (lazy singletons).
void registerClinicalRepositories(ServiceLocator& locator);

// Adds the area's screens, dialogs, openers and home figures to the shell's
// registries.
void registerClinical(const FeatureRegistries& registries);

}  // namespace hc
