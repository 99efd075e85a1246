#include "features/acute/data/surgery_repository.h"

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

QCoro::Task<Json> postBody(std::shared_ptr<ApiClient> client, QString path, Json body) {
  const ApiReply reply = co_await client->post(std::move(path), std::move(body));
  co_return reply.body;
}

}  // namespace

SurgeryRepository::SurgeryRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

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

}  // namespace hc
