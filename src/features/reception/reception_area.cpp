#include "features/reception/reception_area.h"

#include "core/offline/write_outcome.h"
#include "core/service_locator.h"
#include "features/reception/data/reception_repository.h"
#include "features/reception/state/reception_home_figures.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"

namespace hc {

void registerReceptionRepositories(ServiceLocator& locator) {
  locator.registerLazySingleton<ReceptionRepository>([] {
    return std::make_shared<ReceptionRepository>(
        ReceptionRepository::Dependencies{.channel = applicationWriteChannel()});
  });
}

void registerReception(const FeatureRegistries& registries) {
  registries.homeFigures.add(HomeRoleGroup::frontDesk,
                             []() -> HomeFigureSource& { return receptionHomeFigures(); });
}

}  // namespace hc
