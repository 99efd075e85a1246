/*
 * Serves the partner and pharmacy screens from the server, with the tenant's encrypted cache box
 * behind the reads. List and map reads go through cachedListRead and cachedMapRead, which store
 * each good reply and answer the kept copy when offline or after a failure. Writes meet in
 * write(), which hands them to sendOrQueue. Stock changes and dispensing first edit the kept rows
 * and pass along an undo with the write. The spreadsheet, stock toggle and query calls work online
 * only and throw their failures.
 */
#include "features/partners/data/offline_partner_repository.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "core/offline/connectivity_watcher.h"
#include "core/storage/encrypted_storage.h"

#include <utility>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The map elements of `list`; a warning tells how many others were left out.
JsonRows partnerMapsOnly(const Json& list, const QString& what) {
  // Room is reserved for the full list, so the loop does not reallocate; the difference in size
  // afterwards is the number left out.
  JsonRows rows;
  rows.reserve(list.size());
  for (const Json& element : list) {
    if (element.is_object()) rows.push_back(element);
  }
  if (rows.size() != list.size()) {
    logWarning(
        u"%1: %2 element(s) that are not maps left out"_s.arg(what).arg(list.size() - rows.size()));
  }
  return rows;
}

// The copy kept under `key`: an empty list when none, FormatError when it is
// not a list.
JsonRows partnerKeptRows(const JsonBox& box, const QString& key) {
  // No copy and a null copy both give an empty list, so a first visit while offline shows no rows
  // instead of an error. A copy of another shape throws, and cachedListRead lets that reach its
  // caller.
  const std::optional<Json> kept = box.find(key);
  if (!kept || kept->is_null()) return {};
  if (!kept->is_array())
    throw FormatError("The kept copy under \"" + toStd(key) + "\" is not a list.");
  return partnerMapsOnly(*kept, key);
}

// The copy kept under `key`: an empty map when none, FormatError when it is
// not a map.
Json partnerKeptMap(const JsonBox& box, const QString& key) {
  // As with the lists, nothing kept is an empty answer, not a failure; callers cannot tell it from
  // a stored empty map.
  const std::optional<Json> kept = box.find(key);
  if (!kept || kept->is_null()) return Json::object();
  if (!kept->is_object())
    throw FormatError("The kept copy under \"" + toStd(key) + "\" is not a map.");
  return *kept;
}

// Gives numeric ids the same treatment as text ones before they join a path.
QString partnerIdSegment(long long id) {
  return pathSegment(QString::number(id));
}

// Edits, in the kept list under `key` of `tenant`'s box, every map whose
// "id" reads as `id`, and answers what puts `members` of those rows back as
// they were (a member that was absent is removed again).
std::function<void()> pharmacyEditKeptRows(const std::optional<QString>& tenant, const QString& key,
                                           long long id, const std::function<void(Json&)>& edit,
                                           std::vector<std::string> members) {
  // The tenant is a parameter and not looked up again, so the edit and its undo touch the same
  // user's box even if another one signs in between them.
  JsonBox box = encryptedStorage().openTenantCacheBox(partner_cache::box, tenant);
  const std::optional<Json> kept = box.find(key);
  // The empty function means there is nothing to undo. It must be tested before it is called,
  // since calling an empty std::function throws.
  if (!kept || !kept->is_array()) return {};
  // The edits work on a copy. The box keeps the old list until put(), so an edit that throws half
  // way changes nothing.
  Json rows = *kept;
  std::vector<std::pair<std::size_t, Json>> before;  // index -> the members as they were
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Json& row = rows[i];
    // The rows have no index by id, so all are walked, and several rows with the same id are each
    // edited and remembered.
    if (!row.is_object() || readIntegerText(member(row, "id")) != id) continue;
    // Holds only the members that were present. With members {"status"}, a row {"id": 7, "status":
    // "ready"} leaves {"status": "ready"}, and a row {"id": 7} leaves {}, which tells the undo to
    // erase the status.
    Json old = Json::object();
    for (const std::string& name : members) {
      if (row.contains(name)) old[name] = row[name];
    }
    // The old values must be taken before edit(row) runs, or the undo would put the new values
    // back.
    before.emplace_back(i, std::move(old));
    edit(row);
  }
  // No row matched: the box is not written and there is no undo.
  if (before.empty()) return {};
  box.put(key, rows);
  // Everything is captured by value, since the undo may run long after this function and its
  // arguments are gone. It opens the box anew for the same reason.
  return [tenant, key, id, before = std::move(before), members = std::move(members)] {
    JsonBox keptBox = encryptedStorage().openTenantCacheBox(partner_cache::box, tenant);
    // The list is read again because a refresh may have replaced it meanwhile. Putting back only
    // the named members keeps whatever else changed in the rows.
    std::optional<Json> current = keptBox.find(key);
    if (!current || !current->is_array()) return;
    for (const auto& [index, old] : before) {
      // A refreshed list can be shorter than the one that was edited.
      if (index >= current->size()) continue;
      Json& row = (*current)[index];
      // The position alone is not proof of the row. If row 7 was at index 2 and a refresh put row
      // 9 there, row 9 is left alone.
      if (!row.is_object() || readIntegerText(member(row, "id")) != id) continue;
      for (const std::string& name : members) {
        if (old.contains(name))
          row[name] = old[name];
        else
          row.erase(name);
      }
    }
    keptBox.put(key, *current);
  };
}

// Marks the kept queue rows of the prescription dispensed; what puts their
// status back, none when nothing was marked. Never throws.
std::function<void()> pharmacyMarkDispensed(const std::optional<QString>& tenant,
                                            long long prescriptionId) {
  // The mark is a convenience on the device, so a failing box is logged and must not stop the
  // dispensing itself.
  try {
    // "status" is both what the edit writes and the one member the undo restores; the two must be
    // kept in step.
    return pharmacyEditKeptRows(tenant, partner_cache::pharmacyQueue, prescriptionId,
                                [](Json& row) { row["status"] = "dispensed"; }, {"status"});
  } catch (...) {
    logWarning(u"markPrescriptionDispensedLocally failed"_s, std::current_exception());
    return {};
  }
}

}  // namespace

// The time-out serves previewPharmacyExcel only, as its limit for sending and for receiving.
OfflinePartnerRepository::OfflinePartnerRepository(WriteChannel channel,
                                                   std::chrono::milliseconds spreadsheetTimeout)
    : channel_(std::move(channel)), spreadsheetTimeout_(spreadsheetTimeout) {}

// A check supplied with the channel replaces the application-wide one for all calls of this class.
bool OfflinePartnerRepository::offline() const {
  return channel_.offline ? channel_.offline() : isOffline();
}

// Answers fresh data or the kept copy, and does not tell the caller which. A failed request is not
// thrown or logged; with nothing kept the answer is an empty map.
QCoro::Task<Json> OfflinePartnerRepository::cachedMapRead(QString path, QString key) {
  EncryptedStorage& storage = encryptedStorage();
  // The box is opened before the request is awaited, so a late reply is stored for the tenant who
  // asked, not for whoever is signed in by then.
  JsonBox box = storage.openTenantCacheBox(partner_cache::box, storage.activeTenant());
  if (!offline()) {
    try {
      const ApiReply reply = co_await channel_.client->get(path);
      checkPartnerReply(reply.body);
      const Json& data = member(reply.body, "data");
      // Stricter than the list read: a reply whose "data" is absent or null is a failure here, so
      // it cannot overwrite the kept map.
      if (!data.is_object()) throw FormatError("The reply's \"data\" is not a map.");
      // Reached only after the reply and its shape were checked, so a refusal never replaces the
      // kept copy.
      box.put(key, data);
      co_return data;
    } catch (...) {
      // The kept copy answers.
    }
  }
  co_return partnerKeptMap(box, key);
}

// Works like cachedMapRead, but for lists, and can log why it fell back.
QCoro::Task<JsonRows> OfflinePartnerRepository::cachedListRead(QString path, QString key,
                                                               bool logFallback) {
  EncryptedStorage& storage = encryptedStorage();
  JsonBox box = storage.openTenantCacheBox(partner_cache::box, storage.activeTenant());
  if (!offline()) {
    // Lives outside the try so that the log line after the handler can still name the failure.
    std::exception_ptr failure;
    try {
      const ApiReply reply = co_await channel_.client->get(path);
      checkPartnerReply(reply.body);
      const Json& data = member(reply.body, "data");
      // Null passes as "no rows"; any other value that is not a list goes to the kept copy.
      if (!data.is_null() && !data.is_array())
        throw FormatError("The reply's \"data\" is not a list.");
      // For [{"id": 1}, 5] one row is returned and one is stored. A null "data" stores an empty
      // list, which replaces the older rows.
      JsonRows rows = data.is_null() ? JsonRows{} : partnerMapsOnly(data, path);
      box.put(key, Json(rows));
      co_return rows;
    } catch (...) {
      failure = std::current_exception();
    }
    // The text names the pharmacy queue, so only getPharmacyQueue asks for it. It is not written
    // when the device was offline from the start, because then nothing failed.
    if (logFallback) logWarning(u"getPharmacyQueue offline fallback"_s, failure);
  }
  co_return partnerKeptRows(box, key);
}

// This and the fetches below only pair an endpoint with its cache key. Two reads must not share a
// key, or each would overwrite the other's copy.
QCoro::Task<Json> OfflinePartnerRepository::fetchAggregatorDashboard() {
  return cachedMapRead(u"partners/aggregator/"_s, partner_cache::aggregatorDashboard);
}

QCoro::Task<Json> OfflinePartnerRepository::fetchSupplierDashboard() {
  return cachedMapRead(u"partners/supplier/dashboard/"_s, partner_cache::supplierDashboard);
}

QCoro::Task<JsonRows> OfflinePartnerRepository::fetchClaimableCatalog() {
  return cachedListRead(u"partners/drugs/claim-catalog/"_s, partner_cache::claimableCatalog);
}

QCoro::Task<JsonRows> OfflinePartnerRepository::fetchRadiologyOrders() {
  return cachedListRead(u"partners/radiology/"_s, partner_cache::radiologyOrders);
}

QCoro::Task<JsonRows> OfflinePartnerRepository::fetchLabOrders() {
  return cachedListRead(u"partners/laboratory/"_s, partner_cache::labOrders);
}

QCoro::Task<JsonRows> OfflinePartnerRepository::fetchBranches() {
  return cachedListRead(u"partners/branches/"_s, partner_cache::branches);
}

QCoro::Task<JsonRows> OfflinePartnerRepository::fetchContracts() {
  return cachedListRead(u"b2b/contracts/"_s, partner_cache::contracts);
}

// Reads the same kept list that the dispensing calls mark, so a prescription marked on the device
// shows as dispensed even while offline.
QCoro::Task<JsonRows> OfflinePartnerRepository::getPharmacyQueue() {
  return cachedListRead(u"pharmacy/queue/"_s, partner_cache::pharmacyQueue, true);
}

// Shares its key with adjustPharmacyStock, which edits these kept rows; the next good reply
// replaces them with the server's.
QCoro::Task<JsonRows> OfflinePartnerRepository::getPharmacyInventory() {
  return cachedListRead(u"pharmacy/inventory/"_s, partner_cache::pharmacyInventory);
}

// The payload must be a map, because erasing a key from any other JSON throws.
QCoro::Task<WriteOutcome> OfflinePartnerRepository::write(QString path, Json payload, int priority,
                                                          FormFiles files, bool multipart,
                                                          std::function<void()> rollback,
                                                          RequestOptions options) {
  // Each write is a new one to the server: it never reuses an id it was given.
  payload.erase("offline_id");
  // The undo travels inside the request. This class never calls it itself, so a caller that has
  // moved it in must not expect to hold it still.
  WriteRequest request{.endpoint = std::move(path),
                       .payload = std::move(payload),
                       .priority = priority,
                       .refusalFallback = u"Unexpected API Error"_s,
                       .files = std::move(files),
                       .multipart = multipart,
                       .options = std::move(options),
                       .rollback = std::move(rollback)};
  co_return co_await sendOrQueue(channel_, std::move(request));
}

// The body is built before the task is returned, so the booking need not outlive this call.
QCoro::Task<WriteOutcome> OfflinePartnerRepository::submitDirectBooking(
    DirectBookingRequest booking) {
  return write(u"partners/aggregator/quick-book-ajax/"_s, booking.toJson(),
               partner_priority::booking);
}

QCoro::Task<WriteOutcome> OfflinePartnerRepository::addContractPrice(
    ContractPriceRequest contract) {
  return write(u"b2b/contracts/add/"_s, contract.toJson(), partner_priority::contractPrice);
}

// The body is empty: the id in the path says which contract, and no wanted state is sent. Calling
// twice makes two separate writes.
QCoro::Task<WriteOutcome> OfflinePartnerRepository::toggleContractPricing(long long contractId) {
  return write(
      u"management/contract-pricing/"_s + partnerIdSegment(contractId) + u"/toggle-ajax/"_s,
      Json::object(), partner_priority::contractToggle);
}

QCoro::Task<WriteOutcome> OfflinePartnerRepository::claimCatalogDrug(long long productId) {
  return write(u"partners/drugs/claim-ajax/"_s + partnerIdSegment(productId) + u'/', Json::object(),
               partner_priority::catalogClaim);
}

QCoro::Task<WriteOutcome> OfflinePartnerRepository::addToPharmacyInventory(long long drugId) {
  return write(u"pharmacy/inventory/add/"_s + partnerIdSegment(drugId) + u'/', Json::object(),
               partner_priority::shelfAddition);
}

// The type is text, not a number, so it goes through pathSegment directly.
QCoro::Task<WriteOutcome> OfflinePartnerRepository::addCatalogProduct(QString type, Json product) {
  return write(u"partners/drugs/add/"_s + pathSegment(type) + u'/', std::move(product),
               partner_priority::catalogProduct);
}

QCoro::Task<WriteOutcome> OfflinePartnerRepository::fulfillPurchaseOrder(long long orderId) {
  return write(u"partners/supplier/po/"_s + partnerIdSegment(orderId) + u"/fulfill/"_s,
               Json::object(), partner_priority::orderFulfilment);
}

QCoro::Task<WriteOutcome> OfflinePartnerRepository::uploadRadiologyReport(
    RadiologyReportUpload report) {
  // Each file is optional, and its field name in the form is fixed here.
  FormFiles files;
  // A path that is set but empty counts as no file, so the form never gets an entry without a name
  // to open.
  if (report.reportFile && !report.reportFile->isEmpty())
    files.emplace_back(u"report_file"_s, *report.reportFile);
  if (report.dicomArchive && !report.dicomArchive->isEmpty())
    files.emplace_back(u"dicom_archive"_s, *report.dicomArchive);
  // The last argument makes it a multipart form even when neither file was given, so the fields
  // travel the same way in both cases.
  return write(u"partners/rads/upload-ajax/"_s + partnerIdSegment(report.requestId) + u'/',
               report.fields(), partner_priority::resultUpload, std::move(files), true);
}

// Same pattern as the radiology upload, with the report as its single possible file.
QCoro::Task<WriteOutcome> OfflinePartnerRepository::uploadLabResult(LabResultUpload result) {
  FormFiles files;
  if (result.reportFile && !result.reportFile->isEmpty())
    files.emplace_back(u"report_file"_s, *result.reportFile);
  return write(u"partners/labs/upload-ajax/"_s + partnerIdSegment(result.requestId) + u'/',
               result.fields(), partner_priority::resultUpload, std::move(files), true);
}

QCoro::Task<WriteOutcome> OfflinePartnerRepository::deployBranch(BranchDeployRequest branch) {
  return write(u"partners/branches/deploy/"_s, branch.toJson(), partner_priority::branchDeploy);
}

QCoro::Task<WriteOutcome> OfflinePartnerRepository::adjustPharmacyStock(long long itemId,
                                                                        long long quantity,
                                                                        long long safetyLevel) {
  // The shelf shows the new levels at once, online or not.
  std::function<void()> rollback;
  // The edit must come before the write, since the write takes the undo with it. If the edit
  // fails, the undo stays empty and the new levels are still sent.
  try {
    rollback = pharmacyEditKeptRows(encryptedStorage().activeTenant(),
                                    partner_cache::pharmacyInventory, itemId,
                                    [quantity, safetyLevel](Json& row) {
                                      row["quantity_in_stock"] = quantity;
                                      row["safety_stock_level"] = safetyLevel;
                                      // Derived from the quantity alone: 5 gives true, 0 gives
                                      // false, whatever the safety level. It is set only in the
                                      // kept row and is not part of the body sent below.
                                      row["is_in_stock"] = quantity > 0;
                                    },
                                    {"quantity_in_stock", "safety_stock_level", "is_in_stock"});
  } catch (...) {
    logWarning(u"The kept shelf could not take the new stock levels"_s, std::current_exception());
  }
  // Sends the absolute levels, not a difference, with no files and not as a multipart form.
  return write(u"pharmacy/inventory/adjust-stock/"_s + partnerIdSegment(itemId) + u'/',
               Json{{"quantity_in_stock", quantity}, {"safety_stock_level", safetyLevel}},
               partner_priority::pharmacyShelf, {}, false, std::move(rollback));
}

// Leaves the kept shelf as it is, so the new price appears there only after a later inventory read
// brings it.
QCoro::Task<WriteOutcome> OfflinePartnerRepository::setPharmacyShelfPrice(long long itemId,
                                                                          double price) {
  return write(u"pharmacy/inventory/price/"_s + partnerIdSegment(itemId) + u'/',
               Json{{"price", price}}, partner_priority::pharmacyShelf);
}

QCoro::Task<WriteOutcome> OfflinePartnerRepository::addBrandNewMedication(Json fields) {
  // Protects write(), which needs a map to erase a key from; any other JSON is sent as an empty
  // map.
  if (!fields.is_object()) fields = Json::object();
  return write(u"partners/pharmacy/inventory/add-brand-new/"_s, std::move(fields),
               partner_priority::newMedication);
}

// The undo is dropped on purpose of this call's form: no write goes with it, so the mark stays
// until a good queue read replaces the list.
void OfflinePartnerRepository::markPrescriptionDispensedLocally(long long prescriptionId) {
  pharmacyMarkDispensed(encryptedStorage().activeTenant(), prescriptionId);
}

// The common path of both dispensing calls: mark the kept queue, send or queue the write, then
// give a queued write a reply of its own.
QCoro::Task<WriteOutcome> OfflinePartnerRepository::dispense(long long prescriptionId, Json payload,
                                                             int priority, RequestOptions options,
                                                             QString offlineText,
                                                             QString unansweredText) {
  // Marked before the first suspension, so the queue shows the change while the request is still
  // running.
  std::function<void()> rollback =
      pharmacyMarkDispensed(encryptedStorage().activeTenant(), prescriptionId);
  const QString path = u"pharmacy/dispense/"_s + partnerIdSegment(prescriptionId) + u'/';
  FormFiles noFiles;
  WriteOutcome outcome = co_await write(path, std::move(payload), priority, std::move(noFiles),
                                        false, std::move(rollback), std::move(options));
  // A write that was answered keeps the server's reply. For a queued one, a recorded failure means
  // the request was tried and got no answer, and no failure means the device was offline; each has
  // its own text.
  if (outcome.isQueued()) {
    // Kept for later: the user is told so in the server's place.
    const QString& text = outcome.failure ? unansweredText : offlineText;
    // The made-up reply has the shape of a server success, so callers can read "message" in one
    // way. The outcome still says it is queued.
    outcome.reply = Json{{"status", "success"}, {"message", toStd(text)}};
  }
  co_return outcome;
}

// The id goes in the path and in the body, and no extra headers are needed.
QCoro::Task<WriteOutcome> OfflinePartnerRepository::dispensePrescription(long long prescriptionId) {
  return dispense(prescriptionId, Json{{"prescription_id", prescriptionId}},
                  partner_priority::dispense, {}, pharmacy_queued_reply::dispensedOffline,
                  pharmacy_queued_reply::dispensedUnanswered);
}

QCoro::Task<WriteOutcome> OfflinePartnerRepository::dispenseWithAuditToken(long long prescriptionId,
                                                                           QString token,
                                                                           qint64 timestampMs) {
  // Formatted once and used for both timestamp headers, while the body carries the same moment as
  // a number.
  const QByteArray stamp = QByteArray::number(timestampMs);
  // Headers carry bytes, so the token is narrowed to Latin-1 here while the body takes it through
  // toStd. A plain ASCII token reads the same in both.
  const QByteArray tokenBytes = token.toLatin1();
  RequestOptions options;
  // The same token and moment go out under two pairs of header names; a change to one pair must be
  // made to the other.
  options.headers = {{"X-Audit-Token", tokenBytes},
                     {"X-Audit-Timestamp", stamp},
                     {"X-ISO-27001-Token", tokenBytes},
                     {"X-ISO-27001-Timestamp", stamp}};
  // The same write goes by the request or by the outbox: the token and the
  // moment travel in the body too, so a pushed copy carries them.
  Json payload{
      {"prescription_id", prescriptionId}, {"token", toStd(token)}, {"timestamp", timestampMs}};
  return dispense(prescriptionId, std::move(payload), partner_priority::controlledDispense,
                  std::move(options), pharmacy_queued_reply::auditedOffline,
                  pharmacy_queued_reply::auditedUnanswered);
}

QCoro::Task<Json> OfflinePartnerRepository::previewPharmacyExcel(QString filePath) {
  // Thrown before the form is built: this call has no queue and no kept copy to fall back on.
  if (offline()) throw SocketError("No connection: this pharmacy call is online only.");
  const std::shared_ptr<ApiClient> client = channel_.client;
  // The form has no text fields, only the file under "excel_file".
  const MultipartForm form = multipartFormOf(Json::object(), {{u"excel_file"_s, filePath}});
  RequestOptions options;
  // Both directions get the long limit: sending covers the upload, receiving covers the wait for
  // the server's answer.
  options.sendTimeout = spreadsheetTimeout_;
  options.receiveTimeout = spreadsheetTimeout_;
  const ApiReply reply =
      co_await client->upload(u"pharmacy/excel/preview/"_s, form, "POST", std::move(options));
  checkPartnerReply(reply.body);
  // Answers the whole reply body, not just its "data" as the cached reads do.
  co_return reply.body;
}

// Second step after the preview. Nothing of the preview is remembered here, so the caller must
// carry its id over.
QCoro::Task<Json> OfflinePartnerRepository::confirmPharmacyExcel(QString previewId) {
  if (offline()) throw SocketError("No connection: this pharmacy call is online only.");
  const std::shared_ptr<ApiClient> client = channel_.client;
  Json body{{"preview_id", toStd(previewId)}};
  const ApiReply reply = co_await client->post(u"pharmacy/excel/confirm/"_s, std::move(body));
  checkPartnerReply(reply.body);
  co_return reply.body;
}

// Unlike adjustPharmacyStock, this leaves the kept shelf untouched: the caller has to take the new
// state from the reply or read the inventory again.
QCoro::Task<Json> OfflinePartnerRepository::togglePharmacyStock(long long itemId) {
  if (offline()) throw SocketError("No connection: this pharmacy call is online only.");
  const std::shared_ptr<ApiClient> client = channel_.client;
  const QString path = u"pharmacy/inventory/"_s + partnerIdSegment(itemId) + u"/toggle-stock/"_s;
  const ApiReply reply = co_await client->post(path);
  checkPartnerReply(reply.body);
  co_return reply.body;
}

// The text goes in the body and only the id in the path. A refusal throws from checkPartnerReply,
// so a returned body is an accepted one.
QCoro::Task<Json> OfflinePartnerRepository::sendPrescriptionQuery(long long prescriptionId,
                                                                  QString text) {
  if (offline()) throw SocketError("No connection: this pharmacy call is online only.");
  const std::shared_ptr<ApiClient> client = channel_.client;
  const QString path =
      u"pharmacy/prescriptions/"_s + partnerIdSegment(prescriptionId) + u"/query/"_s;
  Json body{{"query_text", toStd(text)}};
  const ApiReply reply = co_await client->post(path, std::move(body));
  checkPartnerReply(reply.body);
  co_return reply.body;
}

}  // namespace hc
