/*
 * Connects the result reviews to the application: one function registers how to build the
 * repository, the other maps two screen names to factories. Nothing is built here; the lambdas do
 * it when they are called.
 */
#include "features/clinical/result_reviews_registration.h"

#include "core/network/api_client.h"
#include "core/service_locator.h"
#include "features/clinical/data/result_review_repository.h"
#include "features/clinical/ui/lab_results_review_screen.h"
#include "features/clinical/ui/radiology_review_screen.h"
#include "shell/navigation/ui/screen_registry.h"

namespace hc {

void registerResultReviewRepository(ServiceLocator& locator) {
  // The lambda holds the locator by reference, so the locator must outlive it. ApiClient is looked
  // up inside, so it needs registering only before the lambda runs.
  locator.registerLazySingleton<ResultReviewRepository>(
      [&locator] { return std::make_shared<ResultReviewRepository>(locator.get<ApiClient>()); });
}

void registerResultReviewScreens(ScreenRegistry& screens) {
  screens.add(QStringLiteral("LabResultsReviewScreen"), [](const ScreenContext& context) {
    return new LabResultsReviewScreen(context.router);
  });
  screens.add(QStringLiteral("RadiologyReviewScreen"), [](const ScreenContext& context) {
    return new RadiologyReviewScreen(context.router);
  });
}

}  // namespace hc
