/*
 * Decides whether the application has to draw its own title bar, and provides that bar.
 * captionMode detects the answer on first use and keeps it in one static slot, which
 * setCaptionMode can fill or empty. The strip consults the mode when it is built and at each
 * setVisible, so a mode set later does not by itself show or hide existing strips. Its buttons act
 * on the top-level window that holds it; a click is told apart by object name, whereas restyle
 * goes by the buttons' order.
 */
#include "core/ui/window_caption.h"

#include "core/edition_profile.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWindow>

#if defined(HC_HAVE_XCB)
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// An empty slot means undecided, so storing nullopt makes the next captionMode call detect again.
std::optional<CaptionMode>& modeSlot() {
  static std::optional<CaptionMode> mode;
  return mode;
}

#if defined(HC_HAVE_XCB)
// The window named by the window property `atom` of `window`, or 0.
xcb_window_t windowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t atom) {
  // Requests a single 32-bit item without deleting the property. Type, format and length must all
  // fit before the value is read; otherwise the result stays 0.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
  xcb_window_t value = 0;
  if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 &&
      xcb_get_property_value_length(reply) >= 4) {
    value = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
  }
  // The caller owns xcb replies and releases them with free, which accepts null too.
  std::free(reply);
  return value;
}

// A window manager that follows the desktop conventions names a window of
// its own in _NET_SUPPORTING_WM_CHECK on the root window, and that window
// names itself the same way (a stale entry left by a manager that quit does
// not).
bool x11WindowManagerRuns() {
  // The interface is null when Qt does not run on X11, and that ends in false below.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen) return false;
  static const char name[] = "_NET_SUPPORTING_WM_CHECK";
  // The 1 means "only if it exists": the atom is not created by asking, and a server that has
  // never heard of it answers NONE. The length leaves out the terminating zero.
  xcb_intern_atom_reply_t* atomReply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr);
  const xcb_atom_t atom = atomReply ? atomReply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(atomReply);
  if (atom == XCB_ATOM_NONE) return false;
  const xcb_window_t check = windowProperty(connection, screen->root, atom);
  // If the root names window 0x400001, that window must hold 0x400001 as well; 0 is ruled out
  // before the second request.
  return check != 0 && windowProperty(connection, check, atom) == check;
}
#endif

}  // namespace

bool hasWindowManager() {
  const QString platform = QGuiApplication::platformName();
  if (platform == u"offscreen"_s || platform == u"minimal"_s || platform == u"vnc"_s ||
      platform == u"linuxfb"_s || platform == u"eglfs"_s)
    return false;
  if (platform == u"xcb"_s) {
#if defined(HC_HAVE_XCB)
    return x11WindowManagerRuns();
#else
    return true;
#endif
  }
  // Any platform not named above is taken to decorate its windows.
  return true;
}

CaptionMode captionMode() {
  auto& mode = modeSlot();
  if (!mode) mode = hasWindowManager() ? CaptionMode::native : CaptionMode::drawn;
  return *mode;
}

void setCaptionMode(std::optional<CaptionMode> mode) {
  modeSlot() = mode;
}

WindowCaptionStrip::WindowCaptionStrip(Style style, QWidget* parent)
    : QWidget(parent), style_(style) {
  setObjectName(style == Style::onBrand ? u"windowCaptionStrip"_s : u"captionStrip"_s);
  setFixedHeight(32);
  if (style == Style::transparent) setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // Spacing, unlike the layout's margins, is mirrored in right to left.
  row->addSpacing(12);
  title_ = new QLabel(EditionProfile::current().nameEn, this);
  title_->setObjectName(u"windowCaptionTitle"_s);
  title_->setFont(interfaceFont(12, 600));
  // Presses on the title go through to the strip, so the window can be dragged by it too.
  title_->setAttribute(Qt::WA_TransparentForMouseEvents);
  title_->setVisible(style == Style::onBrand);
  row->addWidget(title_);
  row->addStretch();
  struct Caption {
    const char16_t* name;
    const char16_t* accessibleName;
  };
  for (const Caption caption :
       {Caption{u"captionMinimize", u"Minimise"}, Caption{u"captionMaximize", u"Maximise"},
        Caption{u"captionClose", u"Close"}}) {
    auto* button = new QToolButton(this);
    const QString which = QString::fromUtf16(caption.name);
    button->setObjectName(which);
    button->setAccessibleName(QString::fromUtf16(caption.accessibleName));
    button->setAutoRaise(true);
    button->setFixedSize(46, 32);
    button->setIconSize(QSize(16, 16));
    // Clicking a caption button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    row->addWidget(button);
    buttons_ << button;
    connect(button, &QToolButton::clicked, this, [this, which] {
      QWidget* w = window();
      if (which == u"captionMinimize") {
        w->showMinimized();
      } else if (which == u"captionMaximize") {
        w->isMaximized() ? w->showNormal() : w->showMaximized();
      } else {
        w->close();
      }
    });
  }
  restyle();
  connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { restyle(); });
  // An explicit hide also keeps the strip hidden when its parent is shown.
  if (captionMode() == CaptionMode::native) QWidget::setVisible(false);
}

void WindowCaptionStrip::setVisible(bool visible) {
  // Hiding always works, but a request to show counts only in drawn mode, so callers need not
  // check the mode.
  QWidget::setVisible(visible && captionMode() == CaptionMode::drawn);
}

void WindowCaptionStrip::restyle() {
  // On the brand colour, or on the page in the theme's text colour.
  const QColor ink = style_ == Style::onBrand || currentTheme().isDark()
                         ? QColor(Qt::white)
                         : currentTheme().colors.onSurface;
  QColor titleInk = ink;
  titleInk.setAlpha(200);
  // HexArgb carries the alpha into the style sheet: white at 200 becomes #c8ffffff.
  title_->setStyleSheet(u"color: %1;"_s.arg(titleInk.name(QColor::HexArgb)));
  QColor hover = ink;
  hover.setAlpha(30);
  // Same order as the constructor's buttons; index 2 is the close button with its own red hover,
  // so reordering one list means reordering the other.
  const char16_t* icons[] = {u"remove", u"crop_square", u"close"};
  for (int i = 0; i < buttons_.size(); ++i) {
    QToolButton* button = buttons_[i];
    button->setIcon(materialIcon(QStringView(icons[i]), ink));
    button->setStyleSheet(
        i == 2 ? u"QToolButton { border: none; } QToolButton:hover { background: #E81123; }"_s
               : u"QToolButton { border: none; } QToolButton:hover { background: %1; }"_s.arg(
                     hover.name(QColor::HexArgb)));
  }
}

void WindowCaptionStrip::paintEvent(QPaintEvent*) {
  // The transparent style paints nothing and lets what lies behind show.
  if (style_ != Style::onBrand) return;
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0x001533));
}

void WindowCaptionStrip::mousePressEvent(QMouseEvent* event) {
  // windowHandle is null until the window has a native counterpart. From here the platform carries
  // out the move, so no mouse-move handling is needed.
  if (event->button() == Qt::LeftButton && window()->windowHandle()) {
    window()->windowHandle()->startSystemMove();
  }
  QWidget::mousePressEvent(event);
}

void WindowCaptionStrip::mouseDoubleClickEvent(QMouseEvent* event) {
  QWidget* w = window();
  // Same toggle as the maximise button.
  w->isMaximized() ? w->showNormal() : w->showMaximized();
  QWidget::mouseDoubleClickEvent(event);
}

}  // namespace hc
