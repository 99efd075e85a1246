/*
 * Lays out a 56 px bar with two leading buttons, a stretching title and actions appended after it.
 * An optional background colour, fixed at construction, decides between white-on-colour styling
 * and the theme's app bar look. The leading buttons start hidden, and refreshLeading chooses their
 * icons and visibility when the bar is shown or its layout direction changes. Their tooltips
 * follow the interface language, while the title is left to the owning screen.
 */
#include "features/lab/ui/lab_app_bar.h"

#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/app_shell.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace hc {

using namespace Qt::StringLiterals;

namespace {
const Bilingual kLabBarBack{u"رجوع"_s, u"Back"_s};
const Bilingual kLabBarMenu{u"القائمة"_s, u"Menu"_s};
}  // namespace

LabAppBar::LabAppBar(Router* router, std::optional<QColor> background, QWidget* parent)
    : QWidget(parent), router_(router), background_(background) {
  setObjectName(u"labAppBar"_s);
  setFixedHeight(56);
  if (background_) {
    // Without this flag a plain child widget does not paint the Window colour set in the palette
    // below.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, *background_);
    setPalette(palette);
  } else {
    styleAsAppBar(this);
  }
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(8, 0, 8, 0);
  row_->setSpacing(4);
  back_ = barButton(u"backButton"_s);
  connect(back_, &QToolButton::clicked, this, [this] {
    // router_ is a QPointer, so a null or already destroyed router turns the click into nothing.
    if (router_) router_->pop();
  });
  row_->addWidget(back_);
  menu_ = barButton(u"drawerButton"_s);
  connect(menu_, &QToolButton::clicked, this, [this] {
    // The shell is looked up at click time, so the bar keeps no pointer to it.
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  row_->addWidget(menu_);
  title_ = new QLabel(this);
  title_->setObjectName(u"labAppBarTitle"_s);
  title_->setFont(interfaceFont(18, QFont::Bold));
  if (background_) {
    setTextColor(title_, Qt::white);
  } else {
    styleAsAppBarTitle(title_);
  }
  // The stretch of 1 gives the title the spare width, which pushes widgets added later by
  // addAction to the end of the bar.
  row_->addWidget(title_, 1);
  // Hidden until the first showEvent: only then is the bar in its final place among its parents,
  // where an enclosing shell can be found.
  back_->hide();
  menu_->hide();
  followLanguage(this, [this] {
    const QString code = currentLanguageCode();
    setActionTip(back_, kLabBarBack.pick(code));
    setActionTip(menu_, kLabBarMenu.pick(code));
  });
}

QToolButton* LabAppBar::barButton(const QString& objectName) {
  auto* button = new QToolButton(this);
  button->setObjectName(objectName);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setIconSize(QSize(22, 22));
  // Only a coloured bar needs its own sheet, whose hover and focus tint is translucent white; on a
  // theme bar the buttons keep their normal style.
  if (background_) {
    button->setStyleSheet(
        u"QToolButton { border: none; padding: 6px; }"
        u"QToolButton:hover, QToolButton:focus { background: rgba(255,255,255,40);"
        u" border-radius: 8px; }"_s);
  }
  return button;
}

QColor LabAppBar::foreground() const {
  return background_ ? QColor(Qt::white) : currentTheme().components.appBarForeground;
}

void LabAppBar::setTitle(const QString& title) {
  title_->setText(title);
}

// The icon is painted once, in the foreground colour of the moment. The action gets no tooltip or
// accessible name here, so the caller sets both through setActionTip, again after a language
// change.
QToolButton* LabAppBar::addAction(const QString& objectName, const QString& icon) {
  QToolButton* action = barButton(objectName);
  action->setIcon(materialIcon(icon, foreground()));
  row_->addWidget(action);
  return action;
}

void LabAppBar::setActionTip(QToolButton* action, const QString& tip) {
  action->setToolTip(tip);
  action->setAccessibleName(tip);
}

void LabAppBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refreshLeading();
}

void LabAppBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Switching between Arabic and English can flip the layout direction while the bar is visible,
  // and the back arrow must then point the other way.
  if (event->type() == QEvent::LayoutDirectionChange) refreshLeading();
}

void LabAppBar::refreshLeading() {
  const QColor color = foreground();
  // Back points towards the start of the line: right in a right-to-left layout, left otherwise.
  back_->setIcon(materialIcon(isRightToLeft() ? u"arrow_forward" : u"arrow_back", color));
  menu_->setIcon(materialIcon(u"menu", color));
  // A pushed page goes back; the drawer is there inside the shell.
  back_->setVisible(router_ && router_->canPop());
  // The two conditions are independent, so a page pushed inside the shell shows both buttons.
  menu_->setVisible(AppShell::enclosing(this) != nullptr);
}

}  // namespace hc
