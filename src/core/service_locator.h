#pragma once
// The process-wide service locator.
//
// Shared services (the HTTP client, the sync engine, the feature repositories
// ...) are registered once at start-up as lazy singletons: a factory per type.
// Registering builds nothing. The first request for a type runs its factory,
// and that one instance then serves every later request until the locator is
// cleared (when the application object goes down). A factory takes what it
// needs from the locator itself:
//
//   locator.registerLazySingleton<SyncEngine>([&locator] {
//     return std::make_shared<SyncEngine>(locator.get<ApiClient>(), newUuidV4);
//   });
//   std::shared_ptr<SyncEngine> engine = serviceLocator().get<SyncEngine>();
//
// A factory that throws passes its failure to the asker and leaves nothing
// behind, so the next request runs the factory again. An interface type may be
// registered with a factory that builds an implementation of it.
//
// Registration and requests happen in the main thread only (no locking).

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace hc {

// A type registered twice, a request for an unregistered type, a factory that
// needs its own type or that returned nothing.
class ServiceLocatorError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ServiceLocator {
 public:
  template <typename T>
  using Factory = std::function<std::shared_ptr<T>()>;

  ServiceLocator() = default;
  ~ServiceLocator();
  ServiceLocator(const ServiceLocator&) = delete;
  ServiceLocator& operator=(const ServiceLocator&) = delete;

  // Throws ServiceLocatorError when T is registered already.
  template <typename T>
  void registerLazySingleton(Factory<T> factory) {
    add(typeid(T), [f = std::move(factory)]() -> std::shared_ptr<void> { return f(); });
  }

  // The one instance of T, built on the first request. Throws
  // ServiceLocatorError when T is not registered, and whatever the factory
  // throws.
  template <typename T>
  std::shared_ptr<T> get() {
    return std::static_pointer_cast<T>(resolve(typeid(T)));
  }

  template <typename T>
  bool isRegistered() const {
    return entries_.count(typeid(T)) != 0;
  }
  // Whether T's instance has been built.
  template <typename T>
  bool isBuilt() const {
    auto it = entries_.find(typeid(T));
    return it != entries_.end() && it->second.instance != nullptr;
  }

  // Releases the instances, the latest built first (later services may use
  // earlier ones), then forgets every registration.
  void clear();

 private:
  struct Entry {
    std::function<std::shared_ptr<void>()> factory;
    std::shared_ptr<void> instance;
    bool building = false;
  };

  void add(std::type_index type, std::function<std::shared_ptr<void>()> factory);
  std::shared_ptr<void> resolve(std::type_index type);

  std::unordered_map<std::type_index, Entry> entries_;
  std::vector<std::type_index> buildOrder_;
};

// The locator of this process. It is cleared when the application object is
// destroyed, so services never outlive it.
ServiceLocator& serviceLocator();

}  // namespace hc
