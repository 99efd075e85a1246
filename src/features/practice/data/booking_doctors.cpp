/*
 * Fetches the doctors from the server and keeps or reads their local copy. Fetching does not
 * store: the caller passes the rows on to storeBookingDoctors. Both the reply and the stored copy
 * go through bookingDoctorRows, so readers get map rows only.
 */
#include "features/practice/data/booking_doctors.h"

#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/api_request.h"

namespace hc {

namespace {

std::vector<Json> bookingDoctorRows(const Json& list) {
  std::vector<Json> rows;
  for (const Json& row : list) {
    if (row.is_object()) rows.push_back(row);
  }
  return rows;
}

}  // namespace

QCoro::Task<std::optional<std::vector<Json>>> fetchBookingDoctors(
    std::shared_ptr<ApiClient> client) {
  RequestOptions options;
  options.sendTimeout = kBookingDoctorsSendTimeout;
  const ApiReply reply =
      co_await client->get(QString::fromLatin1(kBookingDoctorsPath), {}, std::move(options));
  std::optional<std::vector<Json>> rows;
  // No value differs from an empty list: the caller can keep its copy after a refusal, while a
  // success without rows replaces it with nothing.
  if (!reply.body.is_object() || member(reply.body, "status") != "success") co_return rows;
  const Json& data = member(reply.body, "data");
  if (!data.is_null() && !data.is_array()) {
    throw FormatError("The doctors reply holds no list of doctors");
  }
  rows = data.is_array() ? bookingDoctorRows(data) : std::vector<Json>();
  co_return rows;
}

void storeBookingDoctors(JsonBox cache, const std::vector<Json>& doctors) {
  // Starting from an array stores an empty list as [] rather than null.
  Json list = Json::array();
  for (const Json& doctor : doctors) list.push_back(doctor);
  cache.put(QString::fromLatin1(kDoctorsListKey), list);
}

std::vector<Json> storedBookingDoctors(const JsonBox& cache) {
  const Json stored = cache.get(QString::fromLatin1(kDoctorsListKey), Json::array());
  if (!stored.is_array()) return {};
  return bookingDoctorRows(stored);
}

}  // namespace hc
