/*
 * Turns each onboarding request into one server call and one checked reading of its reply. The
 * repository methods await the client, and the reply passes checkApiReply before its "data" or
 * "message" is looked at, so a refusal surfaces as the reply's own error and not as a complaint
 * about its shape. Counts are read leniently and fall back to 0, while lists and nested maps are
 * strict and throw FormatError. The methods share nothing but the client pointer, and the reading
 * functions work on a map alone.
 */
#include "features/inpatient/data/onboarding_repository.h"

#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// The value's text form as an integer; 0 when missing or not one.
qint64 onboardingCount(const Json& map, std::string_view key) {
  const Json& value = member(map, key);
  if (value.is_null()) return 0;
  bool ok = false;
  // Going through text lets a number 12 and a text " 12 " both count as 12. A value too large for
  // 64 bits fails the conversion and gives 0, like any other text that is no integer.
  const qint64 parsed = textFormQ(value).trimmed().toLongLong(&ok);
  return ok ? parsed : 0;
}

// A missing or null list is an empty one, but a single wrong item, a null included, rejects the
// whole list instead of being skipped.
QStringList onboardingTexts(const Json& map, std::string_view key) {
  QStringList texts;
  const Json& list = member(map, key);
  if (list.is_null()) return texts;
  if (!list.is_array()) throw FormatError(std::string(key) + " is not a list");
  for (const Json& item : list) {
    if (!item.is_string()) throw FormatError(std::string(key) + " holds a value that is no text");
    texts << QString::fromStdString(item.get<std::string>());
  }
  return texts;
}

// Checks the shape only and returns nothing, for lists whose rows the caller does not keep. A null
// list passes.
void requireMapList(const Json& map, std::string_view key) {
  const Json& list = member(map, key);
  if (list.is_null()) return;
  if (!list.is_array()) throw FormatError(std::string(key) + " is not a list");
  for (const Json& item : list)
    if (!item.is_object()) throw FormatError(std::string(key) + " holds a value that is no map");
}

// The reply's "data" as a map, after the reply check.
Json onboardingData(const ApiReply& reply, const QString& fallback) {
  // The order matters: a refused reply may carry no data, and checking the map first would hide
  // its message behind a FormatError.
  checkApiReply(reply.body, fallback);
  const Json& data = member(reply.body, "data");
  if (!data.is_object()) throw FormatError("the onboarding reply's data is not a map");
  return data;
}

// The default text `done` stands in only for a missing or null message; an empty one from the
// server is returned as it is. `fallback` is used for the failure case alone.
QString onboardingMessage(const ApiReply& reply, const QString& fallback, const QString& done) {
  checkApiReply(reply.body, fallback);
  const Json& message = member(reply.body, "message");
  return message.is_null() ? done : textFormQ(message);
}

}  // namespace

ReadinessReport readinessReportFromJson(const Json& data) {
  ReadinessReport report;
  const Json& ready = member(data, "is_ready");
  report.isReady = ready.is_boolean() && ready.get<bool>();
  report.readinessScore = onboardingCount(data, "readiness_score");
  report.issues = onboardingTexts(data, "issues");
  // Called for their checks, with the results dropped: a malformed "warnings" or "checks_passed"
  // fails the report even though neither is part of it.
  onboardingTexts(data, "warnings");
  onboardingTexts(data, "checks_passed");
  return report;
}

PillarSummary pillarSummaryFromJson(const Json& summary) {
  // The server's keys differ from the field names in places: "theaters_count" fills theatres and
  // "staff_count" fills supportStaff. Designated initialisers must follow the order in which the
  // struct declares its fields.
  return {.departments = onboardingCount(summary, "departments_count"),
          .wards = onboardingCount(summary, "wards_count"),
          .beds = onboardingCount(summary, "beds_count"),
          .theatres = onboardingCount(summary, "theaters_count"),
          .doctors = onboardingCount(summary, "doctors_count"),
          .supportStaff = onboardingCount(summary, "staff_count"),
          .inventoryItems = onboardingCount(summary, "inventory_items_count"),
          .packages = onboardingCount(summary, "packages_count")};
}

OnboardingSnapshot onboardingSnapshotFromJson(const Json& data) {
  OnboardingSnapshot snapshot;
  const Json& clinic = member(data, "clinic");
  // Null is let through here and for the summary below, so a reply without a clinic reads as
  // inactive and one without a summary as all zeros; any other non-map is an error.
  if (!clinic.is_null() && !clinic.is_object()) throw FormatError("clinic is not a map");
  const Json& active = member(clinic, "is_active");
  snapshot.isActive = active.is_boolean() && active.get<bool>();
  const Json& summary = member(data, "summary");
  if (!summary.is_null() && !summary.is_object()) throw FormatError("summary is not a map");
  snapshot.summary = pillarSummaryFromJson(summary);
  snapshot.availableBundles = onboardingTexts(data, "available_bundles");
  for (const char* key :
       {"departments", "wards", "theaters", "doctors", "staff", "packages", "insurers"})
    requireMapList(data, key);
  return snapshot;
}

OnboardingRepository::OnboardingRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<OnboardingSnapshot> OnboardingRepository::fetchOnboardingState() {
  // The local copy lives in the coroutine's frame, so the client outlasts the wait even if the
  // repository is destroyed meanwhile. The other methods do the same, and none touches a member
  // after its co_await.
  const std::shared_ptr<ApiClient> client = client_;
  const ApiReply reply = co_await client->get(u"hospital/onboarding/state/"_s);
  co_return onboardingSnapshotFromJson(
      onboardingData(reply, u"Failed to load onboarding state."_s));
}

QCoro::Task<ReadinessReport> OnboardingRepository::verifyReadiness() {
  const std::shared_ptr<ApiClient> client = client_;
  const ApiReply reply = co_await client->get(u"hospital/onboarding/verify-readiness/"_s);
  co_return readinessReportFromJson(onboardingData(reply, u"Failed to verify readiness."_s));
}

QCoro::Task<QString> OnboardingRepository::presetInfrastructure() {
  const std::shared_ptr<ApiClient> client = client_;
  const ApiReply reply = co_await client->post(u"hospital/onboarding/preset-infrastructure/"_s);
  co_return onboardingMessage(reply, u"Infrastructure preset failed."_s,
                              u"Infrastructure provisioned."_s);
}

// Reads its reply itself because "data" is a list here, which onboardingData would reject. Null
// data after a success means no records and gives an empty vector; one row that is no map discards
// the rows already collected, since the exception leaves the method.
QCoro::Task<std::vector<Json>> OnboardingRepository::presetStaff() {
  const std::shared_ptr<ApiClient> client = client_;
  const ApiReply reply = co_await client->post(u"hospital/onboarding/preset-staff/"_s);
  checkApiReply(reply.body, u"Staff preset failed."_s);
  const Json& data = member(reply.body, "data");
  std::vector<Json> staff;
  if (data.is_null()) co_return staff;
  if (!data.is_array()) throw FormatError("the staff preset's data is not a list");
  for (const Json& row : data) {
    if (!row.is_object()) throw FormatError("the staff preset's data holds a value that is no map");
    staff.push_back(row);
  }
  co_return staff;
}

// The key is taken by value so that the coroutine owns it, whatever becomes of the caller's
// string.
QCoro::Task<Json> OnboardingRepository::importSpecialtyBundle(QString bundleKey) {
  const std::shared_ptr<ApiClient> client = client_;
  Json body{{"bundle_key", toStd(bundleKey)}};
  const ApiReply reply =
      co_await client->post(u"hospital/onboarding/import-specialty-bundle/"_s, std::move(body));
  co_return onboardingData(reply, u"Bundle import failed."_s);
}

QCoro::Task<QString> OnboardingRepository::seedTrainingSandbox() {
  const std::shared_ptr<ApiClient> client = client_;
  const ApiReply reply = co_await client->post(u"hospital/onboarding/seed-training-sandbox/"_s);
  co_return onboardingMessage(reply, u"Sandbox seed failed."_s, u"Sandbox seeded."_s);
}

QCoro::Task<QString> OnboardingRepository::purgeTrainingSandbox() {
  const std::shared_ptr<ApiClient> client = client_;
  const ApiReply reply = co_await client->post(u"hospital/onboarding/purge-training-sandbox/"_s);
  co_return onboardingMessage(reply, u"Sandbox purge failed."_s, u"Sandbox purged."_s);
}

}  // namespace hc
