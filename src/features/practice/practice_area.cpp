#include "features/practice/practice_area.h"

namespace hc {

void registerPracticeRepositories(ServiceLocator& /*locator*/) {}

void registerPractice(const FeatureRegistries& /*registries*/) {}

}  // namespace hc
