#pragma once
// The lab area: the laboratory core: accession and tubes, worklists, result
// entry and validation, analyzer links, quality control, microbiology and the
// blood bank.
//
// Other areas it may use (their data/ and state/ only; areas.cmake): partners.
// Everything else between areas goes through the shell's registries.
//
// The composition root (src/app/feature_areas.cpp) calls both functions once:
// the repositories while the services are registered, the rest before the
// first router is built.

namespace hc {

struct FeatureRegistries;
class ServiceLocator;

// Registers the area's repositories in the service locator (lazy
// singletons): AccessionRepository, LisReportRepository, LabApiRepository,
// BloodBankRepository, LisServicesRepository and MicrobiologyRepository over
// the locator's ApiClient, and LisRepository over the ApiClient and the
// shell's LisQuickOperations.
void registerLabRepositories(ServiceLocator& locator);

// Adds the area's screens, dialogs and openers to the shell's registries:
// - the screen "AccessionScreen" (route "/lis/accession"), each with a new
//   AccessionController over the locator's AccessionRepository, closed with
//   the screen;
// - the screen "LisDossierScreen" (route "/lis/dossier/:id"), each with a
//   new LisWorkbenchController whose first load starts at once (none for an
//   id below 1), closed with the screen;
// - the screen "CumulativeReportScreen" (route "/lis/report/:id") over the
//   locator's LisReportRepository;
// - the screens "QcScreen" (route "/lis/qc") and "AnalyzerScreen" (route
//   "/lis/analyzers") over the locator's LabApiRepository;
// - the screens "BloodBankScreen" ("/lis/blood-bank"), "BloodDonorScreen"
//   ("/lis/blood-donors", its donor identifiers from appClock()),
//   "MicrobiologyScreen" ("/lis/microbiology") and "WhonetIncubationScreen"
//   ("/lis/whonet-incubation") over the locator's repositories;
// - the screen "LabReportViewerScreen" (route "/lab/viewer") for the route's
//   extra value ("reportUrl"), through createReportView();
// - the dialogs "KirbyBauerSheet", "EmergencyBloodReleaseDialog",
//   "RejectSpecimenSheet", "DilutionDialog" and "TubeLabelReprintSheet";
// - the dialog factory "LabPartnerDashboard": the laboratory roles' body of
//   the partner workspace (LabPartnerDashboard over partnerPortal()), which
//   the workspace embeds without linking this area;
// - the openers the quick-action hub runs: "openKirbyBauerSheet",
//   "openEmergencyBloodReleaseDialog", "openRejectSpecimenSheet",
//   "openDilutionDialog" and "openTubeLabelReprintSheet". An opener given no
//   identifier of its own kind ("cultureId", "specimenId", "resultId"; the
//   hub knows only its page's "requisition") opens nothing and says why.
void registerLab(const FeatureRegistries& registries);

}  // namespace hc
