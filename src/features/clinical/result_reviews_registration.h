#pragma once
// The doctor's result reviews in the clinical area's registration: their
// repository in the service locator and their two screens in the screen
// registry ("LabResultsReviewScreen", "RadiologyReviewScreen").

namespace hc {

class ScreenRegistry;
class ServiceLocator;

void registerResultReviewRepository(ServiceLocator& locator);
void registerResultReviewScreens(ScreenRegistry& screens);

}  // namespace hc
