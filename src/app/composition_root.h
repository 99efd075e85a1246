#pragma once
// Where the layers meet: the start-up steps and the first interface.

#include "core/startup.h"

namespace hc {

class AppWindow;

// The bootstrap steps of this build, in start-up order.
BootstrapSteps buildBootstrapSteps();

// Puts the root interface into the window (after bootstrap succeeded).
void startUserInterface(AppWindow& window);

}  // namespace hc
