#include "app/service_registration.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/offline/sync_engine.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "shell/quick_actions/lis_quick_operations.h"

#include "store/zorel.h"

#include <QDir>
#include <QStandardPaths>

namespace hc {

namespace {

// The outbox's boxes in the process's store. Start-up opens them with the
// core boxes; until the process's box storage is handed in here as the
// opener, a box that is not open yet cannot be opened, and an enqueue then
// reports its write as not saved.
std::shared_ptr<OutboxBoxes> processOutboxBoxes() {
  return std::make_shared<OutboxBoxes>(
      store::Zorel::instance(),
      []() -> QCoro::Task<std::shared_ptr<store::BoxCipher>> {
        throw StateError("The master box key is not loaded yet.");
        co_return std::shared_ptr<store::BoxCipher>();
      },
      QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

}  // namespace

// One line per service, in this order: a factory takes the services it needs
// from the locator (the shared HTTP client first, then SyncEngine), so each
// service comes after the ones it uses. To add a service, replace its
// placeholder below with its registration, for instance
//
//   locator.registerLazySingleton<IpdRepository>([&locator] {
//     return std::make_shared<IpdRepository>(locator.get<ApiClient>(),
//                                            locator.get<SyncEngine>(), newUuidV4);
//   });
//
// or, for a feature area, with the call of its own register<Area>(locator).
// Repositories that their screens build for themselves are not registered.
void registerServices(ServiceLocator& locator) {
  //  1. the shared HTTP client (createApiClient)
  //  2. ApiService
  //  3. SyncEngine (starts watching connectivity when it is built)
  locator.registerLazySingleton<SyncEngine>([&locator] {
    return std::make_shared<SyncEngine>(locator.get<ApiClient>(), processOutboxBoxes(),
                                        SessionManager::instance(), appClock(), newUuidV4);
  });
  //  4. PushMessagingService (cannot be built on the desktop: every request fails)
  //  5. FacilityHydrationService
  //  6. PatientLocalRepository
  //  7. AuthRepository
  //  8. ReceptionRepository
  //  9. DoctorEmrRepository
  // 10. IpdRepository
  // 11. FinanceRepository
  // 12. FinanceLedgerRepository
  // 13. SpecialtyClinicalRepository
  // 14. PartnerRepository
  // 15. ClinicalCatalogRepository
  // 16. SupportRepository
  // 17. TurnkeyRepository
  // 18. DistributorRepository
  // 19. LabServicesRepository
  // 20. LisRepository; until the laboratory area registers it, the hub's
  //     one-tap operations over the shared client:
  locator.registerLazySingleton<LisQuickOperations>(
      [&locator] { return std::make_shared<ApiLisQuickOperations>(locator.get<ApiClient>()); });
  // 21. LisReportRepository
  // 22. AccessionRepository
  // 23. BloodBankRepository
  // 24. MicrobiologyRepository
  // 25. PathologyRepository
  // 26. CommissionsRepository
  // 27. LabResourcesRepository
  // 28. LabDonorExportRepository
}

}  // namespace hc
