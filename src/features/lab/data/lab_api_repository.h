#pragma once
// The laboratory's online services over the shared client: statistical
// quality control (control lots, runs and the server's Westgard evaluation)
// and the analyzers linked to the laboratory (their records and the posting
// of a raw ASTM test frame for the server to parse).
//
// Online only: nothing is cached and nothing is queued. A QC run or a new
// analyzer that the server did not take is reported to the technician, who
// can try again. A failure of the exchange (no connection, time-out, HTTP
// status) or a reply of the wrong shape reaches the caller as an exception.
// The reply body is the record itself (no envelope "status" is looked at).
// One instance from the service locator; main thread only.

#include "core/json.h"
#include "features/lab/data/qc_records.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace hc {

class ApiClient;

// The lots of the QC catalogue and the analyzers a run can be measured on.
struct QcCatalog {
  std::vector<QcLot> lots;
  std::vector<Json> analyzers;  // the server's objects; "id" and "name" are read
};

class LabApiRepository {
 public:
  // `client` must outlive every call started on the repository.
  explicit LabApiRepository(std::shared_ptr<ApiClient> client);

  // GET "lis/qc-lots/", then GET "lis/analyzers/" (labListItems). Either
  // failing fails the whole load.
  QCoro::Task<QcCatalog> loadQcLots();
  // GET "lis/qc-runs/?qc_lot=<lotId>", in reply order.
  QCoro::Task<std::vector<QcRun>> loadQcRuns(qint64 lotId);
  // POST "lis/qc-runs/" {"qc_lot", "analyzer", "value"}: the created run's
  // "id". Throws FormatError when that is not a JSON integer.
  QCoro::Task<qint64> createQcRun(qint64 lotId, qint64 analyzerId, double value);
  // POST "lis/qc-runs/<id>/evaluate-westgard/" without a body.
  QCoro::Task<QcVerdict> evaluateQcRun(qint64 runId);

  // GET "lis/analyzers/" (labListItems).
  QCoro::Task<std::vector<Json>> loadAnalyzers();
  // POST "lis/analyzers/" with `analyzer`; the reply is not read.
  QCoro::Task<> saveAnalyzer(Json analyzer);
  // POST "lis/analyzers/<id>/parse-astm-frame/" {"raw_frame": `frame`} as
  // typed: the reply's "results_ingested_count" in its text form ("" when
  // absent).
  QCoro::Task<QString> sendAstmTestFrame(qint64 analyzerId, QString frame);

 private:
  std::shared_ptr<ApiClient> client_;
};

// The body of a new analyzer from the connect form's texts: each text
// trimmed, the port read as a whole number (5000 when it does not read).
Json newAnalyzerBody(const QString& name, const QString& model, const QString& serial,
                     const QString& ipAddress, const QString& port, bool bidirectional);

}  // namespace hc
