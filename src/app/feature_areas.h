#pragma once
// Every feature area's registration, called by the composition root.

namespace hc {

struct FeatureRegistries;
class ServiceLocator;

// Each area's register<Area>Repositories, in the order of the area map.
void registerFeatureAreaRepositories(ServiceLocator& locator);

// Each area's register<Area>: screens, dialogs, openers and home figures.
// Once per set of registries (an entry added twice throws StateError).
void registerFeatureAreas(const FeatureRegistries& registries);

}  // namespace hc
