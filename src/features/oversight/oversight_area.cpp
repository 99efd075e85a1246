#include "features/oversight/oversight_area.h"

namespace hc {

void registerOversightRepositories(ServiceLocator& /*locator*/) {}

void registerOversight(const FeatureRegistries& /*registries*/) {}

}  // namespace hc
