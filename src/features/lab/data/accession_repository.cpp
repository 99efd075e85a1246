/*
 * Turns tube and label requests into server calls and their replies into values for the caller.
 * Each method is a coroutine that awaits the shared client and then reads the reply body. The tube
 * methods let exceptions pass to the caller. The label reprint runs in two stages: it fetches and
 * checks the payload inside a try block, then hands it to the printer after that block.
 */
#include "features/lab/data/accession_repository.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "core/print/thermal_printer_service.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// The trailing slash is part of the path: id 42 with "receive-tube" gives
// "lis/accessions/42/receive-tube/".
QString tubePath(qint64 tubeId, const QString& action) {
  return u"lis/accessions/"_s + pathSegment(QString::number(tubeId)) + u'/' + action + u'/';
}

}  // namespace

AccessionRepository::AccessionRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<std::vector<SpecimenTube>> AccessionRepository::findTubesByBarcode(QString barcode) {
  QueryParams query;
  if (!barcode.isEmpty()) query.emplace_back(u"barcode"_s, barcode);
  const ApiReply reply = co_await client_->get(u"lis/accessions/"_s, std::move(query));
  std::vector<SpecimenTube> tubes;
  for (const Json& item : labListItems(reply.body)) tubes.push_back(SpecimenTube::fromJson(item));
  co_return tubes;
}

QCoro::Task<SpecimenTube> AccessionRepository::receiveTube(qint64 tubeId) {
  QString path = tubePath(tubeId, u"receive-tube"_s);
  const ApiReply reply = co_await client_->post(std::move(path));
  co_return SpecimenTube::fromJson(reply.body);
}

QCoro::Task<SpecimenTube> AccessionRepository::recordHilIndices(qint64 tubeId, qint64 hemolysis,
                                                                qint64 icterus, qint64 lipemia) {
  QString path = tubePath(tubeId, u"record-hil"_s);
  Json body{{"hemolysis_index", hemolysis}, {"icterus_index", icterus}, {"lipemia_index", lipemia}};
  const ApiReply reply = co_await client_->post(std::move(path), std::move(body));
  co_return SpecimenTube::fromJson(reply.body);
}

QCoro::Task<LabelPrintResult> AccessionRepository::printTubeLabel(qint64 specimenId) {
  Json payload;
  try {
    QString path =
        u"lis/accession/"_s + pathSegment(QString::number(specimenId)) + u"/reprint-label/"_s;
    const ApiReply reply = co_await client_->get(std::move(path));
    const Json& body = reply.body;
    // Null, {} and [] are sorted out before labReplyObject, which throws for a reply that is not
    // an object. So [] ends as notAccepted, while [1] reaches the catch below and ends as failed.
    if (body.is_null() || ((body.is_object() || body.is_array()) && body.empty())) {
      co_return LabelPrintResult{LabelPrintOutcome::notAccepted, {}};
    }
    if (textOr(labReplyObject(body), "status") != u"success") {
      co_return LabelPrintResult{LabelPrintOutcome::notAccepted, {}};
    }
    // The variable is declared outside the try block because the reply is gone once that block
    // ends, and the printer needs the payload afterwards.
    payload = member(member(body, "data"), "print_payload");
    // The catch just below takes this exception too, so its text is what the result carries as the
    // failure.
    if (!payload.is_object()) throw FormatError("the label reply holds no print_payload object");
  } catch (...) {
    const auto failure = std::current_exception();
    logWarning(u"Tube label reprint failed"_s, failure);
    co_return LabelPrintResult{LabelPrintOutcome::failed, errorTextQ(failure)};
  }
  const bool printed = co_await ThermalPrinterService::instance().printEscPos(std::move(payload));
  co_return LabelPrintResult{
      printed ? LabelPrintOutcome::printed : LabelPrintOutcome::printerRefused, {}};
}

}  // namespace hc
