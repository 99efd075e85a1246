/*
 * Keeps one process-wide holder of partogram lists, whose loader asks the repository for the
 * entries of the admission used as key.
 */
#include "features/acute/state/partogram_entries_provider.h"

#include "features/acute/data/specialty_clinical_repository.h"

namespace hc {

PartogramEntriesHolder& partogramEntriesProvider() {
  static PartogramEntriesHolder holder(
      [](qint64 admissionId) -> QCoro::Task<QList<PartogramEntry>> {
        const auto repository = specialtyClinicalRepositoryProvider();
        co_return co_await repository->fetchPartogram(admissionId);
      });
  return holder;
}

}  // namespace hc
