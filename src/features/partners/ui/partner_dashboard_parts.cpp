/*
 * Provides the building blocks of the partner dashboards: an empty-state page, a stat card, a
 * round icon badge, a tab strip, a resize hook and a button that shares credentials over WhatsApp.
 * Most come from builder functions that return a widget belonging to the given parent. The card
 * and the badge paint themselves from stored colours. Only the stat card is connected here to
 * theme changes; the other pieces take their colours once, when built.
 */
#include "features/partners/ui/partner_dashboard_parts.h"

#include "core/async.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/ui/empty_state_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

EmptyStatePage* buildPartnerEmptyState(const QString& icon, const QString& message,
                                       QWidget* parent) {
  auto* page = new EmptyStatePage(u"partnerEmptyState"_s, u"partnerEmptyText"_s, 16, parent);
  const Theme& theme = currentTheme();
  // Drawn for the screen's pixel ratio at this moment, so the icon is sharp on high-density
  // displays.
  page->icon()->setPixmap(
      materialIconPixmap(icon, theme.colors.subdued, 60, page->devicePixelRatioF()));
  page->text()->setText(message);
  page->text()->setFont(interfaceFont(15, QFont::Bold));
  setTextColor(page->text(), theme.colors.onSurface);
  return page;
}

// `colour` serves three purposes: the value's text here, and the gradient and outline in
// paintEvent(). It comes from the caller, so a theme change leaves it alone.
PartnerStatCard::PartnerStatCard(const QString& title, const QString& value, const QColor& colour,
                                 QWidget* parent)
    : QWidget(parent), colour_(colour) {
  setObjectName(u"partnerStatCard"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(4);
  value_ = new QLabel(value, this);
  value_->setObjectName(u"partnerStatValue"_s);
  value_->setAlignment(Qt::AlignCenter);
  value_->setFont(interfaceFont(26, QFont::Black));
  setTextColor(value_, colour);
  column->addWidget(value_);
  title_ = new QLabel(title, this);
  title_->setObjectName(u"partnerStatTitle"_s);
  title_->setAlignment(Qt::AlignCenter);
  title_->setWordWrap(true);
  title_->setFont(interfaceFont(12, QFont::Bold));
  column->addWidget(title_);
  // The title's colour has to be set again, and update() is needed because paintEvent() picks the
  // gradient by theme.
  connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
    setTextColor(title_, currentTheme().colors.onSurface);
    update();
  });
  setTextColor(title_, currentTheme().colors.onSurface);
}

void PartnerStatCard::setTitle(const QString& title) {
  title_->setText(title);
}

void PartnerStatCard::setValue(const QString& value) {
  value_->setText(value);
}

QString PartnerStatCard::title() const {
  return title_->text();
}

QString PartnerStatCard::value() const {
  return value_->text();
}

void PartnerStatCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel in on each side: a card 200 wide is outlined from 0.5 to 199.5, so the one-pixel
  // pen covers whole pixels and is not cut off at the edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(box, 16, 16);
  // Top-left to bottom-right, whatever the reading direction.
  QLinearGradient fade(box.topLeft(), box.bottomRight());
  const bool dark = currentTheme().isDark();
  QColor start = colour_;
  // The tint is stronger on dark themes: 38 of 255 is about 15 %, against 5 % on light ones.
  start.setAlpha(dark ? 38 : withOpacity(colour_, 0.05).alpha());
  fade.setColorAt(0, start);
  fade.setColorAt(1, dark ? QColor(Qt::black) : QColor(Qt::white));
  painter.fillPath(path, fade);
  painter.setPen(QPen(withOpacity(colour_, 0.3), 1));
  painter.drawPath(path);
}

PartnerStatCard* buildPartnerStatCard(const QString& title, const QString& value,
                                      const QColor& colour, QWidget* parent) {
  return new PartnerStatCard(title, value, colour, parent);
}

// The dynamic properties let code outside read the icon and colours through property(). Painting
// uses the members, so setting a property later does not change the badge.
RoundIconBadge::RoundIconBadge(const QString& icon, const QColor& iconColour, const QColor& fill,
                               int diameter, int iconSize, QWidget* parent)
    : QWidget(parent), icon_(icon), iconColour_(iconColour), fill_(fill), iconSize_(iconSize) {
  setFixedSize(diameter, diameter);
  setProperty("iconName", icon);
  setProperty("iconColour", iconColour);
  setProperty("fillColour", fill);
}

void RoundIconBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill_);
  painter.drawEllipse(rect());
  // A 48-pixel badge with a 30-pixel icon gives (48 - 30) / 2 = 9; an odd difference rounds down.
  // The width alone is enough because the constructor fixes a square size.
  const int inset = (width() - iconSize_) / 2;
  painter.drawPixmap(QRect(inset, inset, iconSize_, iconSize_),
                     materialIconPixmap(icon_, iconColour_, iconSize_, devicePixelRatioF()));
}

RoundIconBadge* buildStorefrontAvatar(int diameter, QWidget* parent) {
  const Theme& theme = currentTheme();
  // The icon is 18 pixels smaller than the circle, leaving a 9-pixel margin on each side, so the
  // diameter must be more than 18.
  return new RoundIconBadge(u"storefront"_s, theme.colors.primary, theme.colors.primaryContainer,
                            diameter, diameter - 18, parent);
}

// Returns the tab bar, but the widget to place in a layout is the coloured box around it, handed
// out through `strip`. The box owns the bar; `strip` may be null.
QTabBar* buildPartnerTabStrip(const QString& objectName, const QColor& background,
                              const QColor& accent, int tabCount, QWidget* parent,
                              QWidget** strip) {
  auto* box = new QWidget(parent);
  const QString boxName = objectName + u"Strip"_s;
  box->setObjectName(boxName);
  box->setAttribute(Qt::WA_StyledBackground);
  // The #name selector limits the background to the box, so the tab bar inside does not pick it
  // up. name() leaves out the alpha, so a translucent colour is painted opaque.
  box->setStyleSheet(u"#%1 { background: %2; }"_s.arg(boxName, background.name()));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(8, 0, 8, 0);
  auto* tabs = new QTabBar(box);
  tabs->setObjectName(objectName);
  tabs->setExpanding(false);
  tabs->setDrawBase(false);
  tabs->setUsesScrollButtons(true);
  tabs->setFont(interfaceFont(13, QFont::Bold));
  tabs->setIconSize(QSize(18, 18));
  // Unselected tabs carry a transparent 3-pixel border, so selecting one does not shift its text.
  // The hover rule comes last and wins over the selected one: a selected tab under the pointer
  // turns white but keeps its accent underline.
  tabs->setStyleSheet(
      u"QTabBar::tab { background: transparent; color: rgba(255,255,255,153); border: none;"
      u" border-bottom: 3px solid transparent; padding: 10px 14px; }"
      u"QTabBar::tab:selected { color: %1; border-bottom: 3px solid %1; }"
      u"QTabBar::tab:hover { color: white; }"_s.arg(accent.name()));
  // The tabs start without text; the caller sets it by index, from 0 to tabCount - 1.
  for (int i = 0; i < tabCount; ++i) tabs->addTab(QString());
  row->addWidget(tabs, 0, Qt::AlignLeading);
  row->addStretch(1);
  if (strip) *strip = box;
  return tabs;
}

ResizeCallbackWidget::ResizeCallbackWidget(std::function<void()> onResize, QWidget* parent)
    : QWidget(parent), onResize_(std::move(onResize)) {}

void ResizeCallbackWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Runs after the base handler, when the widget already has its new size. The test matters
  // because calling an empty std::function throws.
  if (onResize_) onResize_();
}

// `chat` is called on each press and not when the button is built, so the phone and message are
// those of that moment.
QPushButton* buildCredentialsShareButton(const QString& label, const QString& objectName,
                                         const QColor& colour,
                                         std::function<std::pair<QString, QString>()> chat,
                                         QWidget* parent) {
  auto* share = new QPushButton(label, parent);
  share->setObjectName(objectName);
  // In a dialog, push buttons are auto-default, so Enter could otherwise trigger the share.
  share->setAutoDefault(false);
  share->setCursor(Qt::PointingHandCursor);
  share->setIcon(materialIcon(u"share", Qt::white));
  share->setFont(interfaceFont(14, QFont::Bold));
  share->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none;"
      u" border-radius: 10px; padding: 8px 16px; }"_s.arg(colour.name()));
  QObject::connect(share, &QPushButton::clicked, share, [chat = std::move(chat)] {
    auto [phone, message] = chat();
    // The captures live in the lambda object and not in the coroutine's frame. That is why
    // launch() gets the lambda itself: calling it here and passing on the task would leave phone
    // and message dangling once this handler returns.
    launch([phone = std::move(phone), message = std::move(message)]() -> QCoro::Task<> {
      co_await openWhatsAppChat(phone, message);
    });
  });
  return share;
}

}  // namespace hc
