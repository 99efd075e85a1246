#pragma once
// The interface fonts.
//
// "Cairo" (SIL Open Font License, assets/fonts/cairo/) is compiled in as Qt
// resources in weights 400, 500, 600 and 700; "Noto Sans Arabic" from the
// system is its fallback. Figures (codes, amounts in tables) use the generic
// "monospace" family.

#include <QFont>

namespace hc {

// Registers the bundled Cairo faces (once; later calls return the first
// result). True when every face was registered.
bool loadAppFonts();

// The interface font: "Cairo", then "Noto Sans Arabic".
QFont interfaceFont(int pixelSize = 14, int weight = 400);

// The font for figures: the generic "monospace" family.
QFont figuresFont(int pixelSize = 14, int weight = 400);

}  // namespace hc
