#pragma once
// The requests of the laboratory's dictionary screens: the analytes with
// their reference intervals, the catalogue synchronisation and the
// calculated formulas.
//
// The laboratory administration is online only: each call is one request
// over the shared ApiClient, nothing is cached, queued or retried. A failed
// exchange, or a list reply of another shape (labListItems), is thrown to
// the caller, which shows it as a failure; a write that throws was not
// saved. Replies come without the envelope: a bare list or an object whose
// "results" is the list. The microscopy classifier is here too.
//
// One instance from the service locator. Main thread only.

#include "core/json.h"
#include "features/lab_services/data/panic_alert.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace hc {

class ApiClient;

class LabServicesRepository {
 public:
  // `client` must outlive every call started on the repository.
  explicit LabServicesRepository(std::shared_ptr<ApiClient> client);

  // GET "lis/analytes/": the analyte maps as the server sends them.
  QCoro::Task<std::vector<Json>> loadAnalytes();
  // POST "lis/analytes/" for a new analyte (no id), else PUT
  // "lis/analytes/<id>/"; `body` as analyteBody (analyte_dictionary.h)
  // builds it. The reply is not read.
  QCoro::Task<> saveAnalyte(std::optional<qint64> id, Json body);
  // POST "lis/reference-intervals/" with `body` as intervalBody builds it.
  QCoro::Task<> saveReferenceInterval(Json body);
  // POST "lis/catalog/sync/" with `body` ({"action_type": ...}); answers the
  // reply body as it came.
  QCoro::Task<Json> syncCatalog(Json body);

  // GET "lis/critical-alerts/": the alerts in the server's order.
  QCoro::Task<std::vector<PanicAlert>> fetchCriticalAlerts();
  // POST panicAlertResolvePath(id) {"notified_clinician_name": name,
  // "read_back_confirmed": true}.
  QCoro::Task<> resolveCriticalAlert(qint64 alertId, QString clinicianName);

  // GET "lis/calculated-formulas/": the formula maps.
  QCoro::Task<std::vector<Json>> loadFormulas();
  // POST "lis/calculated-formulas/" with `body` as formulaBody builds it.
  QCoro::Task<> saveCalculatedFormula(Json body);

  // A multipart POST "lis/ai/vision/microscopy/": "specimen_type" and the
  // image at `imagePath` as the file part "image" named
  // "microscopy_capture.jpg"; answers the classifier's reply object. Throws
  // FormatError when the file cannot be read (nothing is sent) or the reply
  // is no JSON object.
  QCoro::Task<Json> runMicroscopyInference(QString specimenType, QString imagePath);

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
