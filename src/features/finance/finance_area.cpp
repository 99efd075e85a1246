#include "features/finance/finance_area.h"

namespace hc {

void registerFinanceRepositories(ServiceLocator& /*locator*/) {}

void registerFinance(const FeatureRegistries& /*registries*/) {}

}  // namespace hc
