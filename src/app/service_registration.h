#pragma once
// The shared services of the application, registered in the service locator.

namespace hc {

class ServiceLocator;

// Registers every shared service as a lazy singleton; builds none of them.
// Throws ServiceLocatorError when a service is registered already (start-up
// reports it as "Dependency injection failed" and goes on).
void registerServices(ServiceLocator& locator);

}  // namespace hc
