#pragma once
// Material icons, drawn from the Material Icons font that Debian's
// fonts-material-design-icons-iconfont installs
// (/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf).
//
// Every screen takes its icons from here, by ligature name ("wifi_off",
// "swap_horiz") or by codepoint (0xE648):
//
//   button->setIcon(materialIcon(u"refresh", currentTheme().colors.subdued));
//   iconLabel->setPixmap(materialIconPixmap(u"wifi_off", Qt::white, 14, devicePixelRatioF()));
//
// The icons scale to any size. When the font is missing, icons are empty and
// one warning is logged.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringView>

namespace hc {

// Finds and registers the font (once). True when it is available.
bool loadMaterialIconFont();
// The registered family ("Material Icons"), empty when the font is missing.
QString materialIconFamily();
// The icon font at a pixel size (for a QLabel that shows a glyph as text).
QFont materialIconFont(int pixelSize);

// An icon drawn in `color`; `name` is a ligature name.
QIcon materialIcon(QStringView name, const QColor& color);
QIcon materialIcon(char32_t codepoint, const QColor& color);

// The glyph as a pixmap of `size` x `size` logical pixels.
QPixmap materialIconPixmap(QStringView name, const QColor& color, int size,
                           qreal devicePixelRatio = 1.0);
QPixmap materialIconPixmap(char32_t codepoint, const QColor& color, int size,
                           qreal devicePixelRatio = 1.0);

}  // namespace hc
