#pragma once
// The light and dark themes, built from the current edition's four brand
// colours over fixed neutral colours, with the "Cairo" family throughout.
//
// Screens take every colour and text style from the theme in force
// (currentTheme() in app_theme.h) and never name an edition's colour:
//
//   const Theme& theme = currentTheme();
//   painter.setPen(theme.colors.error);
//   title->setFont(theme.text.titleLarge.font());
//
// Percentages in the colour table are opacities (alpha), kept as they are;
// opaqueOver() blends such a colour onto a surface where a widget needs an
// opaque one.

#include "core/edition_profile.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QSize>
#include <QString>

#include <array>

namespace hc {

enum class Brightness { light, dark };

// A colour at an opacity: alpha = round(255 * opacity), as the design tools do.
QColor withOpacity(QColor color, double opacity);
// `color` drawn over the opaque `background`.
QColor opaqueOver(const QColor& color, const QColor& background);

enum class ColorRole {
  primary,
  onPrimary,
  primaryContainer,
  onPrimaryContainer,
  secondary,
  onSecondary,
  secondaryContainer,
  onSecondaryContainer,
  tertiary,
  onTertiary,
  tertiaryContainer,
  error,
  onError,
  errorContainer,
  onErrorContainer,
  surface,         // cards, the light app bar
  onSurface,       // text
  background,      // page background
  raisedSurface,   // the dark app bar, light text fields
  highestSurface,  // dark text fields
  subdued,         // subdued text and icons
  outline,         // enabled field border
  faintOutline,    // card border, field border, app-bar rule
  shadow,
};
inline constexpr int kColorRoleCount = static_cast<int>(ColorRole::shadow) + 1;

struct ThemeColors {
  QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
  QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  QColor tertiary, onTertiary, tertiaryContainer;
  QColor error, onError, errorContainer, onErrorContainer;
  QColor surface, onSurface, background, raisedSurface, highestSurface;
  QColor subdued, outline, faintOutline, shadow;

  const QColor& get(ColorRole role) const;
};

// The interface font family and its fallbacks, in order.
QStringList interfaceFontFamilies();  // "Cairo", "Noto Sans Arabic"

struct TextStyle {
  int pixelSize;
  int weight;            // 100 ... 900
  double letterSpacing;  // pixels
  double lineHeight;     // times the size
  QColor color;

  // The font: the interface families, this size, weight and spacing.
  QFont font() const;
  // Line height in pixels.
  int lineHeightPixels() const;
};

enum class TextRole {
  displayLarge,
  displayMedium,
  displaySmall,
  headlineLarge,
  headlineMedium,
  headlineSmall,
  titleLarge,
  titleMedium,
  titleSmall,
  bodyLarge,
  bodyMedium,
  bodySmall,
  labelLarge,
  labelMedium,
  labelSmall,
};
inline constexpr int kTextRoleCount = static_cast<int>(TextRole::labelSmall) + 1;
// "titleLarge", ... (the enumerator's name).
QString textRoleName(TextRole role);

struct TextStyles {
  TextStyle displayLarge, displayMedium, displaySmall;
  TextStyle headlineLarge, headlineMedium, headlineSmall;
  TextStyle titleLarge, titleMedium, titleSmall;
  TextStyle bodyLarge, bodyMedium, bodySmall;
  TextStyle labelLarge, labelMedium, labelSmall;

  const TextStyle& get(TextRole role) const;
};

// Settings of the shared components, as the generated style sheet applies them.
struct ComponentTheme {
  // Compact density: each step takes 4 pixels off a control's minimum size.
  int densityHorizontal = -2;
  int densityVertical = -2;

  int scrollbarThickness = 8;
  int scrollbarRadius = 8;
  QColor scrollbarThumb;  // primary at 45 %

  QColor appBarBackground;  // surface (light), raised surface (dark)
  QColor appBarForeground;  // on surface
  QColor appBarActionIcon;  // subdued
  int appBarIconSize = 24;
  TextStyle appBarTitle;  // 18 px, weight 700
  QColor appBarRule;      // faint outline, 1 px along the bottom

  QColor cardColor;  // surface
  int cardRadius = 16;
  QColor cardBorder;  // faint outline, 1 px
  int cardElevation;  // 2 (light), 1 (dark)
  QColor cardShadow;  // black at 15 % (light), 40 % (dark)

  QColor fieldFill;  // raised surface (light), highest surface (dark)
  int fieldRadius = 12;
  QColor fieldBorder;          // outline, 1 px
  QColor fieldDisabledBorder;  // faint outline, 1 px
  QColor fieldFocusBorder;     // primary, 2 px
  QMargins fieldPadding{16, 14, 16, 14};
  TextStyle fieldHint;  // 14 px, weight 400, subdued at 60 %

  QColor buttonBackground;  // primary
  QColor buttonForeground;  // on primary
  TextStyle buttonText;     // 14 px, weight 700
  int buttonRadius = 12;
  QSize buttonMinimumSize{64, 48};  // before density
  QMargins buttonPadding{24, 14, 24, 14};
  int buttonElevation = 2;

  // The minimum button size after density (56 x 40 for compact).
  QSize effectiveButtonMinimumSize() const;
};

struct Theme {
  Brightness brightness;
  AppFlavor edition;
  ThemeColors colors;
  TextStyles text;
  ComponentTheme components;

  bool isDark() const { return brightness == Brightness::dark; }
};

// The themes of an edition.
Theme buildTheme(const EditionProfile& edition, Brightness brightness);
// The themes of the current edition (selected first when none is).
Theme buildLightTheme();
Theme buildDarkTheme();

}  // namespace hc
