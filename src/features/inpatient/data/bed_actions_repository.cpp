/*
 * Sends the requests that act on a bed, a patient's open charges or an admission. Each method
 * builds its path, awaits one GET or POST on the shared client and unwraps the reply with
 * parseApiEnvelope. bedActionEnvelope hands the envelope's data on in whatever shape it has, while
 * fetchUnbilledCharges insists on a map. No method catches, so what the client throws reaches the
 * awaiting caller.
 */
#include "features/inpatient/data/bed_actions_repository.h"

#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"

namespace hc {

namespace {

using namespace Qt::StringLiterals;

ApiResponse<Json> bedActionEnvelope(const Json& body) {
  // A null pointer becomes a null value, so callers see missing data and null data alike.
  return parseApiEnvelope(body, [](const Json* data) { return data ? *data : Json(); });
}

// The action brings its own trailing slash: bed 7 with "telemetry/" gives
// hospital/beds/7/telemetry/.
QString bedPath(qint64 bedId, const QString& action) {
  return u"hospital/beds/"_s + pathSegment(QString::number(bedId)) + u'/' + action;
}

}  // namespace

BedActionsRepository::BedActionsRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<ApiResponse<Json>> BedActionsRepository::fetchBedTelemetry(qint64 bedId) {
  const ApiReply reply = co_await client_->get(bedPath(bedId, u"telemetry/"_s));
  co_return bedActionEnvelope(reply.body);
}

QCoro::Task<ApiResponse<Json>> BedActionsRepository::toggleBedStatus(qint64 bedId, QString status) {
  Json body = Json::object();
  // The word is sent as given, without a check against the known statuses.
  body["status"] = toStd(status);
  const ApiReply reply = co_await client_->post(bedPath(bedId, u"toggle-status/"_s), body);
  co_return bedActionEnvelope(reply.body);
}

QCoro::Task<ApiResponse<Json>> BedActionsRepository::sanitizeBed(qint64 bedId) {
  const ApiReply reply = co_await client_->post(bedPath(bedId, u"sanitize/"_s));
  co_return bedActionEnvelope(reply.body);
}

QCoro::Task<ApiResponse<Json>> BedActionsRepository::fetchUnbilledCharges(QString patientId) {
  const ApiReply reply = co_await client_->get(u"hospital/billing/patient/"_s +
                                               pathSegment(patientId) + u"/unbilled-charges/"_s);
  co_return parseApiEnvelope(reply.body, [](const Json* data) {
    // Missing or null data turns into an empty map, so a caller can look up keys without testing
    // for null; a list or a plain value throws instead.
    if (!data || data->is_null()) return Json::object();
    if (!data->is_object()) throw FormatError("the unbilled charges are not a map");
    return *data;
  });
}

QCoro::Task<ApiResponse<Json>> BedActionsRepository::requestFastDischarge(qint64 admissionId,
                                                                          QString summary) {
  Json body = Json::object();
  body["discharge_summary"] = toStd(summary);
  // The id in this path is the admission's, not the bed's.
  const ApiReply reply =
      co_await client_->post(u"hospital/inpatient/"_s + pathSegment(QString::number(admissionId)) +
                                 u"/fast-discharge-finalize/"_s,
                             body);
  co_return bedActionEnvelope(reply.body);
}

}  // namespace hc
