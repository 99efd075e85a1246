/*
 * Turns a typed donor form into a request body, sends it, and reads the replies of the screening
 * and export services into plain values. The path is form, donorScreeningPayload, screenDonor,
 * then DonorScreeningResult::fromJson; exportWhonet follows the same pattern with a body of its
 * own. Input errors come back as a DonorField, whereas a reply of the wrong shape is thrown as
 * FormatError. The repository holds no state but the shared client.
 */
#include "features/lab/data/lis_services_repository.h"

#include "core/errors.h"
#include "core/network/api_client.h"
#include "features/lab/data/specimen_tube.h"

#include <QDate>

#include <cmath>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

std::optional<double> donorDecimal(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Only a whole decimal number reads: " 120 " gives 120, while "120.5" and an empty text give none.
// The explicit base 10 keeps a leading zero from meaning octal.
std::optional<qint64> donorWhole(const QString& text) {
  bool ok = false;
  const qint64 value = text.trimmed().toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

}  // namespace

DonorScreeningResult DonorScreeningResult::fromJson(const Json& json) {
  const Json& object = labReplyObject(json);
  DonorScreeningResult result;
  // The member's own default is passed as the fallback, so a reply without a status stays
  // "DEFERRED" and isAccepted is false for it.
  result.status = textOr(object, "status", result.status);
  result.donor = textOr(object, "donor", result.donor);
  result.isbtDin = optionalText(object, "isbt_din");
  result.bloodGroup = optionalText(object, "blood_group");
  result.unitStatus = optionalText(object, "unit_status");
  result.reason = optionalText(object, "reason");
  return result;
}

Json DonorScreeningResult::toJson() const {
  // An absent value is written as null instead of being left out, so the object has the same six
  // keys for every result.
  const auto optional = [](const std::optional<QString>& text) -> Json {
    return text ? Json(toStd(*text)) : Json(nullptr);
  };
  return Json{{"status", toStd(status)},
              {"donor", toStd(donor)},
              {"isbt_din", optional(isbtDin)},
              {"blood_group", optional(bloodGroup)},
              {"unit_status", optional(unitStatus)},
              {"reason", optional(reason)}};
}

bool DonorScreeningResult::isAccepted() const {
  return status.toUpper() == u"ACCEPTED"_s;
}

WhonetExportResult WhonetExportResult::fromJson(const Json& json) {
  const Json& object = labReplyObject(json);
  WhonetExportResult result;
  const Json& records = member(object, "exported_records");
  if (!records.is_null()) {
    if (!records.is_number()) throw FormatError("exported_records is not a number");
    // Reading as double lets integers and fractions share one path: 12 gives 12 and 12.9 gives 12.
    // A numeric text such as "12" has already thrown above.
    const double count = records.get<double>();
    if (std::isfinite(count)) result.exportedRecords = qint64(std::trunc(count));
  }
  return result;
}

QString donorIdentifier(qint64 nowMs) {
  // For 1735689600123 the text from index 7 on is "600123", which gives "DNR-600123".
  return u"DNR-"_s + QString::number(nowMs).mid(7);
}

// Checks run in a fixed order and stop at the first field that fails, so a form with a bad date
// and a bad pulse reports only the date. Numbers are tested for being readable, not for a medical
// range.
DonorPayload donorScreeningPayload(const DonorScreeningForm& form, qint64 nowMs) {
  const QString name = form.fullName.trimmed();
  const QString nationalId = form.nationalId.trimmed();
  if (name.isEmpty() || nationalId.isEmpty()) return {DonorField::name, nullptr};
  const QDate birth = QDate::fromString(form.dateOfBirth.trimmed(), Qt::ISODate);
  if (!birth.isValid()) return {DonorField::dateOfBirth, nullptr};
  const auto hb = donorDecimal(form.haemoglobin);
  if (!hb) return {DonorField::haemoglobin, nullptr};
  const auto weight = donorDecimal(form.weight);
  if (!weight) return {DonorField::weight, nullptr};
  const auto systolic = donorWhole(form.systolic);
  if (!systolic) return {DonorField::systolic, nullptr};
  const auto diastolic = donorWhole(form.diastolic);
  if (!diastolic) return {DonorField::diastolic, nullptr};
  const auto pulse = donorWhole(form.pulse);
  if (!pulse) return {DonorField::pulse, nullptr};
  return {DonorField::none, Json{{"donor_id", toStd(donorIdentifier(nowMs))},
                                 {"full_name", toStd(name)},
                                 {"national_id", toStd(nationalId)},
                                 {"blood_group", toStd(form.bloodGroup)},
                                 {"phone", toStd(form.phone.trimmed())},
                                 {"dob", toStd(birth.toString(Qt::ISODate))},
                                 {"gender", toStd(form.gender)},
                                 {"hb_g_dl", *hb},
                                 {"systolic_bp", *systolic},
                                 {"diastolic_bp", *diastolic},
                                 {"pulse", *pulse},
                                 {"weight_kg", *weight}}};
}

LisServicesRepository::LisServicesRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<DonorScreeningResult> LisServicesRepository::screenDonor(Json payload) {
  // The coroutine frame takes its own reference to the client, so the wait does not depend on the
  // repository's member. The payload is sent as given: pass a body only when its DonorPayload has
  // invalid equal to none, since otherwise it is null.
  const auto client = client_;
  const ApiReply reply =
      co_await client->post(u"lis/transfusion/donors/screen/"_s, std::move(payload));
  DonorScreeningResult result = DonorScreeningResult::fromJson(reply.body);
  co_return result;
}

QCoro::Task<WhonetExportResult> LisServicesRepository::exportWhonet() {
  const auto client = client_;
  Json body{{"start_date", "2025-01-01"}, {"end_date", "2026-12-31"}};
  const ApiReply reply =
      co_await client->post(u"lis/microbiology/whonet/export/"_s, std::move(body));
  WhonetExportResult result = WhonetExportResult::fromJson(reply.body);
  co_return result;
}

}  // namespace hc
