#include "features/lab/lab_area.h"

namespace hc {

void registerLabRepositories(ServiceLocator& /*locator*/) {}

void registerLab(const FeatureRegistries& /*registries*/) {}

}  // namespace hc
