/*
 * Connects the partners area to the shell in two steps: one function gives the service locator a
 * factory per repository, the other gives the screen registry a builder per screen name.
 * Registering builds no screen or repository here. The builders capture nothing, so what a screen
 * needs comes from its ScreenContext or from the shared auth notifier when the builder runs. The
 * turnkey part registers itself through its own two functions, called first in each step.
 */
#include "features/partners/partners_area.h"

#include "core/offline/write_outcome.h"
#include "core/service_locator.h"
#include "features/partners/data/distributor_repository.h"
#include "features/partners/data/offline_partner_repository.h"
#include "features/partners/turnkey_registration.h"
#include "features/partners/ui/agent_tree_node.h"
#include "features/partners/ui/distributor_board_screen.h"
#include "features/partners/ui/downline_tab.h"
#include "features/partners/ui/onboarded_tabs.h"
#include "features/partners/ui/partner_portal_screen.h"
#include "features/partners/ui/supervisor_matrix_screen.h"
#include "features/partners/ui/supplier_procurement_screen.h"
#include "shell/auth/auth_notifier.h"
#include "shell/feature_registries.h"
#include "shell/navigation/ui/screen_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

void registerPartnersRepositories(ServiceLocator& locator) {
  // applicationWriteChannel() is called inside the factory, so the channel is needed when the
  // repository is first built, not while services are still being registered.
  locator.registerLazySingleton<PartnerRepository>(
      [] { return std::make_shared<OfflinePartnerRepository>(applicationWriteChannel()); });
  registerTurnkeyRepositories(locator);
  locator.registerLazySingleton<DistributorRepository>(
      [] { return std::make_shared<OfflineDistributorRepository>(applicationWriteChannel()); });
}

void registerPartners(const FeatureRegistries& registries) {
  registerTurnkey(registries);
  // "/distributor/dashboard": the distributor roles' home.
  registries.screens.add(u"DistributorBoardScreen"_s, [](const ScreenContext& context) {
    auto* board = new DistributorBoardScreen(context.router);
    // The name is read once, while the board is built; with nobody signed in the board gets an
    // empty name.
    const std::optional<UserProfile>& user = authNotifier().state().user;
    board->setUserName(user ? user->fullName : QString());
    return board;
  });
  // The shell's downline lists draw the area's agent nodes.
  registerAgentTreeNode();
  registerOnboardedTabs();
  registerDownlineTab();
  registries.screens.add(u"SupplierProcurementScreen"_s, [](const ScreenContext& context) {
    return new SupplierProcurementScreen(context.router);
  });
  // "/supervisor/matrix".
  registries.screens.add(u"SupervisorMatrixScreen"_s,
                         [](const ScreenContext&) { return new SupervisorMatrixScreen; });
  // "/partner/pharmacy", "/hospital/labs", "/hospital/radiology" and
  // "/radiology/viewer", for the signed-in user.
  registries.screens.add(u"PartnerPortalScreen"_s, [](const ScreenContext& context) {
    // One screen class serves several routes, so it is handed the path that was opened. The user
    // is passed as an optional and may be none.
    return new PartnerPortalScreen(context.router, context.state().path,
                                   authNotifier().state().user);
  });
}

}  // namespace hc
