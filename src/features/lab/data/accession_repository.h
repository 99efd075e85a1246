#pragma once
// The accession station's four server operations: look a tube up by its
// barcode, receive it in the laboratory, record its serum indices and print
// its label again.
//
// Online only: every call goes to the shared server client, nothing is
// cached and nothing is queued in the outbox. A failure of the exchange (no
// connection, time-out, HTTP status) or a reply of the wrong shape reaches
// the caller as an exception whose text describes it; only printTubeLabel
// answers its failures as an outcome. One instance from the service locator.
// Main thread only.

#include "features/lab/data/specimen_tube.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace hc {

class ApiClient;

// How a label reprint ended.
enum class LabelPrintOutcome {
  printed,         // the printer took the label
  printerRefused,  // no printer connected, or its stream failed
  notAccepted,     // the server did not answer "success"; nothing printed
  failed,          // the exchange failed or the reply was malformed
};

struct LabelPrintResult {
  LabelPrintOutcome outcome = LabelPrintOutcome::failed;
  // The failure's description for `failed`; empty otherwise.
  QString failure;

  bool operator==(const LabelPrintResult&) const = default;
};

class AccessionRepository {
 public:
  // `client` must outlive every call started on the repository.
  explicit AccessionRepository(std::shared_ptr<ApiClient> client);

  // GET "lis/accessions/" with the query "barcode" (none for an empty text):
  // the tubes of the reply, in reply order.
  QCoro::Task<std::vector<SpecimenTube>> findTubesByBarcode(QString barcode);
  // POST "lis/accessions/<id>/receive-tube/" without a body: the tube the
  // server answers.
  QCoro::Task<SpecimenTube> receiveTube(qint64 tubeId);
  // POST "lis/accessions/<id>/record-hil/" with the three indices as
  // integers: the tube the server answers.
  QCoro::Task<SpecimenTube> recordHilIndices(qint64 tubeId, qint64 hemolysis, qint64 icterus,
                                             qint64 lipemia);
  // GET "lis/accession/<id>/reprint-label/" (singular) and hands the reply's
  // "data"."print_payload" object to the thermal printer
  // (ThermalPrinterService::instance()). An empty reply, or one whose
  // "status" is not "success", prints nothing. Never throws.
  QCoro::Task<LabelPrintResult> printTubeLabel(qint64 specimenId);

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
