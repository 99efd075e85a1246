/*
 * Turns the sync engine's signal about set-aside changes into an error message in the user's
 * language. The window and the language are both looked up when the signal arrives, not when the
 * connection is made, so the message follows the current state.
 */
#include "shell/widgets/ui/set_aside_notice.h"

#include "core/i18n/locale_notifier.h"
#include "core/offline/sync_engine.h"
#include "shell/widgets/ui/message_bar.h"

#include <QApplication>

namespace hc {

namespace {

// No window is active while another application has the focus, hence the search for a visible one;
// the result is null if there is none.
QWidget* applicationWindow() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isWindow() && widget->isVisible()) return widget;
  }
  return nullptr;
}

}  // namespace

Bilingual setAsideNotice(int count) {
  // Only exactly one has its own sentence; other counts go into the numbered form.
  if (count == 1) {
    return {QStringLiteral("تعذّر تسليم تغيير إلى الخادم، فنُقل جانباً وهو محفوظ على هذا الجهاز."),
            QStringLiteral("A change could not be delivered to the server. It was set aside and "
                           "is kept on this device.")};
  }
  return {QStringLiteral("تعذّر تسليم %1 من التغييرات إلى الخادم، فنُقلت جانباً وهي محفوظة على "
                         "هذا الجهاز.")
              .arg(count),
          QStringLiteral("%1 changes could not be delivered to the server. They were set aside "
                         "and are kept on this device.")
              .arg(count)};
}

void announceSetAsideChanges(SyncEngine& engine, std::function<QWidget*()> window) {
  if (!window) window = &applicationWindow;
  // The engine is also the context object, so the connection and the stored window function go
  // when it does.
  QObject::connect(&engine, &SyncEngine::changesSetAside, &engine,
                   [window = std::move(window)](int count) {
                     showErrorMessage(window(), setAsideNotice(count).pick(currentLanguageCode()));
                   });
}

}  // namespace hc
