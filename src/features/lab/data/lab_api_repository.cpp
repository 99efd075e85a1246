/*
 * Carries quality control and analyzer traffic between the laboratory screens and the server. A
 * control measurement takes two steps: createQcRun posts the value and returns the new run's id,
 * and evaluateQcRun then needs that id to ask for the verdict. Each request method first copies
 * the client pointer into its own coroutine frame, so a pending request does not depend on the
 * repository object. A free function prepares the JSON that saveAnalyzer can post.
 */
#include "features/lab/data/lab_api_repository.h"

#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "features/lab/data/specimen_tube.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Run 7 with "evaluate-westgard" gives "lis/qc-runs/7/evaluate-westgard/".
QString qcRunPath(qint64 runId, const QString& action) {
  return u"lis/qc-runs/"_s + pathSegment(QString::number(runId)) + u'/' + action + u'/';
}

}  // namespace

LabApiRepository::LabApiRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<QcCatalog> LabApiRepository::loadQcLots() {
  const auto client = client_;
  // The two requests run one after the other, so a failure here means that the analyzers are never
  // asked for.
  const ApiReply lotsReply = co_await client->get(u"lis/qc-lots/"_s);
  const std::vector<Json> lotItems = labListItems(lotsReply.body);
  const ApiReply analyzersReply = co_await client->get(u"lis/analyzers/"_s);
  QcCatalog catalog;
  catalog.analyzers = labListItems(analyzersReply.body);
  catalog.lots.reserve(lotItems.size());
  // Lots are converted only after both replies have arrived; an exception from a single lot
  // discards the whole catalogue.
  for (const Json& item : lotItems) catalog.lots.push_back(QcLot::fromJson(item));
  co_return catalog;
}

QCoro::Task<std::vector<QcRun>> LabApiRepository::loadQcRuns(qint64 lotId) {
  const auto client = client_;
  QueryParams query{{u"qc_lot"_s, QString::number(lotId)}};
  const ApiReply reply = co_await client->get(u"lis/qc-runs/"_s, std::move(query));
  std::vector<QcRun> runs;
  for (const Json& item : labListItems(reply.body)) runs.push_back(QcRun::fromJson(item));
  co_return runs;
}

QCoro::Task<qint64> LabApiRepository::createQcRun(qint64 lotId, qint64 analyzerId, double value) {
  const auto client = client_;
  Json body{{"qc_lot", lotId}, {"analyzer", analyzerId}, {"value", value}};
  const ApiReply reply = co_await client->post(u"lis/qc-runs/"_s, std::move(body));
  const Json& id = member(reply.body, "id");
  // The JSON type must be an integer: 17 passes, while 17.0, "17" and a missing id all throw.
  if (!id.is_number_integer()) throw FormatError("the created QC run has no integer id");
  co_return id.get<qint64>();
}

QCoro::Task<QcVerdict> LabApiRepository::evaluateQcRun(qint64 runId) {
  const auto client = client_;
  QString path = qcRunPath(runId, u"evaluate-westgard"_s);
  const ApiReply reply = co_await client->post(std::move(path));
  QcVerdict verdict;
  const Json& rejected = member(reply.body, "is_rejected");
  verdict.isRejected = rejected.is_boolean() && rejected.get<bool>();
  verdict.westgardViolation = textOr(reply.body, "westgard_violation");
  co_return verdict;
}

QCoro::Task<std::vector<Json>> LabApiRepository::loadAnalyzers() {
  const auto client = client_;
  const ApiReply reply = co_await client->get(u"lis/analyzers/"_s);
  std::vector<Json> analyzers = labListItems(reply.body);
  co_return analyzers;
}

QCoro::Task<> LabApiRepository::saveAnalyzer(Json analyzer) {
  const auto client = client_;
  // The reply is dropped, so returning without an exception is the caller's only sign of success.
  co_await client->post(u"lis/analyzers/"_s, std::move(analyzer));
}

QCoro::Task<QString> LabApiRepository::sendAstmTestFrame(qint64 analyzerId, QString frame) {
  const auto client = client_;
  QString path =
      u"lis/analyzers/"_s + pathSegment(QString::number(analyzerId)) + u"/parse-astm-frame/"_s;
  // The frame is not trimmed, since its control characters and line ends belong to the message;
  // JSON escapes them in transit.
  Json body{{"raw_frame", toStd(frame)}};
  const ApiReply reply = co_await client->post(std::move(path), std::move(body));
  QString count = textOr(reply.body, "results_ingested_count");
  co_return count;
}

Json newAnalyzerBody(const QString& name, const QString& model, const QString& serial,
                     const QString& ipAddress, const QString& port, bool bidirectional) {
  bool ok = false;
  // ok turns false for empty text, for stray characters and for a number too large for 64 bits. So
  // " 8080 " gives 8080, while "" and "80a" fall back to 5000.
  const qint64 parsed = port.trimmed().toLongLong(&ok, 10);
  return Json{{"name", toStd(name.trimmed())},
              {"model_number", toStd(model.trimmed())},
              {"serial_number", toStd(serial.trimmed())},
              {"ip_address", toStd(ipAddress.trimmed())},
              {"port", ok ? parsed : qint64{5000}},
              {"is_bidirectional", bidirectional}};
}

}  // namespace hc
