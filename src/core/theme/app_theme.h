#pragma once
// The theme in force.
//
// AppTheme holds the current edition's light and dark themes and which of the
// two is in force: the operating system's light or dark setting (Qt 6.5 and
// later report it and its changes; on Qt 6.4 the system palette's window
// lightness at start-up decides). theme/ui/theme_widgets.h applies the theme
// in force to the application and again on every change.

#include "core/theme/theme.h"

#include <QObject>

namespace hc {

class AppTheme : public QObject {
  Q_OBJECT
 public:
  // The process-wide instance, created on first use from the current edition
  // and the system's setting. Create it before a palette is applied to the
  // application (installAppTheme does), or the system setting is not seen.
  static AppTheme& instance();

  const Theme& theme() const { return brightness_ == Brightness::dark ? dark_ : light_; }
  const Theme& light() const { return light_; }
  const Theme& dark() const { return dark_; }
  Brightness brightness() const { return brightness_; }

  // Puts the light or the dark theme in force (the system follower calls it;
  // tests too).
  void setBrightness(Brightness brightness);

  // The system's light or dark setting as Qt reports it now.
  static Brightness systemBrightness();

 Q_SIGNALS:
  // Fires when the theme in force changed (theme() is already the new one).
  void themeChanged();

 private:
  AppTheme();
  Theme light_;
  Theme dark_;
  Brightness brightness_;
};

// The theme in force.
inline const Theme& currentTheme() {
  return AppTheme::instance().theme();
}

namespace testing {
// Forgets the instance; the next use builds it again from the current edition.
void resetAppTheme();
}  // namespace testing

}  // namespace hc
