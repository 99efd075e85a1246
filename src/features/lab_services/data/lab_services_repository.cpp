/*
 * Carries the laboratory's dictionary, alert and microscopy requests over one shared client. Each
 * method awaits a single exchange and then either ignores the reply, hands it on as JSON or reads
 * it into typed alerts. No result is kept, so a caller that wants to see the effect of a write has
 * to load the list again.
 */
#include "features/lab_services/data/lab_services_repository.h"

#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/multipart_form.h"
#include "core/network/path_segment.h"
#include "features/lab/data/specimen_tube.h"

#include <QFile>

namespace hc {

using namespace Qt::StringLiterals;

LabServicesRepository::LabServicesRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<std::vector<Json>> LabServicesRepository::loadAnalytes() {
  const ApiReply reply = co_await client_->get(u"lis/analytes/"_s);
  co_return labListItems(reply.body);
}

QCoro::Task<> LabServicesRepository::saveAnalyte(std::optional<qint64> id, Json body) {
  // Tests whether an id is present, not its value, so an id of 0 is still an update by PUT.
  if (id) {
    const QString path = u"lis/analytes/"_s + pathSegment(QString::number(*id)) + u'/';
    co_await client_->put(path, std::move(body));
  } else {
    co_await client_->post(u"lis/analytes/"_s, std::move(body));
  }
}

QCoro::Task<> LabServicesRepository::saveReferenceInterval(Json body) {
  co_await client_->post(u"lis/reference-intervals/"_s, std::move(body));
}

QCoro::Task<Json> LabServicesRepository::syncCatalog(Json body) {
  ApiReply reply = co_await client_->post(u"lis/catalog/sync/"_s, std::move(body));
  // Moves the body out of the reply, which is not needed afterwards, and does not check its shape.
  Json result = std::move(reply.body);
  co_return result;
}

QCoro::Task<std::vector<PanicAlert>> LabServicesRepository::fetchCriticalAlerts() {
  const ApiReply reply = co_await client_->get(u"lis/critical-alerts/"_s);
  std::vector<PanicAlert> alerts;
  // An alert that is no object throws out of the loop, so the caller gets either the whole list or
  // none of it.
  for (const Json& item : labListItems(reply.body)) alerts.push_back(PanicAlert::fromJson(item));
  co_return alerts;
}

QCoro::Task<> LabServicesRepository::resolveCriticalAlert(qint64 alertId, QString clinicianName) {
  // The confirmation is always sent as true, so the read-back must have taken place before this is
  // called.
  const Json body{{"notified_clinician_name", toStd(clinicianName)}, {"read_back_confirmed", true}};
  co_await client_->post(panicAlertResolvePath(alertId), body);
}

QCoro::Task<std::vector<Json>> LabServicesRepository::loadFormulas() {
  const ApiReply reply = co_await client_->get(u"lis/calculated-formulas/"_s);
  co_return labListItems(reply.body);
}

QCoro::Task<> LabServicesRepository::saveCalculatedFormula(Json body) {
  co_await client_->post(u"lis/calculated-formulas/"_s, std::move(body));
}

QCoro::Task<Json> LabServicesRepository::runMicroscopyInference(QString specimenType,
                                                                QString imagePath) {
  QFile file(imagePath);
  // Opening comes before the form is built, so an unreadable image ends the call before any
  // request.
  if (!file.open(QIODevice::ReadOnly)) {
    throw FormatError("the microscopy frame could not be read: " +
                      file.errorString().toStdString());
  }
  MultipartForm form;
  // The whole image is read into memory, and the part keeps its fixed name whatever the file at
  // imagePath is called.
  form.addField(u"specimen_type"_s, specimenType)
      .addFile(u"image"_s, u"microscopy_capture.jpg"_s, file.readAll());
  const ApiReply reply = co_await client_->upload(u"lis/ai/vision/microscopy/"_s, std::move(form));
  co_return labReplyObject(reply.body);
}

}  // namespace hc
