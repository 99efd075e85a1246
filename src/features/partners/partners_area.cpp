#include "features/partners/partners_area.h"

namespace hc {

void registerPartnersRepositories(ServiceLocator& /*locator*/) {}

void registerPartners(const FeatureRegistries& /*registries*/) {}

}  // namespace hc
