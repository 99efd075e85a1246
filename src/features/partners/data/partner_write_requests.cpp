/*
 * Turns the values of the partner forms into the JSON maps and form fields that are sent, and
 * computes the token of a controlled dispense. Typed text is parsed in one place,
 * ContractPriceRequest::fromForm(); the toJson() and fields() methods only lay out values the
 * structs already hold. Request ids and file paths are not part of the upload fields, so the
 * sender has to take them from the struct itself.
 */
#include "features/partners/data/partner_write_requests.h"

#include "core/app_settings.h"
#include "core/network/api_interceptor.h"
#include "features/partners/data/partner_records.h"

namespace hc {

Json DirectBookingRequest::toJson() const {
  return Json{{"doctor", toStd(doctor)},
              {"patient_name", toStd(patientName)},
              {"patient_phone", toStd(patientPhone)},
              {"date", toStd(date)},
              {"time", toStd(time)},
              {"complaint", toStd(complaint)}};
}

std::optional<ContractPriceRequest> ContractPriceRequest::fromForm(
    const QString& medicationId, const QString& price, const QString& minimumOrderQuantity,
    const QString& discountPercentage, const QString& paymentTerms) {
  const std::optional<long long> id = readIntegerText(Json(toStd(medicationId)));
  const std::optional<double> unitPrice = partnerRealNumber(Json(toStd(price)));
  // Only readability is tested here, so a typed price of "0" passes while "x" ends the whole
  // request. The two optional numbers below fall back instead.
  if (!id || !unitPrice) return std::nullopt;
  ContractPriceRequest request;
  request.medicationId = *id;
  request.price = *unitPrice;
  request.minimumOrderQuantity = readIntegerText(Json(toStd(minimumOrderQuantity))).value_or(1);
  request.discountPercentage = partnerRealNumber(Json(toStd(discountPercentage))).value_or(0.0);
  request.paymentTerms = paymentTerms;
  return request;
}

Json ContractPriceRequest::toJson() const {
  return Json{{"medication_id", medicationId},
              {"price", price},
              {"minimum_order_quantity", minimumOrderQuantity},
              {"discount_percentage", discountPercentage},
              {"payment_terms", toStd(paymentTerms)}};
}

Json BranchDeployRequest::toJson() const {
  // Trimming works on copies, so the struct keeps the text as typed and calling this twice gives
  // the same map.
  return Json{{"branch_name", toStd(branchName.trimmed())},
              {"manager_name", toStd(managerName.trimmed())},
              {"phone_number", toStd(phoneNumber.trimmed())},
              {"phone_code", "+967"},
              {"address", toStd(address.trimmed())}};
}

Json RadiologyReportUpload::fields() const {
  return Json{{"radiologist_notes", toStd(findings)},
              {"dicom_link", toStd(viewerLink)},
              {"status", "completed"}};
}

Json LabResultUpload::fields() const {
  return Json{{"result_value", toStd(resultValue)},
              {"normal_range", toStd(normalRange)},
              {"abnormal_flags", toStd(abnormalFlags)},
              {"status", "completed"}};
}

QString dispenseSignature(const QString& first, const QString& second, qint64 timestampMs,
                          const QByteArray& signingKey) {
  // The parts are joined in a fixed order: "7", "N/A" and 1000 give "7:N/A:1000". The timestamp
  // sent beside the token must be this same number, or the signed text cannot be rebuilt.
  const QByteArray message =
      first.toUtf8() + ':' + second.toUtf8() + ':' + QByteArray::number(timestampMs);
  return QString::fromLatin1(requestSignature(signingKey, message));
}

QString dispenseSignature(const QString& first, const QString& second, qint64 timestampMs) {
  // The key is looked up on each call and not kept here.
  return dispenseSignature(first, second, timestampMs, appSettings().requestSigningKey.toUtf8());
}

}  // namespace hc
