/*
 * Keeps two process-wide holders, one of cure certificates and one of care protocols, each with a
 * separate list per patient. They are built on the first call, and their loaders ask the locator
 * for the repository at every load.
 */
#include "features/acute/state/specialty_care_providers.h"

#include "features/acute/data/specialty_clinical_repository.h"

namespace hc {

KeyedAsyncHolder<QString, std::vector<CureCertificate>>& cureCertificatesProvider() {
  static KeyedAsyncHolder<QString, std::vector<CureCertificate>> holder(
      [](QString patientId) -> QCoro::Task<std::vector<CureCertificate>> {
        // The local pointer lives in the coroutine frame, so the repository exists until the
        // awaited request has ended.
        const std::shared_ptr<SpecialtyClinicalRepository> repository =
            specialtyClinicalRepositoryProvider();
        co_return co_await repository->loadCureCertificates(std::move(patientId));
      });
  return holder;
}

KeyedAsyncHolder<QString, std::vector<CareProtocol>>& careProtocolsProvider() {
  static KeyedAsyncHolder<QString, std::vector<CareProtocol>> holder(
      [](QString patientId) -> QCoro::Task<std::vector<CareProtocol>> {
        const std::shared_ptr<SpecialtyClinicalRepository> repository =
            specialtyClinicalRepositoryProvider();
        co_return co_await repository->fetchProtocols(std::move(patientId));
      });
  return holder;
}

}  // namespace hc
