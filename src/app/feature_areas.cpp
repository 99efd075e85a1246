/*
 * Runs every area's own registration functions one after another, in two separate passes over the
 * same sixteen areas. The first pass hands each area the service locator and is called from
 * registerServices during bootstrap. The second hands each the registries for screens, dialogs and
 * home figures, and is called from startUserInterface once bootstrap has succeeded. Nothing is
 * caught here, so an exception from one area leaves the areas after it unregistered and goes on to
 * the caller.
 */
#include "app/feature_areas.h"

#include "features/acute/acute_area.h"
#include "features/clinical/clinical_area.h"
#include "features/finance/finance_area.h"
#include "features/imaging/imaging_area.h"
#include "features/inpatient/inpatient_area.h"
#include "features/lab/lab_area.h"
#include "features/lab_services/lab_services_area.h"
#include "features/oversight/oversight_area.h"
#include "features/partners/partners_area.h"
#include "features/patient/patient_area.h"
#include "features/pharmacy/pharmacy_area.h"
#include "features/practice/practice_area.h"
#include "features/public/public_area.h"
#include "features/reception/reception_area.h"
#include "features/support/support_area.h"
#include "features/telemedicine/telemedicine_area.h"

namespace hc {

// One line per area of src/features/areas.cmake, in its order.

void registerFeatureAreaRepositories(ServiceLocator& locator) {
  registerPracticeRepositories(locator);
  registerReceptionRepositories(locator);
  registerFinanceRepositories(locator);
  registerInpatientRepositories(locator);
  registerAcuteRepositories(locator);
  registerClinicalRepositories(locator);
  registerPartnersRepositories(locator);
  registerLabRepositories(locator);
  registerLabServicesRepositories(locator);
  registerPharmacyRepositories(locator);
  registerImagingRepositories(locator);
  registerPublicRepositories(locator);
  registerPatientRepositories(locator);
  registerTelemedicineRepositories(locator);
  registerOversightRepositories(locator);
  registerSupportRepositories(locator);
}

// The areas share the objects that the registries refer to, so entries must be unique across
// areas, not just within one. A new area needs its line in both functions.
void registerFeatureAreas(const FeatureRegistries& registries) {
  registerPractice(registries);
  registerReception(registries);
  registerFinance(registries);
  registerInpatient(registries);
  registerAcute(registries);
  registerClinical(registries);
  registerPartners(registries);
  registerLab(registries);
  registerLabServices(registries);
  registerPharmacy(registries);
  registerImaging(registries);
  registerPublic(registries);
  registerPatient(registries);
  registerTelemedicine(registries);
  registerOversight(registries);
  registerSupport(registries);
}

}  // namespace hc
