#include "features/public/public_area.h"

namespace hc {

void registerPublicRepositories(ServiceLocator& /*locator*/) {}

void registerPublic(const FeatureRegistries& /*registries*/) {}

}  // namespace hc
