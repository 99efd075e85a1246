#pragma once
// Applying the theme to the application and to single widgets.
//
// installAppTheme() (called once by the composition root) registers the fonts,
// applies the theme in force and applies it again whenever it changes.
// Screens then mark the few widgets the style sheet cannot recognise:
//
//   styleAsAppBar(bar);  styleAsAppBarTitle(titleLabel);  styleAsCard(card);
//   applyTextStyle(nameLabel, TextRole::titleMedium);
//   applyTextStyle(errorLabel, TextRole::bodySmall, ColorRole::error);
//
// Marked widgets follow later theme changes by themselves.

#include "core/theme/theme.h"

class QColor;
class QLabel;
class QPushButton;
class QWidget;

namespace hc {

// Fonts, then the theme in force; follows theme changes.
void installAppTheme();

// The application's style (Fusion, with push buttons that keep icon and text
// together, mirrored in right-to-left), the palette, the base font (body
// medium) and the style sheet of `theme` on the application, and the theme
// again on every marked widget.
void applyThemeToApplication(const Theme& theme);

// The widget's font and text colour from the theme in force.
void applyTextStyle(QWidget* widget, TextRole role, ColorRole color = ColorRole::onSurface);

// Sets the colour of the widget's own text (and its children's) once; unlike
// applyTextStyle it does not follow theme changes.
void setTextColor(QWidget* widget, const QColor& color);

void styleAsAppBar(QWidget* bar);
void styleAsAppBarTitle(QLabel* title);
// Surface, faint border, 16 px corners and the card shadow.
void styleAsCard(QWidget* card);
// The outlined button: no fill, primary text (give it a primary icon), a
// 1 px outline border.
void styleAsOutlinedButton(QPushButton* button);

}  // namespace hc
