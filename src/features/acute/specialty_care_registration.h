#pragma once
// The specialty care screens of the acute area: the specialty examination
// panel of the consultation, cure certificates and care protocols. Called
// from acute_area.cpp.

namespace hc {

struct FeatureRegistries;

// The screens "CureCertificatesScreen" and "CareProtocolsScreen" and the
// dialog "SpecialtyAssessmentPanel" ({"visitId"}).
void registerSpecialtyCare(const FeatureRegistries& registries);

}  // namespace hc
