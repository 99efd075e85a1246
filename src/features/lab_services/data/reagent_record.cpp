/*
 * Reads one reagent of the stock from JSON and derives its opening date and its open-vial path.
 * fromJson fills a local record field by field, so a throw on the way hands no half-read reagent
 * to the caller.
 */
#include "features/lab_services/data/reagent_record.h"

#include "core/errors.h"
#include "core/network/path_segment.h"
#include "features/lab/data/specimen_tube.h"

#include <cmath>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// A count of the stock: a JSON number cut to its whole part; `fallback`
// when missing or null.
qint64 reagentCount(const Json& json, const char* key, qint64 fallback) {
  const Json& value = member(json, key);
  if (value.is_null()) return fallback;
  // Whole numbers skip the double branch below, because a double cannot hold every integer above
  // 2^53 exactly.
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // The limit lies just under 2^63 (about 9.22e18), so the cast below stays defined; NaN and
    // infinities are refused too. 12.9 becomes 12 and -0.5 becomes 0.
    if (!std::isfinite(number) || std::fabs(number) > 9.0e18) {
      throw FormatError(std::string(key) + " is out of range");
    }
    return static_cast<qint64>(std::trunc(number));
  }
  throw FormatError(std::string(key) + " is not a number");
}

}  // namespace

ReagentRecord ReagentRecord::fromJson(const Json& json) {
  if (!json.is_object()) throw FormatError("a reagent is not a JSON object");
  ReagentRecord reagent;
  reagent.id = labIdentifier(json, "id");
  reagent.name = textOr(json, "name");
  reagent.catalogNumber = textOr(json, "catalog_number");
  reagent.lotNumber = textOr(json, "lot_number");
  reagent.boxesInStock = reagentCount(json, "boxes_in_stock", 0);
  reagent.testsRemainingOnboard = reagentCount(json, "tests_remaining_onboard", 0);
  // The fallback repeats the default of openVialStabilityDays in the struct; change both together.
  reagent.openVialStabilityDays = reagentCount(json, "open_vial_stability_days", 30);
  reagent.openedAt = labInstant(json, "opened_at");
  reagent.isExpired = labFlag(json, "is_expired");
  return reagent;
}

std::optional<QString> reagentOpenedDate(const ReagentRecord& reagent) {
  if (!reagent.openedAt) return std::nullopt;
  // The conversion comes before the date is taken: 22:30 UTC on 1 May is already 2 May on a
  // machine at UTC+3.
  return reagent.openedAt->toLocalTime().date().toString(Qt::ISODate);
}

QString reagentOpenVialPath(qint64 reagentId) {
  return u"lis/reagents/"_s + pathSegment(QString::number(reagentId)) + u"/open-vial/"_s;
}

}  // namespace hc
