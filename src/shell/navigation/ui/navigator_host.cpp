/*
 * Mirrors the router's page stack in widgets, keyed by page key, and brings the current page's
 * widget to the front. The constructor and each pagesChanged signal run sync(), which drops
 * widgets whose keys are gone, has buildPage() make the missing ones, then switches the visible
 * page. Two stacked layouts are nested: shell pages live in the shell slot, which is itself one
 * entry of the host's own stack beside the top-level pages.
 */
#include "shell/navigation/ui/navigator_host.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/error_reporter.h"
#include "shell/navigation/ui/router_pages.h"

#include <QStackedLayout>

#include <set>

namespace hc {

using namespace Qt::StringLiterals;

PlainShellSlot::PlainShellSlot(QWidget* parent)
    : ShellSlot(parent), stack_(new QStackedLayout(this)) {
  setObjectName(u"shellSlot"_s);
  stack_->setContentsMargins(0, 0, 0, 0);
}

void PlainShellSlot::addPage(QWidget* page) {
  stack_->addWidget(page);
}

void PlainShellSlot::removePage(QWidget* page) {
  stack_->removeWidget(page);
}

void PlainShellSlot::showPage(QWidget* page, const QString& path) {
  currentPath_ = path;
  stack_->setCurrentWidget(page);
}

NavigatorHost::NavigatorHost(Router& router, const ScreenRegistry& registry,
                             ShellSlotFactory shellSlotFactory, QWidget* parent)
    : QWidget(parent), router_(router), registry_(registry), stack_(new QStackedLayout(this)) {
  setObjectName(u"navigatorHost"_s);
  stack_->setContentsMargins(0, 0, 0, 0);
  // An empty factory is legal and selects the plain slot.
  shellSlot_ = shellSlotFactory ? shellSlotFactory(this) : new PlainShellSlot(this);
  stack_->addWidget(shellSlot_);
  connect(&router_, &Router::pagesChanged, this, &NavigatorHost::sync);
  // pagesChanged reports only later changes, so the pages already on the stack need this first
  // pass.
  sync();
}

QWidget* NavigatorHost::currentPageWidget() const {
  return pageWidget(router_.currentPage().key);
}

QWidget* NavigatorHost::pageWidget(quint64 key) const {
  const auto it = widgets_.find(key);
  return it == widgets_.end() ? nullptr : it->second.data();
}

void NavigatorHost::sync() {
  // A factory may navigate while its page is built; the stack is then synced
  // again once the current pass is over.
  if (syncing_) {
    syncAgain_ = true;
    return;
  }
  syncing_ = true;
  do {
    syncAgain_ = false;
    // A local list, so a factory that navigates cannot alter it while the loops below walk it.
    const std::vector<Page> pages = router_.pages();

    std::set<quint64> live;
    for (const auto& page : pages) live.insert(page.key);
    for (auto it = widgets_.begin(); it != widgets_.end();) {
      if (live.count(it->first)) {
        ++it;
        continue;
      }
      // The pointer is null when the widget was already destroyed elsewhere; its entry is erased
      // all the same.
      if (QWidget* widget = it->second) {
        if (widget->parentWidget() == shellSlot_) {
          shellSlot_->removePage(widget);
        } else {
          stack_->removeWidget(widget);
        }
        widget->hide();
        widget->deleteLater();
      }
      it = widgets_.erase(it);
    }

    for (const auto& page : pages) {
      // Once a factory has navigated, the rest of this list may be stale. The widget just built is
      // still stored, and the next pass removes it if its key has left the stack.
      if (syncAgain_) break;
      // An entry counts even when its widget has since been destroyed, so such a page is not built
      // a second time.
      if (widgets_.count(page.key)) continue;
      QWidget* widget = buildPage(page);
      if (page.inShell()) {
        shellSlot_->addPage(widget);
      } else {
        stack_->addWidget(widget);
      }
      widgets_[page.key] = widget;
    }
    if (syncAgain_) continue;

    const Page& current = router_.currentPage();
    QWidget* widget = pageWidget(current.key);
    if (!widget) continue;  // deleted by its owner; nothing to show
    if (current.inShell()) {
      shellSlot_->showPage(widget, current.state.path);
      stack_->setCurrentWidget(shellSlot_);
    } else {
      stack_->setCurrentWidget(widget);
    }
  } while (syncAgain_);
  syncing_ = false;
}

QWidget* NavigatorHost::buildPage(const Page& page) {
  if (page.kind != PageKind::screen) return new RouterMessagePage(router_, page);
  const ScreenFactory* factory = registry_.find(page.route->screen);
  if (!factory) return new ScreenPlaceholderPage(router_, page);
  std::exception_ptr failure;
  try {
    // A null result is turned into an exception, so it takes the same path as a factory that
    // throws: reported, then shown as an error page.
    if (QWidget* widget = (*factory)(ScreenContext{router_, page})) return widget;
    failure = std::make_exception_ptr(std::runtime_error(
        "the factory of " + page.route->screen.toStdString() + " returned no widget"));
  } catch (...) {
    failure = std::current_exception();
  }
  fireAndForget(reportError(
      u"Opening "_s + page.route->screen + u" at "_s + page.state.path + u" failed:"_s, failure));
  return new RouterMessagePage(router_, page, errorTextQ(failure));
}

}  // namespace hc
