#include "features/lab/data/lis_report_repository.h"

#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "features/lab/data/specimen_tube.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;

QString requisitionPath(qint64 requisitionId, const QString& view) {
  return u"lis/requisitions/"_s + pathSegment(QString::number(requisitionId)) + u'/' + view + u'/';
}

}  // namespace

LisReportRepository::LisReportRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<RequisitionDossier> LisReportRepository::getWorkbenchDossier(qint64 requisitionId) {
  QString path = requisitionPath(requisitionId, u"workbench-dossier"_s);
  const ApiReply reply = co_await client_->get(std::move(path));
  co_return RequisitionDossier::fromJson(reply.body);
}

QCoro::Task<Json> LisReportRepository::getCumulativeReport(qint64 requisitionId) {
  QString path = requisitionPath(requisitionId, u"cumulative-report"_s);
  const ApiReply reply = co_await client_->get(std::move(path));
  Json report = labReplyObject(reply.body);
  co_return report;
}

}  // namespace hc
