/*
 * Holds the factories for widgets that several laboratory screens share. Each one builds its
 * widgets under the parent it is given and returns plain pointers, so Qt's parent tree owns them
 * and the caller only fills in texts, connections and placement. The bar takes two steps: it is
 * built with its drawer button hidden, and showDrawerButtonInShell decides on the button later,
 * when the screen has its final parent.
 */
#include "features/lab_services/ui/lab_services_widgets.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/app_bar_button.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

// The name is a prefix for object names: "staff" gives "staffBar" and "staffTitle". The title is
// left empty for the caller.
LabServicesBar makeLabServicesBar(const QString& name, const QColor& colour, QWidget* screen) {
  const ColouredAppBar top = makeColouredAppBar(name + u"Bar"_s, colour, screen);
  top.row->setSpacing(6);
  auto* drawer = makeAppBarButton(u"drawerButton"_s, 22, top.bar);
  drawer->setIcon(materialIcon(u"menu", Qt::white));
  // The shell is looked up at the click, because the screen may not be inside one yet when the bar
  // is built. Passing the screen as context drops the connection when it is destroyed, so the
  // captured pointer cannot dangle.
  QObject::connect(drawer, &QToolButton::clicked, screen, [screen] {
    if (AppShell* shell = AppShell::enclosing(screen)) shell->openDrawer();
  });
  drawer->setVisible(false);
  top.row->addWidget(drawer);
  QLabel* title = makeAppBarTitle(name + u"Title"_s, top.bar);
  // The stretch gives the title all spare width, which pushes actions added later to the end of
  // the bar.
  top.row->addWidget(title, 1);
  return {top.bar, top.row, title, drawer};
}

// Call this after the screen has been placed; during its constructor the lookup may still find no
// shell.
void showDrawerButtonInShell(const LabServicesBar& bar, QWidget* screen) {
  bar.drawer->setVisible(AppShell::enclosing(screen) != nullptr);
}

QToolButton* addLabServicesBarAction(const LabServicesBar& bar, const QString& objectName,
                                     const QString& icon) {
  auto* action = makeAppBarButton(objectName, 22, bar.bar);
  action->setIcon(materialIcon(icon, Qt::white));
  bar.row->addWidget(action);
  return action;
}

QPushButton* makeLabServicesFloatingButton(const QString& objectName, const QString& icon,
                                           const QColor& colour, QWidget* screen) {
  auto* button = new QPushButton(screen);
  button->setObjectName(objectName);
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(materialIcon(icon, Qt::white));
  button->setIconSize(QSize(22, 22));
  button->setFont(interfaceFont(15, QFont::Bold));
  // The first arg call fills %1 and %2 together and the second puts the height into %3, giving
  // "min-height: 52px". With no border or vertical padding, that is also the button's full minimum
  // height.
  button->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none;"
      u" border-radius: 16px; padding: 0 22px; min-height: %3px; }"
      u"QPushButton:hover { background: %2; }"_s
          .arg(styleSheetColor(colour), styleSheetColor(colour.darker(110)))
          .arg(kLabServicesFloatingHeight));
  // The button is in no layout here, so stacking order alone keeps it above its siblings. Siblings
  // created later are stacked over it.
  button->raise();
  return button;
}

QWidget* makeLabServicesBusyPage(const QString& objectName, const QColor& colour, QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName(objectName);
  auto* column = new QVBoxLayout(page);
  column->addWidget(new ProgressSpinner(colour, 40, page), 0, Qt::AlignCenter);
  return page;
}

LabServicesErrorPage makeLabServicesErrorPage(const QString& name, const QString& icon,
                                              const QColor& colour, QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName(name);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  // Equal stretches above and below keep the group centred vertically.
  column->addStretch(1);
  auto* picture = new QLabel(page);
  picture->setAlignment(Qt::AlignCenter);
  picture->setPixmap(materialIconPixmap(icon, colour, 56, page->devicePixelRatioF()));
  column->addWidget(picture);
  auto* text = new QLabel(page);
  text->setObjectName(name + u"Text"_s);
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  text->setFont(interfaceFont(15, QFont::Bold));
  column->addWidget(text);
  auto* retry = new QPushButton(page);
  retry->setObjectName(name + u"Retry"_s);
  retry->setAutoDefault(false);
  retry->setCursor(Qt::PointingHandCursor);
  retry->setIcon(materialIcon(u"refresh", currentTheme().colors.primary));
  column->addWidget(retry, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return {page, text, retry};
}

PillLabel* makeLabServicesChip(const QString& text, const QColor& colour, QWidget* parent,
                               bool figures) {
  auto* chip = new PillLabel(text, parent);
  chip->setColours(colour, withOpacity(colour, 0.12));
  chip->setFont(figures ? figuresFont(12, QFont::Bold) : interfaceFont(12, QFont::Bold));
  return chip;
}

}  // namespace hc
