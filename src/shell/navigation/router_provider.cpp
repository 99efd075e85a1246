#include "shell/navigation/router_provider.h"

#include "shell/navigation/route_table.h"

namespace hc {

RouterProvider::RouterProvider(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
  if (!options_.currentAuth) options_.currentAuth = [] { return AuthRedirectInput{}; };
}

RouterProvider::~RouterProvider() = default;

Router& RouterProvider::router() {
  if (!router_) router_ = build();
  return *router_;
}

std::unique_ptr<Router> RouterProvider::build() {
  AppRouterInputs inputs;
  inputs.auth = options_.currentAuth();
  inputs.currentAuth = options_.currentAuth;
  inputs.platformStartRoute = options_.platformStartRoute;
  auto router = std::make_unique<Router>(appRouterConfig(inputs));
  if (makeRefreshNotifier_) router->setRefreshNotifier(makeRefreshNotifier_());
  ++builds_;
  return router;
}

void RouterProvider::rebuild() {
  // Nobody has read the router yet: the first read builds it with the new state.
  if (!router_) return;
  std::unique_ptr<Router> old = std::exchange(router_, build());
  // The old router stops following the state now; it may still be on the call
  // stack (a page's button started the change), so it goes from the event loop.
  old->setRefreshNotifier(nullptr);
  Q_EMIT routerReplaced(router_.get());
  old.release()->deleteLater();
}

}  // namespace hc
