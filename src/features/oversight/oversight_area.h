#pragma once
// The oversight area: the health authority's dashboard and audit logs.
//
// It uses no other area (areas.cmake). Everything else between areas goes
// through the shell's registries.
//
// The composition root (src/app/feature_areas.cpp) calls both functions once:
// the repositories while the services are registered, the rest before the
// first router is built.

namespace hc {

struct FeatureRegistries;
class ServiceLocator;

// Registers the area's repositories in the service locator (lazy singletons).
void registerOversightRepositories(ServiceLocator& locator);

// Adds the area's screens, dialogs, openers and home figures to the shell's
// registries.
void registerOversight(const FeatureRegistries& registries);

}  // namespace hc
