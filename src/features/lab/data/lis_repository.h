#pragma once
// The laboratory's one-step commands: record a Kirby-Bauer zone for a
// culture, release an emergency blood unit, reject a specimen (with an
// automatic redraw), apply a dilution to a result, receive, draw or verify
// all of one requisition's tubes and results, and send a blood smear of a
// requisition to the server's image classifier.
//
// Each operation sends one POST and answers the reply object; the server
// decides everything (susceptibility, issued unit, replacement barcode,
// final value, counts). Online only: nothing is cached, queued or retried.
// A failure of the exchange, or a reply that is not a JSON object, is thrown
// to the caller, which shows netErrorMessage. The three requisition
// operations are the shell's LisQuickOperations (which the quick-action hub
// runs too): this repository delegates to it rather than posting again.
//
// One instance from the service locator; the quick-action dialogs and the
// requisition dossier share it. Main thread only.

#include "core/clock.h"
#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class ApiClient;
class LisQuickOperations;

class LisRepository {
 public:
  // All three must outlive every call started on the repository; `clock`
  // names the smear uploads.
  LisRepository(std::shared_ptr<ApiClient> client,
                std::shared_ptr<LisQuickOperations> requisitionOperations,
                Clock& clock = appClock());

  // "lis/quick/record-ast-zone/" {"culture_id", "antibiotic_name",
  // "zone_diameter_mm"}.
  QCoro::Task<Json> recordAstZone(qint64 cultureId, QString antibioticName, qint64 zoneDiameterMm);
  // "lis/quick/emergency-release/" {"patient_id" (text), "blood_unit_id",
  // "doctor_id", "justification"}.
  QCoro::Task<Json> releaseEmergencyBloodUnit(QString patientId, qint64 bloodUnitId,
                                              qint64 doctorId, QString justification);
  // "lis/quick/reject-specimen/" {"specimen_id", "reason", "auto_reorder"}.
  QCoro::Task<Json> rejectSpecimen(qint64 specimenId, QString reason, bool autoReorder);
  // "lis/quick/apply-dilution/" {"result_id", "dilution_factor"}, the factor
  // always written as a real (10 goes as 10.0). Throws FormatError, sending
  // nothing, for a factor that is not a finite number above 0.
  QCoro::Task<Json> applyDilution(qint64 resultId, double dilutionFactor);

  // "lis/quick/receive-all/<id>/", "lis/quick/draw-all/<id>/" and
  // "lis/quick/verify-normals/<id>/" without a body, through the shell's
  // LisQuickOperations; the id is the requisition's decimal text.
  QCoro::Task<Json> receiveAllTubes(QString requisitionId);
  QCoro::Task<Json> drawAllTubes(QString requisitionId);
  QCoro::Task<Json> verifyNormalResults(QString requisitionId);

  // A multipart POST "lis/ai/vision/microscopy/" of the image at `imagePath`
  // for requisition `specimenId`: "specimen_id" (its decimal text),
  // "sample_type" "blood_smear" and the file part "image" named
  // "smear_<epoch milliseconds>.jpg". Throws FormatError, sending nothing,
  // when the file cannot be read.
  QCoro::Task<Json> uploadSmearForVision(QString imagePath, qint64 specimenId);

 private:
  QCoro::Task<Json> post(QString path, Json body);

  std::shared_ptr<ApiClient> client_;
  std::shared_ptr<LisQuickOperations> requisitions_;
  Clock* clock_;
};

// Whether `factor` may be sent as a dilution factor: finite and above 0.
bool isValidDilutionFactor(double factor);

// The success messages of the four dialog operations, built from the reply
// (the same in both languages; a value the reply lacks shows as "--"). The
// requisition operations' messages are in shell/quick_actions/lis_quick_operations.h.
// "✅ <antibiotic>: <sir_display> (<zone_diameter_mm> mm)"
QString astZoneRecordedMessage(const Json& reply);
// "🚨 Emergency Unit <din> (<blood_group>) Issued!"
QString emergencyUnitIssuedMessage(const Json& reply);
// "🚨 Specimen Rejected! Replacement Barcode: <replacement_barcode>", "None"
// when the reply has none.
QString specimenRejectedMessage(const Json& reply);
// "✅ Diluted Result: <final_reported_value> (Raw: <raw_measured>)"
QString dilutionAppliedMessage(const Json& reply);

}  // namespace hc
