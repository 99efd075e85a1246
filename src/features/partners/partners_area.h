#pragma once
// The partners area: the partner network and provisioning: facility deployment,
// distributors and sub-distributors, the supervisor matrix, franchise branches,
// supplier procurement and the partner portal.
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
void registerPartnersRepositories(ServiceLocator& locator);

// Adds the area's screens, dialogs, openers and home figures to the shell's
// registries.
void registerPartners(const FeatureRegistries& registries);

}  // namespace hc
