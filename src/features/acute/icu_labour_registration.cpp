/*
 * Binds two screen names and one dialog name to lambdas that build the widget when called. The
 * screens take the admission number and the patient's name from the route's arguments, while the
 * dialog is handed its whole argument set.
 */
#include "features/acute/icu_labour_registration.h"

#include "features/acute/ui/icu_flowsheet_screen.h"
#include "features/acute/ui/icu_telemetry_dialog.h"
#include "features/acute/ui/partogram_screen.h"
#include "shell/feature_registries.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

void registerIcuAndLabour(const FeatureRegistries& registries) {
  registries.screens.add(u"IcuFlowsheetScreen"_s, [](const ScreenContext& context) {
    // The keys are plain strings that the compiler can't check, so callers must spell them the
    // same.
    return new IcuFlowsheetScreen(context.router, context.arguments().integer(u"admissionId"_s),
                                  context.arguments().text(u"patientName"_s));
  });
  registries.screens.add(u"PartogramScreen"_s, [](const ScreenContext& context) {
    return new PartogramScreen(context.router, context.arguments().integer(u"admissionId"_s),
                               context.arguments().text(u"patientName"_s));
  });
  registries.dialogs.addDialog(u"IcuTelemetryDialog"_s, [](const DialogArguments& arguments) {
    return new IcuTelemetryDialog(arguments);
  });
}

}  // namespace hc
