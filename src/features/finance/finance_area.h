#pragma once
// The finance area: finance and revenue cycle: cashier terminals and shifts,
// the chargemaster, the chart of accounts, expenses, financial reports,
// surgical revenue splits and insurance claims.
//
// Other areas it may use (their data/ and state/ only; areas.cmake): reception,
// practice. Everything else between areas goes through the shell's registries.
//
// The composition root (src/app/feature_areas.cpp) calls both functions once:
// the repositories while the services are registered, the rest before the
// first router is built.

namespace hc {

struct FeatureRegistries;
class ServiceLocator;

// Registers the area's repositories in the service locator (lazy singletons).
void registerFinanceRepositories(ServiceLocator& locator);

// Adds the area's screens, dialogs, openers and home figures to the shell's
// registries.
void registerFinance(const FeatureRegistries& registries);

}  // namespace hc
