/*
 * Registers the bundled font files with Qt and builds the interface and figures fonts from a pixel
 * size and a weight.
 */
#include "core/theme/app_fonts.h"

#include "core/app_logger.h"
#include "core/theme/theme.h"

#include <QFontDatabase>

namespace hc {

bool loadAppFonts() {
  static const bool loaded = [] {
    bool all = true;
    for (const char* face : {"Regular", "Medium", "SemiBold", "Bold"}) {
      const QString path =
          QStringLiteral(":/assets/fonts/cairo/Cairo-%1.ttf").arg(QLatin1String(face));
      // A negative id means failure; the loop goes on so that the other weights still load.
      if (QFontDatabase::addApplicationFont(path) < 0) {
        logWarning(QStringLiteral("Font not loaded: ") + path);
        all = false;
      }
    }
    return all;
  }();
  return loaded;
}

QFont interfaceFont(int pixelSize, int weight) {
  QFont f;
  f.setFamilies(interfaceFontFamilies());
  f.setPixelSize(pixelSize);
  f.setWeight(static_cast<QFont::Weight>(weight));
  return f;
}

QFont figuresFont(int pixelSize, int weight) {
  QFont f(QStringLiteral("monospace"));
  // Lets Qt choose another fixed-width font where no family has this name.
  f.setStyleHint(QFont::Monospace);
  f.setPixelSize(pixelSize);
  f.setWeight(static_cast<QFont::Weight>(weight));
  return f;
}

}  // namespace hc
