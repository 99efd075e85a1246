#pragma once
// The acute area: emergency, theatre and specialty care: triage, admission from
// the emergency room, the theatre board, surgical cases and operative reports,
// ICU flowsheets, partograms, specialty assessments, consents and cure
// certificates.
//
// Other areas it may use (their data/ and state/ only; areas.cmake): inpatient,
// finance, practice. Everything else between areas goes through the shell's
// registries.
//
// The composition root (src/app/feature_areas.cpp) calls both functions once:
// the repositories while the services are registered, the rest before the
// first router is built.

namespace hc {

struct FeatureRegistries;
class ServiceLocator;

// Registers the area's repositories in the service locator (lazy singletons).
void registerAcuteRepositories(ServiceLocator& locator);

// Adds the area's screens, dialogs, openers and home figures to the shell's
// registries.
void registerAcute(const FeatureRegistries& registries);

}  // namespace hc
