/*
 * Registers the demos of the feature areas on one server in a fixed order; inpatient precedes
 * acute because it returns the ward admission that acute takes.
 */
#include "areas/areas.h"

namespace hc::devserver {

void addAreaDemos(DevServer& server) {
  addPracticeDemo(server);
  addReceptionDemo(server);
  addFinanceDemo(server);
  const AdmitToWard admitToWard = addInpatientDemo(server);
  addAcuteDemo(server, admitToWard);
  addClinicalDemo(server);
  addPartnersDemo(server);
  addLabDemo(server);
  addLabServicesDemo(server);
  addPharmacyDemo(server);
  addImagingDemo(server);
  addPublicDemo(server);
  addPatientDemo(server);
  addTelemedicineDemo(server);
  addOversightDemo(server);
  addSupportDemo(server);
}

}  // namespace hc::devserver
