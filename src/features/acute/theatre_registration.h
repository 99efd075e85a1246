#pragma once
// The theatre part of the acute area: the theatre board, the surgical cases,
// the operative report, and the surgery milestone and implant sheets of the
// quick-action hub. Called from acute_area.cpp.

namespace hc {

struct FeatureRegistries;
class ServiceLocator;

// SurgeryRepository over the locator's ApiClient (lazy singleton).
void registerTheatreRepositories(ServiceLocator& locator);

// "OtBoardScreen", "SurgicalCasesScreen", "OperativeReportScreen", and the dialogs
// "SurgeryMilestonesDialog" and "ImplantLogDialog".
void registerTheatre(const FeatureRegistries& registries);

}  // namespace hc
