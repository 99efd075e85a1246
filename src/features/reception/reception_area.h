#pragma once
// The reception area: reception and front desk: the reception dashboard,
// registration and insurance, the queue and its TV display, check-in vitals,
// visit booking, the point of sale, follow-ups and quick patient entry.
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
void registerReceptionRepositories(ServiceLocator& locator);

// Adds the area's screens, dialogs, openers and home figures to the shell's
// registries.
void registerReception(const FeatureRegistries& registries);

}  // namespace hc
