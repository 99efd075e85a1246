/*
 * Converts drug-safety audits and their alerts between JSON and structs. Reading accepts
 * alternative spellings of many keys through small lookup helpers, while writing uses only the
 * snake_case names, which the readers also understand. An audit reads and writes its alerts
 * through the alert type's own functions, so a malformed alert makes the whole audit fail to read.
 */
#include "features/acute/data/drug_safety_audit.h"

#include "core/errors.h"

namespace hc {

namespace {

// The first of `keys` that `json` holds with a value other than null.
const Json& firstPresent(const Json& json, std::initializer_list<std::string_view> keys) {
  // A key holding null counts as missing and the next spelling is tried. The result refers into
  // the caller's JSON, which must outlive it.
  for (std::string_view key : keys) {
    const Json& value = member(json, key);
    if (!value.is_null()) return value;
  }
  // Static, so that the returned reference stays valid when no key matched.
  static const Json none;
  return none;
}

// Either spelling is enough: false under the first key does not outrank true under the second,
// unlike the first-match rule of firstPresent().
bool trueFlag(const Json& json, std::string_view key, std::string_view other) {
  return member(json, key) == true || member(json, other) == true;
}

// The fallback applies only when every key is missing or null; an empty text in the JSON is kept
// as it is.
QString textOfFirst(const Json& json, std::initializer_list<std::string_view> keys,
                    const QString& fallback = {}) {
  const Json& value = firstPresent(json, keys);
  return value.is_null() ? fallback : textFormQ(value);
}

Json textList(const std::vector<QString>& texts) {
  Json list = Json::array();
  for (const QString& text : texts) list.push_back(toStd(text));
  return list;
}

}  // namespace

DrugSafetyAlert DrugSafetyAlert::fromJson(const Json& json) {
  if (!json.is_object()) throw FormatError("drug safety alert: not a map");
  DrugSafetyAlert alert;
  alert.type = textOfFirst(json, {"type"}, alert.type);
  // Upper-casing lets later comparisons use one form: "fatal" is stored as "FATAL".
  alert.severity = textOfFirst(json, {"severity"}, alert.severity).toUpper();
  alert.title = textOfFirst(json, {"title"}, alert.title);
  // Falls back to the JSON's "title", not to the struct's default. With no title at all, the
  // English title keeps its default text and the Arabic one stays empty.
  alert.titleAr = textOfFirst(json, {"title_ar", "titleAr", "title"});
  const Json& interacting = firstPresent(json, {"interacting_with", "interactingWith"});
  // Set only for a value other than null, so "no interacting drug" survives a round trip through
  // toJson(), which writes null for it.
  if (!interacting.is_null()) alert.interactingWith = textFormQ(interacting);
  alert.mechanism = textOfFirst(json, {"mechanism"});
  alert.mechanismAr = textOfFirst(json, {"mechanism_ar", "mechanismAr", "mechanism"});
  alert.recommendation = textOfFirst(json, {"recommendation"});
  alert.recommendationAr =
      textOfFirst(json, {"recommendation_ar", "recommendationAr", "recommendation"});
  return alert;
}

Json DrugSafetyAlert::toJson() const {
  Json json = Json::object();
  json["type"] = toStd(type);
  json["severity"] = toStd(severity);
  json["title"] = toStd(title);
  json["title_ar"] = toStd(titleAr);
  json["interacting_with"] = interactingWith ? Json(toStd(*interactingWith)) : Json();
  json["mechanism"] = toStd(mechanism);
  json["mechanism_ar"] = toStd(mechanismAr);
  json["recommendation"] = toStd(recommendation);
  json["recommendation_ar"] = toStd(recommendationAr);
  return json;
}

// The flag has to be set by hand because a default audit has not passed.
DrugSafetyAudit DrugSafetyAudit::passing() {
  DrugSafetyAudit audit;
  audit.passedSafetyAudit = true;
  return audit;
}

DrugSafetyAudit DrugSafetyAudit::fromJson(const Json& json) {
  if (!json.is_object()) throw FormatError("drug safety audit: not a map");
  DrugSafetyAudit audit;
  audit.passedSafetyAudit = trueFlag(json, "passed_safety_audit", "passed");
  audit.hasCriticalBlock = trueFlag(json, "has_critical_block", "hasCriticalBlock");
  if (const Json& alerts = member(json, "alerts"); alerts.is_array()) {
    // A single entry that is not a map throws FormatError out of this function, so no partly read
    // audit is returned.
    for (const Json& alert : alerts) audit.alerts.push_back(DrugSafetyAlert::fromJson(alert));
  }
  const Json& total = firstPresent(json, {"total_alerts", "totalAlerts"});
  if (!total.is_null()) {
    // Going through the text form treats the number 3 and the text "3" alike.
    const std::optional<long long> count = readIntegerText(Json(textForm(total)));
    // The alerts must be read before this point because their number is the fallback: an
    // unreadable total with two alerts gives 2. A total that is absent stays 0, whatever the list
    // holds.
    audit.totalAlerts = count ? static_cast<int>(*count) : static_cast<int>(audit.alerts.size());
  }
  audit.highAlertMedication = trueFlag(json, "high_alert_medication", "highAlertMedication");
  audit.highAlertDetails = textOfFirst(json, {"high_alert_details", "highAlertDetails"});
  // Anything other than an array leaves the class list empty, and entries that are not text are
  // taken in their text form.
  if (const Json& classes = firstPresent(json, {"detected_classes", "detectedClasses"});
      classes.is_array()) {
    for (const Json& name : classes) audit.detectedClasses.push_back(textFormQ(name));
  }
  return audit;
}

Json DrugSafetyAudit::toJson() const {
  Json json = Json::object();
  json["passed_safety_audit"] = passedSafetyAudit;
  json["has_critical_block"] = hasCriticalBlock;
  // Writes the stored total, which may differ from the length of the alert list.
  json["total_alerts"] = totalAlerts;
  Json list = Json::array();
  for (const DrugSafetyAlert& alert : alerts) list.push_back(alert.toJson());
  json["alerts"] = std::move(list);
  json["high_alert_medication"] = highAlertMedication;
  json["high_alert_details"] = toStd(highAlertDetails);
  json["detected_classes"] = textList(detectedClasses);
  return json;
}

}  // namespace hc
