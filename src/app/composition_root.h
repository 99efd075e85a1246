#pragma once
// Where the layers meet: the start-up steps and the first interface.

#include "core/startup.h"

#include <QString>
#include <QStringList>

#include <optional>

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

// The route a launch asks to open instead of the splash: the first command
// line argument when it is a path ("healthclient /supervisor/matrix").
std::optional<QString> startRouteFromArguments(const QStringList& arguments);

// Puts the root interface into the window (after bootstrap succeeded). With a
// start route the routers open there instead of the splash (signed-out users
// still go to the sign-in page first), and the window shows at once.
void startUserInterface(AppWindow& window, std::optional<QString> startRoute = std::nullopt);

}  // namespace hc
