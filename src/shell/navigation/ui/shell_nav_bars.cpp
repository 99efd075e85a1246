/*
 * Draws the shell's top and bottom navigation bars and the tab buttons they share. Each bar's
 * setTabs() replaces its whole row of buttons, and a click only emits tabTapped with the tab's
 * index: the highlight moves when setTabs() is called again with a new selection. Tabs and bar
 * backgrounds read the theme while painting, whereas the top bar's menu icon, brand and language
 * switch hold colours that retranslate() must set again.
 */
#include "shell/navigation/ui/shell_nav_bars.h"

#include "core/edition_profile.h"
#include "core/i18n/locale_notifier.h"
#include "core/offline/ui/connection_indicator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/ui/language_switch.h"
#include "shell/widgets/ui/edition_logo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

const QColor kNavy(0x001533);

QColor tabColor(bool selected) {
  const Theme& theme = currentTheme();
  return selected ? theme.colors.primary : theme.colors.subdued;
}

// Fills the bar and draws a one-pixel line on the edge facing the page: y = 0 for the bottom bar,
// y = 69 for the 70-pixel top bar. In the dark theme the top bar is navy and the other uses the
// raised surface colour.
void drawRule(QWidget* widget, bool top) {
  QPainter painter(widget);
  const Theme& theme = currentTheme();
  QColor fill;
  if (qobject_cast<ShellTopNavBar*>(widget)) {
    fill = theme.isDark() ? kNavy : theme.colors.surface;
  } else {
    fill = theme.isDark() ? theme.colors.raisedSurface : theme.colors.surface;
  }
  painter.fillRect(widget->rect(), fill);
  painter.fillRect(QRect(0, top ? 0 : widget->height() - 1, widget->width(), 1),
                   theme.colors.faintOutline);
}

}  // namespace

// --- NavTabButton ------------------------------------------------------------------

NavTabButton::NavTabButton(const NavTab& tab, bool selected, Style style, QWidget* parent)
    : QAbstractButton(parent), tab_(tab), selected_(selected), style_(style) {
  setObjectName(u"navTab"_s);
  setText(tab.label);
  setAccessibleName(tab.label);
  setCursor(Qt::PointingHandCursor);
  // Focus comes by the Tab key and not by a click, so the focus ring does not appear for mouse
  // users.
  setFocusPolicy(Qt::TabFocus);
  // Bottom tabs stretch to share the bar's width; top tabs keep the width of sizeHint().
  setSizePolicy(style == Style::bottom ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                QSizePolicy::Fixed);
}

// Used for both measuring and painting. The selected weight is heavier, so sizeHint() must measure
// with this same font or the label could be cut off.
QFont NavTabButton::labelFont() const {
  if (style_ == Style::top) return interfaceFont(14, selected_ ? 700 : 600);
  return interfaceFont(11, selected_ ? 700 : 500);
}

QSize NavTabButton::sizeHint() const {
  const QFontMetrics metrics(labelFont());
  const int text = metrics.horizontalAdvance(tab_.label);
  // Padding 14, icon 20, gap 8, text, padding 14. A label 50 pixels wide gives 106. paintEvent()
  // uses the same numbers, so change them together.
  if (style_ == Style::top) return QSize(14 + 20 + 8 + text + 14, 40);
  // At least 64 wide: a 40-pixel label gives 64, a 70-pixel label gives 82.
  return QSize(std::max(64, text + 12), 64);
}

void NavTabButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Theme& theme = currentTheme();
  const QColor color = tabColor(selected_);
  const QString icon = selected_ ? tab_.selectedIcon : tab_.icon;
  const qreal dpr = devicePixelRatioF();
  if (style_ == Style::top) {
    const QRectF pill = QRectF(rect()).adjusted(0, 2, 0, -2);
    if (selected_) {
      QPainterPath path;
      path.addRoundedRect(pill, 14, 14);
      painter.fillPath(path, theme.colors.primaryContainer);
    }
    if (hasFocus()) {
      painter.setPen(QPen(theme.colors.primary, 1.5));
      painter.drawRoundedRect(pill.adjusted(1, 1, -1, -1), 14, 14);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Mirrored by hand, since painting with a QPainter does not follow the layout direction. At
    // width 106 the icon starts at 14 left to right, and at 72 right to left.
    const int iconX = rtl ? width() - 14 - 20 : 14;
    painter.drawPixmap(iconX, (height() - 20) / 2, materialIconPixmap(icon, color, 20, dpr));
    painter.setFont(labelFont());
    painter.setPen(color);
    // The text gets what the icon, gap and paddings leave. At width 106 that is 50 pixels,
    // starting at 42 left to right or at 14 right to left, which ends 8 pixels before the icon.
    const QRect textRect = rtl ? QRect(14, 0, width() - 14 - 20 - 8 - 14, height())
                               : QRect(14 + 20 + 8, 0, width() - 14 - 20 - 8 - 14, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignHCenter, tab_.label);
    return;
  }
  painter.drawPixmap((width() - 24) / 2, 10, materialIconPixmap(icon, color, 24, dpr));
  painter.setFont(labelFont());
  painter.setPen(color);
  // Bottom tabs can be squeezed below their label's width, so the label is elided to the same
  // width - 4 as its rectangle.
  painter.drawText(QRect(2, 36, width() - 4, 22), Qt::AlignHCenter | Qt::AlignTop,
                   QFontMetrics(labelFont()).elidedText(tab_.label, Qt::ElideRight, width() - 4));
  if (hasFocus()) {
    painter.setPen(QPen(theme.colors.primary, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 10, 10);
  }
}

// --- ShellTopNavBar ------------------------------------------------------------------

ShellTopNavBar::ShellTopNavBar(QWidget* parent) : QWidget(parent) {
  setObjectName(u"shellTopNavBar"_s);
  setFixedHeight(70);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 0, 20, 0);
  row->setSpacing(12);

  auto* menu = new QToolButton(this);
  menu->setObjectName(u"shellMenuButton"_s);
  menu->setAutoRaise(true);
  menu->setIconSize(QSize(24, 24));
  menu->setCursor(Qt::PointingHandCursor);
  menu_ = menu;
  row->addWidget(menu_);

  brand_ = new QWidget(this);
  brand_->setObjectName(u"shellBrand"_s);
  brand_->setCursor(Qt::PointingHandCursor);
  brand_->installEventFilter(this);
  auto* brandRow = new QHBoxLayout(brand_);
  brandRow->setContentsMargins(0, 0, 0, 0);
  brandRow->setSpacing(10);
  auto* logo = new EditionLogo(34, brand_);
  // The logo and the name let mouse events through to brand_, where the event filter waits for
  // them; otherwise a click on either would not arrive there as brand_'s own event.
  logo->setAttribute(Qt::WA_TransparentForMouseEvents);
  brandName_ = new QLabel(brand_);
  brandName_->setObjectName(u"shellBrandName"_s);
  brandName_->setFont(interfaceFont(18, 700));
  brandName_->setAttribute(Qt::WA_TransparentForMouseEvents);
  brandRow->addWidget(logo);
  brandRow->addWidget(brandName_);
  row->addWidget(brand_);

  tabsScroll_ = new QScrollArea(this);
  tabsScroll_->setObjectName(u"shellTabsScroll"_s);
  tabsScroll_->setFrameShape(QFrame::NoFrame);
  tabsScroll_->setWidgetResizable(true);
  tabsScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabsScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Transparent, so that the fill painted by the bar shows behind the tabs.
  tabsScroll_->setStyleSheet(
      u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
  auto* tabsHolder = new QWidget(tabsScroll_);
  tabsRow_ = new QHBoxLayout(tabsHolder);
  tabsRow_->setContentsMargins(8, 0, 8, 0);
  tabsRow_->setSpacing(6);
  // The trailing stretch keeps the tabs together at the leading edge. setTabs() inserts in front
  // of it.
  tabsRow_->addStretch();
  tabsScroll_->setWidget(tabsHolder);
  // The tabs take the width the other items leave, and scroll sideways when they need more.
  row->addWidget(tabsScroll_, 1);

  connection_ = new ConnectionIndicator(ConnectionIndicator::Form::full, this);
  row->addWidget(connection_, 0, Qt::AlignVCenter);

  languageSwitch_ = new LanguageSwitch(this);
  languageSwitch_->setObjectName(u"shellLanguageSwitch"_s);
  row->addWidget(languageSwitch_);

  connect(menu, &QToolButton::clicked, this, &ShellTopNavBar::drawerRequested);
  // The icon and palette colours were fixed when they were set, so a repaint alone would keep the
  // old theme's colours on them.
  connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
    retranslate();
    update();
  });
  followLanguage(this, [this] { retranslate(); });
}

void ShellTopNavBar::retranslate() {
  const Theme& theme = currentTheme();
  const QColor foreground = theme.isDark() ? QColor(Qt::white) : theme.colors.onSurface;
  const auto& edition = EditionProfile::current();
  const bool arabic = isArabicUi();
  menu_->setIcon(materialIcon(u"menu", foreground));
  menu_->setToolTip(arabic ? u"القائمة"_s : u"Menu"_s);
  menu_->setAccessibleName(menu_->toolTip());
  brandName_->setText(arabic ? edition.nameAr : edition.nameEn);
  languageSwitch_->setTextColor(theme.isDark() ? QColor(Qt::white) : theme.colors.primary);
  QPalette palette = brandName_->palette();
  palette.setColor(QPalette::WindowText, foreground);
  brandName_->setPalette(palette);
}

// Old buttons leave the layout at once, so the insert positions below count from 0 again. They are
// deleted later because the call may come from a click on one of them.
void ShellTopNavBar::setTabs(const std::vector<NavTab>& tabs, int selectedIndex) {
  for (NavTabButton* button : buttons_) {
    tabsRow_->removeWidget(button);
    button->hide();
    button->deleteLater();
  }
  buttons_.clear();
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    auto* button = new NavTabButton(tabs[i], static_cast<int>(i) == selectedIndex,
                                    NavTabButton::Style::top, tabsRow_->parentWidget());
    tabsRow_->insertWidget(static_cast<int>(i), button);
    // The index is captured by value and refers to the list passed in this call.
    connect(button, &QAbstractButton::clicked, this,
            [this, index = static_cast<int>(i)] { Q_EMIT tabTapped(index); });
    buttons_ << button;
  }
}

void ShellTopNavBar::paintEvent(QPaintEvent*) {
  drawRule(this, false);
}

// Makes the brand act as a second menu button. Only a left release inside its area counts, so
// dragging off before letting go cancels the click.
bool ShellTopNavBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == brand_ && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && brand_->rect().contains(mouse->position().toPoint())) {
      Q_EMIT drawerRequested();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// --- ShellBottomNavBar ---------------------------------------------------------------

ShellBottomNavBar::ShellBottomNavBar(QWidget* parent) : QWidget(parent) {
  setObjectName(u"shellBottomNavBar"_s);
  setFixedHeight(64);
  row_ = new QHBoxLayout(this);
  // The top pixel is left for the rule drawn by paintEvent().
  row_->setContentsMargins(0, 1, 8, 0);
  row_->setSpacing(0);
  connection_ = new ConnectionIndicator(ConnectionIndicator::Form::compact, this);
  row_->addWidget(connection_, 0, Qt::AlignVCenter);
  // The bar's fill and rule are read from the theme on every paint, so a repaint is enough here.
  connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { update(); });
}

void ShellBottomNavBar::setTabs(const std::vector<NavTab>& tabs, int selectedIndex) {
  for (NavTabButton* button : buttons_) {
    row_->removeWidget(button);
    button->hide();
    button->deleteLater();
  }
  buttons_.clear();
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    auto* button = new NavTabButton(tabs[i], static_cast<int>(i) == selectedIndex,
                                    NavTabButton::Style::bottom, this);
    // Inserting at i keeps the tabs ahead of the connection indicator, which stays last in the
    // row. With three tabs they take positions 0 to 2 and the indicator moves to 3. The equal
    // stretch of 1 shares out the width the indicator leaves.
    row_->insertWidget(static_cast<int>(i), button, 1);
    connect(button, &QAbstractButton::clicked, this,
            [this, index = static_cast<int>(i)] { Q_EMIT tabTapped(index); });
    buttons_ << button;
  }
}

void ShellBottomNavBar::paintEvent(QPaintEvent*) {
  drawRule(this, true);
}

}  // namespace hc
