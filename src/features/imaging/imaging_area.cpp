#include "features/imaging/imaging_area.h"

namespace hc {

void registerImagingRepositories(ServiceLocator& /*locator*/) {}

void registerImaging(const FeatureRegistries& /*registries*/) {}

}  // namespace hc
