/*
 * Shows the form that ends one admission with free-text notes and a single red button. The
 * constructor lays out the widgets and leaves their texts to retranslate, so a language switch can
 * set them again. A click goes through submitDischarge, which ignores a second run, into the
 * coroutine runSubmit, which awaits the board and reports from the board's state. The flag
 * submitting_ ties these together: it marks the button busy during the wait and is cleared before
 * submitFinished is emitted.
 */
#include "features/inpatient/ui/discharge_dialog.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "features/inpatient/ui/ipd_busy_button.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/sheet_surface.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kDischargeRed(0xD6, 0x3B, 0x3B);

}  // namespace

const Bilingual& DischargeDialog::titleText() {
  static const Bilingual text{u"خروج المريض"_s, u"Discharge Patient"_s};
  return text;
}
const Bilingual& DischargeDialog::notesText() {
  static const Bilingual text{u"ملاحظات الخروج / الملخص"_s, u"Discharge Notes / Summary"_s};
  return text;
}
const Bilingual& DischargeDialog::hintText() {
  static const Bilingual text{u"أدخل ملخص الحالة السريرية عند الخروج..."_s,
                              u"Enter clinical summary upon discharge..."_s};
  return text;
}
const Bilingual& DischargeDialog::confirmText() {
  static const Bilingual text{u"تأكيد الخروج الآن"_s, u"DISCHARGE NOW"_s};
  return text;
}

DischargeDialog::DischargeDialog(IpdNotifier& board, qint64 admissionId, QWidget* parent)
    : QWidget(parent), board_(&board), admissionId_(admissionId) {
  setObjectName(u"dischargeDialog"_s);
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 24);
  column->setSpacing(12);
  title_ = new QLabel(this);
  title_->setObjectName(u"dischargeTitle"_s);
  title_->setFont(interfaceFont(20, QFont::Bold));
  setTextColor(title_, kDischargeRed);
  column->addWidget(title_);
  notesLabel_ = new QLabel(this);
  applyTextStyle(notesLabel_, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(notesLabel_);
  notes_ = new QPlainTextEdit(this);
  notes_->setObjectName(u"dischargeNotes"_s);
  notes_->setTabChangesFocus(true);
  // Three lines of the editor's own font plus 24 px: a line spacing of 16 px gives 72 px. Longer
  // notes scroll inside the field.
  notes_->setFixedHeight(3 * notes_->fontMetrics().lineSpacing() + 24);
  column->addWidget(notes_);
  confirm_ = new IpdBusyButton(kDischargeRed, false, this);
  confirm_->setObjectName(u"dischargeConfirm"_s);
  connect(confirm_, &QPushButton::clicked, this, &DischargeDialog::submitDischarge);
  column->addWidget(confirm_);
  followLanguage(this, [this] { retranslate(); });
}

void DischargeDialog::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(titleText().pick(code));
  notesLabel_->setText(notesText().pick(code));
  notes_->setPlaceholderText(hintText().pick(code));
  confirm_->setLabel(confirmText().pick(code));
}

void DischargeDialog::paintEvent(QPaintEvent*) {
  paintSheetSurface(this, 20);
}

void DischargeDialog::setSubmitting(bool submitting) {
  submitting_ = submitting;
  confirm_->setBusy(submitting);
}

void DischargeDialog::submitDischarge() {
  // QCoro tasks start running at once, so submitting_ is already true when the first click
  // returns, and a second one ends here. board_ is a QPointer and turns null when the notifier is
  // destroyed.
  if (submitting_ || !board_) return;
  fireAndForget(runSubmit());
}

QCoro::Task<> DischargeDialog::runSubmit() {
  // The dialog or the board may be deleted during the wait, so the guards are locals of the
  // coroutine and stay readable when the members are gone.
  QPointer<DischargeDialog> self(this);
  QPointer<IpdNotifier> board = board_;
  const QString notes = notes_->toPlainText().trimmed();
  const qint64 admissionId = admissionId_;
  setSubmitting(true);
  bool discharged = false;
  std::exception_ptr failure;
  // The exception is kept rather than shown in the handler, so that the checks on the dialog and
  // its sheet come first.
  try {
    discharged = co_await board->dischargePatient(admissionId, notes);
  } catch (...) {
    failure = std::current_exception();
  }
  // self must be tested before this is used again. A sheet that is already closed gets no message
  // and no signal, while a dialog shown outside a sheet carries on.
  if (!self) co_return;
  const BottomSheet* sheet = BottomSheet::of(this);
  if (sheet && !sheet->isOpen()) co_return;
  const bool arabic = isArabicUi();
  if (failure) {
    showErrorMessage(this, netErrorMessage(failure, arabic));
  } else if (board) {
    const IpdBoardState& state = board->state();
    if (discharged) {
      showSuccessMessage(this, state.successMessage.value_or(ipd_texts::discharged().pick(arabic)));
    } else {
      showErrorMessage(this,
                       state.errorMessage.value_or(ipd_texts::dischargeRefused().pick(arabic)));
    }
    // Comes after the texts were read, because state refers to the board's own state and not to a
    // copy.
    board->clearMessages();
  }
  // Runs after success and failure alike, so that a refused discharge can be sent again with the
  // same notes.
  setSubmitting(false);
  Q_EMIT submitFinished(discharged);
  if (discharged && BottomSheet::of(this)) BottomSheet::closeWith(this, true);
}

QWidget* buildDischargeDialog(const DialogArguments& arguments) {
  return new DischargeDialog(ipdProvider(), arguments.integer(u"admissionId"_s));
}

}  // namespace hc
