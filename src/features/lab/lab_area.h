#pragma once
// The lab area: the laboratory core: accession and tubes, worklists, result
// entry and validation, analyzer links, quality control, microbiology and the
// blood bank.
//
// Other areas it may use (their data/ and state/ only; areas.cmake): partners.
// Everything else between areas goes through the shell's registries.
//
// The composition root (src/app/feature_areas.cpp) calls both functions once:
// the repositories while the services are registered, the rest before the
// first router is built.

namespace hc {

struct FeatureRegistries;
class ServiceLocator;

// Registers the area's repositories in the service locator (lazy singletons).
void registerLabRepositories(ServiceLocator& locator);

// Adds the area's screens, dialogs, openers and home figures to the shell's
// registries.
void registerLab(const FeatureRegistries& registries);

}  // namespace hc
