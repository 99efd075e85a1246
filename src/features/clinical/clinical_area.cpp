#include "features/clinical/clinical_area.h"

#include "features/clinical/result_reviews_registration.h"
#include "shell/feature_registries.h"

namespace hc {

void registerClinicalRepositories(ServiceLocator& locator) {
  registerResultReviewRepository(locator);
}

void registerClinical(const FeatureRegistries& registries) {
  registerResultReviewScreens(registries.screens);
}

}  // namespace hc
