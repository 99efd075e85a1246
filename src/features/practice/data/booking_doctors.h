#pragma once
// The facility's doctors offered by the booking form, and the copy kept for
// offline use under "doctors_list" in "emr_offline_cache" (the front desk's
// doctor list and the referral lookup read the same entry).
//
//   std::optional<std::vector<Json>> fresh = co_await fetchBookingDoctors(client);
//   if (fresh && stillShown) storeBookingDoctors(cache, *fresh);
//   // the request failed: storedBookingDoctors(cache)
//
// Main thread only.

#include "core/json.h"
#include "core/storage/json_box.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace hc {

class ApiClient;

inline constexpr char kBookingDoctorsPath[] = "catalog/doctors/";
inline constexpr char kDoctorsListKey[] = "doctors_list";
inline constexpr std::chrono::milliseconds kBookingDoctorsSendTimeout{2000};

// GET "catalog/doctors/" (2 s to send; the client's receive time-out). A
// reply whose "status" is not "success" answers none. A "success" answers
// the map rows of its "data" in order (other rows are skipped; a missing or
// null "data" gives no rows). Throws on a failed request and on a "data"
// that is no list.
QCoro::Task<std::optional<std::vector<Json>>> fetchBookingDoctors(
    std::shared_ptr<ApiClient> client);

// Replaces "doctors_list" with `doctors`. Throws when the box cannot be
// written.
void storeBookingDoctors(JsonBox cache, const std::vector<Json>& doctors);

// The map rows of "doctors_list" (none when absent or not a list). Throws
// when the box cannot be read.
std::vector<Json> storedBookingDoctors(const JsonBox& cache);

}  // namespace hc
