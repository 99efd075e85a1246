#pragma once
// The look screenshots are rendered in: the application's fonts and icon font
// and the light theme applied to the whole application, put back as they were
// (style sheet, palette, font, theme) when it goes out of scope.
//
//   class WardScreenshotTest : public ::testing::Test {
//     test::ScreenshotLook look;
//     ...
//   };

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QPalette>

namespace hc::test {

class ScreenshotLook {
 public:
  ScreenshotLook() {
    loadAppFonts();
    loadMaterialIconFont();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
  }
  ~ScreenshotLook() {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(palette_);
    QApplication::setFont(font_);
    hc::testing::resetAppTheme();
  }
  ScreenshotLook(const ScreenshotLook&) = delete;
  ScreenshotLook& operator=(const ScreenshotLook&) = delete;

 private:
  QPalette palette_ = QApplication::palette();
  QFont font_ = QApplication::font();
};

// Renders `widget` into "<test output>/<subfolder>/<name>_<language>.png"
// once the pending events have run, and expects a file with content.
inline void saveLanguageScreenshot(QWidget& widget, const QString& subfolder, const QString& name,
                                   const char* language) {
  QCoreApplication::processEvents();
  const QString file =
      saveScreenshot(widget, subfolder, name + QStringLiteral("_") + QLatin1String(language));
  EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
}

}  // namespace hc::test
