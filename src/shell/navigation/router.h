#pragma once
// The path router: flat routes, redirects and a page stack.
//
// Locations are paths ("/lis/dossier/7"). Every navigation runs the redirects
// first: the router's top-level redirect, then (when that answers none) the
// redirect of the matched route; each new location is matched and redirected
// again, up to the redirect limit. A chain that goes past the limit or comes
// back to a location it has already reached ends on an error page; a path
// that no route matches ends on the not-found page. Nothing here touches a
// widget: NavigatorHost (ui/) shows the pages.
//
// All calls come from the main thread. Navigation may be called again from a
// pagesChanged handler or a result callback.

#include "core/bilingual.h"
#include "shell/navigation/route_pattern.h"
#include "shell/navigation/route_state.h"
#include "shell/navigation/router_refresh_notifier.h"
#include "shell/navigation/screen_arguments.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace hc {

// Answers the location to go to instead, or nullopt to stay. A redirect that
// answers the location it was given counts as none.
using RouteRedirect = std::function<std::optional<QString>(const RouteState&)>;

struct Route {
  RoutePattern pattern;
  // The name under which the screen is registered ("AccessionScreen"); empty
  // for a route that only redirects.
  QString screen;
  // Shown inside the app shell (true) or alone.
  bool inShell = false;
  // The screen's arguments from the route state; none when empty.
  std::function<ScreenArguments(const RouteState&)> arguments;
  // The route's own redirect; runs after the top-level one answered none.
  RouteRedirect redirect;
};

struct RouterConfig {
  std::vector<Route> routes;
  RouteRedirect redirect;  // the top-level redirect; may be empty
  int redirectLimit = 5;
  QString initialLocation = QStringLiteral("/splash");
};

enum class PageKind { screen, notFound, error };

struct Page {
  // Unique for each page the router makes.
  quint64 key = 0;
  PageKind kind = PageKind::screen;
  // For a screen and the not-found page, the state of the final location; for
  // an error page, the location that was asked for.
  RouteState state;
  // The matched route (screen pages only); lives as long as the router.
  const Route* route = nullptr;
  ScreenArguments arguments;
  // What the not-found and error pages say, and a line for the developer.
  Bilingual message;
  QString detail;

  bool inShell() const { return route != nullptr && route->inShell; }
};

class Router : public QObject {
  Q_OBJECT
 public:
  // Called once when a pushed page leaves the stack: with the result given to
  // pop(), or with an invalid QVariant when the page was removed by go() or a
  // refresh. Never called after the router is destroyed.
  using ResultCallback = std::function<void(const QVariant& result)>;

  // Starts on the page of the initial location (no pagesChanged for it).
  explicit Router(RouterConfig config, QObject* parent = nullptr);
  ~Router() override;

  const std::vector<Route>& routes() const { return config_.routes; }
  int redirectLimit() const { return config_.redirectLimit; }

  // The page stack, bottom first; never empty.
  const std::vector<Page>& pages() const { return pages_; }
  const Page& currentPage() const { return pages_.back(); }
  // The path of the current page.
  QString location() const { return currentPage().state.path; }

  // The first route whose pattern matches the normalised `path`, with its
  // parameters; nullptr when none matches.
  const Route* findRoute(const QString& path, std::map<QString, QString>* params = nullptr) const;

  // The page that navigating to `location` would show, after the redirects.
  Page resolve(const QString& location, const QVariant& extra = {}) const;

  // The location's page replaces the whole stack.
  void go(const QString& location, const QVariant& extra = {});
  // The location's page goes on top of the stack.
  void push(const QString& location, const QVariant& extra = {}, ResultCallback onResult = {});
  bool canPop() const { return pages_.size() > 1; }
  // Closes the current page with `result` for the page below; false (and
  // nothing happens) when it is the only page.
  bool pop(const QVariant& result = {});
  // Evaluates the redirects again for the current location; when they now
  // lead elsewhere, the new page replaces the stack.
  void refresh();

  // Takes ownership of the refresh notifier and listens to it.
  void setRefreshNotifier(std::unique_ptr<RouterRefreshNotifier> notifier);

 Q_SIGNALS:
  // Fires after every change of the page stack.
  void pagesChanged();

 private:
  void replaceStack(Page page);

  RouterConfig config_;
  std::vector<Page> pages_;
  std::map<quint64, ResultCallback> callbacks_;
  mutable quint64 nextKey_ = 1;
  QPointer<RouterRefreshNotifier> refreshNotifier_;
};

}  // namespace hc
