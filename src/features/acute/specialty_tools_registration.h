#pragma once
// The specialty tools of the consultation that the quick-action hub and the
// specialty screens open: the decision-support calculators and informed
// consent. Called from acute_area.cpp.

namespace hc {

struct FeatureRegistries;

// The dialogs "CdsCalculatorsDialog" and "ConsentSignatureDialog".
void registerSpecialtyTools(const FeatureRegistries& registries);

}  // namespace hc
