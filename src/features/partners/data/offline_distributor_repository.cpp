/*
 * Carries the distributor's reads and writes to the server. The dashboard read falls back to the
 * tenant's kept payload, the tree read answers none on failure, and manageAgent lets failures
 * through. The toggles, onboardings and payout claim build a path and a body and meet in write(),
 * which hands them to sendOrQueue. The kept payload is raw JSON, so fresh and kept copies pass
 * through the same parser.
 */
#include "features/partners/data/distributor_repository.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "core/offline/connectivity_watcher.h"
#include "core/storage/encrypted_storage.h"

#include <exception>
#include <utility>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The kept payload, read; none when there is none or it cannot be read.
std::optional<DistributorDashboard> distributorKeptDashboard(const JsonBox& box) {
  // Any failure to read the copy counts as having none, so the caller can still ask the server or
  // throw its own failure.
  const std::optional<Json> kept = box.find(QString::fromUtf16(distributor_cache::dashboard));
  if (!kept || kept->is_null()) return std::nullopt;
  try {
    return parseDistributorDashboard(*kept);
  } catch (const std::exception& e) {
    logWarning(u"[DistributorRepository] The kept dashboard cannot be read"_s,
               QString::fromUtf8(e.what()));
    return std::nullopt;
  }
}

}  // namespace

OfflineDistributorRepository::OfflineDistributorRepository(WriteChannel channel)
    : channel_(std::move(channel)) {}

// The channel's own check wins when it is set; otherwise the application-wide isOffline() decides.
bool OfflineDistributorRepository::offline() const {
  return channel_.offline ? channel_.offline() : isOffline();
}

QCoro::Task<DistributorDashboard> OfflineDistributorRepository::loadDashboard() {
  EncryptedStorage& storage = encryptedStorage();
  // A reply that arrives after the user changed is kept for the tenant asked for.
  JsonBox box = storage.openTenantCacheBox(QString::fromUtf16(distributor_cache::box),
                                           storage.activeTenant());
  // Without a readable copy this falls through to the request even when offline, so the caller
  // gets the request's real failure.
  if (offline()) {
    if (std::optional<DistributorDashboard> kept = distributorKeptDashboard(box))
      co_return std::move(*kept);
  }
  // The failure is held rather than thrown at once, because the kept copy is tried first; the same
  // exception is thrown later if there is none.
  std::exception_ptr failure;
  try {
    // This own reference keeps the client alive while the coroutine is suspended.
    const std::shared_ptr<ApiClient> client = channel_.client;
    const ApiReply reply = co_await client->get(u"partners/distributor/dashboard/"_s);
    checkDistributorReply(reply.body);
    const Json& data = member(reply.body, "data");
    // A successful reply without a "data" map becomes {}, which reads as an empty dashboard and is
    // kept like any other.
    const Json payload = data.is_object() ? data : Json::object();
    // Parsing comes before put(): a payload that throws here never replaces the good copy in the
    // box.
    DistributorDashboard dashboard = parseDistributorDashboard(payload);
    box.put(QString::fromUtf16(distributor_cache::dashboard), payload);
    co_return dashboard;
  } catch (...) {
    failure = std::current_exception();
  }
  std::optional<DistributorDashboard> kept = distributorKeptDashboard(box);
  if (!kept) std::rethrow_exception(failure);
  logWarning(u"[DistributorRepository] The dashboard answers from the kept copy"_s, failure);
  co_return std::move(*kept);
}

QCoro::Task<std::optional<Json>> OfflineDistributorRepository::fetchEndlessTree() {
  if (offline()) co_return std::nullopt;  // the tree is not kept: there is nothing to ask
  try {
    const std::shared_ptr<ApiClient> client = channel_.client;
    const ApiReply reply = co_await client->get(u"partners/franchise/endless-tree/"_s);
    // A reply with another status is not an exception here: it leaves the block and ends in none,
    // without a warning.
    if (member(reply.body, "status") == "success") {
      const Json& data = member(reply.body, "data");
      if (data.is_object()) co_return data;
    }
  } catch (...) {
    logWarning(u"[DistributorRepository] The downline tree could not be loaded"_s,
               std::current_exception());
  }
  co_return std::nullopt;
}

// Neither checks the connection nor queues: a failed call throws and leaves nothing to be sent
// later.
QCoro::Task<Json> OfflineDistributorRepository::manageAgent(long long agentId, QString action,
                                                            std::optional<double> commissionCut) {
  Json body{{"action", toStd(action)}};
  // The test asks whether a cut was given, not its value: a cut of 0 is sent as 0, no cut sends no
  // key.
  if (commissionCut) body["commission_cut"] = *commissionCut;
  const std::shared_ptr<ApiClient> client = channel_.client;
  const QString path =
      u"partners/franchise/endless-manage/"_s + pathSegment(QString::number(agentId)) + u'/';
  const ApiReply reply = co_await client->post(path, std::move(body));
  checkDistributorReply(reply.body);
  co_return reply.body;
}

QCoro::Task<WriteOutcome> OfflineDistributorRepository::write(QString path, Json payload,
                                                              int priority) {
  // Erasing by key throws on JSON that is not a map, so anything else is replaced by an empty map
  // first.
  if (!payload.is_object()) payload = Json::object();
  // An id brought along by the caller is dropped so that a repeated form is not taken for the
  // earlier write.
  payload.erase("offline_id");
  WriteRequest request{.endpoint = std::move(path),
                       .payload = std::move(payload),
                       .priority = priority,
                       .refusalFallback = QString::fromUtf16(kDistributorReplyFallback)};
  co_return co_await sendOrQueue(channel_, std::move(request));
}

// A plain function that returns write()'s task. Path and body pass by value, so the coroutine owns
// them after this call has returned.
QCoro::Task<WriteOutcome> OfflineDistributorRepository::toggleSupplier(long long supplierId) {
  return write(u"partners/distributor/ajax/toggle-supplier/"_s +
                   pathSegment(QString::number(supplierId)) + u'/',
               Json::object(), distributor_priority::toggle);
}

// The clinic id is text from the server, so pathSegment must encode it before it joins the path.
QCoro::Task<WriteOutcome> OfflineDistributorRepository::toggleClinic(QString clinicId) {
  return write(u"partners/distributor/ajax/toggle-clinic/"_s + pathSegment(clinicId) + u'/',
               Json::object(), distributor_priority::toggle);
}

QCoro::Task<WriteOutcome> OfflineDistributorRepository::onboardSupplier(Json payload) {
  return write(u"partners/distributor/onboard-supplier/"_s, std::move(payload),
               distributor_priority::supplierOnboarding);
}

QCoro::Task<WriteOutcome> OfflineDistributorRepository::onboardClinic(Json payload) {
  return write(u"partners/distributor/onboard-clinic/"_s, std::move(payload),
               distributor_priority::clinicOnboarding);
}

// The body is built from these two values alone, amount as a number and justification as text.
QCoro::Task<WriteOutcome> OfflineDistributorRepository::requestPayout(QString justification,
                                                                      double amount) {
  return write(u"partners/distributor/ajax/request-payout/"_s,
               Json{{"amount", amount}, {"justification", toStd(justification)}},
               distributor_priority::payout);
}

}  // namespace hc
