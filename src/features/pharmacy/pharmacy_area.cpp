#include "features/pharmacy/pharmacy_area.h"

namespace hc {

void registerPharmacyRepositories(ServiceLocator& /*locator*/) {}

void registerPharmacy(const FeatureRegistries& /*registries*/) {}

}  // namespace hc
