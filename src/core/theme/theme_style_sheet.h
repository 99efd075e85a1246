#pragma once
// What the theme gives the toolkit: a palette and one application style sheet.
//
// The style sheet styles the stock widgets (text fields, push buttons,
// scroll bars, tool tips) and three marked kinds of widget, chosen by the
// dynamic property "hcStyle" (see theme/ui/theme_widgets.h):
//   "appBar"       the bar at the top of a page (background, bottom rule)
//   "appBarTitle"  its title label
//   "card"         a card (surface, faint border, 16 px corners)
// Text styles are not in the style sheet (it has no letter spacing): they are
// set as fonts (applyTextStyle).

#include "core/theme/theme.h"

#include <QPalette>
#include <QString>

namespace hc {

// The property that marks a widget for the style sheet.
inline constexpr char kStyleProperty[] = "hcStyle";

// A colour as a style sheet writes it: "#RRGGBB", or "#AARRGGBB" when it is
// not opaque.
QString styleSheetColor(const QColor& color);
// `color` at `alpha` (0 to 1) as "rgba(r,g,b,a)", the alpha in 0 to 255.
QString styleSheetRgba(const QColor& color, double alpha);

QPalette themePalette(const Theme& theme);
// `comboArrowImage`: a picture file of the drop-down arrow in the theme's
// colours (the style sheet cannot draw one); empty leaves the style's own.
QString applicationStyleSheet(const Theme& theme, const QString& comboArrowImage = {});

}  // namespace hc
