#pragma once
// The demo endpoints and records of the feature areas: one file per area
// (areas/<area>.cpp) with one function, which the development server calls
// once when it starts. An area adds its endpoints there with
// DevServer::serve or serveSignedIn and keeps its demo records in the file.
// A write queued offline reaches the same handler through "sync/push/" (the
// push names the write's endpoint and method), so no area reads pushed bodies.

#include "support/loopback_server.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace hc::devserver {

class DevServer;

// A public catalogue list's answer (public.cpp) for `kind` ("medication",
// "diagnosis", "procedure", "lab", "radiology", "instrument", "device"): the
// plain list `rows` when the request sends no "page"; else the paged form
// {"results", "has_more"} over `rows` with their public fields and the
// public-only entries, filtered by "q".
test::Reply catalogListReply(const std::string& kind, const test::ServerJson& rows,
                             const test::ReceivedRequest& request);
// The public entry `id` of a catalogue (its page's fields), none when unknown.
std::optional<test::ServerJson> publicCatalogEntry(const std::string& kind, long long id);

// A patient admitted to a ward bed of the inpatient demo from another area
// (the emergency room), so that the bed shows the patient on the ward map.
struct WardAdmission {
  long long bedId = 0;
  std::string patientId;
  std::string patientName;
  std::string reason;
};
// Admits as the ward's own admission does: the refusal's message when the
// bed is missing or not free, else none.
using AdmitToWard = std::function<std::optional<QString>(const WardAdmission&)>;

void addPracticeDemo(DevServer& server);
// The sick-leave certificate and the visit summary (areas/practice_documents.cpp),
// called by addPracticeDemo.
void addPracticeDocumentsDemo(DevServer& server);
void addReceptionDemo(DevServer& server);
void addFinanceDemo(DevServer& server);
// The general ledger and the statements of finance (areas/finance_ledger.cpp),
// called by addFinanceDemo.
void addFinanceLedgerDemo(DevServer& server);
// The finance area's price list and claims (finance_pricing.cpp), called by addFinanceDemo.
void addFinancePricingDemo(DevServer& server);
// Answers the admission to a ward bed that other areas' demos use.
AdmitToWard addInpatientDemo(DevServer& server);
// Emergency admissions take their bed through `admitToWard`.
void addAcuteDemo(DevServer& server, const AdmitToWard& admitToWard);
// The theatre of the acute area (areas/acute_theatre.cpp), called by addAcuteDemo.
void addAcuteTheatreDemo(DevServer& server);
// Specialty care of the acute area (areas/acute_specialty_care.cpp), called by addAcuteDemo.
void addAcuteSpecialtyCareDemo(DevServer& server);
// The ICU flowsheet and the labour partogram (areas/acute_icu_labour.cpp), called by addAcuteDemo.
void addAcuteIcuLabourDemo(DevServer& server);
// The calculators and informed consent (areas/acute_specialty_tools.cpp), called by addAcuteDemo.
void addAcuteSpecialtyToolsDemo(DevServer& server);
void addClinicalDemo(DevServer& server);
void addPartnersDemo(DevServer& server);
// Turnkey provisioning of the partners area (areas/partners_turnkey.cpp),
// called by addPartnersDemo.
void addPartnersTurnkeyDemo(DevServer& server);
// The distributor's command board of the partners area
// (areas/partners_distributor.cpp), called by addPartnersDemo.
void addPartnersDistributorDemo(DevServer& server);
// The supervisor matrix of the partners area (areas/partners_supervisor.cpp),
// called by addPartnersDemo.
void addPartnersSupervisorDemo(DevServer& server);
void addLabDemo(DevServer& server);
void addLabServicesDemo(DevServer& server);
void addPharmacyDemo(DevServer& server);
void addImagingDemo(DevServer& server);
void addPublicDemo(DevServer& server);
void addPatientDemo(DevServer& server);
void addTelemedicineDemo(DevServer& server);
void addOversightDemo(DevServer& server);
void addSupportDemo(DevServer& server);

// Every area's function, in the order of the area map.
void addAreaDemos(DevServer& server);

}  // namespace hc::devserver
