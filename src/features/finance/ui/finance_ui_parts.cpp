/*
 * Builds ready-styled widgets for the finance screens and hands them back almost without
 * behaviour: apart from the back button, nothing here is connected to a click, and texts and
 * placement are left to the caller. Theme colours and the layout direction are read once, while a
 * widget is being built, so a later change does not reach it from here. The icon badge is the one
 * piece that can be redrawn, because it carries its own diameter as a widget property.
 */
#include "features/finance/ui/finance_ui_parts.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

// There is no default case, so a compiler can warn when AccountType gains a member; the return
// after the switch answers a value outside the listed ones with the asset blue.
QColor accountTypeColour(AccountType type) {
  switch (type) {
    case AccountType::asset: return QColor(0x00, 0x88, 0xFE);
    case AccountType::liability: return QColor(0xD6, 0x3B, 0x3B);
    case AccountType::equity: return QColor(0x9C, 0x27, 0xB0);
    case AccountType::revenue: return QColor(0x16, 0xC6, 0x0C);
    case AccountType::expense: return QColor(0xF4, 0x92, 0x0A);
  }
  return QColor(0x00, 0x88, 0xFE);
}

FinanceAppBar makeFinanceAppBar(QWidget* screen, Router& router, const QString& titleName,
                                const QString& refreshName) {
  const auto [bar, row] =
      makeColouredAppBar(u"financeAppBar"_s, currentTheme().colors.primary, screen);
  row->setContentsMargins(8, 0, 8, 0);
  row->setSpacing(4);
  auto* back = new QToolButton(bar);
  back->setObjectName(u"financeBackButton"_s);
  back->setAutoRaise(true);
  back->setIconSize(QSize(22, 22));
  back->setIcon(materialIcon(
      screen->layoutDirection() == Qt::RightToLeft ? u"arrow_forward" : u"arrow_back", Qt::white));
  back->setCursor(Qt::PointingHandCursor);
  // Decided once, when the bar is built: a change in the router's history afterwards neither shows
  // nor hides the button.
  back->setVisible(router.canPop());
  // Should the bar outlive the router, the guarded pointer turns a click into nothing instead of a
  // call on a destroyed object.
  QPointer<Router> target(&router);
  QObject::connect(back, &QToolButton::clicked, bar, [target] {
    if (target) target->pop();
  });
  row->addWidget(back);
  QLabel* title = makeAppBarTitle(titleName, bar);
  row->addWidget(title, 1);
  auto* refresh = new QToolButton(bar);
  refresh->setObjectName(refreshName);
  refresh->setAutoRaise(true);
  refresh->setCursor(Qt::PointingHandCursor);
  refresh->setIcon(materialIcon(u"refresh", Qt::white));
  refresh->setIconSize(QSize(24, 24));
  row->addWidget(refresh);
  return FinanceAppBar{.bar = bar, .title = title, .refresh = refresh};
}

QLabel* makeTintedIconBadge(const QString& objectName, const char16_t* icon, const QColor& colour,
                            int diameter, QWidget* parent) {
  auto* badge = new QLabel(parent);
  badge->setObjectName(objectName);
  badge->setFixedSize(diameter, diameter);
  badge->setAlignment(Qt::AlignCenter);
  // Stored before the next call, which reads it back; without it the diameter would read as 0 and
  // the icon would get no size.
  badge->setProperty("badgeDiameter", diameter);
  setTintedIconBadge(badge, icon, colour);
  return badge;
}

// Expects a badge from makeTintedIconBadge(). Half the diameter serves as both corner radius and
// icon size: a 40 pixel badge gets radius 20, which makes it a circle, and a 20 pixel icon.
void setTintedIconBadge(QLabel* badge, const char16_t* icon, const QColor& colour) {
  const int diameter = badge->property("badgeDiameter").toInt();
  QColor fill = colour;
  fill.setAlpha(26);
  badge->setStyleSheet(u"QLabel { background: %1; border-radius: %2px; }"_s.arg(
      styleSheetColor(fill), QString::number(diameter / 2)));
  badge->setPixmap(materialIconPixmap(icon, colour, diameter / 2, badge->devicePixelRatioF()));
  badge->setProperty("iconName", QString::fromUtf16(icon));
  badge->setProperty("iconColour", colour);
}

QPushButton* makeFinanceFloatingButton(const QString& objectName, const char16_t* icon,
                                       const QColor& colour, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(objectName);
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(materialIcon(icon, Qt::white));
  button->setIconSize(QSize(22, 22));
  button->setFont(interfaceFont(15, QFont::Bold));
  button->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none;"
      u" border-radius: 16px; padding: 0 22px; min-height: 52px; }"
      u"QPushButton:hover { background: %2; }"_s.arg(styleSheetColor(colour),
                                                     styleSheetColor(colour.darker(110))));
  // Puts the button above the siblings that exist now; one created later under the same parent
  // would be stacked over it.
  button->raise();
  return button;
}

QWidget* makeFinanceBusyPage(const QString& objectName, QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName(objectName);
  auto* column = new QVBoxLayout(page);
  column->addWidget(new ProgressSpinner(currentTheme().colors.primary, 40, page), 0,
                    Qt::AlignCenter);
  return page;
}

QLabel* makeFinanceEmptyText(const QString& objectName, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setFont(interfaceFont(15));
  setTextColor(label, finance_colours::grey);
  return label;
}

}  // namespace hc
