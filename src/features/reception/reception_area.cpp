#include "features/reception/reception_area.h"

namespace hc {

void registerReceptionRepositories(ServiceLocator& /*locator*/) {}

void registerReception(const FeatureRegistries& /*registries*/) {}

}  // namespace hc
