#pragma once
// The window's title bar: exactly one, with one set of caption buttons.
//
// Where a window manager decorates windows (Windows, macOS, Wayland, an X
// display with a window manager), the window keeps the system's title bar and
// the application draws none. Where nothing decorates it (an X display without
// a window manager), the window is frameless and the application draws its own
// 32 px caption strip with the title and the minimise, maximise and close
// buttons: above the sign-in screens and above the app shell's top bar.
//
//   if (captionMode() == CaptionMode::drawn) ...   // decided once per run
//   column->addWidget(new WindowCaptionStrip(WindowCaptionStrip::Style::onBrand, this));
//
// DesktopWindowManager applies the matching window flags; every strip hides
// itself while the mode is native.

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

namespace hc {

enum class CaptionMode {
  native,  // the system's title bar; no strip is drawn
  drawn,   // a frameless window under the application's own strip
};

// The mode of this run, decided on first use (the GUI application must
// exist): drawn when no window manager decorates windows, native otherwise.
CaptionMode captionMode();
// Tests: sets the mode (std::nullopt: decide again on the next use).
void setCaptionMode(std::optional<CaptionMode> mode);

// True when a window manager runs on the display: always on the desktop
// platforms that have one built in, and on X11 when a manager announces
// itself on the root window. False for the offscreen and minimal platforms.
bool hasWindowManager();

// The 32 px caption strip of a frameless window: the title at the start
// (12 px from the start edge, on the reading side in both directions) and the
// minimise, maximise and close buttons at the end. Dragging it moves the
// window, a double click maximises or restores it. Hidden while the caption
// mode is native.
class WindowCaptionStrip : public QWidget {
  Q_OBJECT
 public:
  enum class Style {
    onBrand,      // the app shell's: #001533 with a white title and buttons
    transparent,  // the sign-in screens': no background and no title, buttons
                  // in the theme's text colour
  };

  explicit WindowCaptionStrip(Style style, QWidget* parent = nullptr);

  // Hidden in native mode whatever is asked.
  void setVisible(bool visible) override;

  Style style() const { return style_; }
  QLabel* title() const { return title_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void restyle();

  Style style_;
  QLabel* title_;
  QList<QToolButton*> buttons_;
};

}  // namespace hc
