#include "features/patient/patient_area.h"

namespace hc {

void registerPatientRepositories(ServiceLocator& /*locator*/) {}

void registerPatient(const FeatureRegistries& /*registries*/) {}

}  // namespace hc
