/*
 * Shows one tube's barcode with a button that prints its label again, and turns the outcome into a
 * message. A click runs print, which locks the button through setPrinting and waits for the
 * repository in a coroutine. The sheet may be dismissed or destroyed during that wait, so the
 * coroutine checks both before it touches the widget. Outcomes that finish the job close the
 * sheet, while the others unlock the button for another try.
 */
#include "features/lab/ui/tube_label_reprint_sheet.h"

#include "core/async.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab/data/accession_repository.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/sheet_surface.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kLabelPurple(0x9C, 0x27, 0xB0);
const QColor kPrinterRed(0xF4, 0x43, 0x36);
const Bilingual kReprintTitle{u"إعادة طباعة ملصق أنبوب العينة"_s,
                              u"Reprint Accession Tube Label"_s};
const Bilingual kReprintBarcode{u"الباركود: "_s, u"Barcode: "_s};
const Bilingual kPrintLabel{u"طباعة ملصق الباركود"_s, u"PRINT BARCODE LABEL"_s};
const Bilingual kSendingToPrinter{u"جارٍ الإرسال إلى الطابعة..."_s, u"SENDING TO PRINTER..."_s};
const Bilingual kPrintFailed{u"تعذرت الطباعة: "_s, u"Print failed: "_s};

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for callers.
const Bilingual& TubeLabelReprintSheet::printedText() {
  static const Bilingual text{u"✅ تمت طباعة ملصق باركود الأنبوب!"_s,
                              u"✅ Tube Barcode Label Printed!"_s};
  return text;
}

const Bilingual& TubeLabelReprintSheet::connectPrinterText() {
  static const Bilingual text{u"يرجى الاتصال بطابعة بلوتوث أولاً من القائمة الجانبية."_s,
                              u"Please connect to a Bluetooth printer first from the side menu."_s};
  return text;
}

const Bilingual& TubeLabelReprintSheet::noSpecimenText() {
  static const Bilingual text{
      u"لم يتم تحديد عينة: أعد طباعة الملصق من بطاقة الأنبوب في محطة استلام العينات."_s,
      u"No specimen is selected: reprint a label from the tube's card on the accession "
      u"station."_s};
  return text;
}

// The barcode is only displayed. Printing goes by specimenId_, so the caller must pass a barcode
// and an id of the same tube.
TubeLabelReprintSheet::TubeLabelReprintSheet(std::shared_ptr<AccessionRepository> repository,
                                             qint64 specimenId, const QString& barcode,
                                             QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)), specimenId_(specimenId) {
  setObjectName(u"tubeLabelReprintSheet"_s);
  // English in both languages.
  setLayoutDirection(Qt::LeftToRight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(10);

  auto* icon = new QLabel(this);
  icon->setAlignment(Qt::AlignCenter);
  // Passing the device pixel ratio lets the 56 pixel icon be drawn for the screen's real
  // resolution.
  icon->setPixmap(materialIconPixmap(u"print", kLabelPurple, 56, devicePixelRatioF()));
  column->addWidget(icon);
  auto* title = new QLabel(kReprintTitle.pick(currentLanguageCode()), this);
  title->setObjectName(u"reprintTitle"_s);
  title->setAlignment(Qt::AlignCenter);
  title->setFont(interfaceFont(18, QFont::Bold));
  column->addWidget(title);
  // The barcode is isolated as left-to-right text so that its characters keep their order beside
  // the Arabic prefix.
  auto* line =
      new QLabel(kReprintBarcode.pick(currentLanguageCode()) + leftToRightIsolated(barcode), this);
  line->setObjectName(u"reprintBarcode"_s);
  line->setAlignment(Qt::AlignCenter);
  applyTextStyle(line, TextRole::bodyMedium, ColorRole::subdued);
  column->addWidget(line);
  column->addSpacing(10);

  printButton_ = new QPushButton(this);
  printButton_->setObjectName(u"printLabelButton"_s);
  // Inside a dialog Qt makes push buttons auto-default, and Enter could then start a print.
  printButton_->setAutoDefault(false);
  printButton_->setCursor(Qt::PointingHandCursor);
  printButton_->setFont(interfaceFont(15, QFont::Bold));
  // The disabled rule comes last because hover and disabled can hold at once with equal weight,
  // and the later rule wins. A busy button under the pointer therefore stays pale.
  printButton_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
      u" min-height: 50px; max-height: 50px; padding: 0 16px; }"
      u"QPushButton:hover, QPushButton:focus { background: %2; }"
      u"QPushButton:disabled { background: %3; color: white; }"_s.arg(
          styleSheetColor(kLabelPurple), styleSheetColor(kLabelPurple.darker(112)),
          styleSheetColor(withOpacity(kLabelPurple, 0.6))));
  column->addWidget(printButton_);
  connect(printButton_, &QPushButton::clicked, this, &TubeLabelReprintSheet::print);
  // Gives the button its first text and icon, so it must come after printButton_ is created.
  setPrinting(false);
}

void TubeLabelReprintSheet::paintEvent(QPaintEvent*) {
  paintSheetSurface(this);
}

// The only place that changes printing_, which keeps the flag, the enabled state, the text and the
// icon in step.
void TubeLabelReprintSheet::setPrinting(bool printing) {
  printing_ = printing;
  printButton_->setEnabled(!printing);
  printButton_->setText((printing ? kSendingToPrinter : kPrintLabel).pick(currentLanguageCode()));
  printButton_->setIcon(printing ? QIcon() : materialIcon(u"refresh", Qt::white));
}

bool TubeLabelReprintSheet::stillShown() const {
  // BottomSheet::of takes a non-const widget, hence the cast. Without an enclosing sheet the
  // widget counts as shown, so it also works when placed elsewhere.
  const BottomSheet* sheet = BottomSheet::of(const_cast<TubeLabelReprintSheet*>(this));
  return !sheet || sheet->isOpen();
}

void TubeLabelReprintSheet::print() {
  // A second call during a running print is dropped, so one sheet never has two prints waiting.
  if (printing_) return;
  setPrinting(true);
  // The coroutine holds the sheet through a QPointer and has its own copies of the repository
  // pointer and the id, so it need not read them from a sheet that may be gone after the wait.
  launch([self = QPointer<TubeLabelReprintSheet>(this), repository = repository_,
          specimenId = specimenId_]() -> QCoro::Task<> {
    const LabelPrintResult result = co_await repository->printTubeLabel(specimenId);
    // The null test must come first, since stillShown is called on the sheet itself. A dismissed
    // sheet gets no message, whatever the outcome.
    if (!self || !self->stillShown()) co_return;
    // Taken before closeWith, because the message must outlive the sheet and the window could not
    // be looked up through a sheet that is gone.
    const QPointer<QWidget> window = self->window();
    switch (result.outcome) {
      case LabelPrintOutcome::printed:
        BottomSheet::closeWith(self);
        showMessage(window, successMessage(printedText().pick(currentLanguageCode())));
        break;
      case LabelPrintOutcome::printerRefused:
        BottomSheet::closeWith(self);
        showMessage(window,
                    AppMessage{connectPrinterText().pick(currentLanguageCode()), kPrinterRed});
        break;
      // Unlocks the button without a message, so the user can press it again.
      case LabelPrintOutcome::notAccepted: self->setPrinting(false); break;
      case LabelPrintOutcome::failed:
        self->setPrinting(false);
        // The sheet stays open here, so the message is attached to it and not to the window.
        showErrorMessage(self, kPrintFailed.pick(currentLanguageCode()) + result.failure);
        break;
    }
  });
}

}  // namespace hc
