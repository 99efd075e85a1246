#pragma once
// The lab_services area: laboratory extended services: pathology, the test
// dictionary, panic alerts, environmental monitoring, quality management,
// staff, reagents, commissions, claim scrubbing, microscopy, centrifuges,
// trends and the biobank.
//
// Other areas it may use (their data/ and state/ only; areas.cmake): lab.
// Everything else between areas goes through the shell's registries.
//
// The composition root (src/app/feature_areas.cpp) calls both functions once:
// the repositories while the services are registered, the rest before the
// first router is built.

namespace hc {

struct FeatureRegistries;
class ServiceLocator;

// Registers the area's repositories in the service locator (lazy singletons).
void registerLabServicesRepositories(ServiceLocator& locator);

// Adds the area's screens, dialogs, openers and home figures to the shell's
// registries.
void registerLabServices(const FeatureRegistries& registries);

}  // namespace hc
