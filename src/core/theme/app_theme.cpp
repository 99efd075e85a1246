/*
 * Keeps a light and a dark theme, built together, and switches between them by a brightness flag.
 * The flag starts from the system setting; on Qt 6.5 and later the system's change signal feeds
 * setBrightness, which emits themeChanged.
 */
#include "core/theme/app_theme.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>

#include <memory>

namespace hc {

AppTheme::AppTheme()
    : light_(buildLightTheme()), dark_(buildDarkTheme()), brightness_(systemBrightness()) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this,
            [this](Qt::ColorScheme) { setBrightness(systemBrightness()); });
  }
#endif
}

namespace {
std::unique_ptr<AppTheme>& themeSlot() {
  static std::unique_ptr<AppTheme> instance;
  return instance;
}
}  // namespace

AppTheme& AppTheme::instance() {
  auto& slot = themeSlot();
  if (!slot) slot.reset(new AppTheme());
  return *slot;
}

void AppTheme::setBrightness(Brightness brightness) {
  if (brightness == brightness_) return;
  brightness_ = brightness;
  Q_EMIT themeChanged();
}

Brightness AppTheme::systemBrightness() {
  // Style hints and the palette need a GUI application; without one the answer is light.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return Brightness::light;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  const auto scheme = QGuiApplication::styleHints()->colorScheme();
  if (scheme != Qt::ColorScheme::Unknown) {
    return scheme == Qt::ColorScheme::Dark ? Brightness::dark : Brightness::light;
  }
#endif
  // Reached when the scheme is Unknown or Qt is older than 6.5. Lightness runs from 0 to 255, so
  // 127 is dark and 128 light.
  const QColor window = QGuiApplication::palette().color(QPalette::Window);
  return window.lightness() < 128 ? Brightness::dark : Brightness::light;
}

namespace testing {
void resetAppTheme() {
  // Destroys the object, so references taken from instance() earlier must not be used afterwards.
  themeSlot().reset();
}
}  // namespace testing

}  // namespace hc
