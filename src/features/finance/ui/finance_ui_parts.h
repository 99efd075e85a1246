#pragma once
// Pieces the finance screens share: the coloured app bar with its back and
// refresh buttons, the tinted round icon badge, the floating action button,
// the busy page and the grey centred text of an empty list.

#include "features/finance/data/finance_enums.h"

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

namespace hc {

class Router;

namespace finance_colours {
inline const QColor green(0x16, 0xC6, 0x0C);
inline const QColor red(0xD6, 0x3B, 0x3B);
inline const QColor orange(0xFF, 0x98, 0x00);
inline const QColor indigo(0x3F, 0x51, 0xB5);
inline const QColor amber(0xFF, 0xC1, 0x07);
inline const QColor alarm(0xF4, 0x43, 0x36);
inline const QColor grey(0x9E, 0x9E, 0x9E);
}  // namespace finance_colours

// The colour of an account group: assets #0088FE, liabilities #D63B3B,
// equity #9C27B0, revenue #16C60C, expenses #F4920A.
QColor accountTypeColour(AccountType type);

struct FinanceAppBar {
  QWidget* bar;
  QLabel* title;
  QToolButton* refresh;  // a white refresh icon at the bar's end
};

// The bar of a finance screen in the theme's primary colour: a back button
// while the router can go back, the title (`titleName`) and the refresh
// button (`refreshName`).
FinanceAppBar makeFinanceAppBar(QWidget* screen, Router& router, const QString& titleName,
                                const QString& refreshName);

// A round badge of `diameter` holding `icon` in `colour` on the colour at
// alpha 26 of 255.
QLabel* makeTintedIconBadge(const QString& objectName, const char16_t* icon, const QColor& colour,
                            int diameter, QWidget* parent);
// Sets the badge's icon and colour again.
void setTintedIconBadge(QLabel* badge, const char16_t* icon, const QColor& colour);

// The extended floating button of a finance screen (white icon and bold
// text on `colour`); place it with placeFloatingButton.
QPushButton* makeFinanceFloatingButton(const QString& objectName, const char16_t* icon,
                                       const QColor& colour, QWidget* parent);

// A centred progress ring on a page of its own.
QWidget* makeFinanceBusyPage(const QString& objectName, QWidget* parent);

// The grey centred text an empty list shows.
QLabel* makeFinanceEmptyText(const QString& objectName, QWidget* parent);

}  // namespace hc
