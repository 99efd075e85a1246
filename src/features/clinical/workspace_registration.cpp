/*
 * Registers two factories under one shared key, one for the routed page and one for the embedded
 * dialog; each call builds a new screen for the id found in its arguments.
 */
#include "features/clinical/workspace_registration.h"

#include "features/clinical/ui/clinical_workspace_screen.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

namespace hc {

void registerClinicalWorkspace(ScreenRegistry& screens, FeatureDialogRegistry& dialogs) {
  screens.add(QStringLiteral("ClinicalWorkspaceScreen"), [](const ScreenContext& context) {
    return new ClinicalWorkspaceScreen(context.arguments().integer(QStringLiteral("appointmentId")),
                                       &context.router);
  });
  dialogs.addDialog(
      QStringLiteral("ClinicalWorkspaceScreen"), [](const DialogArguments& arguments) {
        // Built without a router, unlike the routed screen above.
        return new ClinicalWorkspaceScreen(arguments.integer(QStringLiteral("visitId")));
      });
}

}  // namespace hc
