#pragma once
// Where the layers meet: the start-up steps and the first interface.

#include "core/startup.h"

namespace hc {

class AppWindow;
class ScreenRegistry;

// Selects the edition and names the application after it (the configuration,
// data and documents folders follow these names).
void applyEditionNames();

// Crash reports go to "crash-reports" in the application's data folder.
void installCrashReporter();

// The bootstrap steps of this build, in start-up order.
BootstrapSteps buildBootstrapSteps();

// Adds the shell's own screens to `registry` (before the first router is
// built); the feature areas add theirs through registerFeatureAreas
// (feature_areas.h).
void registerScreens(ScreenRegistry& registry);

// Puts the root interface into the window (after bootstrap succeeded).
void startUserInterface(AppWindow& window);

}  // namespace hc
