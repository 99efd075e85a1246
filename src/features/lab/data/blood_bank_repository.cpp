/*
 * Reads blood units from the server's JSON and sends crossmatch requests for them. Fetching passes
 * each listed item through BloodUnit::fromJson, so one item that throws fails the whole list. A
 * crossmatch takes the id of such a unit together with a method, and gives back the reply object
 * without interpreting it.
 */
#include "features/lab/data/blood_bank_repository.h"

#include "core/errors.h"
#include "core/network/api_client.h"
#include "features/lab/data/specimen_tube.h"

#include <cmath>

namespace hc {

using namespace Qt::StringLiterals;

BloodUnit BloodUnit::fromJson(const Json& json) {
  if (!json.is_object()) throw FormatError("a blood unit is not a JSON object");
  BloodUnit unit;
  unit.id = labIdentifier(json, "id");
  unit.din = textOr(json, "isbt_128_din");
  unit.productCode = textOr(json, "product_code");
  unit.bloodGroup = optionalText(json, "blood_group");
  const Json& expiry = member(json, "expiration_date");
  // An expiry that is not text, or text that cannot be read, leaves expiresAt absent and the unit
  // still loads. A volume_ml of the wrong type, by contrast, fails the unit.
  if (expiry.is_string()) {
    QDateTime at = QDateTime::fromString(textFormQ(expiry), Qt::ISODateWithMs);
    if (!at.isValid()) {
      // A date without a time of day.
      const QDate day = QDate::fromString(textFormQ(expiry), Qt::ISODate);
      // A bare date stands for the first moment of that day in local time.
      if (day.isValid()) at = day.startOfDay();
    }
    if (at.isValid()) unit.expiresAt = at;
  }
  const Json& volume = member(json, "volume_ml");
  if (!volume.is_null()) {
    if (!volume.is_number()) throw FormatError("a blood unit's volume_ml is not a number");
    const double ml = volume.get<double>();
    // The fraction is cut off, not rounded: 449.9 becomes 449. A NaN or infinity has no whole part
    // and leaves the volume absent.
    if (std::isfinite(ml)) unit.volumeMl = qint64(std::trunc(ml));
  }
  unit.status = optionalText(json, "status");
  return unit;
}

const std::vector<CrossmatchMethod>& crossmatchMethods() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // returned reference.
  static const std::vector<CrossmatchMethod> methods{
      {"antiglobulin", u"Antiglobulin (AHG Full Serological)"_s},
      {"electronic", u"Electronic Computerized Safe Verification"_s},
      {"immediate_spin", u"Immediate Spin (IS)"_s},
  };
  return methods;
}

BloodBankRepository::BloodBankRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<std::vector<BloodUnit>> BloodBankRepository::fetchBloodUnits() {
  // This copy lives in the coroutine's frame and keeps the client alive while the request is
  // pending, even if the repository goes away meanwhile.
  const auto client = client_;
  const ApiReply reply = co_await client->get(u"lis/blood-bank/units/"_s);
  std::vector<BloodUnit> units;
  for (const Json& item : labListItems(reply.body)) units.push_back(BloodUnit::fromJson(item));
  co_return units;
}

QCoro::Task<Json> BloodBankRepository::crossmatchUnit(QString requisitionNumber, QString patientId,
                                                      qint64 unitId, QString method) {
  const auto client = client_;
  Json body{{"requisition_number", toStd(requisitionNumber)},
            {"patient_id", toStd(patientId)},
            {"blood_unit_id", unitId},
            {"method", toStd(method)}};
  const ApiReply reply =
      co_await client->post(u"lis/blood-bank/units/crossmatch/"_s, std::move(body));
  Json result = labReplyObject(reply.body);
  co_return result;
}

}  // namespace hc
