#include "app/service_registration.h"

#include "app/feature_areas.h"

#include "core/clock.h"
#include "core/network/api_client.h"
#include "core/notifications/push_messaging_service.h"
#include "core/offline/clinical_catalog_repository.h"
#include "core/offline/connection_status.h"
#include "core/offline/facility_hydration_service.h"
#include "core/offline/outbox_boxes.h"
#include "core/offline/patient_local_repository.h"
#include "core/offline/sync_engine.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "shell/auth/auth_repository.h"
#include "shell/quick_actions/lis_quick_operations.h"
#include "shell/widgets/ui/set_aside_notice.h"

namespace hc {

// One line per shared service, in this order: a factory takes the services
// it needs from the locator (the shared HTTP client first, then SyncEngine),
// so each service comes after the ones it uses. The feature areas register
// their repositories from their own register<Area>Repositories (called
// below, src/app/feature_areas.cpp), for instance
//
//   locator.registerLazySingleton<IpdRepository>([&locator] {
//     return std::make_shared<IpdRepository>(locator.get<ApiClient>(),
//                                            locator.get<SyncEngine>(), newUuidV4);
//   });
//
// Repositories that their screens build for themselves are not registered.
void registerServices(ServiceLocator& locator) {
  //  1. the shared HTTP client
  locator.registerLazySingleton<ApiClient>(
      [] { return std::shared_ptr<ApiClient>(createApiClient()); });
  //  2. ApiService
  //  3. SyncEngine, over the boxes of the process's box storage; it watches
  //     connectivity from its creation on
  locator.registerLazySingleton<SyncEngine>([&locator] {
    auto engine =
        std::make_shared<SyncEngine>(locator.get<ApiClient>(), outboxBoxesOf(encryptedStorage()),
                                     SessionManager::instance(), appClock(), newUuidV4);
    engine->start();
    // Changes set aside for good are announced in the window's message bar.
    announceSetAsideChanges(*engine);
    // The app bar's connection indicator counts its waiting writes.
    ConnectionStatus::attachSyncEngine(engine);
    return engine;
  });
  //  4. PushMessagingService (cannot be built on the desktop: every request fails)
  locator.registerLazySingleton<PushMessagingService>(&createPushMessagingService);
  //  5. FacilityHydrationService
  locator.registerLazySingleton<FacilityHydrationService>(
      [&locator] { return std::make_shared<FacilityHydrationService>(locator.get<ApiClient>()); });
  //  6. PatientLocalRepository
  locator.registerLazySingleton<PatientLocalRepository>([&locator] {
    return std::make_shared<PatientLocalRepository>(locator.get<SyncEngine>(), newUuidV4,
                                                    patientSsotRepository());
  });
  //  7. AuthRepository
  locator.registerLazySingleton<AuthRepository>([&locator] {
    return std::make_shared<ServerAuthRepository>(ServerAuthRepository::Dependencies{
        .client = *locator.get<ApiClient>(),
        .session = SessionManager::instance(),
        // A sign-up made offline waits in the outbox.
        .queueMutation = [&locator](QString endpoint, QString method, Json payload,
                                    int priority) -> QCoro::Task<> {
          const std::shared_ptr<SyncEngine> engine = locator.get<SyncEngine>();
          co_await engine->queueOfflineMutation(std::move(endpoint), std::move(method), payload,
                                                priority);
        },
    });
  });
  //  8. the feature areas' repositories, each area in its own function:
  //     ReceptionRepository (reception); DoctorEmrRepository (practice);
  //     IpdRepository (inpatient); FinanceRepository, FinanceLedgerRepository
  //     (finance); SpecialtyClinicalRepository (clinical); PartnerRepository,
  //     TurnkeyRepository, DistributorRepository (partners); SupportRepository
  //     (support); LabServicesRepository, LabOperationsRepository, LisRepository,
  //     LisReportRepository,
  //     AccessionRepository, BloodBankRepository, MicrobiologyRepository,
  //     PathologyRepository, CommissionsRepository, ReagentRepository,
  //     LabDonorExportRepository, LabResourcesRepository, LisServicesRepository,
  //     LabApiRepository (lab and lab_services)
  registerFeatureAreaRepositories(locator);
  //  9. ClinicalCatalogRepository
  locator.registerLazySingleton<ClinicalCatalogRepository>(
      [&locator] { return std::make_shared<ClinicalCatalogRepository>(locator.get<ApiClient>()); });
  // 10. the laboratory's one-tap requisition operations over the shared
  //     client, which the hub runs and the laboratory's LisRepository
  //     delegates to:
  locator.registerLazySingleton<LisQuickOperations>(
      [&locator] { return std::make_shared<ApiLisQuickOperations>(locator.get<ApiClient>()); });
}

}  // namespace hc
