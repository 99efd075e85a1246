/*
 * Carries an order from the composer's form to the visit's workspace. The constructor wires three
 * paths: a picked medication starts the pharmacy price lookup, commitRequested starts the commit
 * coroutine, and workspace changes go to followRecord(), which blocks or frees the commit button.
 * The coroutine suspends at the audit and at the posting, and the sheet can close during either,
 * so it holds guarded pointers and tests them again after each wait.
 */
#include "features/clinical/ui/clinical_order_commit.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/network/api_client.h"
#include "core/service_locator.h"
#include "features/acute/data/specialty_clinical_repository.h"
#include "features/clinical/state/clinical_order_payloads.h"
#include "features/clinical/state/clinical_workspace_provider.h"
#include "features/clinical/ui/cds_intercept_dialog.h"
#include "features/clinical/ui/clinical_order_composer.h"
#include "features/clinical/ui/pharmacy_offers_panel.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/ui/bottom_sheet.h"

#include <QLayout>

namespace hc {

using namespace Qt::StringLiterals;

// Being a child of the composer, this object dies with it, and the connections that use it as
// context end then too.
ClinicalOrderCommit::ClinicalOrderCommit(ClinicalOrderComposer* composer,
                                         ClinicalOrderCommitDependencies deps)
    : QObject(composer), composer_(composer), deps_(std::move(deps)) {
  const ClinicalOrderComposerState form = composer->state();
  if (QWidget* slot = composer->pharmacySlot()) {
    std::shared_ptr<ApiClient> client = deps_.client;
    // Without a client the panel is still made, with a null one, so a failed lookup does not stop
    // the composer from opening.
    if (!client) {
      try {
        client = serviceLocator().get<ApiClient>();
      } catch (...) {
        logWarning(u"Network pharmacy offers unavailable: no server client"_s,
                   std::current_exception());
      }
    }
    offers_ = new PharmacyOffersPanel(std::move(client), form.arabic, slot);
    slot->layout()->addWidget(offers_);
    slot->hide();
    connect(composer, &ClinicalOrderComposer::medicationPicked, offers_,
            [panel = offers_](qint64 id) { fireAndForget(panel->discoverPharmacyPricing(id)); });
  }
  connect(composer, &ClinicalOrderComposer::commitRequested, this,
          [this](const ClinicalOrderComposerState& committed) {
            fireAndForget(commitClinicalOrder(committed));
          });
  try {
    workspace_ = &clinicalWorkspaceProvider().watch(form.appointmentId, this);
    connect(workspace_, &ClinicalWorkspaceNotifier::stateChanged, this, [this] { followRecord(); });
  } catch (...) {
    logWarning(u"The order composer cannot reach the visit's workspace"_s,
               std::current_exception());
  }
  // stateChanged reports later changes only, so the record's present state is applied once here.
  followRecord();
}

// A record without its number yet sets the hint; once the number is there, the empty string lifts
// the block.
void ClinicalOrderCommit::followRecord() {
  if (!composer_ || !workspace_) return;
  const qint64 appointmentId = composer_->state().appointmentId;
  const bool pending = !workspaceRecordId(workspace_->state(), appointmentId);
  composer_->setCommitBlocked(
      pending ? clinical_texts::recordPendingSync.pick(composer_->state().arabic) : QString());
}

// The form is taken by value: the signal's reference would not outlive the first suspension.
QCoro::Task<> ClinicalOrderCommit::commitClinicalOrder(ClinicalOrderComposerState form) {
  QPointer<ClinicalOrderCommit> self(this);
  QPointer<ClinicalOrderComposer> composer = composer_;
  if (!composer) co_return;
  composer->setSubmitting(true);
  playHaptic(HapticKind::mediumImpact);
  const bool prescription = form.kind == QLatin1String(order_kinds::prescription);
  if (prescription) {
    const bool mayGoOn =
        co_await runDrugSafetyAudit(composer, auditedMedicationName(form),
                                    QString::number(form.appointmentId), deps_.specialty);
    if (!mayGoOn) {
      if (composer) composer->setSubmitting(false);
      co_return;
    }
  }
  // The audit may have outlasted the sheet, and offers_ below is a member, so both pointers must
  // still hold.
  if (!self || !composer) co_return;
  bool added = false;
  try {
    // Read after the audit, so the pharmacy chosen at this moment is the one sent.
    const std::optional<qint64> pharmacy =
        prescription && offers_ ? offers_->choice().id : std::nullopt;
    Json payload = clinicalOrderPayload(form, pharmacy);
    ClinicalWorkspaceNotifier& workspace = clinicalWorkspaceProvider().read(form.appointmentId);
    const WriteOutcome outcome = co_await workspace.addOrderItem(form.kind, std::move(payload));
    added = !outcome.isRefused();
  } catch (...) {
    added = false;  // the workspace shows what went wrong; the form stays
  }
  // From here on no member is used, so the composer alone is tested.
  if (!composer) co_return;
  composer->setSubmitting(false);
  if (added && BottomSheet::of(composer)) BottomSheet::dismissOf(composer);
}

ClinicalOrderCommit* attachClinicalOrderCommit(ClinicalOrderComposer* composer,
                                               ClinicalOrderCommitDependencies deps) {
  return new ClinicalOrderCommit(composer, std::move(deps));
}

}  // namespace hc
