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

#include "core/bilingual.h"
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

  // --- the pharmacy (partner_portal_pharmacy.cpp) ---
  // Dispensing: the kept queue row is marked dispensed at once and the write
  // posted or queued (PartnerRepository). Kept, successMessage is the
  // reply's "message" (a queued write's reply is the repository's queued
  // text), else the operation's own text, followed by " Remaining Stock: "
  // and the reply's "remaining_stock" when it has one (also inside "data");
  // the pharmacy's dashboard is reloaded and the answer is true. Refused, the
  // row's status is back as it was, errorMessage is the server's message,
  // nothing is queued and the answer is false. A prescription whose dispense
  // runs (dispensingIds) is not dispensed again: the second call sends
  // nothing and answers false.
  QCoro::Task<bool> dispensePrescription(long long prescriptionId);
  // The same for a controlled medicine: isLoading is set and both texts
  // cleared; the user must confirm their identity first (anything else:
  // errorMessage "Biometric authentication failed. Dispensing aborted.",
  // nothing marked or sent). One moment (milliseconds since the epoch) is
  // both the token's and the request's; the token is dispenseSignature of
  // the patient, then the medication ("N/A" for an empty identifier).
  // isLoading is cleared with the outcome's text.
  QCoro::Task<bool> dispenseControlledPrescription(QString medicationId, QString patientId,
                                                   long long prescriptionId);
  bool isDispensing(long long prescriptionId) const;
  // Online only: flips the shelf row's in-stock flag on the server, then
  // reloads the pharmacy's dashboard (no success text). Any failure, a reply
  // whose "status" is not "success" included, is errorMessage (the server's
  // message, or the shared mapper's text) and the answer is false.
  QCoro::Task<bool> togglePharmacyStock(long long itemId);
  // The shelf writes (posted, queued or refused as the workspace's writes
  // are); each reloads the pharmacy's dashboard.
  QCoro::Task<WriteOutcome> adjustPharmacyStock(long long itemId, long long quantity,
                                                long long safetyLevel);
  QCoro::Task<WriteOutcome> setPharmacyShelfPrice(long long itemId, double price);
  // True when kept (posted or queued).
  QCoro::Task<bool> addBrandNewMedication(Json fields);
  // Online only: the question to the prescriber, as typed. Sent, the text
  // "Query sent to the prescribing doctor." and a reload; failed,
  // "Failed to send query: " and the reason.
  QCoro::Task<bool> sendClinicalQuery(long long prescriptionId, QString text);
  // The spreadsheet import, online only. The preview sets isImporting while
  // it runs; the reply's "data" map (else the reply) gives importPreviewId
  // ("preview_id" as text, empty when missing) and importPreviewRows (the
  // maps of "rows"). A failure is errorMessage and keeps the preview as it
  // was.
  QCoro::Task<bool> previewPharmacyImport(QString filePath);
  // Without a preview id: false, nothing sent. Confirmed, the preview is
  // cleared, successMessage gives the counts of "created_medications",
  // "inventory_updates" and "skipped" (0 when missing), and the pharmacy's
  // dashboard is reloaded. A failure keeps the preview for another try.
  QCoro::Task<bool> confirmPharmacyImport();
  void clearImportPreview();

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
  QCoro::Task<WriteOutcome> runWrite(WriteCall call, Bilingual done, Reload reload,
                                     bool showsLoading = false);
  // The common steps of both dispenses, once the write is under way.
  QCoro::Task<bool> finishDispense(long long prescriptionId, QCoro::Task<WriteOutcome> write,
                                   Bilingual fallback, bool clearsLoading);
  void setDispensing(long long prescriptionId, bool running);
  void update(PartnerPortalState::Changes changes);

  std::shared_ptr<PartnerRepository> repository_;
  PartnerPortalState state_;
};

// The workspace's notifier, created with the locator's PartnerRepository when
// a screen first watches it and released once none does.
NotifierHolder<PartnerPortalNotifier>& partnerPortal();

}  // namespace hc
