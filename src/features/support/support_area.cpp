#include "features/support/support_area.h"

namespace hc {

void registerSupportRepositories(ServiceLocator& /*locator*/) {}

void registerSupport(const FeatureRegistries& /*registries*/) {}

}  // namespace hc
