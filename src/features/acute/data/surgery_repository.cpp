/*
 * Sends the theatre's requests through a shared ApiClient and hands the reply bodies back unread.
 * The single-request methods build a path and perhaps a body, then return the task of getBody or
 * postBody, so a failure reaches the caller as an exception. The booking lists take another way:
 * lookupBody turns each failure into an empty optional, and fetchBookingLookups combines three
 * such replies into one result. The methods share no state except the client pointer, so they need
 * no order of calls.
 */
#include "features/acute/data/surgery_repository.h"

#include "core/app_logger.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"

namespace hc {

namespace {

using namespace Qt::StringLiterals;

QString operativeReportPath(qint64 caseId) {
  return u"doctor/surgeries/"_s + pathSegment(QString::number(caseId)) + u"/operative-report/"_s;
}

// The client travels with the request, so a repository that goes while one
// runs leaves it intact.
QCoro::Task<Json> getBody(std::shared_ptr<ApiClient> client, QString path) {
  const ApiReply reply = co_await client->get(std::move(path));
  co_return reply.body;
}

// All parameters are taken by value, so they live in the coroutine's frame and outlast the
// caller's temporaries while the request is suspended.
QCoro::Task<Json> postBody(std::shared_ptr<ApiClient> client, QString path, Json body) {
  const ApiReply reply = co_await client->post(std::move(path), std::move(body));
  co_return reply.body;
}

// The body of a GET, none when it fails (logged).
QCoro::Task<std::optional<Json>> lookupBody(std::shared_ptr<ApiClient> client, QString path) {
  try {
    // The path is copied here, not moved as in getBody, because the log line in the handler still
    // needs it.
    const ApiReply reply = co_await client->get(path);
    co_return reply.body;
  } catch (...) {
    logWarning(u"[SurgeryRepository] The booking list "_s + path + u" could not be loaded"_s,
               std::current_exception());
    co_return std::nullopt;
  }
}

// Keeps the server's order. Anything but an array gives an empty list, which callers can't tell
// from an array without maps.
std::vector<Json> lookupRows(const Json& list) {
  std::vector<Json> rows;
  if (!list.is_array()) return rows;
  for (const Json& row : list) {
    if (row.is_object()) rows.push_back(row);
  }
  return rows;
}

}  // namespace

Json SurgeryBooking::toJson() const {
  Json body = Json::object();
  body["patient_id"] = patientId;
  body["surgeon_id"] = surgeonId;
  body["name"] = toStd(name.trimmed());
  // 7 March 2025 is sent as "2025-03-07"; an invalid date gives an empty text.
  body["date_of_surgery"] = toStd(date.toString(Qt::ISODate));
  body["status"] = "planned";
  // With nothing picked the key is still sent, holding null. Both arms are wrapped in Json because
  // the conditional needs one common type.
  body["package_id"] = packageId ? Json(*packageId) : Json(nullptr);
  body["ot_room_id"] = roomId ? Json(*roomId) : Json(nullptr);
  body["preop_notes"] = toStd(preopNotes.trimmed());
  return body;
}

SurgeryRepository::SurgeryRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

// Not a coroutine itself: it copies client_ into the helper's task and returns that, so the
// running task never refers to this object.
QCoro::Task<Json> SurgeryRepository::fetchOperativeReport(qint64 caseId) {
  return getBody(client_, operativeReportPath(caseId));
}

QCoro::Task<Json> SurgeryRepository::publishOperativeReport(qint64 caseId, Json report) {
  return postBody(client_, operativeReportPath(caseId), std::move(report));
}

QCoro::Task<Json> SurgeryRepository::recordMilestone(qint64 caseId, QString milestone) {
  Json body = Json::object();
  body["milestone"] = toStd(milestone);
  return postBody(client_,
                  u"hospital/surgery/milestone/"_s + pathSegment(QString::number(caseId)) + u"/"_s,
                  std::move(body));
}

QCoro::Task<Json> SurgeryRepository::logImplant(qint64 caseId, Json implant) {
  return postBody(client_,
                  u"hospital/surgeries/"_s + pathSegment(QString::number(caseId)) + u"/implant/"_s,
                  std::move(implant));
}

QCoro::Task<std::optional<SurgeryBookingLookups>> SurgeryRepository::fetchBookingLookups() {
  std::shared_ptr<ApiClient> client = client_;
  // Started together (tasks run at once); none of them throws.
  auto surgeons = lookupBody(client, u"catalog/doctors/"_s);
  auto packages = lookupBody(client, u"finance/surgery-packages/"_s);
  auto board = lookupBody(client, u"hospital/ot-board/"_s);
  // All three are awaited before any result is tested. As they already run side by side, waits of
  // 1, 2 and 3 seconds take about 3 in total, not 6.
  const std::optional<Json> surgeonReply = co_await std::move(surgeons);
  const std::optional<Json> packageReply = co_await std::move(packages);
  const std::optional<Json> boardReply = co_await std::move(board);
  // One failed request discards the other two lists as well, so the caller gets a complete set or
  // none.
  if (!surgeonReply || !packageReply || !boardReply) co_return std::nullopt;
  SurgeryBookingLookups lookups;
  lookups.surgeons = lookupRows(member(*surgeonReply, "data"));
  lookups.packages = lookupRows(member(*packageReply, "data"));
  // The rooms sit one level deeper than the other lists: {"data": {"rooms": [...]}}.
  lookups.rooms = lookupRows(member(member(*boardReply, "data"), "rooms"));
  co_return lookups;
}

// The booking is turned into JSON before the task is created, so the request keeps no reference to
// it.
QCoro::Task<Json> SurgeryRepository::bookSurgery(SurgeryBooking booking) {
  return postBody(client_, u"finance/surgery-cases/"_s, booking.toJson());
}

}  // namespace hc
