#pragma once
// What a feature area fills at start-up so that the shell can reach it
// without including it: the screens behind the route table, the feature
// dialogs and openers of the quick-action hub and of other areas' screens,
// and the home figures of a role group.
//
// Each area's register<Area>(registries) adds its entries; the composition
// root calls every area once, before the first router is built. Tests pass
// registries of their own.

namespace hc {

class FeatureDialogRegistry;
class HomeFigureRegistry;
class ScreenRegistry;

struct FeatureRegistries {
  ScreenRegistry& screens;          // shell/navigation/ui/screen_registry.h
  FeatureDialogRegistry& dialogs;   // shell/quick_actions/ui/feature_dialog_registry.h
  HomeFigureRegistry& homeFigures;  // shell/home/home_figures.h
};

}  // namespace hc
