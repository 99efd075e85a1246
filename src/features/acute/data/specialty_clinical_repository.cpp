#include "features/acute/data/specialty_clinical_repository.h"

#include "core/service_locator.h"

#include <utility>

namespace hc {

SpecialtyClinicalRepository::SpecialtyClinicalRepository(WriteChannel channel)
    : channel_(std::move(channel)) {}

std::shared_ptr<SpecialtyClinicalRepository> specialtyClinicalRepositoryProvider() {
  return serviceLocator().get<SpecialtyClinicalRepository>();
}

}  // namespace hc
