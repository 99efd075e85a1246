#include "features/acute/acute_area.h"

#include "features/acute/theatre_registration.h"

namespace hc {

void registerAcuteRepositories(ServiceLocator& locator) {
  registerTheatreRepositories(locator);
}

void registerAcute(const FeatureRegistries& registries) {
  registerTheatre(registries);
}

}  // namespace hc
