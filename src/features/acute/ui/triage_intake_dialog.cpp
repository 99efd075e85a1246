/*
 * Collects a new emergency case in a form and hands it to the triage notifier as one intake. A
 * click on the commit button goes on only if validate() refuses nothing; runSubmit() then reads
 * the entries, waits for the notifier and closes the sheet if the case was accepted. The dialog's
 * own running_ flag and the notifier's isSubmitting together lock the button and stop a second
 * submission. Each checked field keeps its refusal in both languages, so a language change can
 * rewrite the visible errors without checking again.
 */
#include "features/acute/ui/triage_intake_dialog.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/typed_entry.h"
#include "core/vital_ranges.h"
#include "features/acute/state/er_triage_notifier.h"
#include "features/acute/ui/er_ui_parts.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kIntakeRed(0xD6, 0x3B, 0x3B);

const Bilingual kIntakeTitle{u"فرز طوارئ وحساب الخطورة CDS"_s, u"Manchester ER Triage Intake"_s};
const Bilingual kIntakeName{u"الاسم الكامل *"_s, u"Full Name *"_s};
const Bilingual kIntakePhone{u"رقم الهاتف"_s, u"Phone"_s};
const Bilingual kIntakeAge{u"العمر"_s, u"Age"_s};
const Bilingual kIntakeGender{u"الجنس"_s, u"Gender"_s};
const Bilingual kIntakeMale{u"ذكر"_s, u"Male"_s};
const Bilingual kIntakeFemale{u"أنثى"_s, u"Female"_s};
const Bilingual kIntakeComplaint{u"الشكوى الرئيسية وآلية الإصابة *"_s,
                                 u"Chief Complaint & Trauma Mechanism *"_s};
const Bilingual kIntakeCommit{u"اعتماد الفرز والتسجيل الفوري"_s, u"COMMIT TRIAGE CDS"_s};
const Bilingual kIntakeRequired{u"مطلوب"_s, u"Required"_s};

// Hidden until validate() finds something to refuse. A hidden widget takes no height in a layout,
// so the form grows only when there is an error to show.
QLabel* intakeErrorLabel(QWidget* parent) {
  auto* error = new QLabel(parent);
  error->setFont(interfaceFont(12));
  setTextColor(error, kIntakeRed);
  error->hide();
  return error;
}

}  // namespace

TriageIntakeDialog::TriageIntakeDialog(ErTriageNotifier& notifier, QWidget* parent)
    : QWidget(parent), notifier_(&notifier) {
  setObjectName(u"triageIntakeDialog"_s);
  // With a translucent background the form has no surface but the card that paintEvent() draws.
  setAttribute(Qt::WA_TranslucentBackground);
  const Theme& theme = currentTheme();

  QVBoxLayout* column = erScrollingSheetColumn(this);
  column->setContentsMargins(24, 0, 24, 24);
  column->setSpacing(12);

  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  auto* bolt = new QLabel(this);
  bolt->setPixmap(materialIconPixmap(u"bolt", kIntakeRed, 28, devicePixelRatioF()));
  header->addWidget(bolt);
  title_ = new QLabel(this);
  title_->setObjectName(u"triageIntakeTitle"_s);
  title_->setWordWrap(true);
  applyTextStyle(title_, TextRole::titleLarge);
  header->addWidget(title_, 1);
  auto* close = new QToolButton(this);
  close->setObjectName(u"triageIntakeClose"_s);
  close->setAutoRaise(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setIcon(materialIcon(u"close", theme.colors.subdued));
  close->setIconSize(QSize(22, 22));
  connect(close, &QToolButton::clicked, this, [this] { BottomSheet::dismissOf(this); });
  header->addWidget(close);
  column->addLayout(header);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(4);
  // Each form row takes three grid rows: label, entry, error. Form row 2 thus fills grid rows 6, 7
  // and 8. The grid is six columns wide, so a span of 2 is a third of the width and a span of 6 is
  // all of it.
  const auto place = [grid](const Field& field, int row, int col, int span = 1) {
    grid->addWidget(field.label, row * 3, col, 1, span);
    grid->addWidget(field.edit, row * 3 + 1, col, 1, span);
    grid->addWidget(field.error, row * 3 + 2, col, 1, span);
  };
  name_ = addField(u"triageName"_s, {}, this);
  place(name_, 0, 0, 6);
  phone_ = addField(u"triagePhone"_s, {}, this);
  phone_.edit->setLayoutDirection(Qt::LeftToRight);
  phone_.edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  place(phone_, 1, 0, 2);
  age_ = addField(u"triageAge"_s, {}, this);
  place(age_, 1, 2, 2);
  genderLabel_ = new QLabel(this);
  applyTextStyle(genderLabel_, TextRole::labelLarge, ColorRole::subdued);
  gender_ = new QComboBox(this);
  gender_->setObjectName(u"triageGender"_s);
  // The texts stay empty until retranslate() sets them by index, so the order of these two items
  // must match it. The data "M" or "F" is what gets sent, whatever the language.
  gender_->addItem(QString(), u"M"_s);
  gender_->addItem(QString(), u"F"_s);
  gender_->setCurrentIndex(0);
  // Gender has no Field and no error label, so it is placed by hand: grid rows 3 and 4 are the
  // label and entry rows of form row 1, beside phone and age.
  grid->addWidget(genderLabel_, 3, 4, 1, 2);
  grid->addWidget(gender_, 4, 4, 1, 2);
  // The vital signs start empty, the usual readings shown as placeholders:
  // a sign that was not taken is not sent and takes no part in the acuity.
  spo2_ = addField(u"triageSpo2"_s, u"98"_s, this);
  place(spo2_, 2, 0, 2);
  heartRate_ = addField(u"triageHeartRate"_s, u"80"_s, this);
  place(heartRate_, 2, 2, 2);
  temperature_ = addField(u"triageTemperature"_s, u"37.0"_s, this);
  place(temperature_, 2, 4, 2);
  bloodPressure_ = addField(u"triageBloodPressure"_s, u"120/80"_s, this);
  bloodPressure_.edit->setLayoutDirection(Qt::LeftToRight);
  place(bloodPressure_, 3, 0, 2);
  respiratoryRate_ = addField(u"triageRespiratoryRate"_s, u"16"_s, this);
  place(respiratoryRate_, 3, 2, 2);
  gcs_ = addField(u"triageGcs"_s, u"15"_s, this);
  place(gcs_, 3, 4, 2);
  // Blood pressure is not in this list: its entry holds a slash, which the number hint does not
  // provide for.
  for (const Field* numeric : {&spo2_, &heartRate_, &temperature_, &respiratoryRate_, &gcs_}) {
    numeric->edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    numeric->edit->setLayoutDirection(Qt::LeftToRight);
  }
  column->addLayout(grid);

  complaintLabel_ = new QLabel(this);
  applyTextStyle(complaintLabel_, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(complaintLabel_);
  complaint_ = new QPlainTextEdit(this);
  complaint_->setObjectName(u"triageComplaint"_s);
  // Without this, Tab would insert a tab character instead of moving on to the commit button.
  complaint_->setTabChangesFocus(true);
  // Room for three lines plus 24 px: with a line spacing of 16 px that makes 72 px.
  complaint_->setFixedHeight(3 * complaint_->fontMetrics().lineSpacing() + 24);
  column->addWidget(complaint_);
  complaintError_ = intakeErrorLabel(this);
  complaintError_->setObjectName(u"triageComplaintError"_s);
  column->addWidget(complaintError_);

  column->addSpacing(6);
  commit_ = new ErBusyButton(kIntakeRed, {}, 50, this);
  commit_->setObjectName(u"triageCommit"_s);
  connect(commit_, &QPushButton::clicked, this, &TriageIntakeDialog::submitTriageIntake);
  column->addWidget(commit_);

  // The notifier's isSubmitting can change without a click in this dialog, so the button follows
  // the notifier's state as well.
  connect(&notifier, &ErTriageNotifier::stateChanged, this, &TriageIntakeDialog::refreshCommit);
  // Set up after all the widgets exist, because retranslate() writes to nearly every one of them.
  followLanguage(this, [this] { retranslate(); });
  refreshCommit();
}

// Makes the three widgets of a field but puts them in no layout; place() does that. The entry
// takes the object name itself and the others derive from it: "triageAge" gives "triageAgeLabel"
// and "triageAgeError". The Field holds plain pointers and can be copied, as the parent owns the
// widgets.
TriageIntakeDialog::Field TriageIntakeDialog::addField(const QString& objectName,
                                                       const QString& placeholder,
                                                       QWidget* parent) {
  Field field;
  field.label = new QLabel(parent);
  field.label->setObjectName(objectName + u"Label"_s);
  applyTextStyle(field.label, TextRole::labelLarge, ColorRole::subdued);
  field.edit = new QLineEdit(parent);
  field.edit->setObjectName(objectName);
  field.edit->setPlaceholderText(placeholder);
  field.error = intakeErrorLabel(parent);
  field.error->setObjectName(objectName + u"Error"_s);
  field.error->setWordWrap(true);
  return field;
}

void TriageIntakeDialog::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(kIntakeTitle.pick(code));
  name_.label->setText(kIntakeName.pick(code));
  phone_.label->setText(kIntakePhone.pick(code));
  age_.label->setText(kIntakeAge.pick(code));
  genderLabel_->setText(kIntakeGender.pick(code));
  gender_->setItemText(0, kIntakeMale.pick(code));
  gender_->setItemText(1, kIntakeFemale.pick(code));
  spo2_.label->setText(u"SpO2 (%)"_s);
  heartRate_.label->setText(u"HR (BPM)"_s);
  static const Bilingual temperature{u"الحرارة (°C)"_s, u"Temp (°C)"_s};
  static const Bilingual bloodPressure{u"الضغط BP (مثال 120/80)"_s, u"BP (e.g. 120/80)"_s};
  static const Bilingual respiratoryRate{u"معدل التنفس (RPM)"_s, u"Resp Rate (RPM)"_s};
  temperature_.label->setText(temperature.pick(code));
  bloodPressure_.label->setText(bloodPressure.pick(code));
  respiratoryRate_.label->setText(respiratoryRate.pick(code));
  gcs_.label->setText(u"GCS (3-15)"_s);
  complaintLabel_->setText(kIntakeComplaint.pick(code));
  // Picks the language again from the stored refusals. Visibility is left alone, so an error on
  // screen changes language and a hidden one stays hidden.
  for (Field* field : fields()) field->error->setText(field->refusal.pick(code));
  complaintError_->setText(kIntakeRequired.pick(code));
  commit_->setLabel(kIntakeCommit.pick(code));
}

void TriageIntakeDialog::paintEvent(QPaintEvent* /*event*/) {
  paintErSheetCard(this);
}

// running_ covers this dialog's own request and isSubmitting one that the notifier has under way.
// Without a notifier only running_ counts.
void TriageIntakeDialog::refreshCommit() {
  const bool busy = running_ || (notifier_ && notifier_->state().isSubmitting);
  commit_->setBusy(busy);
  commit_->setEnabled(!busy);
}

// The order is that of the form, from top to bottom, and validate() relies on it to find the first
// refused entry. Age is not listed, as it has no check and is sent as typed, apart from trimming.
std::array<TriageIntakeDialog::Field*, 8> TriageIntakeDialog::fields() {
  return {&name_,          &phone_,           &spo2_, &heartRate_, &temperature_,
          &bloodPressure_, &respiratoryRate_, &gcs_};
}

// Checks everything before returning, so all errors appear at once instead of one for each click.
// It also stores the refusals that retranslate() reads later.
bool TriageIntakeDialog::validate() {
  const auto vital = [](VitalSign sign, const Field& field) {
    return readVitalEntry(sign, field.edit->text()).message;
  };
  name_.refusal = isBlankEntry(name_.edit->text()) ? kIntakeRequired : Bilingual{};
  const QString phone = phone_.edit->text();
  // The phone is optional: a blank entry passes, and only a filled one has to look like a phone
  // number.
  phone_.refusal =
      isBlankEntry(phone) || isPhoneEntry(phone) ? Bilingual{} : entry_texts::phoneInvalid;
  spo2_.refusal = vital(VitalSign::spo2, spo2_);
  heartRate_.refusal = vital(VitalSign::heartRate, heartRate_);
  temperature_.refusal = vital(VitalSign::temperature, temperature_);
  bloodPressure_.refusal = readBloodPressureEntry(bloodPressure_.edit->text()).message;
  respiratoryRate_.refusal = vital(VitalSign::respiratoryRate, respiratoryRate_);
  gcs_.refusal = vital(VitalSign::gcs, gcs_);
  const bool complaintMissing = complaint_->toPlainText().trimmed().isEmpty();
  complaintError_->setVisible(complaintMissing);

  const QString code = currentLanguageCode();
  QWidget* first = nullptr;
  for (Field* field : fields()) {
    // An empty English text means "accepted", so each refusal must have an English text or it
    // would pass unnoticed.
    const bool refused = !field->refusal.en.isEmpty();
    field->error->setText(field->refusal.pick(code));
    field->error->setVisible(refused);
    // Focus goes to the topmost refused entry: with a blank name and an SpO2 out of range, it goes
    // to the name.
    if (refused && !first) first = field->edit;
  }
  // The complaint stands below all the fields, so it gets the focus only when none of them was
  // refused.
  if (!first && complaintMissing) first = complaint_;
  if (first) first->setFocus();
  // Each refusal sets `first`, the missing complaint included, so a null pointer here means that
  // the whole form passed.
  return !first;
}

void TriageIntakeDialog::submitTriageIntake() {
  // Tested again although the button is disabled while busy, as this slot does not depend on the
  // button's state. The null test must come before the state is read.
  if (running_ || !notifier_ || notifier_->state().isSubmitting) return;
  if (!validate()) return;
  fireAndForget(runSubmit());
}

// Copies all the entries before the wait, so edits made while the request runs do not change what
// is sent.
QCoro::Task<> TriageIntakeDialog::runSubmit() {
  QPointer<TriageIntakeDialog> self(this);
  TriageIntake intake;
  intake.chiefComplaint = complaint_->toPlainText().trimmed();
  intake.age = age_.edit->text().trimmed();
  intake.name = name_.edit->text().trimmed();
  intake.phone = phone_.edit->text().trimmed();
  // Read after validate(): every sign is empty (none) or inside its range.
  const auto whole = [](VitalSign sign, const Field& field) -> std::optional<int> {
    // An empty entry becomes nullopt, not 0: a heart rate left blank must not be taken for a pulse
    // of 0.
    const std::optional<qint64> value = readVitalEntry(sign, field.edit->text()).whole();
    if (!value) return std::nullopt;
    return static_cast<int>(*value);
  };
  intake.bloodPressure = readBloodPressureEntry(bloodPressure_.edit->text()).text;
  intake.heartRate = whole(VitalSign::heartRate, heartRate_);
  intake.respiratoryRate = whole(VitalSign::respiratoryRate, respiratoryRate_);
  intake.spo2 = whole(VitalSign::spo2, spo2_);
  intake.temperature = readVitalEntry(VitalSign::temperature, temperature_.edit->text()).real();
  intake.gender = gender_->currentData().toString();
  intake.gcsScore = whole(VitalSign::gcs, gcs_);
  // Set before the wait, so the button locks at once and does not depend on when the notifier
  // reports that it is submitting.
  running_ = true;
  refreshCommit();
  QPointer<ErTriageNotifier> notifier = notifier_;
  const bool accepted = co_await notifier->calculateAndSubmitTriage(std::move(intake));
  // The dialog may have been deleted during the wait. No member may be touched before this test.
  if (!self) co_return;
  running_ = false;
  refreshCommit();
  // Emitted before the sheet closes, and for a rejected case too. After a rejection the form stays
  // open with its entries and the button is free for another try.
  Q_EMIT submitFinished(accepted);
  // The test lets the dialog also work outside a BottomSheet, where there is nothing to close. The
  // `true` is passed along only for an accepted case.
  if (accepted && BottomSheet::of(this)) BottomSheet::closeWith(this, true);
}

// The dialog is made without a parent, so the caller must take ownership of it. The arguments are
// not used, as the form always starts blank.
QWidget* buildTriageIntakeDialog(const DialogArguments& /*arguments*/) {
  return new TriageIntakeDialog(erTriageProvider());
}

}  // namespace hc
