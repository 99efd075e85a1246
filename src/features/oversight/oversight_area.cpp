/*
 * Registers one factory, which ignores its context and returns a new dashboard with no parent, so
 * the caller must own it; the repository step is empty.
 */
#include "features/oversight/oversight_area.h"

#include "features/oversight/ui/gov_quality_dashboard_screen.h"
#include "shell/feature_registries.h"
#include "shell/navigation/ui/screen_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

void registerOversightRepositories(ServiceLocator& /*locator*/) {}

void registerOversight(const FeatureRegistries& registries) {
  registries.screens.add(u"GovQualityDashboardScreen"_s,
                         [](const ScreenContext&) { return new GovQualityDashboardScreen; });
}

}  // namespace hc
