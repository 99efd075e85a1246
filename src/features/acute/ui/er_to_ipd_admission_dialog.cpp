#include "features/acute/ui/er_to_ipd_admission_dialog.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/acute/state/er_triage_notifier.h"
#include "features/acute/ui/er_ui_parts.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kTransferBlue(0x00, 0x88, 0xFE);
const QColor kAlertRed(0xD6, 0x3B, 0x3B);
const QColor kAlertFill(0xFF, 0xEC, 0xEC);

const Bilingual kTransferTitle{u"تحويل المريض من الطوارئ إلى التنويم"_s,
                               u"Direct ER to IPD Bed Admission"_s};
const Bilingual kTransferPatient{u"المريض: "_s, u"Patient: "_s};
const Bilingual kTransferBed{u"اختر السرير الشاغر *"_s, u"Select Target Inpatient Bed *"_s};
const Bilingual kTransferNoBed{u"تنبيه: لا توجد أسرة شاغرة في المستشفى حالياً!"_s,
                               u"Critical Alert: Zero beds available across all hospital wards."_s};
const Bilingual kTransferNoCase{
    u"لا توجد حالة طوارئ محددة هنا. افتح لوحة الطوارئ وحوّل الحالة من بطاقتها."_s,
    u"No emergency case is selected here. Open the ER board and admit the case from its card."_s};
const Bilingual kTransferDiagnosis{u"تشخيص وسبب التنويم من الطوارئ"_s,
                                   u"Admitting Diagnosis & Clinical Indication"_s};
const Bilingual kTransferConfirm{u"حجز السرير وتأكيد التنويم الفوري"_s,
                                 u"CONFIRM BED TRANSFER & ADMIT"_s};
const Bilingual kTransferChooseBed{u"الرجاء اختيار سرير شاغر في الأجنحة."_s,
                                   u"Please select an available ward bed."_s};

// A red alert box: a warning icon and a text.
QWidget* transferAlert(const QString& objectName, QLabel** text, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(objectName);
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(u"#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }"_s.arg(
      objectName, kAlertFill.name(), kAlertRed.name()));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(14, 12, 14, 12);
  row->setSpacing(10);
  auto* icon = new QLabel(box);
  icon->setPixmap(materialIconPixmap(u"warning", kAlertRed, 22, box->devicePixelRatioF()));
  row->addWidget(icon, 0, Qt::AlignTop);
  *text = new QLabel(box);
  (*text)->setWordWrap(true);
  (*text)->setFont(interfaceFont(14, QFont::DemiBold));
  setTextColor(*text, kAlertRed);
  row->addWidget(*text, 1);
  return box;
}

// "<ward> — Bed <number> (<floor>)" in the language of `arabic`, each name
// kept in its own direction.
QString transferBedLabel(const Bed& bed, bool arabic) {
  static const Bilingual line{u"%1 — سرير %2 (%3)"_s, u"%1 — Bed %2 (%3)"_s};
  static const Bilingual anyFloor{u"الطابق"_s, u"Floor"_s};
  const Json floorValue = bed.fieldByKey("floor");
  QString floor = floorValue.is_null() ? QString() : textFormQ(floorValue).trimmed();
  if (floor.isEmpty()) floor = anyFloor.pick(arabic);
  return line.pick(arabic).arg(isolated(textFormQ(bed.fieldByKey("ward_name"))),
                               isolated(textFormQ(bed.fieldByKey("bed_number"))), isolated(floor));
}

}  // namespace

ErToIpdAdmissionDialog::ErToIpdAdmissionDialog(Dependencies deps, qint64 erCaseId,
                                               const QString& patientName,
                                               const QString& chiefComplaint, QWidget* parent)
    : QWidget(parent), deps_(deps), erCaseId_(erCaseId), patientName_(patientName) {
  setObjectName(u"erAdmissionDialog"_s);
  setAttribute(Qt::WA_TranslucentBackground);
  const Theme& theme = currentTheme();
  QVBoxLayout* column = erScrollingSheetColumn(this);
  column->setContentsMargins(24, 0, 24, 24);
  column->setSpacing(12);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  auto* icon = new QLabel(this);
  icon->setPixmap(materialIconPixmap(u"move_down", kTransferBlue, 30, devicePixelRatioF()));
  header->addWidget(icon, 0, Qt::AlignTop);
  header->addLayout(erSheetHeading(this, u"erAdmission"_s, &title_, &patient_), 1);
  header->addWidget(erSheetCloseButton(this, u"erAdmissionClose"_s), 0, Qt::AlignTop);
  column->addLayout(header);

  noCaseAlert_ = transferAlert(u"erAdmissionNoCase"_s, &noCaseText_, this);
  column->addWidget(noCaseAlert_);

  bedSection_ = new QWidget(this);
  auto* bedColumn = new QVBoxLayout(bedSection_);
  bedColumn->setContentsMargins(0, 0, 0, 0);
  bedColumn->setSpacing(6);
  auto* bedRow = new QHBoxLayout;
  bedRow->setSpacing(6);
  auto* bedIcon = new QLabel(bedSection_);
  bedIcon->setPixmap(materialIconPixmap(u"bed", theme.colors.primary, 20, devicePixelRatioF()));
  bedRow->addWidget(bedIcon);
  bedLabel_ = new QLabel(bedSection_);
  applyTextStyle(bedLabel_, TextRole::labelLarge, ColorRole::subdued);
  bedRow->addWidget(bedLabel_, 1);
  bedColumn->addLayout(bedRow);
  bedField_ = new QComboBox(bedSection_);
  bedField_->setObjectName(u"erAdmissionBed"_s);
  connect(bedField_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) selectedBedId_ = bedField_->itemData(index).toLongLong();
  });
  bedColumn->addWidget(bedField_);
  column->addWidget(bedSection_);

  noBedAlert_ = transferAlert(u"erAdmissionNoBed"_s, &noBedText_, this);
  column->addWidget(noBedAlert_);

  diagnosisLabel_ = new QLabel(this);
  applyTextStyle(diagnosisLabel_, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(diagnosisLabel_);
  static const Bilingual transferPrefix{u"[تحويل من الطوارئ]: "_s, u"[ER Transfer]: "_s};
  diagnosis_ = new QPlainTextEdit(transferPrefix.pick(isArabicUi()) + chiefComplaint, this);
  diagnosis_->setObjectName(u"erAdmissionDiagnosis"_s);
  diagnosis_->setTabChangesFocus(true);
  diagnosis_->setFixedHeight(3 * diagnosis_->fontMetrics().lineSpacing() + 24);
  column->addWidget(diagnosis_);

  column->addSpacing(6);
  confirm_ = new ErBusyButton(kTransferBlue, u"check_circle"_s, 50, this);
  confirm_->setObjectName(u"erAdmissionConfirm"_s);
  connect(confirm_, &QPushButton::clicked, this, &ErToIpdAdmissionDialog::submitErAdmission);
  column->addWidget(confirm_);

  connect(&deps_.board, &IpdNotifier::stateChanged, this, [this] {
    refreshBeds();
    refreshConfirm();
  });
  followLanguage(this, [this] { retranslate(); });
  refreshBeds();
  refreshConfirm();
  if (hasCase()) {
    runAfterFirstFrame(this, [this] { fireAndForget(deps_.board.loadHospitalStats()); });
  }
}

void ErToIpdAdmissionDialog::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(kTransferTitle.pick(code));
  patient_->setText(kTransferPatient.pick(code) + isolated(patientName_));
  bedLabel_->setText(kTransferBed.pick(code));
  bedField_->setPlaceholderText(kTransferBed.pick(code));
  noBedText_->setText(kTransferNoBed.pick(code));
  noCaseText_->setText(kTransferNoCase.pick(code));
  diagnosisLabel_->setText(kTransferDiagnosis.pick(code));
  confirm_->setLabel(kTransferConfirm.pick(code));
  refreshBeds();
}

void ErToIpdAdmissionDialog::paintEvent(QPaintEvent* /*event*/) {
  paintErSheetCard(this);
}

void ErToIpdAdmissionDialog::refreshBeds() {
  const QSignalBlocker blocker(bedField_);
  bedField_->clear();
  int selectedIndex = -1;
  for (const Bed& bed : deps_.board.state().beds) {
    if (bed.fieldByKey("status") != Json("available")) continue;
    const qint64 id = bed.fieldByKey("id").get<qint64>();
    if (selectedBedId_ == id) selectedIndex = bedField_->count();
    bedField_->addItem(transferBedLabel(bed, isArabicUi()), QVariant::fromValue(id));
  }
  // A chosen bed that is no longer free is dropped.
  if (selectedIndex < 0) selectedBedId_.reset();
  bedField_->setCurrentIndex(selectedIndex);
  availableBeds_ = bedField_->count();
  noCaseAlert_->setVisible(!hasCase());
  bedSection_->setVisible(hasCase() && availableBeds_ > 0);
  noBedAlert_->setVisible(hasCase() && availableBeds_ == 0);
}

void ErToIpdAdmissionDialog::refreshConfirm() {
  confirm_->setBusy(submitting_);
  confirm_->setEnabled(hasCase() && !submitting_ && availableBeds_ > 0);
}

bool ErToIpdAdmissionDialog::stillShown() const {
  const BottomSheet* sheet = BottomSheet::of(const_cast<ErToIpdAdmissionDialog*>(this));
  return !sheet || sheet->isOpen();
}

void ErToIpdAdmissionDialog::submitErAdmission() {
  if (submitting_ || !hasCase() || availableBeds_ == 0) return;
  if (!selectedBedId_) {
    showErrorMessage(this, kTransferChooseBed.pick(currentLanguageCode()));
    return;
  }
  fireAndForget(runSubmit());
}

QCoro::Task<> ErToIpdAdmissionDialog::runSubmit() {
  QPointer<ErToIpdAdmissionDialog> self(this);
  const qint64 bedId = *selectedBedId_;
  const QString diagnosis = diagnosis_->toPlainText().trimmed();
  submitting_ = true;
  refreshConfirm();
  ErTriageNotifier& emergency = deps_.emergency;
  IpdNotifier& board = deps_.board;
  const bool admitted = co_await emergency.admitPatientToIPD(diagnosis, bedId, erCaseId_);
  if (!self || !stillShown()) co_return;
  submitting_ = false;
  refreshConfirm();
  Q_EMIT submitFinished(admitted);
  if (!admitted) co_return;
  fireAndForget(board.loadHospitalStats());
  if (BottomSheet::of(this)) BottomSheet::closeWith(this, true);
}

QWidget* buildErToIpdAdmissionDialog(const DialogArguments& arguments) {
  return new ErToIpdAdmissionDialog(
      {.emergency = erTriageProvider(), .board = ipdProvider()}, arguments.integer(u"erCaseId"_s),
      arguments.text(u"patientName"_s), arguments.text(u"chiefComplaint"_s));
}

}  // namespace hc
