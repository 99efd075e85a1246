/*
 * Builds the two bottom sheets of the bed board, the actions for a tapped bed and the choice of a
 * transfer target, and shows the board's messages. The sheets change no data themselves: each
 * closes and then emits a signal carrying ids, and the receiver does the work. Their contents are
 * built once in the constructor from the bed or beds passed in, in the language given there, and
 * are not refreshed while the sheet is open.
 */
#include "features/inpatient/ui/bed_board_sheets.h"

#include "core/bilingual.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/state/bed_board_figures.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "features/inpatient/ui/bed_grid_tab.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kSheetTransfer{u"نقل المريض"_s, u"Transfer Patient"_s};
const Bilingual kSheetDischarge{u"خروج المريض"_s, u"Discharge Patient"_s};
const Bilingual kSheetAdmitHere{u"تنويم مريض في هذا السرير"_s, u"Admit Patient to this Bed"_s};
const Bilingual kSheetTransferTitle{u"نقل المريض لسرير جديد"_s, u"Transfer Patient to New Bed"_s};
const Bilingual kSheetTarget{u"اختر السرير الوجهة"_s, u"Select Target Bed"_s};
const Bilingual kSheetNoTarget{u"لا توجد أسرة متاحة للنقل."_s,
                               u"No available beds to transfer to."_s};
const Bilingual kSheetConfirmTransfer{u"تأكيد النقل"_s, u"CONFIRM TRANSFER"_s};
const QColor kSheetRed(0xD6, 0x3B, 0x3B);
const QColor kSheetRedFill(0xFF, 0xEC, 0xEC);
const QColor kSheetGreen(0x16, 0xC6, 0x0C);
const QColor kSheetGreenFill(0xD1, 0xFA, 0xE5);

}  // namespace

// Shows and then clears, in that order, because the texts are read from the board's state and
// clearing drops them. If both are set, the success message is shown first and the error after it.
// With neither set it returns early, which spares the notifier a needless clear.
void showBoardMessages(QWidget* context, IpdNotifier& board) {
  const IpdBoardState& state = board.state();
  if (!state.successMessage && !state.errorMessage) return;
  if (state.successMessage) showSuccessMessage(context, *state.successMessage, kMessageDuration);
  if (state.errorMessage) showErrorMessage(context, *state.errorMessage, kMessageDuration);
  board.clearMessages();
}

// The parameter is moved into bed_, so the body has to read bed_; `bed` no longer holds reliable
// contents.
BedActionSheet::BedActionSheet(Bed bed, bool arabic, QWidget* parent)
    : SheetCard(arabic, parent), bed_(std::move(bed)) {
  setObjectName(u"bedActionSheet"_s);
  const Theme& theme = currentTheme();
  // Uses the same colour source as the grid's tiles, so the sheet's accent follows the status
  // colour of the bed.
  const QColor accent = BedTile::coloursOf(bed_.status).foreground;
  QVBoxLayout* column = buildCard({.icon = u"single_bed"_s,
                                   .accent = accent,
                                   .title = u"Bed "_s + bed_.bedNumber + u" — "_s + bed_.wardName,
                                   .subtitle = QString()});
  auto* status = new QLabel(u"Status: "_s + bed_.statusDisplay.toUpper(), this);
  status->setObjectName(u"bedActionStatus"_s);
  applyTextStyle(status, TextRole::bodyLarge, ColorRole::subdued);
  column->addWidget(status);
  if (bed_.activePatientName && !bed_.activePatientName->isEmpty()) {
    auto* patient = new QWidget(this);
    patient->setObjectName(u"bedActionPatient"_s);
    patient->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the tint off the labels inside, and HexArgb keeps the 8% opacity,
    // which the default colour name would lose.
    patient->setStyleSheet(u"#bedActionPatient { background: %1; border-radius: 10px; }"_s.arg(
        withOpacity(theme.colors.primary, 0.08).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(patient);
    row->setContentsMargins(12, 10, 12, 10);
    auto* icon = new QLabel(patient);
    icon->setPixmap(materialIconPixmap(u"person", theme.colors.primary, 22, devicePixelRatioF()));
    row->addWidget(icon);
    auto* name = new QLabel(*bed_.activePatientName, patient);
    name->setObjectName(u"bedActionPatientName"_s);
    name->setWordWrap(true);
    applyTextStyle(name, TextRole::titleSmall);
    row->addWidget(name, 1);
    column->addWidget(patient);
  }
  // Transfer and discharge depend on an admission id, not on the status, because the receivers
  // need that id. The admit button below tests the status separately, so a reserved bed without an
  // admission gets no buttons at all.
  if (bed_.activeAdmissionId) {
    const qint64 admission = *bed_.activeAdmissionId;
    auto* transfer = new SheetActionButton(u"swap_horiz"_s, kSheetTransfer.pick(arabic),
                                           theme.colors.primary, theme.colors.onPrimary, this);
    transfer->setObjectName(u"bedActionTransfer"_s);
    connect(transfer, &QPushButton::clicked, this, [this, admission] {
      // Closing comes before the signal because the receiver may open the next sheet straight
      // away. The sheet still emits after closeWith, so closing must not delete it on the spot;
      // the admit handler even reads bed_ at that point.
      BottomSheet::closeWith(this);
      Q_EMIT transferRequested(admission);
    });
    column->addWidget(transfer);
    auto* discharge = new SheetActionButton(u"logout"_s, kSheetDischarge.pick(arabic),
                                            kSheetRedFill, kSheetRed, this);
    discharge->setObjectName(u"bedActionDischarge"_s);
    connect(discharge, &QPushButton::clicked, this, [this, admission] {
      BottomSheet::closeWith(this);
      Q_EMIT dischargeRequested(admission);
    });
    column->addWidget(discharge);
  }
  if (bed_.status == BedOccupancyStatus::available) {
    auto* admit = new SheetActionButton(u"person_add"_s, kSheetAdmitHere.pick(arabic),
                                        kSheetGreenFill, kSheetGreen, this);
    admit->setObjectName(u"bedActionAdmit"_s);
    connect(admit, &QPushButton::clicked, this, [this] {
      BottomSheet::closeWith(this);
      Q_EMIT admitRequested(bed_.id);
    });
    column->addWidget(admit);
  }
}

BedTransferSheet::BedTransferSheet(qint64 admissionId, std::vector<Bed> freeBeds, bool arabic,
                                   QWidget* parent)
    : SheetCard(arabic, parent), admissionId_(admissionId) {
  setObjectName(u"bedTransferSheet"_s);
  const Theme& theme = currentTheme();
  QVBoxLayout* column = buildCard({.icon = u"swap_horiz"_s,
                                   .accent = theme.colors.primary,
                                   .title = kSheetTransferTitle.pick(arabic),
                                   .subtitle = QString()});
  // Without free beds no combo box is created, yet the confirm button is still added below;
  // confirm() then finds no choices_ and does nothing.
  if (freeBeds.empty()) {
    auto* none = new QLabel(kSheetNoTarget.pick(arabic), this);
    none->setObjectName(u"bedTransferNone"_s);
    none->setWordWrap(true);
    applyTextStyle(none, TextRole::bodyLarge);
    setTextColor(none, kSheetRed);
    column->addWidget(none);
  } else {
    auto* label = new QLabel(kSheetTarget.pick(arabic), this);
    applyTextStyle(label, TextRole::labelLarge, ColorRole::subdued);
    column->addWidget(label);
    choices_ = new QComboBox(this);
    choices_->setObjectName(u"bedTransferTarget"_s);
    choices_->setAccessibleName(kSheetTarget.pick(arabic));
    // The bed's id travels as the item's data and confirm() reads it back from there, so the
    // wording of the label can change freely.
    for (const Bed& bed : freeBeds) choices_->addItem(bedChoiceLabel(bed), bed.id);
    choices_->setPlaceholderText(kSheetTarget.pick(arabic));
    // A combo box selects its first item as soon as one is added. Index -1 undoes that and lets
    // the placeholder show, so the user has to pick a bed; otherwise confirming at once would send
    // the patient to the first bed listed.
    choices_->setCurrentIndex(-1);
    column->addWidget(choices_);
  }
  auto* confirmButton = new SheetActionButton(u"check"_s, kSheetConfirmTransfer.pick(arabic),
                                              theme.colors.primary, theme.colors.onPrimary, this);
  confirmButton->setObjectName(u"bedTransferConfirm"_s);
  connect(confirmButton, &QPushButton::clicked, this, &BedTransferSheet::confirm);
  column->addWidget(confirmButton);
}

void BedTransferSheet::confirm() {
  // With nothing chosen the sheet stays open and no signal goes out.
  if (!choices_ || choices_->currentIndex() < 0) return;
  // The target is read before the sheet is closed, so the signal does not depend on the combo box
  // afterwards.
  const qint64 target = choices_->currentData().toLongLong();
  BottomSheet::closeWith(this);
  Q_EMIT transferConfirmed(admissionId_, target);
}

}  // namespace hc
