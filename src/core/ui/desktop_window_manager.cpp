/*
 * Sets up a window in two stages: flags, state and geometry at once, then title, showing and focus
 * from a zero timer when the event loop runs. The second stage is scheduled even if the first
 * throws, so a missing screen costs the window its options but not its appearance.
 */
#include "core/ui/desktop_window_manager.h"

#include "core/app_logger.h"
#include "core/edition_profile.h"
#include "core/ui/window_caption.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

namespace hc {

void DesktopWindowManager::applyOptions(QWidget& window) {
  QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) throw std::runtime_error("no screen is available");
  // One title bar: the system's, or (where nothing decorates windows) the
  // application's own caption strip on a frameless window.
  if (captionMode() == CaptionMode::drawn) {
    // Changing flags hides a visible window, which is why this comes before showReady.
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  } else {
    window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  }
  window.setWindowState(window.windowState() &
                        ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
  window.resize(1280, 820);
  const QRect available = screen->availableGeometry();
  QRect frame(QPoint(0, 0), window.size());
  // Centred in the area that taskbars leave free: with 1920 x 1040 at the origin, the top left
  // lands on (320, 110).
  frame.moveCenter(available.center());
  window.move(frame.topLeft());
  window.setMinimumSize(960, 640);
}

void DesktopWindowManager::showReady(QWidget& window) {
  window.setWindowTitle(EditionProfile::current().nameEn);
  window.show();
  window.activateWindow();
  window.raise();
}

void DesktopWindowManager::prepare(QWidget& window) {
  try {
    applyOptions(window);
  } catch (const std::exception& e) {
    debugConsole(QStringLiteral("[DesktopWindowManager] Initialization skipped: ") +
                 QString::fromUtf8(e.what()));
  }
  QPointer<QWidget> target(&window);
  QTimer::singleShot(0, &window, [target] {
    if (target) showReady(*target);
  });
}

}  // namespace hc
