/*
 * Sends the laboratory's quick commands and returns the server's answer as a JSON object. Commands
 * with a JSON body go through the private post method, while those for a whole requisition are
 * delegated to the shared operations object. The smear upload builds a multipart form from a local
 * file instead. Every route ends in labReplyObject, so callers get the same check on the reply's
 * shape. The message functions at the end then turn a successful reply into text for the user.
 */
#include "features/lab/data/lis_repository.h"

#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/multipart_form.h"
#include "features/lab/data/specimen_tube.h"
#include "shell/quick_actions/lis_quick_operations.h"

#include <QFile>

#include <cmath>

namespace hc {

using namespace Qt::StringLiterals;

LisRepository::LisRepository(std::shared_ptr<ApiClient> client,
                             std::shared_ptr<LisQuickOperations> requisitionOperations,
                             Clock& clock)
    : client_(std::move(client)), requisitions_(std::move(requisitionOperations)), clock_(&clock) {}

// Path and body are taken by value so that they live in this coroutine's frame; callers pass
// temporaries that are gone before the reply arrives.
QCoro::Task<Json> LisRepository::post(QString path, Json body) {
  const ApiReply reply = co_await client_->post(std::move(path), std::move(body));
  co_return labReplyObject(reply.body);
}

QCoro::Task<Json> LisRepository::recordAstZone(qint64 cultureId, QString antibioticName,
                                               qint64 zoneDiameterMm) {
  // This method is not a coroutine itself: it builds the body at once and hands on the task that
  // post returns.
  return post(u"lis/quick/record-ast-zone/"_s, Json{{"culture_id", cultureId},
                                                    {"antibiotic_name", toStd(antibioticName)},
                                                    {"zone_diameter_mm", zoneDiameterMm}});
}

QCoro::Task<Json> LisRepository::releaseEmergencyBloodUnit(QString patientId, qint64 bloodUnitId,
                                                           qint64 doctorId, QString justification) {
  return post(u"lis/quick/emergency-release/"_s, Json{{"patient_id", toStd(patientId)},
                                                      {"blood_unit_id", bloodUnitId},
                                                      {"doctor_id", doctorId},
                                                      {"justification", toStd(justification)}});
}

QCoro::Task<Json> LisRepository::rejectSpecimen(qint64 specimenId, QString reason,
                                                bool autoReorder) {
  return post(
      u"lis/quick/reject-specimen/"_s,
      Json{{"specimen_id", specimenId}, {"reason", toStd(reason)}, {"auto_reorder", autoReorder}});
}

// Being a coroutine, this one delivers the exception for a bad factor when the task is awaited,
// not at the call itself.
QCoro::Task<Json> LisRepository::applyDilution(qint64 resultId, double dilutionFactor) {
  if (!isValidDilutionFactor(dilutionFactor)) {
    throw FormatError("a dilution factor must be a finite number above 0");
  }
  // A Json double is written with its decimal part: 10 goes as 10.0.
  Json body{{"result_id", resultId}, {"dilution_factor", dilutionFactor}};
  co_return co_await post(u"lis/quick/apply-dilution/"_s, std::move(body));
}

QCoro::Task<Json> LisRepository::receiveAllTubes(QString requisitionId) {
  // The shared operation does the posting; only the check that its answer is an object is added
  // here.
  co_return labReplyObject(co_await requisitions_->receiveAllTubes(std::move(requisitionId)));
}

QCoro::Task<Json> LisRepository::drawAllTubes(QString requisitionId) {
  co_return labReplyObject(co_await requisitions_->drawAllTubes(std::move(requisitionId)));
}

QCoro::Task<Json> LisRepository::verifyNormalResults(QString requisitionId) {
  co_return labReplyObject(co_await requisitions_->verifyNormalResults(std::move(requisitionId)));
}

QCoro::Task<Json> LisRepository::uploadSmearForVision(QString imagePath, qint64 specimenId) {
  QFile file(imagePath);
  // The file is opened before any form is built, so an unreadable image ends the call without a
  // request.
  if (!file.open(QIODevice::ReadOnly)) {
    throw FormatError("the smear image could not be read: " + file.errorString().toStdString());
  }
  MultipartForm form;
  // The image is read into memory in full. Its part name comes from the clock, not from imagePath:
  // at 1700000000000 ms it is "smear_1700000000000.jpg", whatever the local file is called.
  form.addField(u"specimen_id"_s, QString::number(specimenId))
      .addField(u"sample_type"_s, u"blood_smear"_s)
      .addFile(u"image"_s, u"smear_"_s + QString::number(clock_->nowMs()) + u".jpg"_s,
               file.readAll());
  const ApiReply reply = co_await client_->upload(u"lis/ai/vision/microscopy/"_s, std::move(form));
  co_return labReplyObject(reply.body);
}

bool isValidDilutionFactor(double factor) {
  // The comparison alone already refuses NaN, 0 and negative numbers; isfinite is needed to refuse
  // positive infinity. A factor below 1, such as 0.5, is accepted.
  return std::isfinite(factor) && factor > 0.0;
}

QString astZoneRecordedMessage(const Json& reply) {
  // With antibiotic "Ampicillin", sir_display "Resistant" and a zone of 12, the text reads "✅
  // Ampicillin: Resistant (12 mm)".
  return u"✅ "_s + lisReplyText(reply, "antibiotic") + u": "_s +
         lisReplyText(reply, "sir_display") + u" ("_s + lisReplyText(reply, "zone_diameter_mm") +
         u" mm)"_s;
}

QString emergencyUnitIssuedMessage(const Json& reply) {
  return u"🚨 Emergency Unit "_s + lisReplyText(reply, "din") + u" ("_s +
         lisReplyText(reply, "blood_group") + u") Issued!"_s;
}

QString specimenRejectedMessage(const Json& reply) {
  // This uses textOr with its own fallback because a rejection without a replacement is an
  // ordinary outcome, to be shown as "None" and not as the "--" of a lacking value.
  return u"🚨 Specimen Rejected! Replacement Barcode: "_s +
         textOr(reply, "replacement_barcode", u"None"_s);
}

QString dilutionAppliedMessage(const Json& reply) {
  // The reported value comes first and the measured one in brackets: 250 and 25 give "✅ Diluted
  // Result: 250 (Raw: 25)". Both are taken from the reply; nothing is multiplied here.
  return u"✅ Diluted Result: "_s + lisReplyText(reply, "final_reported_value") + u" (Raw: "_s +
         lisReplyText(reply, "raw_measured") + u")"_s;
}

}  // namespace hc
