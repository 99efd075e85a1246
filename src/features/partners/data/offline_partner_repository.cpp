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
  const std::optional<Json> kept = box.find(key);
  if (!kept || kept->is_null()) return {};
  if (!kept->is_array())
    throw FormatError("The kept copy under \"" + toStd(key) + "\" is not a list.");
  return partnerMapsOnly(*kept, key);
}

// The copy kept under `key`: an empty map when none, FormatError when it is
// not a map.
Json partnerKeptMap(const JsonBox& box, const QString& key) {
  const std::optional<Json> kept = box.find(key);
  if (!kept || kept->is_null()) return Json::object();
  if (!kept->is_object())
    throw FormatError("The kept copy under \"" + toStd(key) + "\" is not a map.");
  return *kept;
}

QString partnerIdSegment(long long id) {
  return pathSegment(QString::number(id));
}

}  // namespace

OfflinePartnerRepository::OfflinePartnerRepository(WriteChannel channel)
    : channel_(std::move(channel)) {}

bool OfflinePartnerRepository::offline() const {
  return channel_.offline ? channel_.offline() : isOffline();
}

QCoro::Task<Json> OfflinePartnerRepository::cachedMapRead(QString path, QString key) {
  EncryptedStorage& storage = encryptedStorage();
  JsonBox box = storage.openTenantCacheBox(partner_cache::box, storage.activeTenant());
  if (!offline()) {
    try {
      const ApiReply reply = co_await channel_.client->get(path);
      checkPartnerReply(reply.body);
      const Json& data = member(reply.body, "data");
      if (!data.is_object()) throw FormatError("The reply's \"data\" is not a map.");
      box.put(key, data);
      co_return data;
    } catch (...) {
      // The kept copy answers.
    }
  }
  co_return partnerKeptMap(box, key);
}

QCoro::Task<JsonRows> OfflinePartnerRepository::cachedListRead(QString path, QString key,
                                                               bool logFallback) {
  EncryptedStorage& storage = encryptedStorage();
  JsonBox box = storage.openTenantCacheBox(partner_cache::box, storage.activeTenant());
  if (!offline()) {
    std::exception_ptr failure;
    try {
      const ApiReply reply = co_await channel_.client->get(path);
      checkPartnerReply(reply.body);
      const Json& data = member(reply.body, "data");
      if (!data.is_null() && !data.is_array())
        throw FormatError("The reply's \"data\" is not a list.");
      JsonRows rows = data.is_null() ? JsonRows{} : partnerMapsOnly(data, path);
      box.put(key, Json(rows));
      co_return rows;
    } catch (...) {
      failure = std::current_exception();
    }
    if (logFallback) logWarning(u"getPharmacyQueue offline fallback"_s, failure);
  }
  co_return partnerKeptRows(box, key);
}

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

QCoro::Task<JsonRows> OfflinePartnerRepository::getPharmacyQueue() {
  return cachedListRead(u"pharmacy/queue/"_s, partner_cache::pharmacyQueue, true);
}

QCoro::Task<JsonRows> OfflinePartnerRepository::getPharmacyInventory() {
  return cachedListRead(u"pharmacy/inventory/"_s, partner_cache::pharmacyInventory);
}

QCoro::Task<WriteOutcome> OfflinePartnerRepository::write(QString path, Json payload, int priority,
                                                          FormFiles files, bool multipart) {
  // Each write is a new one to the server: it never reuses an id it was given.
  payload.erase("offline_id");
  WriteRequest request{.endpoint = std::move(path),
                       .payload = std::move(payload),
                       .priority = priority,
                       .refusalFallback = u"Unexpected API Error"_s,
                       .files = std::move(files),
                       .multipart = multipart};
  co_return co_await sendOrQueue(channel_, std::move(request));
}

QCoro::Task<WriteOutcome> OfflinePartnerRepository::submitDirectBooking(
    DirectBookingRequest booking) {
  return write(u"partners/aggregator/quick-book-ajax/"_s, booking.toJson(),
               partner_priority::booking);
}

QCoro::Task<WriteOutcome> OfflinePartnerRepository::addContractPrice(
    ContractPriceRequest contract) {
  return write(u"b2b/contracts/add/"_s, contract.toJson(), partner_priority::contractPrice);
}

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
  FormFiles files;
  if (report.reportFile && !report.reportFile->isEmpty())
    files.emplace_back(u"report_file"_s, *report.reportFile);
  if (report.dicomArchive && !report.dicomArchive->isEmpty())
    files.emplace_back(u"dicom_archive"_s, *report.dicomArchive);
  return write(u"partners/rads/upload-ajax/"_s + partnerIdSegment(report.requestId) + u'/',
               report.fields(), partner_priority::resultUpload, std::move(files), true);
}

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

}  // namespace hc
