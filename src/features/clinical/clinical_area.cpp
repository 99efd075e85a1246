#include "features/clinical/clinical_area.h"

namespace hc {

void registerClinicalRepositories(ServiceLocator& /*locator*/) {}

void registerClinical(const FeatureRegistries& /*registries*/) {}

}  // namespace hc
