/*
 * Builds the form for closing a cash shift: a field for the counted sum, one for notes and a
 * confirm button. It checks, converts and sends nothing: a press only emits confirmed(), and
 * whoever is connected reads the two fields through their accessors, so the sheet has to be alive
 * while that handler reads them.
 */
#include "features/finance/ui/close_shift_sheet.h"

#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

struct CloseShiftTexts {
  Bilingual title{u"إغلاق ومطابقة وردية الصندوق"_s, u"Reconcile & Close Shift"_s};
  Bilingual counted{u"المبلغ الفعلي المقبوض في الدرج (ريال) *"_s, u"Actual Counted Cash (YER) *"_s};
  Bilingual notes{u"ملاحظات الفروقات أو العجز/الزيادة"_s, u"Discrepancy / Reconciliation Notes"_s};
  Bilingual confirm{u"تأكيد الإغلاق والترحيل"_s, u"CONFIRM & CLOSE SHIFT"_s};
};

const QColor kCloseShiftRed(0xD6, 0x3B, 0x3B);
const QColor kCloseShiftBlue(0x00, 0x88, 0xFE);

}  // namespace

// The language is read once, when the sheet is made, and the texts are not changed afterwards.
CloseShiftSheet::CloseShiftSheet(QWidget* parent) : SheetCard(isArabicUi(), parent) {
  setObjectName(u"closeShiftSheet"_s);
  static const CloseShiftTexts t;
  const bool arabic = isArabic();
  QVBoxLayout* column = buildCard({u"lock_clock"_s, kCloseShiftRed, t.title.pick(arabic), {}});

  auto* countedLabel = new QLabel(t.counted.pick(arabic), this);
  applyTextStyle(countedLabel, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(countedLabel);
  counted_ = new QLineEdit(this);
  counted_->setObjectName(u"closeShiftCounted"_s);
  counted_->setAccessibleName(t.counted.pick(arabic));
  counted_->setMinimumHeight(48);
  counted_->setFont(figuresFont(16, QFont::Bold));
  // Only suggests a numeric on-screen keyboard. Letters can still get in, so the receiver of
  // confirmed() has to parse the text.
  counted_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  counted_->addAction(materialIcon(u"payments", kCloseShiftBlue), QLineEdit::LeadingPosition);
  column->addWidget(counted_);

  auto* notesLabel = new QLabel(t.notes.pick(arabic), this);
  applyTextStyle(notesLabel, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(notesLabel);
  notes_ = new QPlainTextEdit(this);
  notes_->setObjectName(u"closeShiftNotes"_s);
  notes_->setAccessibleName(t.notes.pick(arabic));
  notes_->setTabChangesFocus(true);
  // Room for two lines of the current font plus 24 pixels; longer notes scroll inside the field.
  notes_->setFixedHeight(2 * notes_->fontMetrics().lineSpacing() + 24);
  column->addWidget(notes_);
  column->addSpacing(8);

  confirm_ =
      new SheetActionButton(u"check"_s, t.confirm.pick(arabic), kCloseShiftRed, Qt::white, this);
  confirm_->setObjectName(u"closeShiftConfirm"_s);
  confirm_->setMinimumHeight(52);
  // Signal to signal: the press is passed on as it is, even with the counted field empty, and the
  // sheet does not close itself here.
  connect(confirm_, &QPushButton::clicked, this, &CloseShiftSheet::confirmed);
  column->addWidget(confirm_);
}

}  // namespace hc
