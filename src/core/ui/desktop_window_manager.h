#pragma once
// Preparing the desktop window at start-up.

#include <QString>

class QWidget;

namespace hc {

class DesktopWindowManager {
 public:
  // Applies the window options in order: the system's title bar with caption
  // buttons, or a frameless window where the application draws its own
  // (captionMode(), window_caption.h), out of full-screen / maximised /
  // minimised, 1280 x 820, centred,
  // never smaller than 960 x 640, shown in the taskbar. A failure is written to
  // the debug console as "[DesktopWindowManager] Initialization skipped: <error>"
  // and start-up goes on. Then starts, without waiting, the ready callback:
  // title (the edition's English display name), show, focus.
  static void prepare(QWidget& window);

  // The options alone; throws on failure (for instance without a screen).
  static void applyOptions(QWidget& window);
  // The ready callback alone.
  static void showReady(QWidget& window);
};

}  // namespace hc
