#include "features/lab_services/lab_services_area.h"

namespace hc {

void registerLabServicesRepositories(ServiceLocator& /*locator*/) {}

void registerLabServices(const FeatureRegistries& /*registries*/) {}

}  // namespace hc
