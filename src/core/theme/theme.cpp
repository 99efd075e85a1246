/*
 * Computes complete Theme values from an edition's four brand colours and a brightness.
 * buildTheme() picks the light or dark colour table first, then derives the text styles and
 * component settings from it, so a change in a table carries through to both. The result is a
 * plain value that keeps no link to the profile it came from. The get() functions let callers
 * choose a colour or text style by enumerator, which is how roles stored as integers on widgets
 * are resolved again.
 */
#include "core/theme/theme.h"

#include <cmath>

namespace hc {

namespace {

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kBlack(0, 0, 0);

// The brand colours go through fromRgba(), which keeps the alpha byte, so a profile value without
// one would come out fully transparent. The neutral colours use the QColor(QRgb) constructor,
// which ignores alpha and gives opaque colours from 0xRRGGBB. Containers are the brand colour at
// low opacity and so depend on what lies beneath them.
ThemeColors lightColors(const EditionProfile& e) {
  const QColor primary = QColor::fromRgba(e.primaryColor);
  const QColor dark = QColor::fromRgba(e.darkColor);
  const QColor accent = QColor::fromRgba(e.accentColor);
  const QColor secondary = QColor::fromRgba(e.secondaryColor);
  ThemeColors c;
  c.primary = primary;
  c.onPrimary = kWhite;
  c.primaryContainer = withOpacity(primary, 0.10);
  c.onPrimaryContainer = dark;
  c.secondary = accent;
  c.onSecondary = kWhite;
  c.secondaryContainer = withOpacity(accent, 0.12);
  c.onSecondaryContainer = accent;
  c.tertiary = secondary;
  c.onTertiary = kWhite;
  c.tertiaryContainer = withOpacity(secondary, 0.12);
  c.error = QColor(0xD63B3B);
  c.onError = kWhite;
  c.errorContainer = QColor(0xFFECEC);
  c.onErrorContainer = QColor(0x5C0000);
  c.surface = kWhite;
  c.onSurface = QColor(0x002B6B);
  c.background = QColor(0xF0F9FF);
  c.raisedSurface = QColor(0xE0F2FE);
  c.highestSurface = QColor(0xE2E8F0);
  c.subdued = QColor(0x475569);
  c.outline = QColor(0xBAE6FD);
  c.faintOutline = QColor(0xE2E8F0);
  c.shadow = withOpacity(kBlack, 0.08);
  return c;
}

// Unlike the light table, the primary container here is the edition's opaque dark colour with
// white on it, and the other brand containers are stronger, at 0.20 instead of 0.12, to show on
// dark surfaces.
ThemeColors darkColors(const EditionProfile& e) {
  const QColor primary = QColor::fromRgba(e.primaryColor);
  const QColor dark = QColor::fromRgba(e.darkColor);
  const QColor accent = QColor::fromRgba(e.accentColor);
  const QColor secondary = QColor::fromRgba(e.secondaryColor);
  ThemeColors c;
  c.primary = primary;
  c.onPrimary = kWhite;
  c.primaryContainer = dark;
  c.onPrimaryContainer = kWhite;
  c.secondary = accent;
  c.onSecondary = kWhite;
  c.secondaryContainer = withOpacity(accent, 0.20);
  c.onSecondaryContainer = kWhite;
  c.tertiary = secondary;
  c.onTertiary = kWhite;
  c.tertiaryContainer = withOpacity(secondary, 0.20);
  c.error = QColor(0xF87171);
  c.onError = QColor(0x450A0A);
  c.errorContainer = QColor(0x7F1D1D);
  c.onErrorContainer = QColor(0xFEE2E2);
  c.surface = QColor(0x071B36);
  c.onSurface = QColor(0xF9FAFB);
  c.background = QColor(0x001533);
  c.raisedSurface = QColor(0x0A254A);
  c.highestSurface = QColor(0x0F3261);
  c.subdued = QColor(0x93C5FD);
  c.outline = QColor(0x1E4976);
  c.faintOutline = QColor(0x0E2C52);
  c.shadow = withOpacity(kBlack, 0.24);
  return c;
}

TextStyles textStyles(const QColor& color) {
  auto s = [&](int size, int weight, double spacing, double height) {
    return TextStyle{size, weight, spacing, height, color};
  };
  // The values are matched to the members of TextStyles by position alone, in declaration order:
  // the seventh, s(18, 700, 0, 1.38), is titleLarge. A style added to or moved in the struct must
  // be added or moved here at the same place.
  TextStyles t{
      s(57, 700, -0.5, 1.12),  s(45, 700, -0.25, 1.16), s(36, 600, 0, 1.22),
      s(32, 700, -0.25, 1.25), s(26, 700, 0, 1.29),     s(22, 600, 0, 1.32),
      s(18, 700, 0, 1.38),     s(16, 600, 0.1, 1.44),   s(14, 600, 0.1, 1.43),
      s(16, 400, 0.15, 1.5),   s(14, 400, 0.25, 1.43),  s(12, 400, 0.4, 1.33),
      s(14, 600, 0.1, 1.43),   s(12, 600, 0.5, 1.33),   s(11, 500, 0.5, 1.45),
  };
  return t;
}

// Sets only what depends on the colours or the brightness. Radii, paddings, densities and the
// button's minimum size keep the defaults from the struct, while cardElevation has no default and
// must be assigned here.
ComponentTheme components(const ThemeColors& c, Brightness brightness) {
  const bool dark = brightness == Brightness::dark;
  ComponentTheme k;
  k.scrollbarThumb = withOpacity(c.primary, 0.45);
  k.appBarBackground = dark ? c.raisedSurface : c.surface;
  k.appBarForeground = c.onSurface;
  k.appBarActionIcon = c.subdued;
  k.appBarTitle = TextStyle{18, 700, 0, 1.38, c.onSurface};
  k.appBarRule = c.faintOutline;
  k.cardColor = c.surface;
  k.cardBorder = c.faintOutline;
  k.cardElevation = dark ? 1 : 2;
  k.cardShadow = withOpacity(kBlack, dark ? 0.40 : 0.15);
  k.fieldFill = dark ? c.highestSurface : c.raisedSurface;
  k.fieldBorder = c.outline;
  k.fieldDisabledBorder = c.faintOutline;
  k.fieldFocusBorder = c.primary;
  k.fieldHint = TextStyle{14, 400, 0, 1.43, withOpacity(c.subdued, 0.60)};
  k.buttonBackground = c.primary;
  k.buttonForeground = c.onPrimary;
  k.buttonText = TextStyle{14, 700, 0, 1.43, c.onPrimary};
  return k;
}

}  // namespace

// Replaces any alpha the colour already had. Opacity is expected in 0 to 1; 0.45 gives 114.75,
// stored as 115.
QColor withOpacity(QColor color, double opacity) {
  color.setAlpha(static_cast<int>(std::lround(255.0 * opacity)));
  return color;
}

// Mixes each channel by the colour's alpha and returns an opaque colour. The background's own
// alpha is ignored. White at opacity 0.08 has alpha 20, so over black each channel becomes 20.
QColor opaqueOver(const QColor& color, const QColor& background) {
  const double a = color.alphaF();
  auto mix = [a](int fg, int bg) { return static_cast<int>(std::lround(fg * a + bg * (1.0 - a))); };
  return QColor(mix(color.red(), background.red()), mix(color.green(), background.green()),
                mix(color.blue(), background.blue()));
}

const QColor& ThemeColors::get(ColorRole role) const {
  switch (role) {
    case ColorRole::primary: return primary;
    case ColorRole::onPrimary: return onPrimary;
    case ColorRole::primaryContainer: return primaryContainer;
    case ColorRole::onPrimaryContainer: return onPrimaryContainer;
    case ColorRole::secondary: return secondary;
    case ColorRole::onSecondary: return onSecondary;
    case ColorRole::secondaryContainer: return secondaryContainer;
    case ColorRole::onSecondaryContainer: return onSecondaryContainer;
    case ColorRole::tertiary: return tertiary;
    case ColorRole::onTertiary: return onTertiary;
    case ColorRole::tertiaryContainer: return tertiaryContainer;
    case ColorRole::error: return error;
    case ColorRole::onError: return onError;
    case ColorRole::errorContainer: return errorContainer;
    case ColorRole::onErrorContainer: return onErrorContainer;
    case ColorRole::surface: return surface;
    case ColorRole::onSurface: return onSurface;
    case ColorRole::background: return background;
    case ColorRole::raisedSurface: return raisedSurface;
    case ColorRole::highestSurface: return highestSurface;
    case ColorRole::subdued: return subdued;
    case ColorRole::outline: return outline;
    case ColorRole::faintOutline: return faintOutline;
    case ColorRole::shadow: return shadow;
  }
  // Reached only by a value outside the enumeration, which a cast from a stored integer can
  // produce; such a role falls back to the text colour.
  return onSurface;
}

QStringList interfaceFontFamilies() {
  return {QStringLiteral("Cairo"), QStringLiteral("Noto Sans Arabic")};
}

// A QFont carries neither colour nor line height, so callers that need those must apply them
// separately.
QFont TextStyle::font() const {
  QFont f;
  f.setFamilies(interfaceFontFamilies());
  f.setPixelSize(pixelSize);
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return f;
}

int TextStyle::lineHeightPixels() const {
  // For example, 57 px at 1.12 is 63.84, which rounds to 64.
  return static_cast<int>(std::lround(pixelSize * lineHeight));
}

QString textRoleName(TextRole role) {
  // Indexed by the enumerator's value, so the names must stay in the order of TextRole. The array
  // size catches too many names, but not a swapped or missing one.
  static const char* const kNames[kTextRoleCount] = {
      "displayLarge",  "displayMedium", "displaySmall", "headlineLarge", "headlineMedium",
      "headlineSmall", "titleLarge",    "titleMedium",  "titleSmall",    "bodyLarge",
      "bodyMedium",    "bodySmall",     "labelLarge",   "labelMedium",   "labelSmall"};
  return QString::fromLatin1(kNames[static_cast<int>(role)]);
}

const TextStyle& TextStyles::get(TextRole role) const {
  // The same order rule applies here, and the index is not range-checked. The table is local, but
  // it points at members, so the returned reference lives as long as this TextStyles.
  const std::array<const TextStyle*, kTextRoleCount> all{
      &displayLarge,  &displayMedium, &displaySmall, &headlineLarge, &headlineMedium,
      &headlineSmall, &titleLarge,    &titleMedium,  &titleSmall,    &bodyLarge,
      &bodyMedium,    &bodySmall,     &labelLarge,   &labelMedium,   &labelSmall};
  return *all[static_cast<int>(role)];
}

QSize ComponentTheme::effectiveButtonMinimumSize() const {
  // Density is negative to shrink, so it is added: 64 + 4 * -2 = 56 wide and 48 + 4 * -2 = 40
  // high.
  return {buttonMinimumSize.width() + 4 * densityHorizontal,
          buttonMinimumSize.height() + 4 * densityVertical};
}

Theme buildTheme(const EditionProfile& edition, Brightness brightness) {
  Theme t;
  t.brightness = brightness;
  t.edition = edition.flavor;
  // The colours must be set before the next two steps, which read them.
  t.colors = brightness == Brightness::dark ? darkColors(edition) : lightColors(edition);
  t.text = textStyles(t.colors.onSurface);
  t.components = components(t.colors, brightness);
  return t;
}

Theme buildLightTheme() {
  return buildTheme(EditionProfile::current(), Brightness::light);
}
Theme buildDarkTheme() {
  return buildTheme(EditionProfile::current(), Brightness::dark);
}

}  // namespace hc
