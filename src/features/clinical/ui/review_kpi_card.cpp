/*
 * Draws a small counter widget whose text, icon, ground and border all derive from the one colour
 * given to the constructor. The two labels are themselves the store for title and value: the
 * setters write into them and the getters read back from them. The icon is rendered during
 * construction, while the ground and border are painted again at each repaint from the theme
 * current at that moment.
 */
#include "features/clinical/ui/review_kpi_card.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace hc {

namespace {
constexpr int kKpiIconSize = 28;
}  // namespace

ReviewKpiCard::ReviewKpiCard(const QColor& color, const QString& icon, QWidget* parent)
    : QWidget(parent), color_(color), iconName_(icon) {
  setObjectName(QStringLiteral("reviewKpiCard"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(10);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  value_ = new QLabel(QStringLiteral("0"), this);
  value_->setObjectName(QStringLiteral("kpiValue"));
  value_->setFont(figuresFont(22, QFont::Bold));
  setTextColor(value_, color_);
  texts->addWidget(value_);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("kpiTitle"));
  title_->setFont(interfaceFont(12, QFont::DemiBold));
  title_->setWordWrap(true);
  setTextColor(title_, color_.darker(125));
  texts->addWidget(title_);
  // The stretch of 1 gives the text column the spare width, which pushes the icon to the end of
  // the row.
  row->addLayout(texts, 1);
  icon_ = new QLabel(this);
  icon_->setFixedSize(kKpiIconSize, kKpiIconSize);
  row->addWidget(icon_, 0, Qt::AlignVCenter);
  paintIcon();
}

void ReviewKpiCard::setTitle(const QString& title) {
  title_->setText(title);
}

void ReviewKpiCard::setValue(const QString& value) {
  value_->setText(value);
}

QString ReviewKpiCard::title() const {
  return title_->text();
}

QString ReviewKpiCard::value() const {
  return value_->text();
}

void ReviewKpiCard::paintIcon() {
  icon_->setPixmap(materialIconPixmap(iconName_, color_, kKpiIconSize, devicePixelRatioF()));
}

void ReviewKpiCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  // The half-pixel inset keeps the 1-pixel outline inside the widget: at a width of 200 it runs
  // from 0.5 to 199.5, so its stroke covers 0 to 200 unclipped.
  box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  painter.fillPath(box, opaqueOver(withOpacity(color_, 0.1), currentTheme().colors.surface));
  painter.setPen(QPen(withOpacity(color_, 0.3), 1));
  painter.drawPath(box);
}

}  // namespace hc
