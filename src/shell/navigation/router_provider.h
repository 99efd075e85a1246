#pragma once
// The application's router, built anew for every authentication state.
//
// The provider builds its router on the first read. It listens to the change
// signal of the authentication state; every emission discards the router and
// builds a new one (a new RouterRefreshNotifier with it), which starts again
// at its initial location ("/splash" unless the platform handed in another
// start route). routerReplaced() then tells the host to show the new router;
// the old one ends its subscription at once and is deleted from the event
// loop, after the host has dropped its pages.
//
//   RouterProvider provider({[] { return currentAuth(); }}, &auth, &Auth::stateChanged);
//   Router& router = provider.router();
//
// Main thread only.

#include "shell/navigation/auth_redirect.h"
#include "shell/navigation/router.h"
#include "shell/navigation/router_refresh_notifier.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace hc {

class RouterProvider : public QObject {
  Q_OBJECT
 public:
  struct Options {
    // The authentication state now; read when a router is built (kept for
    // authRedirect) and whenever the "/" redirect runs.
    AuthRedirectSource currentAuth;
    // The start route the platform handed in, if any.
    std::optional<QString> platformStartRoute;
  };

  // `authSource` must outlive the provider; `authChanged` is any of its
  // signals (its arguments are ignored).
  template <typename Sender, typename Signal>
  RouterProvider(Options options, const Sender* authSource, Signal authChanged,
                 QObject* parent = nullptr)
      : RouterProvider(std::move(options), parent) {
    connect(authSource, authChanged, this, &RouterProvider::rebuild);
    makeRefreshNotifier_ = [authSource, authChanged] {
      return std::make_unique<RouterRefreshNotifier>(authSource, authChanged);
    };
  }
  ~RouterProvider() override;

  // The current router, built on the first read.
  Router& router();
  // The current router, or nullptr before the first read.
  Router* currentRouter() const { return router_.get(); }
  // True while `router` is the provider's current router.
  bool isCurrent(const Router* router) const { return router && router == router_.get(); }
  // How many routers were built so far.
  int builds() const { return builds_; }

 Q_SIGNALS:
  // A new router replaced the previous one (not emitted for the first build).
  void routerReplaced(hc::Router* router);

 private:
  RouterProvider(Options options, QObject* parent);
  std::unique_ptr<Router> build();
  void rebuild();

  Options options_;
  std::function<std::unique_ptr<RouterRefreshNotifier>()> makeRefreshNotifier_;
  std::unique_ptr<Router> router_;
  int builds_ = 0;
};

}  // namespace hc
