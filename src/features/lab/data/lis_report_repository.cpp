/*
 * Fetches a requisition's dossier or cumulative report and returns it to the screen. The dossier
 * becomes a typed record, and its size decides which thread does the conversion. The report stays
 * as JSON and is only checked to be an object.
 */
#include "features/lab/data/lis_report_repository.h"

#include "core/background_work.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "features/lab/data/specimen_tube.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Requisition 12 with "cumulative-report" gives "lis/requisitions/12/cumulative-report/".
QString requisitionPath(qint64 requisitionId, const QString& view) {
  return u"lis/requisitions/"_s + pathSegment(QString::number(requisitionId)) + u'/' + view + u'/';
}

// The results of all the dossier's tubes.
std::size_t dossierResultCount(const Json& dossier) {
  // Tubes holding 3 and 5 results and a third without a results array count as 8. Missing or
  // misshapen parts add nothing, as this count only measures the work; fromJson reads the dossier
  // itself.
  std::size_t count = 0;
  const Json& specimens = member(dossier, "specimens");
  if (!specimens.is_array()) return 0;
  for (const Json& specimen : specimens) {
    const Json& results = member(specimen, "results");
    if (results.is_array()) count += results.size();
  }
  return count;
}

}  // namespace

LisReportRepository::LisReportRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<RequisitionDossier> LisReportRepository::getWorkbenchDossier(qint64 requisitionId) {
  QString path = requisitionPath(requisitionId, u"workbench-dossier"_s);
  const ApiReply reply = co_await client_->get(std::move(path));
  // A long dossier is read on the thread pool, so the screen goes on painting.
  const bool heavy = dossierResultCount(reply.body) >= kManyRows;
  // The lambda refers to the reply instead of copying it. The reply stays in this coroutine's
  // frame until the await ends, and must not be moved or changed before then.
  RequisitionDossier dossier = co_await offMainThreadIf(
      heavy, [&reply] { return RequisitionDossier::fromJson(reply.body); });
  co_return dossier;
}

QCoro::Task<Json> LisReportRepository::getCumulativeReport(qint64 requisitionId) {
  QString path = requisitionPath(requisitionId, u"cumulative-report"_s);
  const ApiReply reply = co_await client_->get(std::move(path));
  Json report = labReplyObject(reply.body);
  co_return report;
}

}  // namespace hc
