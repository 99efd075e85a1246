/*
 * Binds two dialog names to lambdas that build the dialog when called.
 */
#include "features/acute/specialty_tools_registration.h"

#include "features/acute/ui/cds_calculators_dialog.h"
#include "features/acute/ui/consent_signature_dialog.h"
#include "shell/feature_registries.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

void registerSpecialtyTools(const FeatureRegistries& registries) {
  // Ignores its arguments, so the calculators open the same way from wherever they are called; the
  // consent dialog below does receive them.
  registries.dialogs.addDialog(u"CdsCalculatorsDialog"_s,
                               [](const DialogArguments&) { return new CdsCalculatorsDialog(); });
  registries.dialogs.addDialog(u"ConsentSignatureDialog"_s, [](const DialogArguments& arguments) {
    return new ConsentSignatureDialog(arguments);
  });
}

}  // namespace hc
