/*
 * Connects the area to the application: one function registers how its repositories are built, the
 * other how its screens, a sheet and an action are opened. The stored lambdas do the work later,
 * when a repository is first requested or an entry is opened. Repository factories use the locator
 * they were given, while the interface entries ask the global serviceLocator(), so the
 * repositories must be reachable through that one by the time an entry is opened.
 */
#include "features/lab_services/lab_services_area.h"

#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/service_locator.h"
#include "features/lab/data/lis_repository.h"
#include "features/lab_services/data/commissions_repository.h"
#include "features/lab_services/data/lab_operations_repository.h"
#include "features/lab_services/data/lab_services_repository.h"
#include "features/lab_services/data/pathology_repository.h"
#include "features/lab_services/data/reagent_repository.h"
#include "features/lab_services/ui/ai_microscopy_screen.h"
#include "features/lab_services/ui/calculated_formulas_screen.h"
#include "features/lab_services/ui/claim_scrubber_sheet.h"
#include "features/lab_services/ui/commissions_screen.h"
#include "features/lab_services/ui/panic_alerts_screen.h"
#include "features/lab_services/ui/pathology_screen.h"
#include "features/lab_services/ui/smear_vision_analysis.h"
#include "features/lab_services/ui/test_dictionary_screen.h"
#include "shell/feature_registries.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

// The lambdas capture `locator` by reference, so it must outlive every use of them. Each looks up
// ApiClient only when it runs, so the client need not be registered before this function, only
// before the first repository is requested.
void registerLabServicesRepositories(ServiceLocator& locator) {
  locator.registerLazySingleton<LabServicesRepository>(
      [&locator] { return std::make_shared<LabServicesRepository>(locator.get<ApiClient>()); });
  locator.registerLazySingleton<LabOperationsRepository>(
      [&locator] { return std::make_shared<LabOperationsRepository>(locator.get<ApiClient>()); });
  locator.registerLazySingleton<CommissionsRepository>(
      [&locator] { return std::make_shared<CommissionsRepository>(locator.get<ApiClient>()); });
  locator.registerLazySingleton<ReagentRepository>(
      [&locator] { return std::make_shared<ReagentRepository>(locator.get<ApiClient>()); });
  locator.registerLazySingleton<PathologyRepository>(
      [&locator] { return std::make_shared<PathologyRepository>(locator.get<ApiClient>()); });
}

void registerLabServices(const FeatureRegistries& registries) {
  // The screens are created without a parent, so whoever asks the registry for one has to place it
  // or delete it. The repository is fetched inside the lambda, which keeps registration from
  // building it early.
  registries.screens.add(u"TestDictionaryScreen"_s, [](const ScreenContext&) -> QWidget* {
    return new TestDictionaryScreen(serviceLocator().get<LabServicesRepository>());
  });
  registries.screens.add(u"CalculatedFormulasScreen"_s, [](const ScreenContext&) -> QWidget* {
    return new CalculatedFormulasScreen(serviceLocator().get<LabServicesRepository>());
  });
  registries.screens.add(u"PathologyScreen"_s, [](const ScreenContext&) -> QWidget* {
    return new PathologyScreen(serviceLocator().get<PathologyRepository>());
  });
  registries.screens.add(u"PanicAlertsScreen"_s, [](const ScreenContext&) -> QWidget* {
    return new PanicAlertsScreen(serviceLocator().get<LabServicesRepository>());
  });
  registries.screens.add(u"CommissionsScreen"_s, [](const ScreenContext&) -> QWidget* {
    return new CommissionsScreen(serviceLocator().get<CommissionsRepository>());
  });
  registries.screens.add(u"AiMicroscopyScreen"_s, [](const ScreenContext&) -> QWidget* {
    return new AiMicroscopyScreen(serviceLocator().get<LabServicesRepository>());
  });
  // isArabicUi() is read when the sheet opens, so the argument carries the language of that
  // moment.
  registries.dialogs.addDialog(u"ClaimScrubberSheet"_s, [](const DialogArguments& arguments) {
    return new ClaimScrubberSheet(serviceLocator().get<LabOperationsRepository>(),
                                  arguments.text(u"requisition"_s), isArabicUi());
  });
  // This entry hands back no widget: it starts the analysis over `context` and takes the language
  // from the caller's arguments. LisRepository comes from the lab area and is not registered
  // above, so that area's registration must have run before the opener is used.
  registries.dialogs.addOpener(
      u"runSmearVisionAnalysis"_s, [](QWidget* context, const DialogArguments& arguments) {
        runSmearVisionAnalysis(context, serviceLocator().get<LisRepository>(),
                               arguments.integer(u"specimenId"_s), arguments.flag(u"arabic"_s));
      });
}

}  // namespace hc
