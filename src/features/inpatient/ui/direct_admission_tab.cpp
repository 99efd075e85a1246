/*
 * Builds the form that puts a registered patient straight into a free bed, and runs the admission.
 * submit checks the input and starts the coroutine runAdmission, which waits for the board's
 * admitPatient, shows the outcome and clears the form on success. The chosen bed lives in
 * chosenBed_, not in the combo box: fillChoices rebuilds the list from the board's state and
 * selects that bed again. The button is busy while the board loads or admitting_ is set, so
 * refreshButton has to follow a change of either.
 */
#include "features/inpatient/ui/direct_admission_tab.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/state/bed_board_figures.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "features/inpatient/ui/bed_board_sheets.h"
#include "features/inpatient/ui/ipd_busy_button.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/wheel_guard.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kAdmitHeading{u"تنويم مباشر"_s, u"Admit Inpatient (Direct)"_s};
const Bilingual kAdmitLine{u"تعيين مريض مسجل مباشرة في سرير."_s,
                           u"Assign a registered patient directly to an IPD bed."_s};
const Bilingual kAdmitPatient{u"رقم المريض (ID) *"_s, u"Patient ID (Short UUID or DB ID) *"_s};
// Used three times in retranslate: as the label, as the accessible name, and as the placeholder
// the combo box shows while its index is -1.
const Bilingual kAdmitBed{u"اختر السرير المتاح *"_s, u"Select Target Bed *"_s};
const Bilingual kAdmitReason{u"تشخيص التنويم / السبب"_s, u"Admitting Diagnosis / Reason"_s};
const Bilingual kAdmitButton{u"تنويم المريض"_s, u"ADMIT PATIENT"_s};

}  // namespace

QString DirectAdmissionTab::missingText() {
  return u"Please provide Patient ID and select a Bed."_s;
}

DirectAdmissionTab::DirectAdmissionTab(IpdNotifier& board, QWidget* parent)
    : QWidget(parent), board_(board) {
  setObjectName(u"directAdmissionTab"_s);
  installWheelGuard();
  const Theme& theme = currentTheme();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* page = new QWidget;
  page->setObjectName(u"directAdmissionPage"_s);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(8);
  heading_ = new QLabel(page);
  applyTextStyle(heading_, TextRole::titleLarge);
  column->addWidget(heading_);
  line_ = new QLabel(page);
  line_->setWordWrap(true);
  applyTextStyle(line_, TextRole::bodyMedium, ColorRole::subdued);
  column->addWidget(line_);
  column->addSpacing(12);

  auto* card = new QWidget(page);
  card->setObjectName(u"directAdmissionCard"_s);
  styleAsCard(card);
  auto* form = new QVBoxLayout(card);
  form->setContentsMargins(18, 18, 18, 18);
  form->setSpacing(8);
  patientLabel_ = new QLabel(card);
  applyTextStyle(patientLabel_, TextRole::labelLarge, ColorRole::subdued);
  form->addWidget(patientLabel_);
  patient_ = new QLineEdit(card);
  patient_->setObjectName(u"directAdmissionPatient"_s);
  form->addWidget(patient_);
  bedLabel_ = new QLabel(card);
  applyTextStyle(bedLabel_, TextRole::labelLarge, ColorRole::subdued);
  form->addWidget(bedLabel_);
  beds_ = new QComboBox(card);
  beds_->setObjectName(u"directAdmissionBed"_s);
  // activated fires only when the user picks an entry, so the rebuilds in fillChoices cannot
  // change chosenBed_ through this handler.
  connect(beds_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) chosenBed_ = beds_->itemData(index).toLongLong();
  });
  form->addWidget(beds_);
  reasonLabel_ = new QLabel(card);
  applyTextStyle(reasonLabel_, TextRole::labelLarge, ColorRole::subdued);
  form->addWidget(reasonLabel_);
  reason_ = new QPlainTextEdit(card);
  reason_->setObjectName(u"directAdmissionReason"_s);
  reason_->setTabChangesFocus(true);
  // Room for three lines of text plus 24 pixels: with a line spacing of 16 the field is 3 * 16 +
  // 24 = 72 pixels high.
  reason_->setFixedHeight(3 * reason_->fontMetrics().lineSpacing() + 24);
  form->addWidget(reason_);
  form->addSpacing(8);
  admit_ = new IpdBusyButton(theme.colors.primary, false, card);
  admit_->setObjectName(u"directAdmissionSubmit"_s);
  admit_->setIcon(materialIcon(u"local_hospital", Qt::white));
  connect(admit_, &QPushButton::clicked, this, &DirectAdmissionTab::submit);
  form->addWidget(admit_);
  column->addWidget(card);
  column->addStretch(1);

  auto* scroll = new QScrollArea(this);
  scroll->setWidget(page);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  followLanguage(this, [this] { retranslate(); });
}

void DirectAdmissionTab::retranslate() {
  const QString code = currentLanguageCode();
  heading_->setText(kAdmitHeading.pick(code));
  line_->setText(kAdmitLine.pick(code));
  patientLabel_->setText(kAdmitPatient.pick(code));
  patient_->setAccessibleName(kAdmitPatient.pick(code));
  bedLabel_->setText(kAdmitBed.pick(code));
  beds_->setAccessibleName(kAdmitBed.pick(code));
  beds_->setPlaceholderText(kAdmitBed.pick(code));
  reasonLabel_->setText(kAdmitReason.pick(code));
  reason_->setAccessibleName(kAdmitReason.pick(code));
  admit_->setLabel(kAdmitButton.pick(code));
  // Rebuilds the bed entries as well, after the new placeholder is in place.
  render(board_.state());
}

// Both steps read board_.state() themselves, so a call from retranslate and a call on a new state
// give the same result.
void DirectAdmissionTab::render(const IpdBoardState& /*state*/) {
  fillChoices();
  refreshButton();
}

void DirectAdmissionTab::refreshButton() {
  admit_->setBusy(board_.state().isLoading || admitting_);
}

// Clears and refills the combo box, then restores the selection from chosenBed_. With free beds 3
// and 7 and bed 12 chosen, the entries become 3, 7, 12 and index 2 is selected; with no choice the
// index is -1.
void DirectAdmissionTab::fillChoices() {
  const std::vector<Bed>& all = board_.state().beds;
  // Clearing and filling move the current index several times; the blocker keeps these passing
  // values from listeners of the combo box.
  const QSignalBlocker blocker(beds_);
  beds_->clear();
  bool offered = false;
  for (const Bed& bed : availableBeds(all)) {
    beds_->addItem(bedChoiceLabel(bed), bed.id);
    offered = offered || (chosenBed_ && bed.id == *chosenBed_);
  }
  if (chosenBed_ && !offered) {
    // Chosen before a reload took it out of the free beds: still the choice.
    QString label = u"Bed #"_s + QString::number(*chosenBed_);
    // The number is the fallback label; a bed the board still lists, though not as free, gets its
    // usual label.
    for (const Bed& bed : all)
      if (bed.id == *chosenBed_) label = bedChoiceLabel(bed);
    beds_->addItem(label, *chosenBed_);
  }
  beds_->setCurrentIndex(chosenBed_ ? beds_->findData(*chosenBed_) : -1);
}

// The bed need not be among the free ones: fillChoices adds an entry for it if the board does not
// offer it.
void DirectAdmissionTab::chooseBed(qint64 bedId) {
  chosenBed_ = bedId;
  fillChoices();
}

// The choice is reset before the refill, otherwise fillChoices would select the old bed again.
void DirectAdmissionTab::clearForm() {
  patient_->clear();
  reason_->clear();
  chosenBed_.reset();
  fillChoices();
}

void DirectAdmissionTab::submit() {
  if (admitting_) return;
  const QString patientId = patient_->text().trimmed();
  // An id of spaces is empty after trimming and counts as missing. This test also guards the
  // dereference of chosenBed_ below.
  if (patientId.isEmpty() || !chosenBed_) {
    showErrorMessage(this, missingText(), kMessageDuration);
    return;
  }
  fireAndForget(runAdmission(patientId, *chosenBed_, reason_->toPlainText()));
}

// The parameters are taken by value because the coroutine outlives the call in submit: its frame
// holds its own copies, and edits to the form during the wait do not alter what is sent.
QCoro::Task<> DirectAdmissionTab::runAdmission(QString patientId, qint64 bedId, QString reason) {
  QPointer<DirectAdmissionTab> self(this);
  QPointer<IpdNotifier> board(&board_);
  // Set before the first wait, so that a second submit returns at once while this one runs.
  admitting_ = true;
  refreshButton();
  bool wentThrough = false;
  std::exception_ptr failure;
  try {
    wentThrough = co_await board->admitPatient(std::move(patientId), bedId, std::move(reason));
  } catch (...) {
    failure = std::current_exception();
  }
  // Tab or board may have been destroyed during the wait; no member may be touched before this
  // test.
  if (!self || !board) co_return;
  admitting_ = false;
  refreshButton();
  if (failure) {
    showErrorMessage(this, netErrorMessage(failure, isArabicUi()), kMessageDuration);
    co_return;
  }
  showBoardMessages(this, *board);
  if (!wentThrough) co_return;  // the form stays as typed
  clearForm();
  Q_EMIT admitted();
}

}  // namespace hc
