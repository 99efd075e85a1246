/*
 * Draws a small icon-and-text chip whose single flag, set through setVerdict(), decides icon, text
 * colour and background together, so the three cannot disagree.
 */
#include "features/finance/ui/finance_status_chip.h"

#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"

#include <QHBoxLayout>
#include <QLabel>

namespace hc {

using namespace Qt::StringLiterals;

namespace {
const QColor kChipGreen(0x16, 0xC6, 0x0C);
const QColor kChipGreenText(0x00, 0x37, 0x13);
const QColor kChipGreenFill(0xE8, 0xFC, 0xE5);
const QColor kChipRed(0xD6, 0x3B, 0x3B);
const QColor kChipRedText(0x5C, 0x00, 0x00);
const QColor kChipRedFill(0xFF, 0xEC, 0xEC);
}  // namespace

// Both labels must exist before the closing setVerdict() call, which fills them and gives the chip
// its first look: agreeing, with no text until the caller sets one.
FinanceStatusChip::FinanceStatusChip(const QString& objectName, QWidget* parent) : QFrame(parent) {
  setObjectName(objectName);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 4, 12, 4);
  row->setSpacing(6);
  icon_ = new QLabel(this);
  icon_->setFixedSize(16, 16);
  row->addWidget(icon_);
  label_ = new QLabel(this);
  label_->setObjectName(objectName + u"Text"_s);
  label_->setFont(interfaceFont(12, QFont::Bold));
  row->addWidget(label_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setVerdict(true, QString());
}

void FinanceStatusChip::setVerdict(bool agrees, const QString& text) {
  agrees_ = agrees;
  label_->setText(text);
  setTextColor(label_, agrees ? kChipGreenText : kChipRedText);
  icon_->setPixmap(
      materialIcon(agrees ? u"check_circle" : u"warning", agrees ? kChipGreen : kChipRed)
          .pixmap(16, 16));
  // The rule is bound to the chip's own object name because QLabel is a QFrame too: a rule on that
  // type would paint the icon and the text as well.
  setStyleSheet(u"#%1 { background: %2; border-radius: 14px; }"_s.arg(
      objectName(), styleSheetColor(agrees ? kChipGreenFill : kChipRedFill)));
}

QString FinanceStatusChip::text() const {
  return label_->text();
}

}  // namespace hc
