/*
 * Connects the acute area to the rest of the application. One function tells the service locator
 * how to build the repositories; the other hands screen factories, dialog builders and an opener
 * to the shell's registries under text names. Both then pass the same locator or registries on to
 * the area's narrower registration functions.
 */
#include "features/acute/acute_area.h"

#include "core/network/api_client.h"
#include "core/offline/sync_engine.h"
#include "core/offline/write_outcome.h"
#include "core/service_locator.h"
#include "features/acute/data/er_triage_repository.h"
#include "features/acute/data/specialty_clinical_repository.h"
#include "features/acute/icu_labour_registration.h"
#include "features/acute/specialty_care_registration.h"
#include "features/acute/specialty_tools_registration.h"
#include "features/acute/theatre_registration.h"
#include "features/acute/ui/code_blue_dialog.h"
#include "features/acute/ui/er_to_ipd_admission_dialog.h"
#include "features/acute/ui/er_triage_screen.h"
#include "shell/feature_registries.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

void registerAcuteRepositories(ServiceLocator& locator) {
  // The factory keeps a reference to the locator and asks it for the API client and sync engine
  // only when it runs, so the locator must outlive it and both services must be obtainable by the
  // first use.
  locator.registerLazySingleton<ErTriageRepository>([&locator] {
    return std::make_shared<ErTriageRepository>(WriteChannel{
        .client = locator.get<ApiClient>(), .outbox = outboxOf(locator.get<SyncEngine>())});
  });
  // This repository takes the application's shared write channel, so its factory needs nothing
  // from the locator.
  locator.registerLazySingleton<SpecialtyClinicalRepository>(
      [] { return std::make_shared<SpecialtyClinicalRepository>(applicationWriteChannel()); });
  registerTheatreRepositories(locator);
}

void registerAcute(const FeatureRegistries& registries) {
  // The text is the key the screen is registered under, and the router comes from the context
  // given at build time.
  registries.screens.add(u"ErTriageScreen"_s, [](const ScreenContext& context) {
    return new ErTriageScreen(context.router);
  });
  registries.dialogs.addDialog(u"ErToIpdAdmissionDialog"_s, &buildErToIpdAdmissionDialog);
  registries.dialogs.addDialog(u"CodeBlueDialog"_s, &buildCodeBlueDialog);
  registries.dialogs.addOpener(u"dispatchBedCodeBlue"_s, &runBedCodeBlueOpener);
  registerTheatre(registries);
  registerSpecialtyCare(registries);
  registerIcuAndLabour(registries);
  registerSpecialtyTools(registries);
}

}  // namespace hc
