/*
 * Builds the bottom sheet that turns down one specimen with a written reason and, unless switched
 * off, asks for a redraw. openRejectSpecimenSheet takes the repository from the service locator
 * and opens the sheet, whose button leads to submitRejectSpecimen. That reads the fields and hands
 * the base's confirm two callbacks: one makes the repository call, the other turns its reply into
 * a message. Texts are picked once, in the language given at construction.
 */
#include "features/lab/ui/reject_specimen_sheet.h"

#include "core/i18n/display_text.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "features/lab/data/lis_repository.h"
#include "shell/widgets/ui/bottom_sheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// The same red as #D63B3B in the title's style sheet; change both together.
const QColor kRejectRed(0xD6, 0x3B, 0x3B);
const Bilingual kRejectTitle{u"رفض العينة وتوليد طلب إعادة سحب"_s,
                             u"Reject Specimen & Spool Redraw"_s};
const Bilingual kReasonLabel{u"سبب الرفض (Pre-Analytical NCR) *"_s, u"Rejection Reason *"_s};
const Bilingual kRedrawTitle{u"إصدار طلب إعادة سحب فوري (STAT Redraw)"_s,
                             u"Trigger Immediate STAT Recollection"_s};
const Bilingual kRedrawSubtitle{u"ينشئ أنبوباً بديلاً لنفس الطلب ويرسل إشعاراً لفريق التمريض"_s,
                                u"Spools replacement tube on same requisition and notifies ward"_s};
const Bilingual kRejectBarcode{u"الباركود: "_s, u"Barcode: "_s};
// Prefilled and editable: left as it is, this text is sent as the reason, in the language the
// sheet was built with.
const Bilingual kDefaultReason{u"انحلال الدم (H-Index > 300)"_s, u"Hemolyzed (H-Index > 300)"_s};
const Bilingual kRejectButton{u"تأكيد رفض العينة وتسجيل الحادثة"_s,
                              u"CONFIRM SPECIMEN REJECTION"_s};

}  // namespace

// Built on the first call and kept for the program's life, so the returned reference stays valid.
const Bilingual& RejectSpecimenSheet::noSpecimenText() {
  static const Bilingual text{
      u"لم يتم تحديد عينة: ارفض الأنبوب من بطاقته في محطة استلام العينات."_s,
      u"No specimen is selected: reject a tube from its card on the accession station."_s};
  return text;
}

RejectSpecimenSheet::RejectSpecimenSheet(std::shared_ptr<LisRepository> repository,
                                         qint64 specimenId, const QString& label, bool arabic,
                                         QWidget* parent)
    : LisQuickDialog(std::move(repository), arabic, Frame::sheet, parent), specimenId_(specimenId) {
  setObjectName(u"rejectSpecimenSheet"_s);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(12);

  auto* title = new QLabel(kRejectTitle.pick(arabic), this);
  title->setObjectName(u"rejectTitle"_s);
  title->setFont(interfaceFont(18, QFont::Bold));
  title->setStyleSheet(u"color: #D63B3B;"_s);
  title->setWordWrap(true);
  column->addWidget(title);
  // The barcode is isolated as left-to-right so that the Arabic label before it cannot reorder its
  // characters.
  auto* subtitle = new QLabel(kRejectBarcode.pick(arabic) + leftToRightIsolated(label), this);
  subtitle->setObjectName(u"rejectBarcode"_s);
  subtitle->setFont(figuresFont(13));
  subtitle->setStyleSheet(u"color: palette(placeholder-text);"_s);
  column->addWidget(subtitle);

  column->addWidget(fieldLabel(kReasonLabel.pick(arabic), theme.colors.onSurface));
  reason_ = new QPlainTextEdit(kDefaultReason.pick(arabic), this);
  reason_->setObjectName(u"reasonField"_s);
  // Tab moves on to the redraw switch instead of typing a tab into the reason.
  reason_->setTabChangesFocus(true);
  // Two lines of text, scrolling beyond.
  const int lineHeight = reason_->fontMetrics().lineSpacing();
  // With a line spacing of 17, for example, the field is 2 * 17 + 24 = 58 high.
  reason_->setFixedHeight(2 * lineHeight + 24);
  column->addWidget(reason_);

  auto* redrawRow = new QHBoxLayout();
  auto* redrawTexts = new QVBoxLayout();
  redrawTexts->setSpacing(2);
  auto* redrawTitle = new QLabel(kRedrawTitle.pick(arabic), this);
  redrawTitle->setFont(interfaceFont(14, QFont::DemiBold));
  redrawTitle->setWordWrap(true);
  auto* redrawSubtitle = new QLabel(kRedrawSubtitle.pick(arabic), this);
  redrawSubtitle->setFont(interfaceFont(12));
  redrawSubtitle->setStyleSheet(u"color: palette(placeholder-text);"_s);
  redrawSubtitle->setWordWrap(true);
  redrawTexts->addWidget(redrawTitle);
  redrawTexts->addWidget(redrawSubtitle);
  redrawRow->addLayout(redrawTexts, 1);
  redraw_ = new QCheckBox(this);
  redraw_->setObjectName(u"redrawSwitch"_s);
  redraw_->setChecked(true);
  // The box has no text of its own and its title is a separate label, so a screen reader needs the
  // name set here.
  redraw_->setAccessibleName(kRedrawTitle.pick(arabic));
  redrawRow->addWidget(redraw_, 0, Qt::AlignVCenter);
  column->addLayout(redrawRow);

  column->addSpacing(8);
  reject_ = confirmButton(u"confirmRejectButton"_s, kRejectRed, kRejectButton.pick(arabic),
                          u"block"_s, 20);
  column->addWidget(reject_);
  connect(reject_, &QPushButton::clicked, this, &RejectSpecimenSheet::submitRejectSpecimen);
}

// The fields are read when the button is pressed and captured by value, so later edits do not
// alter the request. A reason of blanks only trims to empty and returns before confirm, sending
// nothing.
void RejectSpecimenSheet::submitRejectSpecimen() {
  const QString reason = reason_->toPlainText().trimmed();
  if (reason.isEmpty()) return;
  confirm(
      HapticKind::heavyImpact,
      [specimenId = specimenId_, reason, redraw = redraw_->isChecked()](LisRepository& lis) {
        return lis.rejectSpecimen(specimenId, reason, redraw);
      },
      [](const Json& reply) {
        AppMessage message = errorMessage(specimenRejectedMessage(reply));
        message.bold = true;
        return message;
      });
}

void openRejectSpecimenSheet(QWidget* context, qint64 specimenId, const QString& label,
                             bool arabic) {
  // Created without a parent, so nothing owns the sheet until BottomSheet::open receives it; keep
  // early returns out of the lines between.
  auto* sheet =
      new RejectSpecimenSheet(serviceLocator().get<LisRepository>(), specimenId, label, arabic);
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(context, sheet, options);
}

}  // namespace hc
