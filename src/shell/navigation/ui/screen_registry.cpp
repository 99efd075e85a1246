/*
 * Stores one factory per screen name: add() rejects empty names, empty factories and duplicates
 * with StateError, and find() returns a pointer into the map, valid while the registry keeps that
 * entry.
 */
#include "shell/navigation/ui/screen_registry.h"

#include "core/errors.h"

namespace hc {

void ScreenRegistry::add(const QString& screen, ScreenFactory factory) {
  if (screen.isEmpty() || !factory) {
    throw StateError("a screen needs a name and a factory");
  }
  if (!factories_.emplace(screen, std::move(factory)).second) {
    throw StateError("the screen " + screen.toStdString() + " is registered twice");
  }
}

const ScreenFactory* ScreenRegistry::find(const QString& screen) const {
  const auto it = factories_.find(screen);
  return it == factories_.end() ? nullptr : &it->second;
}

}  // namespace hc
