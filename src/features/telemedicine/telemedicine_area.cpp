#include "features/telemedicine/telemedicine_area.h"

namespace hc {

void registerTelemedicineRepositories(ServiceLocator& /*locator*/) {}

void registerTelemedicine(const FeatureRegistries& /*registries*/) {}

}  // namespace hc
