/*
 * Connects the clinical area to the rest of the program without running its screens or dialogs.
 * One function gives the service locator the recipes for the repositories, the other gives the
 * shell's registries the screens and, by name, the functions that build the sheets. Nothing is
 * kept here: what is registered lives in the objects passed in.
 */
#include "features/clinical/clinical_area.h"

#include "core/network/api_client.h"
#include "core/service_locator.h"
#include "features/clinical/data/specialist_referral_repository.h"
#include "features/clinical/result_reviews_registration.h"
#include "features/clinical/ui/clinical_order_composer.h"
#include "features/clinical/ui/macros_builder_dialog.h"
#include "features/clinical/ui/order_sets_dialog.h"
#include "features/clinical/ui/procedure_report_editor.h"
#include "features/clinical/ui/referral_dialog.h"
#include "features/clinical/ui/specialist_referral_dialog.h"
#include "features/clinical/workspace_registration.h"
#include "shell/feature_registries.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

namespace hc {

void registerClinicalRepositories(ServiceLocator& locator) {
  registerResultReviewRepository(locator);
  // The factory holds the locator by reference, so the locator must outlive it. ApiClient is
  // looked up when the factory runs, not at this call.
  locator.registerLazySingleton<SpecialistReferralRepository>([&locator] {
    return std::make_shared<SpecialistReferralRepository>(locator.get<ApiClient>());
  });
}

void registerClinical(const FeatureRegistries& registries) {
  registerResultReviewScreens(registries.screens);
  registerClinicalWorkspace(registries.screens, registries.dialogs);
  // Dialogs are found by this text, so the compiler cannot notice a misspelt name. Only the
  // builder's address is handed over.
  registries.dialogs.addDialog(QStringLiteral("SpecialistReferralDialog"),
                               &buildSpecialistReferralDialog);
  // The consultation's order sets and macros sheets.
  registries.dialogs.addDialog(QStringLiteral("OrderSetsDialog"), &buildOrderSetsDialog);
  registries.dialogs.addDialog(QStringLiteral("MacrosBuilderDialog"), &buildMacrosBuilderDialog);
  registries.dialogs.addDialog(QStringLiteral("ClinicalOrderComposer"),
                               &buildClinicalOrderComposer);
  // The visit's referral sheet and the procedure report editor.
  registries.dialogs.addDialog(QStringLiteral("ReferralDialog"), &buildReferralDialog);
  registries.dialogs.addDialog(QStringLiteral("ProcedureReportEditor"),
                               &buildProcedureReportEditor);
}

}  // namespace hc
