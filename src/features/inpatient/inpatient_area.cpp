#include "features/inpatient/inpatient_area.h"

namespace hc {

void registerInpatientRepositories(ServiceLocator& /*locator*/) {}

void registerInpatient(const FeatureRegistries& /*registries*/) {}

}  // namespace hc
