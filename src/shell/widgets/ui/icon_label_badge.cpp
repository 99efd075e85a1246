/*
 * Builds a fixed heading row once, in the constructor, and tints the icon, the label and the count
 * chip from the one colour passed in. Nothing here refreshes them later; the header's getters hand
 * out the parts.
 */
#include "shell/widgets/ui/icon_label_badge.h"

#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"

#include <QHBoxLayout>
#include <QLabel>

namespace hc {

using namespace Qt::StringLiterals;

IconLabelBadge::IconLabelBadge(const QString& label, const QString& icon, const QColor& color,
                               int count, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);

  icon_ = new QLabel(this);
  icon_->setObjectName(u"badgeIcon"_s);
  icon_->setFixedSize(kIconSize, kIconSize);
  // Drawn for the pixel ratio the widget has at construction.
  icon_->setPixmap(materialIconPixmap(icon, color, kIconSize, devicePixelRatioF()));
  row->addWidget(icon_, 0, Qt::AlignVCenter);

  label_ = new QLabel(label, this);
  label_->setObjectName(u"badgeLabel"_s);
  label_->setFont(interfaceFont(14, QFont::Bold));
  label_->setStyleSheet(u"QLabel { color: %1; }"_s.arg(styleSheetColor(color)));
  row->addWidget(label_, 0, Qt::AlignVCenter);

  QColor chipFill = color;
  chipFill.setAlpha(kChipAlpha);
  chip_ = new QLabel(QString::number(count), this);
  chip_->setObjectName(u"badgeCount"_s);
  chip_->setAlignment(Qt::AlignCenter);
  chip_->setFont(interfaceFont(10, QFont::Bold));
  // 24 high, so that the corners of 12 round it whole.
  chip_->setFixedHeight(24);
  // At this least width the chip is a circle; a wider count stretches it into a pill with the same
  // round ends.
  chip_->setMinimumWidth(24);
  chip_->setStyleSheet(
      u"QLabel { color: %1; background: %2; border-radius: 12px;"
      u" padding: 0 8px; }"_s.arg(styleSheetColor(color), styleSheetColor(chipFill)));
  row->addWidget(chip_, 0, Qt::AlignVCenter);
  // Takes up the spare width, so the three parts stay together at the start.
  row->addStretch(1);
}

}  // namespace hc
