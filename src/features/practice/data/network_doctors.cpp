// The referral network's doctors: the server's catalogue per specialty, the
// copies of "emr_offline_cache" when the server cannot answer.

#include "core/app_logger.h"
#include "core/network/api_client.h"
#include "features/practice/data/booking_doctors.h"
#include "features/practice/data/offline_doctor_emr_repository.h"

#include <chrono>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QString kNetworkDoctorsPath = u"catalog/network-doctors/"_s;
// The list the booking dialog keeps (booking_doctors.h).
const QString kGeneralDoctorsKey = QString::fromLatin1(kDoctorsListKey);

// The map rows of a list; none when `value` is not a list.
std::optional<std::vector<Json>> doctorRows(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<Json> rows;
  rows.reserve(value.size());
  for (const Json& row : value)
    if (row.is_object()) rows.push_back(row);
  return rows;
}

}  // namespace

QCoro::Task<std::vector<Json>> OfflineDoctorEmrRepository::getNetworkDoctors(QString specialty) {
  JsonBox box = cache();
  const QString key = kGeneralDoctorsKey + u'_' + specialty;
  try {
    QueryParams query;
    if (!specialty.isEmpty()) query.push_back({u"specialty"_s, specialty});
    RequestOptions options{.headers = {}, .sendTimeout = 10s, .receiveTimeout = 15s};
    const std::shared_ptr<ApiClient> client = deps_.channel.client;
    const ApiReply reply =
        co_await client->get(kNetworkDoctorsPath, std::move(query), std::move(options));
    if (member(reply.body, "status") == "success") {
      const Json& data = member(reply.body, "data");
      std::optional<std::vector<Json>> rows =
          data.is_null() ? std::vector<Json>() : doctorRows(data);
      if (rows) {
        box.put(key, Json(*rows));
        co_return std::move(*rows);
      }
      logWarning(u"getNetworkDoctors: the reply holds no list of doctors"_s);
    }
  } catch (...) {
    logWarning(u"getNetworkDoctors fetch failed: "_s + errorTextQ(std::current_exception()));
  }
  for (const QString& cached : {key, kGeneralDoctorsKey}) {
    if (std::optional<Json> list = box.find(cached))
      if (std::optional<std::vector<Json>> rows = doctorRows(*list)) co_return std::move(*rows);
  }
  co_return std::vector<Json>();
}

}  // namespace hc
