#include "core/theme/ui/theme_widgets.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QWidget>

namespace hc {

namespace {

constexpr char kTextRoleProperty[] = "hcTextRole";
constexpr char kTextColorProperty[] = "hcTextColor";

void paintTextStyle(QWidget* widget, const Theme& theme) {
  const auto role = static_cast<TextRole>(widget->property(kTextRoleProperty).toInt());
  const auto colorRole = static_cast<ColorRole>(widget->property(kTextColorProperty).toInt());
  widget->setFont(theme.text.get(role).font());
  QPalette palette = widget->palette();
  const QColor color = theme.colors.get(colorRole);
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::Text, color);
  widget->setPalette(palette);
}

void paintCardShadow(QWidget* card, const Theme& theme) {
  auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(card->graphicsEffect());
  if (!shadow) {
    shadow = new QGraphicsDropShadowEffect(card);
    card->setGraphicsEffect(shadow);
  }
  const int elevation = theme.components.cardElevation;
  shadow->setColor(theme.components.cardShadow);
  shadow->setBlurRadius(3.0 * elevation);
  shadow->setOffset(0, elevation);
}

// The drop-down arrow in the subdued colour, as files the style sheet can name
// (with a double-density twin), kept for the life of the process.
QString comboArrowImage(const Theme& theme) {
  static QTemporaryDir dir;
  if (!dir.isValid() || materialIconFamily().isEmpty()) return {};
  const QColor color = theme.colors.subdued;
  const QString base =
      dir.filePath(QStringLiteral("arrow_drop_down_") + color.name(QColor::HexArgb).mid(1));
  const QString path = base + QStringLiteral(".png");
  if (!QFile::exists(path)) {
    materialIconPixmap(u"arrow_drop_down", color, 24).save(path);
    materialIconPixmap(u"arrow_drop_down", color, 24, 2.0).save(base + QStringLiteral("@2x.png"));
  }
  return path;
}

// Fusion, with push-button labels that keep their icon and text together in
// both directions. Qt places a button's icon and then puts the text on the
// side it chose for the button's direction (left or right of the icon), but
// leaves that side open to mirroring: under a right-to-left application the
// painter mirrors it again and throws the text to the far edge of the button.
// The side is meant as it stands.
class ThemeStyle final : public QProxyStyle {
 public:
  explicit ThemeStyle(QStyle* base) : QProxyStyle(base) {}

  void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                    bool enabled, const QString& text, QPalette::ColorRole role) const override {
    const int horizontal = flags & Qt::AlignHorizontal_Mask;
    if ((horizontal == Qt::AlignLeft || horizontal == Qt::AlignRight) && painter &&
        qobject_cast<QPushButton*>(dynamic_cast<QWidget*>(painter->device()))) {
      flags |= Qt::AlignAbsolute;
    }
    QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, role);
  }
};

// Makes ThemeStyle the application's style (once; again if another replaced it).
void useThemeStyle() {
  static QPointer<QStyle> installed;
  if (installed) return;
  auto* style = new ThemeStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setStyle(style);
  installed = style;
}

void markStyle(QWidget* widget, const char* kind) {
  widget->setProperty(kStyleProperty, QString::fromLatin1(kind));
  widget->setAttribute(Qt::WA_StyledBackground, true);
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
}

}  // namespace

void installAppTheme() {
  loadAppFonts();
  loadMaterialIconFont();
  AppTheme& appTheme = AppTheme::instance();  // reads the system setting before our palette
  applyThemeToApplication(appTheme.theme());
  QObject::connect(&appTheme, &AppTheme::themeChanged, &appTheme,
                   [] { applyThemeToApplication(currentTheme()); });
}

void applyThemeToApplication(const Theme& theme) {
  useThemeStyle();
  QApplication::setPalette(themePalette(theme));
  QFont base = theme.text.bodyMedium.font();
  QApplication::setFont(base);
  qApp->setStyleSheet(applicationStyleSheet(theme, comboArrowImage(theme)));
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->property(kTextRoleProperty).isValid()) paintTextStyle(widget, theme);
    if (widget->property(kStyleProperty).toString() == u"card") paintCardShadow(widget, theme);
  }
}

void applyTextStyle(QWidget* widget, TextRole role, ColorRole color) {
  widget->setProperty(kTextRoleProperty, static_cast<int>(role));
  widget->setProperty(kTextColorProperty, static_cast<int>(color));
  paintTextStyle(widget, currentTheme());
}

void setTextColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  widget->setPalette(palette);
}

void styleAsAppBar(QWidget* bar) {
  markStyle(bar, "appBar");
}

void styleAsAppBarTitle(QLabel* title) {
  markStyle(title, "appBarTitle");
}

void styleAsOutlinedButton(QPushButton* button) {
  markStyle(button, "outlinedButton");
}

void styleAsCard(QWidget* card) {
  markStyle(card, "card");
  paintCardShadow(card, currentTheme());
}

}  // namespace hc
