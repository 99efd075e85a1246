/*
 * Binds two screen names and one dialog name to lambdas that build the widget when called. Both
 * screens take the patient from the route's arguments but the visit from the route state's extra,
 * so a caller has to fill both places.
 */
#include "features/acute/specialty_care_registration.h"

#include "features/acute/ui/care_protocols_screen.h"
#include "features/acute/ui/cure_certificates_screen.h"
#include "features/acute/ui/specialty_assessment_panel.h"
#include "shell/feature_registries.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

void registerSpecialtyCare(const FeatureRegistries& registries) {
  registries.screens.add(u"CureCertificatesScreen"_s, [](const ScreenContext& context) {
    // The patient id is read as text here, not as a number.
    return new CureCertificatesScreen(context.router, context.arguments().text(u"patientId"_s),
                                      context.arguments().text(u"patientName"_s),
                                      visitIdOfExtra(context.state().extra));
  });
  registries.screens.add(u"CareProtocolsScreen"_s, [](const ScreenContext& context) {
    return new CareProtocolsScreen(context.router, context.arguments().text(u"patientId"_s),
                                   context.arguments().text(u"patientName"_s),
                                   visitIdOfExtra(context.state().extra));
  });
  registries.dialogs.addDialog(u"SpecialtyAssessmentPanel"_s, [](const DialogArguments& arguments) {
    // The panel gets the visit number alone; other entries in the arguments don't reach it.
    return new SpecialtyAssessmentPanel(arguments.integer(u"visitId"_s));
  });
}

}  // namespace hc
