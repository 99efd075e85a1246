/*
 * Lays out one row: an icon, a bold title and a one-pixel rule that takes up the remaining width,
 * all in the colour given at construction. setTitle replaces the text later; the icon and the
 * colour stay as built.
 */
#include "features/clinical/ui/clinical_section_header.h"

#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"

#include <QHBoxLayout>
#include <QLabel>

namespace hc {

using namespace Qt::StringLiterals;

ClinicalSectionHeader::ClinicalSectionHeader(const QString& title, const QString& icon,
                                             const QColor& color, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"clinicalSectionHeader"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 12, 0, 6);
  row->setSpacing(8);
  auto* glyph = new QLabel(this);
  glyph->setPixmap(materialIconPixmap(icon, color, 20, devicePixelRatioF()));
  row->addWidget(glyph);
  auto* label = title_ = new QLabel(title, this);
  label->setObjectName(u"clinicalSectionTitle"_s);
  applyTextStyle(label, TextRole::titleSmall);
  // Bold is added to the font applyTextStyle has just set; set before that call, it could be
  // replaced by the text style.
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  setTextColor(label, color);
  row->addWidget(label);
  auto* line = new QWidget(this);
  line->setFixedHeight(1);
  // HexArgb keeps the 30% alpha in the colour string; plain name() would drop it.
  line->setStyleSheet(u"background: %1;"_s.arg(withOpacity(color, 0.3).name(QColor::HexArgb)));
  row->addWidget(line, 1, Qt::AlignVCenter);
}

void ClinicalSectionHeader::setTitle(const QString& title) {
  title_->setText(title);
}

}  // namespace hc
