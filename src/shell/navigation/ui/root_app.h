#pragma once
// The root of the interface: the router of the RouterProvider, shown by a
// NavigatorHost, in the current language.
//
// Whenever the provider replaces its router (every change of the
// authentication state), the root shows a new navigator over the new router,
// which starts again at "/splash"; the old navigator and its pages are deleted
// from the event loop. The root also keeps the interface in the current
// language of LocaleNotifier: the default locale and the toolkit's own texts
// (standard buttons and dialogs) follow every switch. The theme in force
// follows the system's light or dark setting (installAppTheme), and texts are
// sized in pixels by the theme, so the system's text-size setting does not
// scale them.

#include "shell/navigation/router_provider.h"
#include "shell/navigation/ui/navigator_host.h"
#include "shell/navigation/ui/screen_registry.h"

#include <QPointer>
#include <QWidget>

class QTranslator;
class QVBoxLayout;

namespace hc {

class RootApp : public QWidget {
  Q_OBJECT
 public:
  // `provider` and `registry` must outlive the root.
  RootApp(RouterProvider& provider, const ScreenRegistry& registry,
          NavigatorHost::ShellSlotFactory shellSlotFactory = {}, QWidget* parent = nullptr);
  ~RootApp() override;

  // The navigator of the current router.
  NavigatorHost* navigator() const { return navigator_; }
  Router& router() const { return navigator_->router(); }

 private:
  void showRouter(Router& router);
  void applyLanguage(const QString& languageCode);

  RouterProvider& provider_;
  const ScreenRegistry& registry_;
  NavigatorHost::ShellSlotFactory shellSlotFactory_;
  QVBoxLayout* layout_;
  QPointer<NavigatorHost> navigator_;
  QTranslator* toolkitTexts_ = nullptr;
};

}  // namespace hc
