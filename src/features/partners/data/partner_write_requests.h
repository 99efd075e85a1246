#pragma once
// What the partner workspace's forms hand to its writes, and the bodies the
// writes send. Texts are sent as typed unless said otherwise; the writes add
// "offline_id".

#include "core/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace hc {

// The aggregator's direct booking ("partners/aggregator/quick-book-ajax/").
struct DirectBookingRequest {
  QString doctor;  // the physician reference as typed
  QString patientName;
  QString patientPhone;
  QString date;  // as typed, expected "yyyy-MM-dd"
  // Shown in the booking form as its default.
  QString time = QStringLiteral("09:00");
  QString complaint;

  // {"doctor", "patient_name", "patient_phone", "date", "time", "complaint"}
  Json toJson() const;
};

// A new B2B contract price ("b2b/contracts/add/").
struct ContractPriceRequest {
  long long medicationId = 0;
  double price = 0.0;
  long long minimumOrderQuantity = 1;
  double discountPercentage = 0.0;
  QString paymentTerms = QStringLiteral("cod");  // "cod", "net30", "net60", "prepaid"

  // From the contract sheet's fields: none when the medication id is not a
  // whole number or the price not a number; a minimum quantity that is not a
  // whole number counts as 1 ("2.5" too), an unreadable discount as 0.0.
  static std::optional<ContractPriceRequest> fromForm(const QString& medicationId,
                                                      const QString& price,
                                                      const QString& minimumOrderQuantity,
                                                      const QString& discountPercentage,
                                                      const QString& paymentTerms);

  // {"medication_id", "price", "minimum_order_quantity", "discount_percentage",
  //  "payment_terms"}
  Json toJson() const;
};

// A new franchise branch ("partners/branches/deploy/").
struct BranchDeployRequest {
  QString branchName;
  QString managerName;
  QString phoneNumber;  // without the dialling code
  QString address;

  // {"branch_name", "manager_name", "phone_number", "phone_code": "+967",
  //  "address"}, each text trimmed.
  Json toJson() const;
};

// A radiology unit's report on one request ("partners/rads/upload-ajax/<id>/").
struct RadiologyReportUpload {
  long long requestId = 0;
  QString findings;
  QString viewerLink;
  std::optional<QString> reportFile;    // PDF or image, sent as "report_file"
  std::optional<QString> dicomArchive;  // ZIP, sent as "dicom_archive"

  // {"radiologist_notes", "dicom_link", "status": "completed"}
  Json fields() const;
};

// A laboratory's result on one request ("partners/labs/upload-ajax/<id>/").
struct LabResultUpload {
  long long requestId = 0;
  QString resultValue;
  QString normalRange;
  QString abnormalFlags;
  std::optional<QString> reportFile;  // sent as "report_file"

  // {"result_value", "normal_range", "abnormal_flags", "status": "completed"}
  Json fields() const;
};

// The audit token of a controlled dispense: the lower-case hex HMAC-SHA256,
// under `signingKey`, of the UTF-8 text "<first>:<second>:<timestampMs>"
// (the patient's identifier first, then the medication's; "N/A" stands for
// one that is missing). 64 characters. Never logged.
QString dispenseSignature(const QString& first, const QString& second, qint64 timestampMs,
                          const QByteArray& signingKey);
// The same under the request-signing key of the settings, as its UTF-8 bytes.
QString dispenseSignature(const QString& first, const QString& second, qint64 timestampMs);

}  // namespace hc
