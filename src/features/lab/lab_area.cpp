/*
 * Connects the laboratory's repositories, screens and dialogs to the application's registries.
 * Repositories are registered as factories on a locator; screens and dialogs are registered under
 * text keys as builders that look their repositories up through serviceLocator() when they run.
 * That locator therefore has to hold the repositories before a builder is called. Openers form a
 * second route to the dialogs: they take a parent widget and, where a sheet needs a record, check
 * its identifier first.
 */
#include "features/lab/lab_area.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/network/api_client.h"
#include "core/service_locator.h"
#include "features/lab/data/accession_repository.h"
#include "features/lab/data/blood_bank_repository.h"
#include "features/lab/data/lab_api_repository.h"
#include "features/lab/data/lis_report_repository.h"
#include "features/lab/data/lis_repository.h"
#include "features/lab/data/lis_services_repository.h"
#include "features/lab/data/microbiology_repository.h"
#include "features/lab/ui/accession_screen.h"
#include "features/lab/ui/analyzer_screen.h"
#include "features/lab/ui/blood_bank_screen.h"
#include "features/lab/ui/blood_donor_screen.h"
#include "features/lab/ui/cumulative_report_screen.h"
#include "features/lab/ui/dilution_dialog.h"
#include "features/lab/ui/emergency_blood_release_dialog.h"
#include "features/lab/ui/kirby_bauer_sheet.h"
#include "features/lab/ui/lab_partner_dashboard.h"
#include "features/lab/ui/lab_report_viewer_screen.h"
#include "features/lab/ui/lis_dossier_screen.h"
#include "features/lab/ui/microbiology_screen.h"
#include "features/lab/ui/qc_screen.h"
#include "features/lab/ui/reject_specimen_sheet.h"
#include "features/lab/ui/tube_label_reprint_sheet.h"
#include "features/lab/ui/whonet_incubation_screen.h"
#include "shell/feature_registries.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/lis_quick_operations.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/quick_actions/ui/feature_openers.h"

namespace hc {

using namespace Qt::StringLiterals;

// Each factory captures the locator by reference, so the locator must outlive its factories.
// ApiClient is looked up inside the factory, which means it has to be registered by the time that
// factory runs, not when this function is called.
void registerLabRepositories(ServiceLocator& locator) {
  locator.registerLazySingleton<AccessionRepository>(
      [&locator] { return std::make_shared<AccessionRepository>(locator.get<ApiClient>()); });
  locator.registerLazySingleton<LisReportRepository>(
      [&locator] { return std::make_shared<LisReportRepository>(locator.get<ApiClient>()); });
  locator.registerLazySingleton<LabApiRepository>(
      [&locator] { return std::make_shared<LabApiRepository>(locator.get<ApiClient>()); });
  locator.registerLazySingleton<BloodBankRepository>(
      [&locator] { return std::make_shared<BloodBankRepository>(locator.get<ApiClient>()); });
  locator.registerLazySingleton<LisServicesRepository>(
      [&locator] { return std::make_shared<LisServicesRepository>(locator.get<ApiClient>()); });
  locator.registerLazySingleton<MicrobiologyRepository>(
      [&locator] { return std::make_shared<MicrobiologyRepository>(locator.get<ApiClient>()); });
  // This factory needs LisQuickOperations as well as ApiClient. Neither is registered here, so
  // both must come from elsewhere before LisRepository is first built.
  locator.registerLazySingleton<LisRepository>([&locator] {
    return std::make_shared<LisRepository>(locator.get<ApiClient>(),
                                           locator.get<LisQuickOperations>());
  });
}

namespace {

// Every builder returns a plain new widget without a parent, so whoever calls it must take
// ownership. The key is the name a route has to use, and changing one here breaks the routes that
// name it. Builders use the context during the call and pass on only the address of its router,
// which must therefore outlive the screen.
void registerLabScreens(ScreenRegistry& registry) {
  // Each opening gets a controller of its own, owned by the screen, while the repository behind it
  // comes from the locator.
  registry.add(u"AccessionScreen"_s, [](const ScreenContext& context) -> QWidget* {
    return new AccessionScreen(
        std::make_unique<AccessionController>(serviceLocator().get<AccessionRepository>()),
        &context.router);
  });
  // The route reads "id" (0 when it is not a number) and starts the first
  // load at once; an id below 1 names no requisition and loads nothing.
  registry.add(u"LisDossierScreen"_s, [](const ScreenContext& context) -> QWidget* {
    const qint64 id = context.arguments().integer(u"id"_s);
    auto controller =
        std::make_unique<LisWorkbenchController>(serviceLocator().get<LisReportRepository>());
    // The load has to start before the move in the next statement, which leaves this pointer null.
    // Moving the unique_ptr does not move the controller itself, so the running load still works
    // on the same object that the screen now owns.
    if (id >= 1) fireAndForget(controller->loadDossier(id));
    return new LisDossierScreen(std::move(controller), id, serviceLocator().get<LisRepository>(),
                                &context.router);
  });
  // No load is started here, and the identifier goes to the screen as read, without the lower
  // bound the dossier route applies before loading.
  registry.add(u"CumulativeReportScreen"_s, [](const ScreenContext& context) -> QWidget* {
    return new CumulativeReportScreen(context.arguments().integer(u"id"_s),
                                      serviceLocator().get<LisReportRepository>(), &context.router);
  });
  registry.add(u"AnalyzerScreen"_s, [](const ScreenContext& context) -> QWidget* {
    return new AnalyzerScreen(serviceLocator().get<LabApiRepository>(), &context.router);
  });
  // The report's address is the route's extra value ("" without one).
  registry.add(u"LabReportViewerScreen"_s, [](const ScreenContext& context) -> QWidget* {
    return new LabReportViewerScreen(context.arguments().text(u"reportUrl"_s), &context.router);
  });
  registry.add(u"BloodBankScreen"_s, [](const ScreenContext& context) -> QWidget* {
    return new BloodBankScreen(serviceLocator().get<BloodBankRepository>(), &context.router);
  });
  // This is the one builder here that also passes a clock. It uses the same LisServicesRepository
  // registration as the WHONET screen below, so a change to that repository touches both.
  registry.add(u"BloodDonorScreen"_s, [](const ScreenContext& context) -> QWidget* {
    return new BloodDonorScreen(serviceLocator().get<LisServicesRepository>(), appClock(),
                                &context.router);
  });
  registry.add(u"MicrobiologyScreen"_s, [](const ScreenContext& context) -> QWidget* {
    return new MicrobiologyScreen(serviceLocator().get<MicrobiologyRepository>(), &context.router);
  });
  registry.add(u"WhonetIncubationScreen"_s, [](const ScreenContext& context) -> QWidget* {
    return new WhonetIncubationScreen(serviceLocator().get<LisServicesRepository>(),
                                      &context.router);
  });
  registry.add(u"QcScreen"_s, [](const ScreenContext& context) -> QWidget* {
    return new QcScreen(serviceLocator().get<LabApiRepository>(), &context.router);
  });
}

// Two kinds of entry are added. A dialog entry builds the widget from its arguments and returns
// it; an opener entry receives a widget as context and calls the function that opens the dialog.
// Both read the same argument keys, such as "specimenId", "label" and "arabic", so a renamed key
// has to change in both places and wherever the arguments are filled in.
void registerLabDialogs(FeatureDialogRegistry& registry) {
  // This lambda captures nothing and is copied into the builders. Capturing it by reference
  // instead would leave them with a dangling reference once this function returns.
  const auto lis = [] { return serviceLocator().get<LisRepository>(); };
  registry.addDialog(u"KirbyBauerSheet"_s, [lis](const DialogArguments& a) -> QWidget* {
    return new KirbyBauerSheet(lis(), a.integer(u"cultureId"_s), a.flag(u"arabic"_s));
  });
  registry.addDialog(u"EmergencyBloodReleaseDialog"_s, [lis](const DialogArguments& a) -> QWidget* {
    return new EmergencyBloodReleaseDialog(lis(), a.flag(u"arabic"_s));
  });
  // With specimenId 42, label "A-17" and arabic set, this builds the sheet for specimen 42 titled
  // by those same values. The identifier is passed as read; the check for it sits in the matching
  // opener.
  registry.addDialog(u"RejectSpecimenSheet"_s, [lis](const DialogArguments& a) -> QWidget* {
    return new RejectSpecimenSheet(lis(), a.integer(u"specimenId"_s), a.text(u"label"_s),
                                   a.flag(u"arabic"_s));
  });
  registry.addDialog(u"DilutionDialog"_s, [lis](const DialogArguments& a) -> QWidget* {
    return new DilutionDialog(lis(), a.integer(u"resultId"_s), a.text(u"label"_s),
                              a.flag(u"arabic"_s));
  });
  // The laboratory roles' body of the partner workspace, over partnerPortal().
  registry.addDialog(u"LabPartnerDashboard"_s,
                     [](const DialogArguments&) -> QWidget* { return buildLabPartnerDashboard(); });
  // Unlike the sheets above, this one works on AccessionRepository and reads no "arabic" flag.
  registry.addDialog(u"TubeLabelReprintSheet"_s, [](const DialogArguments& a) -> QWidget* {
    return new TubeLabelReprintSheet(serviceLocator().get<AccessionRepository>(),
                                     a.integer(u"specimenId"_s), a.text(u"label"_s));
  });

  // requireIdentifier receives the sheet's own text for a missing culture. When it yields no
  // identifier, the opener ends without opening anything. The other openers that need a record
  // follow the same pattern, each with its own key and text.
  registry.addOpener(u"openKirbyBauerSheet"_s, [](QWidget* context, const DialogArguments& a) {
    const auto culture = LisQuickDialog::requireIdentifier(context, a, u"cultureId"_s,
                                                           KirbyBauerSheet::noCultureText());
    if (culture) openKirbyBauerSheet(context, *culture, a.flag(u"arabic"_s));
  });
  // The release names no existing record, so there is no identifier to require and the dialog
  // opens directly.
  registry.addOpener(u"openEmergencyBloodReleaseDialog"_s,
                     [](QWidget* context, const DialogArguments& a) {
                       openEmergencyBloodReleaseDialog(context, a.flag(u"arabic"_s));
                     });
  registry.addOpener(u"openRejectSpecimenSheet"_s, [](QWidget* context, const DialogArguments& a) {
    const auto specimen = LisQuickDialog::requireIdentifier(context, a, u"specimenId"_s,
                                                            RejectSpecimenSheet::noSpecimenText());
    if (specimen)
      openRejectSpecimenSheet(context, *specimen, a.text(u"label"_s), a.flag(u"arabic"_s));
  });
  // The identifier here is that of a result, not of a specimen or culture, and must be supplied
  // under "resultId".
  registry.addOpener(u"openDilutionDialog"_s, [](QWidget* context, const DialogArguments& a) {
    const auto result = LisQuickDialog::requireIdentifier(context, a, u"resultId"_s,
                                                          DilutionDialog::noResultText());
    if (result) openDilutionDialog(context, *result, a.text(u"label"_s), a.flag(u"arabic"_s));
  });
  registry.addOpener(u"openTubeLabelReprintSheet"_s,
                     [](QWidget* context, const DialogArguments& a) {
                       const auto specimen = LisQuickDialog::requireIdentifier(
                           context, a, u"specimenId"_s, TubeLabelReprintSheet::noSpecimenText());
                       // The label comes before the identifier in this call, the reverse of
                       // openRejectSpecimenSheet.
                       if (specimen)
                         openTubeLabelReprintSheet(context, a.text(u"label"_s), *specimen);
                     });
}

}  // namespace

// Adds only screens and dialogs. registerLabRepositories is a separate call, and both are needed
// before a laboratory screen can be built.
void registerLab(const FeatureRegistries& registries) {
  registerLabScreens(registries.screens);
  registerLabDialogs(registries.dialogs);
}

}  // namespace hc
