#pragma once
// The ICU flowsheet, the hub's ICU telemetry sheet and the labour partogram:
// their screens and dialog, registered by registerAcute.

namespace hc {

struct FeatureRegistries;

void registerIcuAndLabour(const FeatureRegistries& registries);

}  // namespace hc
