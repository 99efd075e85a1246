#include "app/composition_root.h"

#include "core/edition_profile.h"
#include "core/error_hooks.h"
#include "core/first_frame_hold.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/app_window.h"

#include <QLabel>
#include <QVBoxLayout>

namespace hc {

BootstrapSteps buildBootstrapSteps() {
  BootstrapSteps steps;
  steps.readPackageInfo = &compiledPackageInfo;
  steps.applySystemChrome = [] {};  // orientation and status bar do not apply to a desktop window
  steps.installErrorHooks = &installErrorHooks;
  return steps;
}

void startUserInterface(AppWindow& window) {
  // The theme of the edition and the system's light or dark setting; the
  // saved language (Arabic until it has been read) and its layout direction.
  installAppTheme();
  LocaleNotifier::instance();

  // Until the router and its splash screen are wired, the window shows the
  // edition's names and the first frame is released here.
  auto* root = new QWidget();
  root->setObjectName(QStringLiteral("rootApp"));
  auto* layout = new QVBoxLayout(root);
  auto* title = new QLabel(editionTitleLine(), root);
  title->setObjectName(QStringLiteral("editionTitleLine"));
  title->setAlignment(Qt::AlignCenter);
  layout->addWidget(title);
  window.setContent(root);
  FirstFrameHold::instance().release();
}

}  // namespace hc
