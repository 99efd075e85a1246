/*
 * Wires the turnkey feature into the application: the repository goes into the service locator,
 * and builders for its screens go into the screen registry under their names.
 */
#include "features/partners/turnkey_registration.h"

#include "core/offline/write_outcome.h"
#include "core/service_locator.h"
#include "features/partners/data/offline_turnkey_repository.h"
#include "features/partners/ui/deploy_facility_screen.h"
#include "features/partners/ui/deployed_network_screen.h"
#include "features/partners/ui/turnkey_proxy_screen.h"
#include "shell/feature_registries.h"
#include "shell/navigation/ui/screen_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

void registerTurnkeyRepositories(ServiceLocator& locator) {
  // The lambda runs when the repository is first asked for, so the write channel is not fetched at
  // registration.
  locator.registerLazySingleton<TurnkeyRepository>(
      [] { return std::make_shared<OfflineTurnkeyRepository>(applicationWriteChannel()); });
}

void registerTurnkey(const FeatureRegistries& registries) {
  // "/b2b/deploy/:type": "hospital", or a solo clinic for any other type.
  registries.screens.add(u"DeployFacilityScreen"_s, [](const ScreenContext& context) {
    // Read by name, so the key must equal the ":type" part of the route. Each run of the builder
    // makes a new screen.
    return new DeployFacilityScreen(context.router, context.arguments().text(u"type"_s));
  });
  registries.screens.add(u"DeployedNetworkScreen"_s, [](const ScreenContext& context) {
    return new DeployedNetworkScreen(context.router);
  });
  // "/b2b/proxy/:clinicId": the facility's id as text ("" without one).
  registries.screens.add(u"TurnkeyProxyScreen"_s, [](const ScreenContext& context) {
    return new TurnkeyProxyScreen(context.router, context.arguments().text(u"clinicId"_s));
  });
}

}  // namespace hc
