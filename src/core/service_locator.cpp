/*
 * Builds each registered type on its first request and keeps it as a shared_ptr<void>, which get()
 * casts back to the type. A factory may call the locator again, so resolve() can be nested. Inner
 * builds finish first, which puts dependencies ahead of their users in buildOrder_, and clear()
 * walks that list backwards.
 */
#include "core/service_locator.h"

#include <QCoreApplication>

#if defined(__GNUG__)
#include <cxxabi.h>

#include <cstdlib>
#endif

namespace hc {

namespace {

std::string typeName(std::type_index type) {
#if defined(__GNUG__)
  int status = 0;
  // The returned buffer comes from malloc, hence std::free. On failure the raw type name is used
  // instead.
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  if (status == 0 && demangled) {
    std::string name(demangled);
    std::free(demangled);
    return name;
  }
  std::free(demangled);
#endif
  return type.name();
}

}  // namespace

ServiceLocator::~ServiceLocator() {
  clear();
}

void ServiceLocator::add(std::type_index type, std::function<std::shared_ptr<void>()> factory) {
  if (entries_.count(type) != 0) {
    throw ServiceLocatorError("Service " + typeName(type) + " is already registered");
  }
  entries_.emplace(type, Entry{std::move(factory), nullptr, false});
}

std::shared_ptr<void> ServiceLocator::resolve(std::type_index type) {
  auto it = entries_.find(type);
  if (it == entries_.end()) {
    throw ServiceLocatorError("Service " + typeName(type) + " is not registered");
  }
  // A reference to a map element stays valid while factories ask for others.
  Entry& entry = it->second;
  if (entry.instance) return entry.instance;
  // If A's factory asks for B and B's asks for A, A is still marked as building when the second
  // request arrives; throwing here ends what would be endless recursion.
  if (entry.building) {
    throw ServiceLocatorError("Service " + typeName(type) + " needs itself to be built");
  }
  entry.building = true;
  std::shared_ptr<void> built;
  try {
    built = entry.factory();
  } catch (...) {
    entry.building = false;  // nothing kept: the next request tries again
    throw;
  }
  entry.building = false;
  if (!built) {
    throw ServiceLocatorError("The factory of " + typeName(type) + " built nothing");
  }
  entry.instance = built;
  // Recorded only after the factory returned: when A asks for B, the list reads B, A, and clear()
  // releases A first.
  buildOrder_.push_back(type);
  return built;
}

void ServiceLocator::clear() {
  while (!buildOrder_.empty()) {
    const std::type_index type = buildOrder_.back();
    buildOrder_.pop_back();
    if (auto it = entries_.find(type); it != entries_.end()) it->second.instance.reset();
  }
  entries_.clear();
}

ServiceLocator& serviceLocator() {
  static ServiceLocator* locator = [] {
    // The routine runs when the application goes down, long after this initialiser has finished,
    // so its call to serviceLocator() finds the finished object.
    qAddPostRoutine([] { serviceLocator().clear(); });
    return new ServiceLocator();  // cleared with the application, never destroyed
  }();
  return *locator;
}

}  // namespace hc
