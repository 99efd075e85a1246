// SpecialtyClinicalRepository: the labour partogram's operations.

#include "core/app_logger.h"
#include "core/clock.h"
#include "core/network/api_client.h"
#include "core/offline/connectivity_watcher.h"
#include "core/storage/encrypted_storage.h"
#include "features/acute/data/specialty_clinical_repository.h"

#include <chrono>
#include <utility>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

JsonBox partogramBoxOf(const std::optional<QString>& tenant) {
  return encryptedStorage().openTenantCacheBox(partogram_cache::box, tenant);
}

}  // namespace

QCoro::Task<QList<PartogramEntry>> SpecialtyClinicalRepository::fetchPartogram(qint64 admissionId) {
  // The channel and the tenant are taken once, before any co_await. The reply is therefore cached
  // for the tenant who asked, even if another tenant becomes active while the request runs.
  const WriteChannel channel = channel_;
  const std::optional<QString> tenant = encryptedStorage().activeTenant();
  const QString key = partogram_cache::key(admissionId);
  // Read up front because each early exit below answers with this list: offline, a failed request,
  // a reply without success, or data of the wrong type.
  QList<PartogramEntry> local =
      readPartogramRows(partogramBoxOf(tenant).get(key), u"Cached partogram"_s).entries;
  if (channel.offline ? channel.offline() : isOffline()) co_return local;

  Json reply;
  try {
    RequestOptions options;
    options.sendTimeout = std::chrono::seconds(4);
    options.receiveTimeout = std::chrono::seconds(5);
    reply = (co_await channel.client->get(partogramPath(admissionId), {}, options)).body;
  } catch (...) {
    logWarning(u"The partogram could not be read from the server; showing the cached list"_s,
               std::current_exception());
    co_return local;
  }
  if (!reply.is_object() || textOr(reply, "status") != u"success"_s) co_return local;
  const Json& data = member(reply, "data");
  // Null data passes this test and goes on to replace the cached list, while a map or a text
  // leaves the cache as it was.
  if (!data.is_null() && !data.is_array()) {
    logWarning(u"The server's partogram is not a list; showing the cached list"_s);
    co_return local;
  }
  PartogramRows rows = readPartogramRows(data, u"Server partogram"_s);
  partogramBoxOf(tenant).put(key, rows.objects);
  co_return std::move(rows.entries);
}

QCoro::Task<WriteOutcome> SpecialtyClinicalRepository::logPartogramEntry(qint64 admissionId,
                                                                         Json payload) {
  const WriteChannel channel = channel_;
  const std::optional<QString> tenant = encryptedStorage().activeTenant();
  const QString key = partogram_cache::key(admissionId);
  // Built before the payload is moved into the request. The rollback later finds the cached row by
  // comparing with this same value.
  const Json row = partogramLocalRow(payload, appClock().now());
  {
    // The inner block closes the box before the coroutine suspends in sendOrQueue.
    JsonBox box = partogramBoxOf(tenant);
    Json list = box.get(key);
    if (!list.is_array()) list = Json::array();
    list.insert(list.begin(), row);
    box.put(key, list);
  }
  WriteRequest request{.endpoint = partogramPath(admissionId),
                       .payload = std::move(payload),
                       .priority = 90,
                       .check = ReplyCheck::lenient};
  // Captures copies and no `this`, so it can run after the repository is gone. It reads the list
  // again because other rows may have been added since, and removes just the first equal row: [B,
  // A, A] becomes [B, A].
  request.rollback = [tenant, key, row] {
    JsonBox box = partogramBoxOf(tenant);
    Json list = box.get(key);
    if (!list.is_array()) return;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (*it != row) continue;
      list.erase(it);
      box.put(key, list);
      return;
    }
  };
  co_return co_await sendOrQueue(channel, std::move(request));
}

}  // namespace hc
