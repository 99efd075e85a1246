#pragma once
// What turns a composed order into an order of the visit: the network
// pharmacy offers of a prescription, its drug-safety audit, and the commit
// through the visit's workspace notifier.
//
//   auto* composer = new ClinicalOrderComposer(...);
//   attachClinicalOrderCommit(composer, {.client = client});
//
// The commit (commitClinicalOrder) follows a form that passed its checks:
//  1. The commit button turns busy and a medium haptic pulse plays.
//  2. A prescription passes runDrugSafetyAudit (its item's name, else
//     "Selected Drug", for the visit); a refusal or a cancelled intercept
//     stops here with the form as it was.
//  3. The item (clinicalOrderPayload, with the chosen pharmacy of a
//     prescription) goes to ClinicalWorkspaceNotifier::addOrderItem of the
//     visit, which shows it at once.
//  4. Posted or queued: the composer closes. Refused: the item is gone again,
//     the workspace shows why, and the composer stays open with its form.
// While the visit's record waits for its server number the commit button is
// disabled and says so (workspaceRecordId).

#include "features/clinical/state/clinical_order_composer_state.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class ApiClient;
class ClinicalOrderComposer;
class ClinicalWorkspaceNotifier;
class PharmacyOffersPanel;
class SpecialtyClinicalRepository;

struct ClinicalOrderCommitDependencies {
  // The client of the pharmacy offers (the service locator's when null).
  std::shared_ptr<ApiClient> client;
  // The drug-safety audit (the service locator's when null).
  std::shared_ptr<SpecialtyClinicalRepository> specialty;
};

class ClinicalOrderCommit : public QObject {
  Q_OBJECT
 public:
  // Lives as a child of `composer`; puts the offers panel into a
  // prescription composer's pharmacy slot and follows the visit's workspace
  // (clinicalWorkspaceProvider(), watched while the composer is open).
  ClinicalOrderCommit(ClinicalOrderComposer* composer, ClinicalOrderCommitDependencies deps);

  // The prescription's offers panel; nullptr for other kinds.
  PharmacyOffersPanel* offersPanel() const { return offers_; }

  // See above. Never throws.
  QCoro::Task<> commitClinicalOrder(ClinicalOrderComposerState form);

 private:
  void followRecord();

  QPointer<ClinicalOrderComposer> composer_;
  ClinicalOrderCommitDependencies deps_;
  PharmacyOffersPanel* offers_ = nullptr;
  QPointer<ClinicalWorkspaceNotifier> workspace_;
};

// Makes the ClinicalOrderCommit of `composer`.
ClinicalOrderCommit* attachClinicalOrderCommit(ClinicalOrderComposer* composer,
                                               ClinicalOrderCommitDependencies deps = {});

}  // namespace hc
