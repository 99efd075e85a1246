#pragma once
// The screens behind the route table, filled by the feature areas.
//
// The route table names a screen for each path ("AccessionScreen"); each area
// adds a factory for its screens from its register<Area>() function, which the
// composition root calls at start-up. A screen that no area has added yet is
// shown as the shared placeholder page. Fill the registry before the first
// router is built; it is read, never changed, while pages are shown.

#include "shell/navigation/router.h"

#include <QString>

#include <functional>
#include <map>

class QWidget;

namespace hc {

// Valid only while the factory runs: a screen copies what it keeps.
struct ScreenContext {
  // The router that shows the page; screens navigate through it. It outlives
  // the page's widget.
  Router& router;
  // The page: its route state (path, parameters, extra value) and the
  // arguments its route computed (ScreenArguments).
  const Page& page;

  const ScreenArguments& arguments() const { return page.arguments; }
  const RouteState& state() const { return page.state; }
};

// Builds a new widget for one page; the navigator takes ownership. A factory
// that throws (a missing argument, a failed lookup) makes the navigator show
// its error page instead.
using ScreenFactory = std::function<QWidget*(const ScreenContext& context)>;

class ScreenRegistry {
 public:
  // Throws StateError when `screen` already has a factory: two areas claiming
  // one screen is a wiring fault.
  void add(const QString& screen, ScreenFactory factory);

  bool contains(const QString& screen) const { return factories_.count(screen) > 0; }
  // The factory of `screen`, or nullptr when none was added.
  const ScreenFactory* find(const QString& screen) const;

 private:
  std::map<QString, ScreenFactory> factories_;
};

}  // namespace hc
