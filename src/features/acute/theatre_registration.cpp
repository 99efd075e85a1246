/*
 * Connects the theatre screens and dialogs to the application by registering factories under fixed
 * names. Nothing is built during registration: each lambda runs when its screen, dialog or
 * repository is asked for. The names are the link to the callers, so renaming one here means
 * renaming it there too.
 */
#include "features/acute/theatre_registration.h"

#include "core/network/api_client.h"
#include "core/service_locator.h"
#include "features/acute/data/surgery_repository.h"
#include "features/acute/ui/implant_log_dialog.h"
#include "features/acute/ui/operative_report_screen.h"
#include "features/acute/ui/ot_board_screen.h"
#include "features/acute/ui/surgery_milestones_dialog.h"
#include "features/acute/ui/surgical_cases_screen.h"
#include "shell/feature_registries.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

void registerTheatreRepositories(ServiceLocator& locator) {
  locator.registerLazySingleton<SurgeryRepository>(
      [&locator] { return std::make_shared<SurgeryRepository>(locator.get<ApiClient>()); });
}

void registerTheatre(const FeatureRegistries& registries) {
  registries.screens.add(u"OtBoardScreen"_s, [](const ScreenContext& context) {
    return new OtBoardScreen(context.router);
  });
  registries.screens.add(u"SurgicalCasesScreen"_s, [](const ScreenContext& context) {
    return new SurgicalCasesScreen(context.router);
  });
  registries.screens.add(u"OperativeReportScreen"_s, [](const ScreenContext& context) {
    return new OperativeReportScreen(context.router, context.arguments().integer(u"caseId"_s),
                                     context.arguments().text(u"caseName"_s));
  });
  registries.dialogs.addDialog(u"SurgeryMilestonesDialog"_s, [](const DialogArguments& arguments) {
    // The dialogs take the repository from the global locator at opening time, so
    // SurgeryRepository has to be registered there by then.
    return new SurgeryMilestonesDialog(serviceLocator().get<SurgeryRepository>(), arguments);
  });
  registries.dialogs.addDialog(u"ImplantLogDialog"_s, [](const DialogArguments& arguments) {
    return new ImplantLogDialog(serviceLocator().get<SurgeryRepository>(), arguments);
  });
}

}  // namespace hc
