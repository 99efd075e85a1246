#include "features/partners/ui/partner_dashboard_parts.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/widgets/ui/empty_state_page.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

EmptyStatePage* buildPartnerEmptyState(const QString& icon, const QString& message,
                                       QWidget* parent) {
  auto* page = new EmptyStatePage(u"partnerEmptyState"_s, u"partnerEmptyText"_s, 16, parent);
  const Theme& theme = currentTheme();
  page->icon()->setPixmap(
      materialIconPixmap(icon, theme.colors.subdued, 60, page->devicePixelRatioF()));
  page->text()->setText(message);
  page->text()->setFont(interfaceFont(15, QFont::Bold));
  setTextColor(page->text(), theme.colors.onSurface);
  return page;
}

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
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(box, 16, 16);
  // Top-left to bottom-right, whatever the reading direction.
  QLinearGradient fade(box.topLeft(), box.bottomRight());
  const bool dark = currentTheme().isDark();
  QColor start = colour_;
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

StorefrontAvatar::StorefrontAvatar(int size, QWidget* parent) : QWidget(parent) {
  setFixedSize(size, size);
}

void StorefrontAvatar::paintEvent(QPaintEvent*) {
  const Theme& theme = currentTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(theme.colors.primaryContainer);
  painter.drawEllipse(rect());
  const int icon = width() - 18;
  painter.drawPixmap(
      QRect(9, 9, icon, icon),
      materialIconPixmap(u"storefront", theme.colors.primary, icon, devicePixelRatioF()));
}

}  // namespace hc
