#pragma once
// The laboratory's one-request services: the pre-donation screening of a
// blood donor (the server decides eligibility and, for an accepted donor,
// registers the donation as a new ISBT-128 unit) and the WHONET export of
// finalized susceptibility results (the server builds and keeps the file).
//
// Online only: nothing is cached and nothing is queued. A failure of the
// exchange or a reply of the wrong shape reaches the caller as an exception.
// One instance from the service locator; main thread only.

#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace hc {

class ApiClient;

struct DonorScreeningResult {
  QString status = QStringLiteral("DEFERRED");
  QString donor = QStringLiteral("Donor");
  std::optional<QString> isbtDin;
  std::optional<QString> bloodGroup;
  std::optional<QString> unitStatus;
  std::optional<QString> reason;

  // Present values in their text form; the defaults above for "status" and
  // "donor". Throws FormatError when `json` is not an object.
  static DonorScreeningResult fromJson(const Json& json);
  Json toJson() const;
  // The status in capitals is "ACCEPTED".
  bool isAccepted() const;

  bool operator==(const DonorScreeningResult&) const = default;
};

struct WhonetExportResult {
  qint64 exportedRecords = 0;  // a JSON number's whole part; 0 when absent

  // Throws FormatError when `json` is not an object or "exported_records" is
  // present but not a number.
  static WhonetExportResult fromJson(const Json& json);
};

// The screening form as typed. The numbers are texts: donorScreeningPayload
// reads them and names the first one that does not read.
struct DonorScreeningForm {
  QString fullName;
  QString nationalId;
  QString phone;
  QString bloodGroup = QStringLiteral("O+");
  QString gender = QStringLiteral("M");
  QString dateOfBirth = QStringLiteral("1995-05-15");  // yyyy-MM-dd
  QString haemoglobin = QStringLiteral("14.2");
  QString weight = QStringLiteral("72.0");
  QString systolic = QStringLiteral("120");
  QString diastolic = QStringLiteral("80");
  QString pulse = QStringLiteral("72");
};

// The fields of the form a payload could not be built from.
enum class DonorField { none, name, dateOfBirth, haemoglobin, weight, systolic, diastolic, pulse };

struct DonorPayload {
  DonorField invalid = DonorField::none;  // none: `body` is the payload
  Json body;
};

// The donor identifier of a submission made at `nowMs` (milliseconds since
// the epoch): "DNR-" and the decimal text of `nowMs` from index 7 on.
QString donorIdentifier(qint64 nowMs);

// The payload of POST "lis/transfusion/donors/screen/": the texts trimmed,
// the numbers read from their texts (blanks around them ignored). A blank
// name or national identifier gives DonorField::name; a number or date that
// does not read gives its field and no body.
DonorPayload donorScreeningPayload(const DonorScreeningForm& form, qint64 nowMs);

class LisServicesRepository {
 public:
  // `client` must outlive every call started on the repository.
  explicit LisServicesRepository(std::shared_ptr<ApiClient> client);

  // POST "lis/transfusion/donors/screen/" with `payload`.
  QCoro::Task<DonorScreeningResult> screenDonor(Json payload);
  // POST "lis/microbiology/whonet/export/" {"start_date": "2025-01-01",
  // "end_date": "2026-12-31"}.
  QCoro::Task<WhonetExportResult> exportWhonet();

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
