/*
 * Connects the inpatient area to the rest of the application in two steps. The first function
 * hands the service locator a factory for each repository; the second hands the shell's registries
 * factories for screens, dialogs and home figures under fixed names. Nothing is built while
 * registering: the factories fetch the client, the outbox, the notifiers and the repositories when
 * they run. The screens that take a repository get it from the locator, so the repositories must
 * be registered before such a screen is opened.
 */
#include "features/inpatient/inpatient_area.h"

#include "core/app_settings.h"
#include "core/network/api_client.h"
#include "core/offline/sync_engine.h"
#include "core/offline/write_outcome.h"
#include "core/service_locator.h"
#include "features/finance/state/hospital_operations_notifier.h"
#include "features/inpatient/data/barcode_administration.h"
#include "features/inpatient/data/bed_actions_repository.h"
#include "features/inpatient/data/facility_setup_repository.h"
#include "features/inpatient/data/inpatient_directory_repository.h"
#include "features/inpatient/data/ipd_repository.h"
#include "features/inpatient/data/onboarding_repository.h"
#include "features/inpatient/state/inpatient_notifier.h"
#include "features/inpatient/state/ipd_home_figures.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "features/inpatient/ui/bed_board_screen.h"
#include "features/inpatient/ui/command_centre_screen.h"
#include "features/inpatient/ui/discharge_billing_dialog.h"
#include "features/inpatient/ui/discharge_dialog.h"
#include "features/inpatient/ui/facility_infrastructure_screen.h"
#include "features/inpatient/ui/housekeeping_screen.h"
#include "features/inpatient/ui/inpatient_chart_screen.h"
#include "features/inpatient/ui/inpatient_directory_screen.h"
#include "features/inpatient/ui/nursing_station_screen.h"
#include "features/inpatient/ui/nursing_terminal_screen.h"
#include "features/inpatient/ui/onboarding_wizard_screen.h"
#include "features/inpatient/ui/quick_admission_dialog.h"
#include "features/inpatient/ui/staff_management_screen.h"
#include "features/inpatient/ui/ward_map_screen.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

// The factories capture the locator by reference and use it when they run, so it must outlive
// them. It also means that the client and the sync engine need not be registered before this call,
// only before the first repository is asked for.
void registerInpatientRepositories(ServiceLocator& locator) {
  locator.registerLazySingleton<IpdRepository>([&locator] {
    // Only the client and the outbox are set; the offline check and the "offline_id" generator
    // keep the defaults of WriteChannel. This repository and the directory below are given the
    // same sync engine's outbox, so their queued writes end up together.
    return std::make_shared<IpdRepository>(WriteChannel{
        .client = locator.get<ApiClient>(), .outbox = outboxOf(locator.get<SyncEngine>())});
  });
  locator.registerLazySingleton<InpatientDirectoryRepository>([&locator] {
    return std::make_shared<InpatientDirectoryRepository>(WriteChannel{
        .client = locator.get<ApiClient>(), .outbox = outboxOf(locator.get<SyncEngine>())});
  });
  // This repository and the next two get the client alone, without an outbox to queue a write in.
  locator.registerLazySingleton<OnboardingRepository>(
      [&locator] { return std::make_shared<OnboardingRepository>(locator.get<ApiClient>()); });
  locator.registerLazySingleton<FacilitySetupRepository>(
      [&locator] { return std::make_shared<FacilitySetupRepository>(locator.get<ApiClient>()); });
  locator.registerLazySingleton<BedActionsRepository>(
      [&locator] { return std::make_shared<BedActionsRepository>(locator.get<ApiClient>()); });
  locator.registerLazySingleton<BarcodeAdministrationRepository>([&locator] {
    // The key is read from the settings and encoded as UTF-8 when the factory runs, not at
    // registration, so the settings must hold it before the first use of this repository.
    return std::make_shared<BarcodeAdministrationRepository>(
        locator.get<ApiClient>(), appSettings().requestSigningKey.toUtf8());
  });
}

// The registered names are plain texts that nothing checks at compile time, so renaming one means
// changing each place that opens the screen or dialog by that name. The screen factories create a
// new widget at each call, while the notifiers they pass come from shared provider functions,
// which is how several screens show the same board.
void registerInpatient(const FeatureRegistries& registries) {
  registries.screens.add(u"WardMapScreen"_s, [](const ScreenContext& context) {
    return new WardMapScreen(
        context.router,
        {.board = ipdProvider(), .actions = serviceLocator().get<BedActionsRepository>()});
  });
  // Takes both the board's state and the admissions' state, where the ward map and the command
  // centre take only the board's.
  registries.screens.add(u"BedBoardScreen"_s, [](const ScreenContext&) {
    return new BedBoardScreen(ipdProvider(), inpatientProvider());
  });
  registries.screens.add(u"CommandCentreScreen"_s, [](const ScreenContext& context) {
    return new CommandCentreScreen(context.router, ipdProvider());
  });
  // The one screen here whose state comes from the finance area, an area this one is allowed to
  // use.
  registries.screens.add(u"HousekeepingScreen"_s, [](const ScreenContext&) {
    return new HousekeepingScreen(hospitalOperationsProvider().get());
  });
  registries.screens.add(u"OnboardingWizardScreen"_s,
                         [](const ScreenContext&) { return new OnboardingWizardScreen(); });
  registries.screens.add(u"StaffManagementScreen"_s,
                         [](const ScreenContext&) { return new StaffManagementScreen(); });
  registries.screens.add(u"FacilityInfrastructureScreen"_s,
                         [](const ScreenContext&) { return new FacilityInfrastructureScreen(); });
  registries.screens.add(u"InpatientDirectoryScreen"_s, [](const ScreenContext& context) {
    return new InpatientDirectoryScreen(context.router, inpatientProvider());
  });
  // The admission is named by the route's arguments, so whoever opens this screen must pass an
  // integer under exactly "admissionId". The nursing terminal below reads the same key, and a
  // "patientName" text besides.
  registries.screens.add(u"InpatientChartScreen"_s, [](const ScreenContext& context) {
    return new InpatientChartScreen(inpatientProvider(),
                                    context.arguments().integer(u"admissionId"_s));
  });
  registries.screens.add(u"NursingStationScreen"_s, [](const ScreenContext& context) {
    return new NursingStationScreen(context.router, ipdProvider());
  });
  registries.screens.add(u"NursingTerminalScreen"_s, [](const ScreenContext& context) {
    return new NursingTerminalScreen(
        &context.router,
        {.admissionId = context.arguments().integer(u"admissionId"_s),
         .patientName = context.arguments().text(u"patientName"_s),
         .administrations = serviceLocator().get<BarcodeAdministrationRepository>()});
  });
  // Dialogs are registered as pointers to free functions declared with the dialogs, so no state is
  // captured here.
  registries.dialogs.addDialog(u"QuickAdmissionDialog"_s, &buildQuickAdmissionDialog);
  registries.dialogs.addDialog(u"DischargeDialog"_s, &buildDischargeDialog);
  registries.dialogs.addDialog(u"DischargeBillingDialog"_s, &buildDischargeBillingDialog);
  registries.homeFigures.add(HomeRoleGroup::inpatient, []() -> HomeFigureSource& {
    // Owned by the board, which lives until the application ends.
    static QPointer<IpdHomeFigures> figures;
    // The static QPointer clears itself when the board deletes the figures, so a later call builds
    // new ones instead of returning a dangling reference. Otherwise the same object is returned at
    // each call.
    if (!figures) figures = new IpdHomeFigures(ipdProvider(), &ipdProvider());
    return *figures;
  });
}

}  // namespace hc
