#pragma once
// The turnkey part of the partners area: deploying facilities, the deployed
// network and the management of a deployed facility. Called from
// partners_area.cpp.

namespace hc {

struct FeatureRegistries;
class ServiceLocator;

// TurnkeyRepository over the locator's ApiClient and outbox (lazy singleton).
void registerTurnkeyRepositories(ServiceLocator& locator);

// "DeployFacilityScreen" ("/b2b/deploy/:type"), "DeployedNetworkScreen"
// ("/b2b/network") and "TurnkeyProxyScreen" ("/b2b/proxy/:clinicId").
void registerTurnkey(const FeatureRegistries& registries);

}  // namespace hc
