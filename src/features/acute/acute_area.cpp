#include "features/acute/acute_area.h"

namespace hc {

void registerAcuteRepositories(ServiceLocator& /*locator*/) {}

void registerAcute(const FeatureRegistries& /*registries*/) {}

}  // namespace hc
