/*
 * Registers a factory for each of the two consultation dialogs under the name by which it is
 * opened.
 */
#include "features/practice/consultation_documents_registration.h"

#include "features/practice/ui/sick_leave_dialog.h"
#include "features/practice/ui/whatsapp_visit_summary_dialog.h"
#include "shell/feature_registries.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

void registerConsultationDocuments(const FeatureRegistries& registries) {
  // The factory captures nothing and builds a fresh dialog from the arguments at each call, so no
  // state carries over between openings.
  registries.dialogs.addDialog(u"SickLeaveDialog"_s, [](const DialogArguments& arguments) {
    return new SickLeaveDialog(arguments);
  });
  registries.dialogs.addDialog(
      u"WhatsAppVisitSummaryDialog"_s,
      [](const DialogArguments& arguments) { return new WhatsAppVisitSummaryDialog(arguments); });
}

}  // namespace hc
