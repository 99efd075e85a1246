#pragma once
// The notifier of the partner workspace: loads each partner role's dashboard
// into PartnerPortalState and runs the workspace's writes.
//
// Loads never fail to their caller. A read answers the kept copy when the
// server cannot be asked (PartnerRepository), so a load fails only when the
// cache cannot be used; the failure is reported under "loadDashboard failed
// for role <role>" and its message (the shared mapper's, in Arabic) becomes
// errorMessage. Rows that their record rejects are left out with a warning;
// the rest still show.
//
// Writes report what became of them (core/offline/write_report.h) and answer
// their WriteOutcome, a failure they threw as a refused outcome carrying it:
//  - posted: successMessage is the write's text in the interface language,
//    and the data it changed is reloaded;
//  - queued in the outbox: successMessage is the shared queued text
//    (write_texts::queued), never the posted one, and the data is reloaded.
//    A queued branch has a text of its own: the server issues its login only
//    once the write arrives, so deployedCredentials stays none;
//  - refused by the server (4xx, or a reply that does not say "success"):
//    errorMessage is the server's message, nothing is queued, the data is
//    reloaded;
//  - not kept at all (the outbox failed, a picked file is gone): errorMessage
//    says so and nothing is reloaded. Such a write is never shown as saved.
// Each load clears successMessage when it starts, so a write's text stays in
// the state only until its reload begins: screens react to its appearance.
//
// One notifier is shared by the workspace's screens (partnerPortal()); it
// goes once none of them watches it. Running loads and writes check that it
// still lives after each wait. Main thread only; overlapping loads each set
// only their own fields, and the last state written wins.

#include "core/i18n/app_text.h"
#include "core/notifier_holders.h"
#include "core/offline/write_outcome.h"
#include "features/partners/data/partner_repository.h"
#include "features/partners/state/partner_portal_state.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace hc {

class PartnerPortalNotifier : public QObject {
  Q_OBJECT
 public:
  explicit PartnerPortalNotifier(std::shared_ptr<PartnerRepository> repository,
                                 QObject* parent = nullptr);

  const PartnerPortalState& state() const { return state_; }

  // --- loads ---
  // Sets isLoading and clears both texts, then by the role code as given:
  //  "PHARMACY"   branches, the prescription queue, then the shelf;
  //  "LABORATORY" branches, then the laboratory requests ("LAB_TECH": the
  //               requests only) into partnerOrders;
  //  "RADIOLOGY"  branches, then the radiology requests ("RAD_TECH": the
  //               requests only) into partnerOrders;
  //  "SUPPLIER"   the claimable catalogue, then the dashboard (an empty map
  //               when that read fails) with its purchase orders;
  //  "AGGREGATOR" the dashboard: recent bookings, commission and counters
  //               (each read from its text: 12.5 counts as no whole number, 0);
  // and ends with isLoading off; any other role loads nothing.
  QCoro::Task<> loadDashboard(QString role);
  // The branches; hasBranchNetwork tells whether they could be read (also
  // from an empty kept copy). Leaves isLoading alone.
  QCoro::Task<> loadBranches();
  // Sets isLoading and clears errorMessage, then the contract prices.
  QCoro::Task<> loadContracts();

  // --- writes (each answers after its reload) ---
  // Reloads the aggregator's dashboard.
  QCoro::Task<WriteOutcome> createDirectBooking(DirectBookingRequest booking);
  // Reloads the contracts.
  QCoro::Task<> toggleContract(long long contractId);
  // Sets isLoading and clears errorMessage first; reloads the contracts.
  QCoro::Task<WriteOutcome> addContract(ContractPriceRequest contract);
  // The id's text read as a whole number (0 when it is none); reloads the
  // supplier's dashboard.
  QCoro::Task<> claimCatalogProduct(Json productId);
  // The drug `itemId` (its text read as a whole number, 0 when none) onto the
  // pharmacy's shelf. Kept (posted, or queued: the queued text), the
  // pharmacy's dashboard is reloaded and the answer is true; refused or not
  // kept, errorMessage says why, nothing is reloaded and the answer is false.
  QCoro::Task<bool> addCatalogDrugToShelf(Json itemId);
  // `type` "drug", "device" or "instrument"; reloads the supplier's dashboard.
  QCoro::Task<WriteOutcome> submitCatalogProduct(QString type, Json product);
  // Reloads the supplier's dashboard.
  QCoro::Task<WriteOutcome> fulfillPurchaseOrder(long long orderId);
  // Reloads the radiology dashboard.
  QCoro::Task<WriteOutcome> submitRadiologyReport(RadiologyReportUpload report);
  // Reloads the laboratory dashboard.
  QCoro::Task<WriteOutcome> submitLabResult(LabResultUpload result);
  // Sets isLoading and clears errorMessage first; posted, deployedCredentials
  // is the reply's "data" -> "credentials" map (a reply without one fails
  // after the branch was made: errorMessage, no reload); reloads the branches.
  QCoro::Task<WriteOutcome> deployBranch(BranchDeployRequest branch);

  // Drop the texts and the credentials once a screen has shown them.
  void clearError();
  void clearSuccess();
  void clearCredentials();

 Q_SIGNALS:
  // Fires after every change of state, with the new state.
  void stateChanged(const PartnerPortalState& state);

 private:
  using WriteCall = std::function<QCoro::Task<WriteOutcome>(PartnerRepository&)>;
  using Reload = std::function<QCoro::Task<>(PartnerPortalNotifier&)>;

  // The common steps of a write; `showsLoading` for the writes that raise
  // isLoading while they run.
  QCoro::Task<WriteOutcome> runWrite(WriteCall call, const AppText& done, Reload reload,
                                     bool showsLoading = false);
  void update(PartnerPortalState::Changes changes);

  std::shared_ptr<PartnerRepository> repository_;
  PartnerPortalState state_;
};

// The workspace's notifier, created with the locator's PartnerRepository when
// a screen first watches it and released once none does.
NotifierHolder<PartnerPortalNotifier>& partnerPortal();

}  // namespace hc
