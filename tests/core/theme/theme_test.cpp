/*
 * Pins down the values of the visual theme and the fonts and icons that go with it. Most theme
 * tests build a Theme from an edition profile and a brightness, then compare its colours, text
 * styles and component settings with fixed tables; others follow those values on into the style
 * sheet and the palette. One test goes through the global edition override instead and has to undo
 * it. The font and icon tests load their bundled fonts first and then ask Qt what it really
 * resolved or drew.
 */
#include "core/theme/theme.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>

namespace hc {
namespace {

// QColor built from a QRgb ignores the alpha bits and is opaque, so the opacity has to be set
// separately.
QColor rgba(QRgb rgb, int alpha) {
  QColor c(rgb);
  c.setAlpha(alpha);
  return c;
}

// The colour roles that come from the edition, for two editions in both themes.
TEST(Theme, LightAndDarkThemesOfTwoEditionsCarryTheEditionColours) {
  struct Case {
    AppFlavor edition;
    Brightness brightness;
    ColorRole role;
    QColor expected;
  };
  const QColor white(0xFFFFFF);
  // The alphas are rounded shares of 255: 26 is 10 % (25.5), 31 is 12 % (30.6) and 51 is 20 %. In
  // light themes the containers are such tints of their base colour, while the dark
  // primaryContainer is an opaque colour of its own.
  const Case cases[] = {
      // Hospital, light.
      {AppFlavor::veltaris, Brightness::light, ColorRole::primary, QColor(0x0047AB)},
      {AppFlavor::veltaris, Brightness::light, ColorRole::onPrimary, white},
      {AppFlavor::veltaris, Brightness::light, ColorRole::primaryContainer, rgba(0x0047AB, 26)},
      {AppFlavor::veltaris, Brightness::light, ColorRole::onPrimaryContainer, QColor(0x002B6B)},
      {AppFlavor::veltaris, Brightness::light, ColorRole::secondary, QColor(0xD63B3B)},
      {AppFlavor::veltaris, Brightness::light, ColorRole::secondaryContainer, rgba(0xD63B3B, 31)},
      {AppFlavor::veltaris, Brightness::light, ColorRole::onSecondaryContainer, QColor(0xD63B3B)},
      {AppFlavor::veltaris, Brightness::light, ColorRole::tertiary, QColor(0xE11D48)},
      {AppFlavor::veltaris, Brightness::light, ColorRole::tertiaryContainer, rgba(0xE11D48, 31)},
      // Hospital, dark.
      {AppFlavor::veltaris, Brightness::dark, ColorRole::primaryContainer, QColor(0x002B6B)},
      {AppFlavor::veltaris, Brightness::dark, ColorRole::onPrimaryContainer, white},
      {AppFlavor::veltaris, Brightness::dark, ColorRole::secondaryContainer, rgba(0xD63B3B, 51)},
      // Laboratory, dark.
      {AppFlavor::telvaLis, Brightness::dark, ColorRole::primary, QColor(0x6D28D9)},
      {AppFlavor::telvaLis, Brightness::dark, ColorRole::primaryContainer, QColor(0x4C1D95)},
      {AppFlavor::telvaLis, Brightness::dark, ColorRole::secondary, QColor(0x16C60C)},
      {AppFlavor::telvaLis, Brightness::dark, ColorRole::secondaryContainer, rgba(0x16C60C, 51)},
      {AppFlavor::telvaLis, Brightness::dark, ColorRole::onSecondaryContainer, white},
      {AppFlavor::telvaLis, Brightness::dark, ColorRole::tertiary, QColor(0x38BDF8)},
      {AppFlavor::telvaLis, Brightness::dark, ColorRole::tertiaryContainer, rgba(0x38BDF8, 51)},
      // Laboratory, light.
      {AppFlavor::telvaLis, Brightness::light, ColorRole::primaryContainer, rgba(0x6D28D9, 26)},
      {AppFlavor::telvaLis, Brightness::light, ColorRole::onPrimaryContainer, QColor(0x4C1D95)},
  };
  for (const auto& c : cases) {
    // The profile is passed in directly, so the cases do not touch the current edition and can run
    // in any order.
    const Theme theme = buildTheme(profileFor(c.edition), c.brightness);
    // The role appears in the trace as its enum number, to be looked up in ColorRole when a case
    // fails.
    SCOPED_TRACE(flavorName(c.edition).toStdString() + (theme.isDark() ? " dark " : " light ") +
                 std::to_string(static_cast<int>(c.role)));
    EXPECT_EQ(theme.colors.get(c.role), c.expected);
  }
}

// Repeats the same expectations for four editions, so a neutral role that starts to follow an
// edition's own colours fails for at least one of them.
TEST(Theme, NeutralColoursAreTheSameForEveryEdition) {
  const AppFlavor editions[] = {AppFlavor::telvaLis, AppFlavor::orlendLabHospital,
                                AppFlavor::sumaro, AppFlavor::veltaris};
  for (AppFlavor edition : editions) {
    SCOPED_TRACE(flavorName(edition).toStdString());
    const Theme light = buildTheme(profileFor(edition), Brightness::light);
    const Theme dark = buildTheme(profileFor(edition), Brightness::dark);
    EXPECT_EQ(light.colors.error, QColor(0xD63B3B));  // error text in light is always this
    EXPECT_EQ(light.colors.onError, QColor(0xFFFFFF));
    EXPECT_EQ(light.colors.errorContainer, QColor(0xFFECEC));
    EXPECT_EQ(light.colors.onErrorContainer, QColor(0x5C0000));
    EXPECT_EQ(light.colors.surface, QColor(0xFFFFFF));
    // The same value as the hospital's onPrimaryContainer in the table above, but here it must
    // hold for the other editions as well.
    EXPECT_EQ(light.colors.onSurface, QColor(0x002B6B));
    EXPECT_EQ(light.colors.background, QColor(0xF0F9FF));
    EXPECT_EQ(light.colors.raisedSurface, QColor(0xE0F2FE));
    EXPECT_EQ(light.colors.highestSurface, QColor(0xE2E8F0));
    EXPECT_EQ(light.colors.subdued, QColor(0x475569));
    EXPECT_EQ(light.colors.outline, QColor(0xBAE6FD));
    EXPECT_EQ(light.colors.faintOutline, QColor(0xE2E8F0));
    // Black at about 8 % opacity; the dark theme below uses 61, about 24 %.
    EXPECT_EQ(light.colors.shadow, QColor(0, 0, 0, 20));

    EXPECT_EQ(dark.colors.error, QColor(0xF87171));
    EXPECT_EQ(dark.colors.onError, QColor(0x450A0A));
    EXPECT_EQ(dark.colors.errorContainer, QColor(0x7F1D1D));
    EXPECT_EQ(dark.colors.onErrorContainer, QColor(0xFEE2E2));
    EXPECT_EQ(dark.colors.surface, QColor(0x071B36));
    EXPECT_EQ(dark.colors.onSurface, QColor(0xF9FAFB));
    EXPECT_EQ(dark.colors.background, QColor(0x001533));
    EXPECT_EQ(dark.colors.raisedSurface, QColor(0x0A254A));
    EXPECT_EQ(dark.colors.highestSurface, QColor(0x0F3261));
    EXPECT_EQ(dark.colors.subdued, QColor(0x93C5FD));
    EXPECT_EQ(dark.colors.outline, QColor(0x1E4976));
    EXPECT_EQ(dark.colors.faintOutline, QColor(0x0E2C52));
    EXPECT_EQ(dark.colors.shadow, QColor(0, 0, 0, 61));
  }
}

TEST(Theme, TextStylesUseCairoAndTheOnSurfaceColour) {
  // One row per text role: size in pixels, font weight, letter spacing and line height. A change
  // to the type scale has to be made here too.
  struct Case {
    TextRole role;
    int size, weight;
    double spacing, height;
  };
  const Case cases[] = {
      {TextRole::displayLarge, 57, 700, -0.5, 1.12},
      {TextRole::displayMedium, 45, 700, -0.25, 1.16},
      {TextRole::displaySmall, 36, 600, 0, 1.22},
      {TextRole::headlineLarge, 32, 700, -0.25, 1.25},
      {TextRole::headlineMedium, 26, 700, 0, 1.29},
      {TextRole::headlineSmall, 22, 600, 0, 1.32},
      {TextRole::titleLarge, 18, 700, 0, 1.38},
      {TextRole::titleMedium, 16, 600, 0.1, 1.44},
      {TextRole::titleSmall, 14, 600, 0.1, 1.43},
      {TextRole::bodyLarge, 16, 400, 0.15, 1.5},
      {TextRole::bodyMedium, 14, 400, 0.25, 1.43},
      {TextRole::bodySmall, 12, 400, 0.4, 1.33},
      {TextRole::labelLarge, 14, 600, 0.1, 1.43},
      {TextRole::labelMedium, 12, 600, 0.5, 1.33},
      {TextRole::labelSmall, 11, 500, 0.5, 1.45},
  };
  // One theme is enough for the colour check, since onSurface does not depend on the edition.
  const Theme dark = buildTheme(profileFor(AppFlavor::sumaro), Brightness::dark);
  for (const auto& c : cases) {
    SCOPED_TRACE(textRoleName(c.role).toStdString());
    const TextStyle& s = dark.text.get(c.role);
    EXPECT_EQ(s.pixelSize, c.size);
    EXPECT_EQ(s.weight, c.weight);
    EXPECT_DOUBLE_EQ(s.letterSpacing, c.spacing);
    EXPECT_DOUBLE_EQ(s.lineHeight, c.height);
    // This is the dark onSurface colour from the neutral table, expected for each role in the
    // list.
    EXPECT_EQ(s.color, QColor(0xF9FAFB));
    // The style must also survive the conversion to a QFont, which is what widgets receive, so
    // size, weight and spacing are checked a second time.
    const QFont f = s.font();
    EXPECT_EQ(f.families().value(0), QStringLiteral("Cairo"));
    EXPECT_EQ(f.pixelSize(), c.size);
    EXPECT_EQ(f.weight(), c.weight);
    // For example 0.1 becomes 6/64 = 0.09375, which is off by 0.00625 and within the tolerance of
    // about 0.0156.
    EXPECT_NEAR(f.letterSpacing(), c.spacing, 1.0 / 64);  // the font keeps 1/64 pixel steps
  }
}

TEST(Theme, ComponentsDifferBetweenLightAndDarkAsDesigned) {
  const auto& hospital = profileFor(AppFlavor::veltaris);
  const Theme light = buildTheme(hospital, Brightness::light);
  const Theme dark = buildTheme(hospital, Brightness::dark);
  // These four compare with roles of the same theme, not with fixed colours: the dark theme moves
  // the app bar and the field fill to a different surface role from the light one.
  EXPECT_EQ(light.components.appBarBackground, light.colors.surface);
  EXPECT_EQ(dark.components.appBarBackground, dark.colors.raisedSurface);
  EXPECT_EQ(light.components.fieldFill, light.colors.raisedSurface);
  EXPECT_EQ(dark.components.fieldFill, dark.colors.highestSurface);
  EXPECT_EQ(light.components.cardElevation, 2);
  EXPECT_EQ(dark.components.cardElevation, 1);
  // Dark cards have the lower elevation but the stronger shadow: alpha 102 is 40 % of 255, against
  // 38, about 15 %, in light.
  EXPECT_EQ(light.components.cardShadow, QColor(0, 0, 0, 38));
  EXPECT_EQ(dark.components.cardShadow, QColor(0, 0, 0, 102));
  // The edition's primary colour at 45 %: 0.45 x 255 = 114.75, rounded to 115.
  EXPECT_EQ(light.components.scrollbarThumb, rgba(0x0047AB, 115));
  // The subdued colour at 60 %, since 0.6 x 255 = 153.
  EXPECT_EQ(light.components.fieldHint.color, rgba(0x475569, 153));
  EXPECT_EQ(light.components.effectiveButtonMinimumSize(), QSize(56, 40));
}

TEST(Theme, StyleSheetAndPaletteCarryTheThemeColours) {
  const Theme light = buildTheme(profileFor(AppFlavor::veltaris), Brightness::light);
  // The checks look for literal text, so spacing, property order and lower-case hex digits in the
  // generated sheet matter.
  const QString sheet = applicationStyleSheet(light);
  // Raised buttons in primary, focused fields in primary, scroll thumbs at 45 %.
  EXPECT_TRUE(
      sheet.contains(QStringLiteral("QPushButton { background-color: #0047ab; color: #ffffff;")))
      << sheet.toStdString();
  EXPECT_TRUE(sheet.contains(QStringLiteral("border: 2px solid #0047ab")));
  // The opacity comes first in this notation: 0x73 is 115, the alpha of the scroll thumb tested
  // above, followed by the primary colour 0047ab.
  EXPECT_TRUE(sheet.contains(QStringLiteral("background: #730047ab")));
  EXPECT_TRUE(sheet.contains(QStringLiteral("border-radius: 16px")));
  const QPalette palette = themePalette(light);
  // Window takes the theme's background and WindowText its onSurface, so widgets that paint from
  // the palette match those styled by the sheet.
  EXPECT_EQ(palette.color(QPalette::Window), QColor(0xF0F9FF));
  EXPECT_EQ(palette.color(QPalette::WindowText), QColor(0x002B6B));
  EXPECT_EQ(palette.color(QPalette::Highlight), QColor(0x0047AB));
  // The same colour and opacity as the field hint in the component test, so placeholders look
  // alike by either route.
  EXPECT_EQ(palette.color(QPalette::PlaceholderText), rgba(0x475569, 153));
}

TEST(Theme, StyleSheetRgbaScalesTheOpacityToWholeSteps) {
  const QColor blue(0x00, 0x88, 0xFE);
  // Opacity goes in as a fraction and comes out as a whole number from 0 to 255: 0.12 x 255 = 30.6
  // gives 31. Cutting off the fraction would give 30 here and 127 for one half.
  const std::pair<double, QString> cases[] = {
      {0.0, QStringLiteral("rgba(0,136,254,0)")},
      {0.12, QStringLiteral("rgba(0,136,254,31)")},
      {0.5, QStringLiteral("rgba(0,136,254,128)")},  // 127.5 rounds up
      {1.0, QStringLiteral("rgba(0,136,254,255)")},
  };
  for (const auto& [alpha, text] : cases) EXPECT_EQ(styleSheetRgba(blue, alpha), text) << alpha;
  // The colour's own alpha plays no part.
  EXPECT_EQ(styleSheetRgba(QColor(255, 0, 0, 10), 0.4), QStringLiteral("rgba(255,0,0,102)"));
}

TEST(Theme, BuildersFollowTheCurrentEdition) {
  // The builders take no profile, so the edition reaches them through this global override.
  testing::overrideEditionProfile(AppFlavor::sumaro);
  EXPECT_EQ(buildLightTheme().colors.primary, QColor(0x0284C7));
  EXPECT_EQ(buildDarkTheme().colors.primaryContainer, QColor(0x0047AB));
  EXPECT_EQ(buildDarkTheme().edition, AppFlavor::sumaro);
  // The override outlives the test unless it is undone. The checks above are not fatal, so this
  // line is reached even when one fails.
  testing::resetEditionProfile();
}

TEST(AppFonts, CairoIsBundledAndArabicTextFallsBackToNoto) {
  // Fatal, because the font database and the resolved fonts below say nothing useful unless the
  // bundled fonts are loaded.
  ASSERT_TRUE(loadAppFonts());
  EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Cairo")));
  EXPECT_TRUE(
      QFontDatabase::writingSystems(QStringLiteral("Cairo")).contains(QFontDatabase::Arabic));
  for (int weight : {400, 500, 600, 700}) {
    SCOPED_TRACE(weight);
    // QFontInfo describes the font actually matched, not the one requested, so a weight that fell
    // back to another family would be noticed.
    const QFontInfo info(interfaceFont(14, weight));
    EXPECT_EQ(info.family(), QStringLiteral("Cairo"));
  }
  // The order is the fallback order: Noto Sans Arabic is consulted for characters that Cairo does
  // not have.
  EXPECT_EQ(interfaceFont().families(),
            (QStringList{QStringLiteral("Cairo"), QStringLiteral("Noto Sans Arabic")}));
  // With equal widths, digits in figures line up in columns.
  EXPECT_TRUE(QFontInfo(figuresFont()).fixedPitch());
}

TEST(MaterialIcons, LigatureNamesAndCodepointsDrawTheSameGlyph) {
  ASSERT_TRUE(loadMaterialIconFont());
  EXPECT_EQ(materialIconFamily(), QStringLiteral("Material Icons"));
  const QImage byName = materialIconPixmap(u"wifi_off", Qt::black, 24).toImage();
  // The cast picks the overload for a code point; the other two calls pass the icon's name.
  const QImage byCodepoint = materialIconPixmap(char32_t(0xE648), Qt::black, 24).toImage();
  const QImage other = materialIconPixmap(u"swap_horiz", Qt::black, 24).toImage();
  // Counts pixels that are at least partly opaque, as the area around the glyph is transparent.
  int inked = 0;
  for (int y = 0; y < byName.height(); ++y) {
    for (int x = 0; x < byName.width(); ++x) inked += qAlpha(byName.pixel(x, y)) > 0 ? 1 : 0;
  }
  EXPECT_GT(inked, 40);  // a glyph, not the letters of its name squeezed in
  EXPECT_EQ(byName, byCodepoint);
  // Guards against a false match above: two equal placeholder boxes would satisfy the previous
  // check, but then this icon would look the same too.
  EXPECT_NE(byName, other);

  const QIcon icon = materialIcon(u"wifi_off", Qt::black);
  // The icon may deliver its pixmap in another pixel format, which could make equal pictures
  // compare as different, so the format is matched first.
  EXPECT_EQ(icon.pixmap(24, 24).toImage().convertToFormat(byName.format()), byName);
}

}  // namespace
}  // namespace hc
