/*
 * Translates a Theme into the two forms Qt widgets understand: a QPalette for what the style draws
 * itself, and one style sheet for the stock widgets and those marked with "hcStyle". Both are
 * computed afresh from the theme passed in, with no state kept between calls, so a theme change
 * means building and applying both again. The sheet is assembled section by section, and the order
 * of the sections matters: where two selectors weigh the same, Qt lets the later rule win.
 */
#include "core/theme/theme_style_sheet.h"

namespace hc {

namespace {

// "#RRGGBB" for opaque colours, "#AARRGGBB" otherwise.
QString css(const QColor& c) {
  // Qt reads eight hex digits with the alpha first, unlike CSS on the web: black at opacity 0.12
  // is written "#1f000000".
  return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

QString px(int v) {
  return QString::number(v) + QStringLiteral("px");
}

// Carries over only size and weight; the style's colour, letter spacing and line height are left
// out, so each rule using this sets its own colour. The app bar title yields "font-size: 18px;
// font-weight: 700;".
QString fontRule(const TextStyle& s) {
  return QStringLiteral("font-family: \"Cairo\"; font-size: %1; font-weight: %2;")
      .arg(px(s.pixelSize))
      .arg(s.weight);
}

}  // namespace

// The visited-link colour is read from the edition's profile, since ThemeColors holds the dark
// brand colour under different roles: onPrimaryContainer in the light theme, primaryContainer in
// the dark one.
QPalette themePalette(const Theme& theme) {
  const ThemeColors& c = theme.colors;
  QPalette p;
  auto set = [&p](QPalette::ColorRole role, const QColor& color) {
    p.setColor(QPalette::All, role, color);
  };
  set(QPalette::Window, c.background);
  set(QPalette::WindowText, c.onSurface);
  set(QPalette::Base, c.surface);
  set(QPalette::AlternateBase, opaqueOver(withOpacity(c.highestSurface, 0.5), c.surface));
  set(QPalette::Text, c.onSurface);
  set(QPalette::Button, c.raisedSurface);
  set(QPalette::ButtonText, c.onSurface);
  set(QPalette::BrightText, c.error);
  set(QPalette::Highlight, c.primary);
  set(QPalette::HighlightedText, c.onPrimary);
  set(QPalette::Link, c.primary);
  set(QPalette::LinkVisited, QColor::fromRgba(profileFor(theme.edition).darkColor));
  set(QPalette::ToolTipBase, c.onSurface);
  set(QPalette::ToolTipText, c.surface);
  set(QPalette::PlaceholderText, theme.components.fieldHint.color);
  set(QPalette::Light, c.surface);
  set(QPalette::Midlight, c.faintOutline);
  set(QPalette::Mid, c.outline);
  set(QPalette::Dark, c.subdued);
  set(QPalette::Shadow, QColor(0, 0, 0));
  // Blended to an opaque colour: in the light theme, 0x002B6B at alpha 97 over white gives
  // 0x9EAEC7. This must follow the calls above, because setting a role for QPalette::All would
  // overwrite the disabled group.
  const QColor disabledText = opaqueOver(withOpacity(c.onSurface, 0.38), c.surface);
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, disabledText);
  }
  return p;
}

// Follows the same rule as css() above; change the two together, or colours would be written in
// two ways.
QString styleSheetColor(const QColor& color) {
  return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

QString styleSheetRgba(const QColor& color, double alpha) {
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(qRound(alpha * 255));
}

QString applicationStyleSheet(const Theme& theme, const QString& comboArrowImage) {
  const ThemeColors& c = theme.colors;
  const ComponentTheme& k = theme.components;
  // A style sheet's min-width and min-height measure the content without padding, so the button
  // rule takes the padding off: 56 - 24 - 24 = 8 px and 40 - 14 - 14 = 12 px. Writing 56 and 40
  // directly would make buttons too large. The result is held at zero if the padding exceeds the
  // minimum.
  const QSize minButton = k.effectiveButtonMinimumSize();
  const QMargins bp = k.buttonPadding;
  const QMargins fp = k.fieldPadding;
  // These two stay translucent, so disabled controls let the surface beneath show through, whereas
  // the palette's disabled text is already blended.
  const QColor disabledFg = withOpacity(c.onSurface, 0.38);
  const QColor disabledBg = withOpacity(c.onSurface, 0.12);
  const QString fields =
      QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox");
  // A state such as ":focus" binds to a single selector, so it has to be appended to each name:
  // "QLineEdit:focus, QTextEdit:focus, ...". Appended once to the whole list, it would leave the
  // other fields styled as focused all the time. The split relies on the exact ", " separator in
  // the list above.
  auto onFields = [&fields](const QString& state) {
    QStringList parts;
    for (const auto& f : fields.split(QStringLiteral(", "))) parts << f + state;
    return parts.join(QStringLiteral(", "));
  };

  // The scroll bar radius is capped at half the thickness, min(8, 8 / 2) = 4 px, because Qt does
  // not round corners whose radii do not fit the side.
  QString s;
  // Scroll bars: thin, rounded, thumb in primary at 45 %.
  s += QStringLiteral(
           "QScrollBar:vertical { background: transparent; width: %1; margin: 0; border: none; }\n"
           "QScrollBar:horizontal { background: transparent; height: %1; margin: 0; border: none; "
           "}\n"
           "QScrollBar::handle:vertical { background: %2; border-radius: %3; min-height: 32px; }\n"
           "QScrollBar::handle:horizontal { background: %2; border-radius: %3; min-width: 32px; "
           "}\n"
           "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; "
           "background: none; }\n"
           "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
           .arg(px(k.scrollbarThickness), css(k.scrollbarThumb),
                px(std::min(k.scrollbarRadius, k.scrollbarThickness / 2)));

  // App bar and cards.
  s += QStringLiteral(
           "*[hcStyle=\"appBar\"] { background-color: %1; color: %2; border: none; "
           "border-bottom: 1px solid %3; }\n"
           "QLabel[hcStyle=\"appBarTitle\"] { color: %2; background: transparent; %4 }\n"
           "*[hcStyle=\"card\"] { background-color: %5; border: 1px solid %6; border-radius: %7; "
           "}\n")
           .arg(css(k.appBarBackground), css(k.appBarForeground), css(k.appBarRule),
                fontRule(k.appBarTitle), css(k.cardColor), css(k.cardBorder), px(k.cardRadius));

  // Text fields: filled, 12 px outline, 2 px primary when focused (padding
  // shrinks by the extra pixel so the text does not move).
  s += QStringLiteral(
           "%1 { background-color: %2; color: %3; border: 1px solid %4; border-radius: %5; "
           "padding: %6 %7; selection-background-color: %8; selection-color: %9; }\n")
           .arg(fields, css(k.fieldFill), css(c.onSurface), css(k.fieldBorder), px(k.fieldRadius),
                px(fp.top()), px(fp.left()), css(c.primary), css(c.onPrimary));
  // In a line edit, border plus padding stays the same: 1 + 14 = 2 + 13 from the top and 1 + 16 =
  // 2 + 15 from the left.
  s += QStringLiteral("%1 { border: 2px solid %2; padding: %3 %4; }\n")
           .arg(onFields(QStringLiteral(":focus")), css(k.fieldFocusBorder), px(fp.top() - 1),
                px(fp.left() - 1));
  // Only the border colour and text change, so a disabled field keeps its fill and its size.
  s += QStringLiteral("%1 { border-color: %2; color: %3; }\n")
           .arg(onFields(QStringLiteral(":disabled")), css(k.fieldDisabledBorder), css(disabledFg));
  // The 24 px here matches the logical size at which comboArrowImage() in theme_widgets.cpp draws
  // the picture.
  if (!comboArrowImage.isEmpty()) {
    s += QStringLiteral(
             "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center "
             "right; width: 24px; border: none; background: transparent; }\n"
             "QComboBox::down-arrow { image: url(%1); width: 24px; height: 24px; }\n")
             .arg(comboArrowImage);
  }
  // QTextEdit and QPlainTextEdit draw their text on a viewport that keeps the base colour.
  s += QStringLiteral("QTextEdit, QPlainTextEdit { padding: %1 %2; }\n")
           .arg(px(fp.top() - 6), px(fp.left() - 6));

  // Raised buttons: primary, on-primary text, 12 px corners, no border.
  s += QStringLiteral(
           "QPushButton { background-color: %1; color: %2; border: none; border-radius: %3; "
           "padding: %4 %5 %6 %7; min-width: %8; min-height: %9; %10 }\n")
           .arg(css(k.buttonBackground), css(k.buttonForeground), px(k.buttonRadius), px(bp.top()),
                px(bp.right()), px(bp.bottom()), px(bp.left()),
                px(std::max(0, minButton.width() - bp.left() - bp.right())),
                px(std::max(0, minButton.height() - bp.top() - bp.bottom())),
                fontRule(k.buttonText));
  // Hover and pressed tint the fill with the text colour, at alpha 20 and 41, blended to stay
  // opaque. The flat rules must follow the state rules: an attribute and a state weigh the same,
  // so placed earlier they would lose to the pressed and disabled fills.
  s += QStringLiteral(
           "QPushButton:hover { background-color: %1; }\n"
           "QPushButton:pressed { background-color: %2; }\n"
           "QPushButton:focus { border: 2px solid %3; }\n"
           "QPushButton:disabled { background-color: %4; color: %5; }\n"
           "QPushButton[flat=\"true\"] { background-color: transparent; color: %6; }\n"
           "QPushButton[flat=\"true\"]:hover { background-color: %7; }\n")
           .arg(css(opaqueOver(withOpacity(k.buttonForeground, 0.08), k.buttonBackground)),
                css(opaqueOver(withOpacity(k.buttonForeground, 0.16), k.buttonBackground)),
                css(c.outline), css(disabledBg), css(disabledFg), css(c.primary),
                css(withOpacity(c.primary, 0.08)));

  // Text and surface colours are swapped, matching ToolTipBase and ToolTipText in the palette.
  s += QStringLiteral(
           "QToolTip { background-color: %1; color: %2; border: none; padding: 4px 8px; }\n")
           .arg(css(c.onSurface), css(c.surface));

  // Outlined buttons (styleAsOutlinedButton): the raised button's shape, no
  // fill, text and border in the primary and outline colours.
  s += QStringLiteral(
           "QPushButton[hcStyle=\"outlinedButton\"] { background-color: transparent; color: %1; "
           "border: 1px solid %2; }\n"
           "QPushButton[hcStyle=\"outlinedButton\"]:hover { background-color: %3; }\n"
           "QPushButton[hcStyle=\"outlinedButton\"]:focus { border: 2px solid %1; }\n"
           "QPushButton[hcStyle=\"outlinedButton\"]:disabled { color: %4; border-color: %4; }\n")
           .arg(css(c.primary), css(c.outline), css(withOpacity(c.primary, 0.08)), css(disabledFg));
  // The outlined rules come last for the same reason as the flat ones: they must outrank the
  // raised button's pressed and disabled fills. Radius, padding and font still come from the plain
  // QPushButton rule.
  return s;
}

}  // namespace hc
