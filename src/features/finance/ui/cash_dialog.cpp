/*
 * Keeps one flag for a running submission and mirrors it onto the action button through the
 * virtual updateActionButton(), called after each change of the flag. Messages take one of two
 * paths: over the dialog while it stays open, or over its window once it closes. finishWrite()
 * picks the path from the report.
 */
#include "features/finance/ui/cash_dialog.h"

#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

CashDialog::CashDialog(bool arabic, QWidget* parent) : SheetCard(arabic, parent) {}

QColor CashDialog::successColour() {
  return QColor(0x16, 0xC6, 0x0C);
}

QColor CashDialog::errorColour() {
  return QColor(0xD6, 0x3B, 0x3B);
}

// The button made last is the one kept in action_, and so the one that follows the busy state.
SheetActionButton* CashDialog::makeActionButton(const QString& icon, const QString& label,
                                                const QColor& background) {
  action_ = new SheetActionButton(icon, label, background, Qt::white, this);
  action_->setObjectName(u"cashDialogAction"_s);
  return action_;
}

QLineEdit* CashDialog::addCashField(QVBoxLayout* column, const QString& name,
                                    const QString& caption, const QString& icon,
                                    const QColor& iconColour) {
  auto* label = new QLabel(caption, this);
  applyTextStyle(label, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(label);
  auto* field = new QLineEdit(this);
  field->setObjectName(name);
  field->setAccessibleName(caption);
  field->setMinimumHeight(42);
  if (!icon.isEmpty()) field->addAction(materialIcon(icon, iconColour), QLineEdit::LeadingPosition);
  column->addWidget(field);
  return field;
}

QFont CashDialog::cashAmountFont(int pixelSize) {
  QFont font = figuresFont(pixelSize, QFont::Bold);
  // Used when the font's own family is not installed: Qt then looks for a monospace substitute,
  // which keeps digits in line.
  font.setStyleHint(QFont::Monospace);
  return font;
}

bool CashDialog::beginSubmission() {
  if (submitting_) return false;
  // Set before the button is updated, so that an override of updateActionButton() already sees the
  // new state.
  submitting_ = true;
  updateActionButton();
  return true;
}

bool CashDialog::finishSubmission() {
  // When the sheet is closing, the flag stays set, so a late click cannot start another
  // submission.
  if (!stillShown()) return false;
  submitting_ = false;
  updateActionButton();
  return true;
}

void CashDialog::updateActionButton() {
  // A dialog may submit without having made an action button.
  if (action_) action_->setBusy(submitting_);
}

void CashDialog::showCashMessage(const QString& text, bool success) {
  showMessage(this, AppMessage{text, success ? successColour() : errorColour(), kMessageDuration});
}

void CashDialog::closeWithMessage(const QString& text, bool success) {
  // Asked for before closing, since afterwards the dialog may have left its window or be gone. The
  // guarded pointer covers the window going away as well.
  const QPointer<QWidget> window = this->window();
  BottomSheet::closeWith(this);
  if (window) {
    showMessage(window,
                AppMessage{text, success ? successColour() : errorColour(), kMessageDuration});
  }
}

void CashDialog::finishWrite(const WriteReport& report) {
  if (report.kept()) {
    closeWithMessage(report.text, true);
  } else {
    showCashMessage(report.text, false);
  }
}

}  // namespace hc
