#pragma once
// The facility hydration: once per facility on this machine, its catalogues,
// infrastructure and patients are loaded from the bootstrap endpoint into the
// local boxes, so the application works offline from its first day.
//
//   GET "sync/bootstrap/"
//   {"status": "success",
//    "catalogs": {"medications": [...], "diagnoses": [...], "procedures": [...],
//                 "packages": [...]},                 -> "<list>_catalog"
//    "infrastructure": {"beds": [...], "wards": [...], "doctors": [...]},
//                                                     -> "<list>_ssot"
//    "patients": [...],                               -> "patients_ssot"
//    "server_timestamp": "<text>"}                    -> the pull watermark
//
// Every member but "status" may be missing. The splash screen starts
// hydrateFacility() when isFacilityHydrated() is false; "is_hydrated" is set
// only by a hydration that wrote everything, so a failed one is tried again at
// the next start. Boxes and flag are the signed-in tenant's (each facility is
// hydrated into its own boxes); a reply that arrives after another tenant
// signed in is not written. One instance per execution context (service
// locator).

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class ApiClient;

class FacilityHydrationService {
 public:
  explicit FacilityHydrationService(std::shared_ptr<ApiClient> client);

  // Loads the facility. True when everything was stored and "is_hydrated" is
  // set. A reply other than 200 with "status" "success" logs the warning
  // "Bootstrap hydration API responded with non-success state." and gives
  // false; any failure (no reply, an error status, a mistyped member, a box
  // that cannot be written) is reported as "Failed to complete Initial
  // Hydration" and gives false. The reply is checked whole before anything is
  // written.
  QCoro::Task<bool> hydrateFacility();

  // Whether "sync_metadata" holds "is_hydrated" equal to true. Throws when the
  // core boxes are not mounted.
  bool isFacilityHydrated() const;

 private:
  std::shared_ptr<ApiClient> client_;
};

}  // namespace hc
