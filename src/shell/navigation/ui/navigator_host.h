#pragma once
// Shows the pages of one router.
//
// The host keeps a widget for every page on the router's stack, so a page
// below keeps its state while another is pushed over it, and shows the widget
// of the current page. Pages of top-level routes fill the host; pages of shell
// routes are shown inside the shell slot (the app shell's place for them). A
// page's widget is built once, when the page enters the stack, by the
// screen's factory from the ScreenRegistry, or as the placeholder page when no
// area registered the screen; widgets of pages that left the stack are
// deleted later (a page may be the one whose button started the navigation).

#include "shell/navigation/router.h"
#include "shell/navigation/ui/screen_registry.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class QStackedLayout;

namespace hc {

// Where the pages of shell routes are shown; the app shell implements it with
// its bars, drawer and hub around the page.
class ShellSlot : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

  // Takes a page of a shell route (the slot becomes its parent).
  virtual void addPage(QWidget* page) = 0;
  // Takes a page out again; the navigator deletes it.
  virtual void removePage(QWidget* page) = 0;
  // Shows `page` (added before), the page of the location `path`.
  virtual void showPage(QWidget* page, const QString& path) = 0;
};

// The plain slot: the page alone, without any frame.
class PlainShellSlot : public ShellSlot {
  Q_OBJECT
 public:
  explicit PlainShellSlot(QWidget* parent = nullptr);

  void addPage(QWidget* page) override;
  void removePage(QWidget* page) override;
  void showPage(QWidget* page, const QString& path) override;

  QString currentPath() const { return currentPath_; }

 private:
  QStackedLayout* stack_;
  QString currentPath_;
};

class NavigatorHost : public QWidget {
  Q_OBJECT
 public:
  using ShellSlotFactory = std::function<ShellSlot*(QWidget* parent)>;

  // `router` and `registry` must outlive the host. Without a slot factory the
  // shell routes are shown in a PlainShellSlot.
  NavigatorHost(Router& router, const ScreenRegistry& registry,
                ShellSlotFactory shellSlotFactory = {}, QWidget* parent = nullptr);

  Router& router() const { return router_; }
  ShellSlot* shellSlot() const { return shellSlot_; }
  // The widget of the router's current page.
  QWidget* currentPageWidget() const;
  // The widget of the page with `key`, or nullptr when it has none.
  QWidget* pageWidget(quint64 key) const;

 private:
  void sync();
  QWidget* buildPage(const Page& page);

  Router& router_;
  const ScreenRegistry& registry_;
  QStackedLayout* stack_;
  ShellSlot* shellSlot_;
  std::map<quint64, QPointer<QWidget>> widgets_;
  bool syncing_ = false;
  bool syncAgain_ = false;
};

}  // namespace hc
