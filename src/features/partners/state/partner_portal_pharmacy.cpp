// The partner pharmacy's operations of PartnerPortalNotifier: dispensing,
// the shelf's upkeep, the clinical query and the spreadsheet import.

#include "core/async.h"
#include "core/clock.h"
#include "core/i18n/app_localizations.h"
#include "core/network/error_kinds.h"
#include "core/offline/write_report.h"
#include "core/security/device_authentication.h"
#include "features/partners/data/partner_write_requests.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "features/partners/state/pharmacy_texts.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <utility>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Reads the interface language at each call. The operations below ask again after a wait, so a
// result text follows the language in use when it is shown.
bool pharmacyArabic() {
  return appLocalizations().isArabic();
}

// The value under `key` of the reply, else of its "data" map.
const Json& pharmacyReplyValue(const Json& reply, std::string_view key) {
  // The top level wins over "data": a 0 there is not null and is returned as it is. The result is
  // a reference, so the caller must keep `reply` alive while using it.
  const Json& own = member(reply, key);
  if (!own.is_null()) return own;
  return member(member(reply, "data"), key);
}

// The text a kept dispense shows: the reply's "message" (an empty one says
// nothing), else `fallback`, and the stock left when the reply tells it.
QString pharmacyDispenseText(const Json& reply, const Bilingual& fallback, bool arabic) {
  // A null message becomes an empty text, so an absent message and an empty one both end at the
  // fallback.
  const Json& message = member(reply, "message");
  QString text = message.is_null() ? QString() : textFormQ(message);
  if (text.isEmpty()) text = fallback.pick(arabic);
  // A stock of 0 is still told, since only null is skipped: with no message, the English text
  // becomes "Prescription fulfilled. Remaining Stock: 0".
  const Json& remaining = pharmacyReplyValue(reply, "remaining_stock");
  if (!remaining.is_null())
    text += pharmacy_texts::remainingStock.pick(arabic) + textFormQ(remaining);
  return text;
}

// The reply's "data" when it is a map, else the reply.
const Json& pharmacyImportBody(const Json& reply) {
  // A list, a plain text or a null under "data" does not count as the body; the fields are then
  // looked up in the reply itself.
  const Json& data = member(reply, "data");
  return data.is_object() ? data : reply;
}

// A count the server left out reads as "0", so the import's summary has no blank places.
QString pharmacyCountText(const Json& body, std::string_view key) {
  const Json& value = member(body, key);
  return value.is_null() ? u"0"_s : textFormQ(value);
}

// Gives the signed token a fixed word in place of an empty id.
QString pharmacyIdOrNone(const QString& id) {
  return id.isEmpty() ? u"N/A"_s : id;
}

}  // namespace

// The ids in the state are the only guard against dispensing twice; both dispense operations ask
// here before they start.
bool PartnerPortalNotifier::isDispensing(long long prescriptionId) const {
  return std::ranges::find(state_.dispensingIds, prescriptionId) != state_.dispensingIds.end();
}

// Erasing first keeps each id in the list at most once and moves a restarted one to the end: [5,
// 7] with 5 set running becomes [7, 5]. The list is edited as a copy and goes back through update,
// like the other state changes here.
void PartnerPortalNotifier::setDispensing(long long prescriptionId, bool running) {
  std::vector<long long> ids = state_.dispensingIds;
  std::erase(ids, prescriptionId);
  if (running) ids.push_back(prescriptionId);
  update({.dispensingIds = std::move(ids)});
}

// The common end of both dispenses: it settles the write, releases the prescription, shows the
// result and reloads the dashboard. The caller must have marked the prescription as dispensing,
// and passes `clearsLoading` only if it set isLoading itself.
QCoro::Task<bool> PartnerPortalNotifier::finishDispense(long long prescriptionId,
                                                        QCoro::Task<WriteOutcome> write,
                                                        Bilingual fallback, bool clearsLoading) {
  QPointer<PartnerPortalNotifier> self(this);
  const WriteOutcome outcome = co_await settleWrite(std::move(write));
  // The notifier may be destroyed during the wait. The answer still tells how the write ended, but
  // no member may be touched any more.
  if (!self) co_return !outcome.isRefused();
  const bool arabic = pharmacyArabic();
  // An absent value leaves isLoading alone, so a plain dispense does not switch off the indicator
  // of a dashboard load that is running meanwhile.
  const std::optional<bool> loadingOff =
      clearsLoading ? std::optional<bool>(false) : std::optional<bool>();
  // Released before the outcome is looked at, so a refused dispense can be tried again.
  setDispensing(prescriptionId, false);
  if (outcome.isRefused()) {
    update({.isLoading = loadingOff, .errorMessage = outcome.message(arabic)});
    co_return false;
  }
  update({.isLoading = loadingOff,
          .successMessage = pharmacyDispenseText(outcome.reply, fallback, arabic)});
  // Reloads only after a dispense that was not refused. The answer is true whatever the reload
  // brings.
  co_await loadDashboard(u"PHARMACY"_s);
  co_return true;
}

QCoro::Task<bool> PartnerPortalNotifier::dispensePrescription(long long prescriptionId) {
  // No co_await stands between this check and the mark below, so a second call for the same
  // prescription meets the mark and ends without sending anything or setting a text.
  if (isDispensing(prescriptionId)) co_return false;
  // The coroutine holds its own share of the repository, which keeps it alive through the waits
  // even if the notifier goes away.
  const std::shared_ptr<PartnerRepository> repository = repository_;
  setDispensing(prescriptionId, true);
  co_return co_await finishDispense(prescriptionId,
                                    repository->dispensePrescription(prescriptionId),
                                    pharmacy_texts::prescriptionFulfilled, false);
}

// Dispenses only after the user's identity is confirmed, and sends a token made from the patient,
// the medication and the time. The prescription is marked before the prompt opens, so a second
// call is turned away while the prompt is still showing.
QCoro::Task<bool> PartnerPortalNotifier::dispenseControlledPrescription(QString medicationId,
                                                                        QString patientId,
                                                                        long long prescriptionId) {
  if (isDispensing(prescriptionId)) co_return false;
  QPointer<PartnerPortalNotifier> self(this);
  const std::shared_ptr<PartnerRepository> repository = repository_;
  setDispensing(prescriptionId, true);
  update({.isLoading = true, .clearError = true, .clearSuccess = true});
  bool confirmed = false;
  // An exception from the prompt counts as a failed check, so no error there can lead to a
  // dispense.
  try {
    confirmed =
        co_await authenticateWithBiometrics(pharmacy_texts::identityReason.pick(pharmacyArabic()));
  } catch (...) {
    confirmed = false;
  }
  // With the notifier gone, nothing is sent, even if the identity was confirmed.
  if (!self) co_return false;
  // finishDispense is not reached on this path, so the mark and isLoading are both undone here.
  if (!confirmed) {
    setDispensing(prescriptionId, false);
    update({.isLoading = false,
            .errorMessage = pharmacy_texts::identityFailed.pick(pharmacyArabic())});
    co_return false;
  }
  // One moment for the token and the request.
  const qint64 moment = appClock().nowMs();
  // The patient goes first here, while this method's parameters start with the medication. Both
  // are texts, so a swap would compile unnoticed and change the token.
  const QString token =
      dispenseSignature(pharmacyIdOrNone(patientId), pharmacyIdOrNone(medicationId), moment);
  // The last argument is true because isLoading was set above and has to be switched off with the
  // result.
  co_return co_await finishDispense(
      prescriptionId, repository->dispenseWithAuditToken(prescriptionId, token, moment),
      pharmacy_texts::prescriptionDispensed, true);
}

// Success sets no text; the reloaded dashboard is the only sign of it.
QCoro::Task<bool> PartnerPortalNotifier::togglePharmacyStock(long long itemId) {
  QPointer<PartnerPortalNotifier> self(this);
  const std::shared_ptr<PartnerRepository> repository = repository_;
  std::exception_ptr failure;
  try {
    co_await repository->togglePharmacyStock(itemId);
  } catch (...) {
    // The exception is kept for later, so that the check for a destroyed notifier comes before any
    // change of state.
    failure = std::current_exception();
  }
  if (!self) co_return !failure;
  if (failure) {
    update({.errorMessage = netErrorMessage(failure, pharmacyArabic())});
    co_return false;
  }
  co_await loadDashboard(u"PHARMACY"_s);
  co_return true;
}

QCoro::Task<WriteOutcome> PartnerPortalNotifier::adjustPharmacyStock(long long itemId,
                                                                     long long quantity,
                                                                     long long safetyLevel) {
  // This method is no coroutine: it hands back runWrite's task, and its parameters end with the
  // return. The call therefore captures them by value, never by reference.
  return runWrite(
      [itemId, quantity, safetyLevel](PartnerRepository& r) {
        return r.adjustPharmacyStock(itemId, quantity, safetyLevel);
      },
      pharmacy_texts::stockUpdated,
      [](PartnerPortalNotifier& n) { return n.loadDashboard(u"PHARMACY"_s); });
}

QCoro::Task<WriteOutcome> PartnerPortalNotifier::setPharmacyShelfPrice(long long itemId,
                                                                       double price) {
  // Answers with the whole WriteOutcome, as adjustPharmacyStock does, so the caller can tell more
  // than success or failure.
  return runWrite(
      [itemId, price](PartnerRepository& r) { return r.setPharmacyShelfPrice(itemId, price); },
      pharmacy_texts::priceUpdated,
      [](PartnerPortalNotifier& n) { return n.loadDashboard(u"PHARMACY"_s); });
}

QCoro::Task<bool> PartnerPortalNotifier::addBrandNewMedication(Json fields) {
  // Named first: GCC 12 destroys a temporary built in an awaited call twice.
  WriteCall call = [fields = std::move(fields)](PartnerRepository& r) {
    // The captured map is passed on without being moved from, so a repeated call would send the
    // same fields.
    return r.addBrandNewMedication(fields);
  };
  Reload reload = [](PartnerPortalNotifier& n) { return n.loadDashboard(u"PHARMACY"_s); };
  const Bilingual done = pharmacy_texts::medicationRegistered;
  const WriteOutcome outcome = co_await runWrite(std::move(call), done, std::move(reload));
  co_return !outcome.isRefused();
}

QCoro::Task<bool> PartnerPortalNotifier::sendClinicalQuery(long long prescriptionId, QString text) {
  QPointer<PartnerPortalNotifier> self(this);
  const std::shared_ptr<PartnerRepository> repository = repository_;
  std::exception_ptr failure;
  try {
    co_await repository->sendPrescriptionQuery(prescriptionId, std::move(text));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return !failure;
  const bool arabic = pharmacyArabic();
  if (failure) {
    // The reason follows the prefix directly: "Failed to send query: " and then the mapped error.
    update({.errorMessage =
                pharmacy_texts::queryFailed.pick(arabic) + netErrorMessage(failure, arabic)});
    co_return false;
  }
  // Set before the reload, so the user need not wait for the dashboard to read it.
  update({.successMessage = pharmacy_texts::querySent.pick(arabic)});
  co_await loadDashboard(u"PHARMACY"_s);
  co_return true;
}

QCoro::Task<bool> PartnerPortalNotifier::previewPharmacyImport(QString filePath) {
  QPointer<PartnerPortalNotifier> self(this);
  const std::shared_ptr<PartnerRepository> repository = repository_;
  // An earlier preview stays in the state until a new reply replaces it, and a failed upload
  // leaves its id and rows as they were.
  update({.isImporting = true, .clearError = true});
  std::exception_ptr failure;
  Json reply;
  try {
    reply = co_await repository->previewPharmacyExcel(std::move(filePath));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return !failure;
  if (failure) {
    update({.errorMessage = netErrorMessage(failure, pharmacyArabic()), .isImporting = false});
    co_return false;
  }
  // `body` and `id` refer into `reply`, which must stay unchanged until the update below has read
  // them.
  const Json& body = pharmacyImportBody(reply);
  const Json& id = member(body, "preview_id");
  JsonRows rows;
  // Entries that are not maps are dropped, so the stored rows can be fewer than those sent.
  for (const Json& row : member(body, "rows")) {
    if (row.is_object()) rows.push_back(row);
  }
  // The id and the rows change together, so listeners do not meet a new id beside the old rows.
  update({.isImporting = false,
          .importPreviewId = id.is_null() ? QString() : textFormQ(id),
          .importPreviewRows = std::move(rows)});
  co_return true;
}

QCoro::Task<bool> PartnerPortalNotifier::confirmPharmacyImport() {
  // Without a preview there is nothing to confirm; the state stays as it is and no text is set.
  if (!state_.importPreviewId) co_return false;
  QPointer<PartnerPortalNotifier> self(this);
  const std::shared_ptr<PartnerRepository> repository = repository_;
  // Copied, because the state may be replaced while the request runs.
  const QString previewId = *state_.importPreviewId;
  update({.isImporting = true, .clearError = true});
  std::exception_ptr failure;
  Json reply;
  try {
    reply = co_await repository->confirmPharmacyExcel(previewId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return !failure;
  const bool arabic = pharmacyArabic();
  // The preview is kept on failure, so the same id can be confirmed again.
  if (failure) {
    update({.errorMessage = netErrorMessage(failure, arabic), .isImporting = false});
    co_return false;
  }
  const Json& body = pharmacyImportBody(reply);
  // A body with only "created_medications" of 3 gives "Created: 3 | Updated: 0 | Skipped: 0".
  // Dropping the preview in the same change makes a further confirm stop at the check at the top.
  update({.successMessage = pharmacy_texts::importComplete.pick(arabic).arg(
              pharmacyCountText(body, "created_medications"),
              pharmacyCountText(body, "inventory_updates"), pharmacyCountText(body, "skipped")),
          .isImporting = false,
          .clearImportPreview = true});
  co_await loadDashboard(u"PHARMACY"_s);
  co_return true;
}

// Changes the local state only; the server is not told.
void PartnerPortalNotifier::clearImportPreview() {
  update({.clearImportPreview = true});
}

}  // namespace hc
