/*
 * Resolves a location to a page by following redirects, and keeps the pages in a stack. go, push
 * and refresh first compute the complete page with resolve and only then touch the stack. Pages
 * carry unique keys, which tie a pushed page to its result callback. Changes to the stack and the
 * callback map are finished before pagesChanged or a callback runs, because these may navigate
 * again or destroy the router.
 */
#include "shell/navigation/router.h"

#include "core/app_logger.h"

#include <QPointer>
#include <QStringList>

namespace hc {
namespace {

const Bilingual kNotFoundMessage{QStringLiteral("الصفحة غير موجودة"),
                                 QStringLiteral("Page not found")};
const Bilingual kErrorMessage{QStringLiteral("تعذّر فتح هذه الصفحة"),
                              QStringLiteral("This page could not be opened")};

// Keeps the key of the page begun by resolve but clears the route and arguments, which may already
// be set when an arguments function throws.
Page errorPage(Page page, RouteState requested, QString detail) {
  page.kind = PageKind::error;
  page.state = std::move(requested);
  page.route = nullptr;
  page.arguments = {};
  page.message = kErrorMessage;
  page.detail = std::move(detail);
  logWarning(QStringLiteral("Navigation failed: ") + page.detail);
  return page;
}

}  // namespace

Router::Router(RouterConfig config, QObject* parent) : QObject(parent), config_(std::move(config)) {
  // Runs after config_ has been filled, since resolve reads the routes and pages keep pointers
  // into them.
  pages_.push_back(resolve(config_.initialLocation));
}

Router::~Router() = default;

const Route* Router::findRoute(const QString& path, std::map<QString, QString>* params) const {
  for (const Route& route : config_.routes) {
    if (auto found = route.pattern.match(path)) {
      if (params) *params = std::move(*found);
      return &route;
    }
  }
  return nullptr;
}

Page Router::resolve(const QString& location, const QVariant& extra) const {
  Page page;
  // Taken on every call, so a resolve whose page is never shown still uses up a key.
  page.key = nextKey_++;
  QString path = normalizeLocationPath(location);
  // Error pages carry the location first asked for, so a later refresh starts the whole chain
  // again from there.
  const RouteState requested{path, {}, extra};
  QStringList chain{path};
  try {
    for (;;) {
      RouteState state{path, {}, extra};
      const Route* route = findRoute(path, &state.params);
      std::optional<QString> next;
      if (config_.redirect) next = config_.redirect(state);
      if (!next && route && route->redirect) next = route->redirect(state);
      if (next) {
        *next = normalizeLocationPath(*next);
        if (*next == path) next.reset();
      }
      if (!next) {
        page.state = std::move(state);
        if (!route) {
          page.kind = PageKind::notFound;
          page.message = kNotFoundMessage;
          page.detail = QStringLiteral("No route matches ") + path;
        } else if (route->screen.isEmpty()) {
          return errorPage(std::move(page), requested,
                           QStringLiteral("The route ") + route->pattern.text() +
                               QStringLiteral(" has no screen"));
        } else {
          page.kind = PageKind::screen;
          page.route = route;
          if (route->arguments) page.arguments = route->arguments(page.state);
        }
        return page;
      }
      // Checked before the limit, so a loop is reported as one. If "/a" leads to "/b" and back,
      // the detail reads "/a -> /b -> /a".
      if (chain.contains(*next)) {
        chain.append(*next);
        return errorPage(std::move(page), requested,
                         QStringLiteral("Redirect loop: ") + chain.join(QStringLiteral(" -> ")));
      }
      chain.append(*next);
      // The chain includes the starting path, so its size less one is the number of redirects.
      // With limit 5, six locations pass and a seventh fails.
      if (chain.size() - 1 > config_.redirectLimit) {
        return errorPage(
            std::move(page), requested,
            QStringLiteral("Too many redirects: ") + chain.join(QStringLiteral(" -> ")));
      }
      path = *next;
    }
  } catch (...) {
    // Exceptions from redirects and arguments functions end here as an error page.
    return errorPage(std::move(page), requested,
                     QStringLiteral("Opening ") + location + QStringLiteral(" failed: ") +
                         errorTextQ(std::current_exception()));
  }
}

void Router::replaceStack(Page page) {
  std::vector<ResultCallback> removed;
  // Walks from the top down, so the callback of the uppermost page runs first.
  for (auto it = pages_.rbegin(); it != pages_.rend(); ++it) {
    auto found = callbacks_.find(it->key);
    if (found != callbacks_.end()) removed.push_back(std::move(found->second));
  }
  callbacks_.clear();
  pages_.clear();
  pages_.push_back(std::move(page));

  QPointer<Router> self(this);
  Q_EMIT pagesChanged();
  for (auto& callback : removed) {
    // Checked before each callback, as the signal or the previous callback may have destroyed the
    // router.
    if (!self) return;
    callback(QVariant());
  }
}

void Router::go(const QString& location, const QVariant& extra) {
  replaceStack(resolve(location, extra));
}

void Router::push(const QString& location, const QVariant& extra, ResultCallback onResult) {
  Page page = resolve(location, extra);
  if (onResult) callbacks_[page.key] = std::move(onResult);
  pages_.push_back(std::move(page));
  Q_EMIT pagesChanged();
}

bool Router::pop(const QVariant& result) {
  if (!canPop()) return false;
  const quint64 key = pages_.back().key;
  pages_.pop_back();
  ResultCallback callback;
  if (auto found = callbacks_.find(key); found != callbacks_.end()) {
    callback = std::move(found->second);
    callbacks_.erase(found);
  }
  QPointer<Router> self(this);
  Q_EMIT pagesChanged();
  // Runs after the page is gone and the signal sent, so the callback sees the shortened stack and
  // may navigate at once.
  if (self && callback) callback(result);
  return true;
}

void Router::refresh() {
  const Page& current = currentPage();
  Page next = resolve(current.state.path, current.state.extra);
  // An unchanged outcome keeps the stack, with its pushed pages and waiting callbacks. Arguments
  // aren't compared.
  if (next.kind == current.kind && next.route == current.route &&
      next.state.path == current.state.path) {
    return;
  }
  replaceStack(std::move(next));
}

void Router::setRefreshNotifier(std::unique_ptr<RouterRefreshNotifier> notifier) {
  // Deleting the old notifier also ends its connection. A null argument thus just removes it;
  // otherwise ownership passes from the unique_ptr to this object as Qt parent.
  delete refreshNotifier_.data();
  refreshNotifier_ = notifier.release();
  if (!refreshNotifier_) return;
  refreshNotifier_->setParent(this);
  connect(refreshNotifier_, &RouterRefreshNotifier::refreshRequested, this, &Router::refresh);
}

}  // namespace hc
