#pragma once
// The turnkey onboarding of a hospital, driven by the server under
// "hospital/onboarding/": how ready the facility is to go live, what its
// set-up holds, and the presets, specialty bundles and training sandbox it
// provisions on request. Online only: nothing is cached or queued.
//
// Every call throws on failure: ApiReplyError with the reply's "message" (or
// the call's fallback text: "Failed to load onboarding state." ...) when the
// reply's "status" is not "success", FormatError when a success carries data
// of the wrong shape, the client's error when the request fails.

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace hc {

class ApiClient;

// From verify-readiness: ready only when "is_ready" is exactly true; the
// score as an integer text (0 when missing or not an integer: "72.5" is 0);
// the issues as texts.
struct ReadinessReport {
  bool isReady = false;
  qint64 readinessScore = 0;
  QStringList issues;

  bool operator==(const ReadinessReport&) const = default;
};
ReadinessReport readinessReportFromJson(const Json& data);

// The counts of the set-up ("departments_count" ...), 0 when missing or not
// an integer.
struct PillarSummary {
  qint64 departments = 0;
  qint64 wards = 0;
  qint64 beds = 0;
  qint64 theatres = 0;
  qint64 doctors = 0;
  qint64 supportStaff = 0;
  qint64 inventoryItems = 0;
  qint64 packages = 0;

  bool operator==(const PillarSummary&) const = default;
};
PillarSummary pillarSummaryFromJson(const Json& summary);

// From state: the clinic's "is_active" (exactly true), the summary and the
// available bundles. The lists of departments, wards ... must be lists of
// maps (FormatError otherwise) and are not kept.
struct OnboardingSnapshot {
  bool isActive = false;
  PillarSummary summary;
  QStringList availableBundles;

  bool operator==(const OnboardingSnapshot&) const = default;
};
OnboardingSnapshot onboardingSnapshotFromJson(const Json& data);

class OnboardingRepository {
 public:
  explicit OnboardingRepository(std::shared_ptr<ApiClient> client);

  QCoro::Task<OnboardingSnapshot> fetchOnboardingState();
  QCoro::Task<ReadinessReport> verifyReadiness();
  // The reply's message, or "Infrastructure provisioned.".
  QCoro::Task<QString> presetInfrastructure();
  // The staff records created (maps).
  QCoro::Task<std::vector<Json>> presetStaff();
  // The imported bundle's map.
  QCoro::Task<Json> importSpecialtyBundle(QString bundleKey);
  // The reply's message, or "Sandbox seeded." / "Sandbox purged.".
  QCoro::Task<QString> seedTrainingSandbox();
  QCoro::Task<QString> purgeTrainingSandbox();

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
