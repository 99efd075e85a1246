/*
 * Shows a short form that registers a new patient and, if the box is ticked, books a visit for the
 * same day. The constructor builds the fields, validate() and patientMap() read them, and
 * quickAddPatientSubmit() runs the sequence: register, pause, search, book, report. The sequence
 * is a coroutine that may outlive the sheet, so it collects its input before the first wait and
 * afterwards checks guarded pointers. The submitting_ flag keeps a second run from starting
 * meanwhile.
 */
#include "features/reception/ui/quick_add_patient_dialog.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/clock.h"
#include "core/i18n/locale_notifier.h"
#include "core/offline/write_report.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "features/reception/data/patient_phone.h"
#include "features/reception/state/reception_notifier.h"
#include "features/reception/state/reception_provider.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QColor kQuickAddBlue(0x00, 0x88, 0xFE);
// Used twice: shown beside the phone field, and handed to patientPhone() when the number is split.
const QString kQuickAddDialCode = u"+967"_s;

struct QuickAddTexts {
  Bilingual title{u"تسجيل مريض جديد بالعيادة"_s, u"Quick Add Patient"_s};
  Bilingual name{u"اسم المريض الكامل *"_s, u"Patient Full Name *"_s};
  Bilingual phone{u"رقم الهاتف *"_s, u"Phone Number *"_s};
  Bilingual gender{u"الجنس"_s, u"Gender"_s};
  Bilingual male{u"ذكر"_s, u"Male"_s};
  Bilingual female{u"أنثى"_s, u"Female"_s};
  Bilingual age{u"العمر"_s, u"Age"_s};
  Bilingual complaint{u"الشكوى الرئيسية (اختياري)"_s, u"Chief Complaint (Optional)"_s};
  Bilingual autoQueue{u"إدراج تلقائي في طابور اليوم"_s, u"Auto-Queue for Today Visit"_s};
  Bilingual autoQueueLine{u"ينشئ زيارة معتمدة بجدول العيادة لليوم فوراً"_s,
                          u"Creates an active booking on today's schedule"_s};
  Bilingual submit{u"تسجيل المريض وجدولة الزيارة"_s, u"REGISTER & QUEUE PATIENT"_s};
  Bilingual generalVisit{u"معاينة بالعيادة"_s, u"General OPD Visit"_s};
  Bilingual done{u"✅ تمت إضافة المريض وإدراجه بالطابور بنجاح!"_s,
                 u"✅ Patient registered & queued successfully!"_s};
  // Arabic in both languages.
  QString required = u"هذا الحقل مطلوب"_s;
};

// Built on the first call and kept until the program ends, so a reference to it stays valid across
// the waits of the submit coroutine.
const QuickAddTexts& quickAddTexts() {
  static const QuickAddTexts texts;
  return texts;
}

QLabel* quickAddLabel(const QString& objectName, const QString& text, QWidget* parent,
                      TextRole role = TextRole::labelLarge,
                      ColorRole colour = ColorRole::onSurface) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  applyTextStyle(label, role, colour);
  label->setWordWrap(true);
  return label;
}

// The visible caption is a separate label, so the field carries the same text as its accessible
// name for screen readers.
QLineEdit* quickAddField(const QString& objectName, const QString& label, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(objectName);
  field->setAccessibleName(label);
  field->setMinimumHeight(42);
  return field;
}

}  // namespace

QuickAddPatientDialog::QuickAddPatientDialog(Dependencies deps, QWidget* parent)
    : SheetCard(isArabicUi(), parent), deps_(deps) {
  setObjectName(u"quickAddPatientDialog"_s);
  const QuickAddTexts& t = quickAddTexts();
  const bool arabic = isArabic();
  const Theme& theme = currentTheme();
  QVBoxLayout* column =
      buildCard({u"person_add"_s, kQuickAddBlue, t.title.pick(arabic), QString()});

  column->addWidget(quickAddLabel(u"quickAddNameLabel"_s, t.name.pick(arabic), this));
  name_ = quickAddField(u"quickAddName"_s, t.name.pick(arabic), this);
  column->addWidget(name_);
  nameError_ = quickAddLabel(u"quickAddNameError"_s, t.required, this, TextRole::bodySmall,
                             ColorRole::error);
  // Both error lines start hidden; validate() is what shows or hides them.
  nameError_->hide();
  column->addWidget(nameError_);

  column->addWidget(quickAddLabel(u"quickAddPhoneLabel"_s, t.phone.pick(arabic), this));
  auto* phoneRow = new QHBoxLayout;
  phoneRow->setSpacing(8);
  // Left to right whatever the language: "🇾🇪 +967".
  auto* code = new QLabel(u"\u200E🇾🇪 "_s + kQuickAddDialCode, this);
  code->setObjectName(u"quickAddDialCode"_s);
  code->setLayoutDirection(Qt::LeftToRight);
  code->setMinimumHeight(42);
  code->setAlignment(Qt::AlignCenter);
  code->setStyleSheet(
      u"#quickAddDialCode { border: 1px solid %1; border-radius: 10px;"
      u" padding: 4px 10px; }"_s.arg(theme.colors.outline.name()));
  phoneRow->addWidget(code);
  phone_ = quickAddField(u"quickAddPhone"_s, t.phone.pick(arabic), this);
  // The hint only picks a suitable on-screen keyboard; it does not filter what is typed.
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  phoneRow->addWidget(phone_, 1);
  column->addLayout(phoneRow);
  phoneError_ = quickAddLabel(u"quickAddPhoneError"_s, t.required, this, TextRole::bodySmall,
                              ColorRole::error);
  phoneError_->hide();
  column->addWidget(phoneError_);

  auto* pair = new QGridLayout;
  pair->setHorizontalSpacing(12);
  pair->setVerticalSpacing(6);
  pair->addWidget(quickAddLabel(u"quickAddGenderLabel"_s, t.gender.pick(arabic), this), 0, 0);
  gender_ = new QComboBox(this);
  gender_->setObjectName(u"quickAddGender"_s);
  gender_->setAccessibleName(t.gender.pick(arabic));
  gender_->setMinimumHeight(42);
  // The stored values "M" and "F" are what patientMap() sends, so the request does not depend on
  // the display language. A combo box selects its first item by itself, so there is always a
  // value.
  gender_->addItem(t.male.pick(arabic), u"M"_s);
  gender_->addItem(t.female.pick(arabic), u"F"_s);
  pair->addWidget(gender_, 1, 0);
  pair->addWidget(quickAddLabel(u"quickAddAgeLabel"_s, t.age.pick(arabic), this), 0, 1);
  age_ = quickAddField(u"quickAddAge"_s, t.age.pick(arabic), this);
  age_->setInputMethodHints(Qt::ImhDigitsOnly);
  pair->addWidget(age_, 1, 1);
  pair->setColumnStretch(0, 1);
  pair->setColumnStretch(1, 1);
  column->addLayout(pair);

  column->addWidget(quickAddLabel(u"quickAddComplaintLabel"_s, t.complaint.pick(arabic), this));
  complaint_ = new QPlainTextEdit(this);
  complaint_->setObjectName(u"quickAddComplaint"_s);
  complaint_->setAccessibleName(t.complaint.pick(arabic));
  // Tab moves on to the next control instead of typing a tab into the text.
  complaint_->setTabChangesFocus(true);
  // Room for two lines plus 24 px for frame and margins: a line spacing of 20 gives 64.
  complaint_->setFixedHeight(complaint_->fontMetrics().lineSpacing() * 2 + 24);
  column->addWidget(complaint_);

  auto* queueRow = new QHBoxLayout;
  auto* queueTexts = new QVBoxLayout;
  queueTexts->setSpacing(2);
  queueTexts->addWidget(quickAddLabel(u"quickAddAutoQueueLabel"_s, t.autoQueue.pick(arabic), this,
                                      TextRole::titleSmall));
  queueTexts->addWidget(quickAddLabel(u"quickAddAutoQueueLine"_s, t.autoQueueLine.pick(arabic),
                                      this, TextRole::bodySmall, ColorRole::subdued));
  queueRow->addLayout(queueTexts, 1);
  autoQueue_ = new QCheckBox(this);
  autoQueue_->setObjectName(u"quickAddAutoQueue"_s);
  autoQueue_->setAccessibleName(t.autoQueue.pick(arabic));
  // Booking today's visit is the default; clearing the box registers the patient only.
  autoQueue_->setChecked(true);
  queueRow->addWidget(autoQueue_, 0, Qt::AlignVCenter);
  column->addLayout(queueRow);

  submit_ = new SheetActionButton(u"check_circle"_s, t.submit.pick(arabic), kQuickAddBlue,
                                  Qt::white, this);
  submit_->setObjectName(u"quickAddSubmit"_s);
  // A click handler cannot await, so the coroutine is launched and left to run; it does its own
  // checks against a second click.
  connect(submit_, &QPushButton::clicked, this, [this] { fireAndForget(quickAddPatientSubmit()); });
  column->addWidget(submit_);
}

// Collects the patient's fields for the registration. The phone goes in three forms, full, code
// and number, as split by patientPhone(). Age is sent as text, so a field left blank becomes an
// empty string rather than a missing key.
Json QuickAddPatientDialog::patientMap() const {
  const PatientPhone phone = patientPhone(phone_->text(), kQuickAddDialCode);
  Json map = Json::object();
  map["full_name"] = toStd(name_->text().trimmed());
  map["phone"] = toStd(phone.full);
  map["phone_code"] = toStd(phone.code);
  map["phone_number"] = toStd(phone.number);
  map["gender"] = toStd(gender_->currentData().toString());
  map["age"] = toStd(age_->text().trimmed());
  return map;
}

// Only name and phone are required, and spaces alone count as missing. Both are checked before
// returning, so both errors can show at once, and a corrected field loses its error on the next
// try. Focus goes to the first missing field.
bool QuickAddPatientDialog::validate() {
  const bool nameMissing = name_->text().trimmed().isEmpty();
  const bool phoneMissing = phone_->text().trimmed().isEmpty();
  nameError_->setVisible(nameMissing);
  phoneError_->setVisible(phoneMissing);
  if (nameMissing) {
    name_->setFocus(Qt::OtherFocusReason);
  } else if (phoneMissing) {
    phone_->setFocus(Qt::OtherFocusReason);
  }
  return !nameMissing && !phoneMissing;
}

// Sets the flag that quickAddPatientSubmit() tests together with the button's busy look, so the
// two cannot disagree.
void QuickAddPatientDialog::setSubmitting(bool submitting) {
  submitting_ = submitting;
  submit_->setBusy(submitting);
}

// A second call while one runs, or an invalid form, returns at once without emitting
// submitFinished. After that point each way out emits it, provided the sheet still exists.
QCoro::Task<> QuickAddPatientDialog::quickAddPatientSubmit() {
  if (submitting_ || !validate()) co_return;
  setSubmitting(true);
  // The sheet can be destroyed during any co_await below. After one, members may be touched only
  // once `self` has been tested.
  QPointer<QuickAddPatientDialog> self(this);
  // A failure is told in the window even when the sheet was closed meanwhile.
  QPointer<QWidget> window = this->window();
  // What the steps after the registration need, taken now: they run on when
  // the sheet is closed meanwhile.
  QPointer<ReceptionNotifier> desk = deps_.desk ? deps_.desk : &receptionProvider().notifier();
  QPointer<DoctorDashboardNotifier> dashboard = deps_.dashboard;
  Clock& clock = deps_.clock ? *deps_.clock : appClock();
  const bool arabic = isArabic();
  // The form is read in full here, because its widgets may be gone after the first wait.
  const Json patient = patientMap();
  const QString number = textOr(patient, "phone_number");
  const bool autoQueue = autoQueue_->isChecked();
  const QString complaint = complaint_->toPlainText().trimmed();

  const WriteOutcome registered = co_await desk->registerPatient(patient);
  // Only a refusal ends the run here; any other outcome goes on to the search and the booking.
  if (registered.isRefused()) {
    if (window) showErrorMessage(window, registered.message(arabic));
    if (self) {
      setSubmitting(false);
      Q_EMIT submitFinished();
    }
    co_return;
  }
  // Takes "patient_id" from the reply and falls back to "id" when it is absent.
  const QString patientId = textOr(registered.reply, "patient_id", textOr(registered.reply, "id"));

  // Waits on the injected clock, so a substitute clock also controls this pause.
  co_await sleepFor(clock, 300ms);
  // Tested again because the notifier may have gone during the waits above. The search uses the
  // number without its dial code.
  if (desk) co_await desk->searchPatients(number);

  // Stays empty when the box was not ticked, which the check further down treats as success.
  std::optional<WriteReport> booking;
  if (autoQueue) {
    // Date and time come from one reading in local time, taken after the pause, so they agree with
    // each other even around midnight.
    const QDateTime now = clock.now().toLocalTime();
    Json visit = Json::object();
    visit["patient_id"] = toStd(patientId);
    visit["date"] = toStd(now.date().toString(u"yyyy-MM-dd"_s));
    // Seconds are dropped and written as zero: 09:05:42 becomes "09:05:00".
    visit["time"] = toStd(now.time().toString(u"HH:mm"_s) + u":00"_s);
    // A blank complaint is replaced by the general visit text in the form's language.
    visit["chief_complaint"] =
        toStd(complaint.isEmpty() ? quickAddTexts().generalVisit.pick(arabic) : complaint);
    // Falls back to the shared notifier both when none was given and when the given one has since
    // been destroyed.
    DoctorDashboardNotifier* booker =
        dashboard ? dashboard.data() : &doctorDashboardProvider().notifier();
    booking = co_await booker->bookAppointment(std::move(visit));
  }

  // The sheet stays open on this path, and the error text comes from the booking's own report.
  if (booking && !booking->kept()) {
    // The patient is registered; the visit is not on the schedule.
    if (window) showErrorMessage(window, booking->text);
    if (self) {
      setSubmitting(false);
      Q_EMIT submitFinished();
    }
    co_return;
  }
  // With the sheet gone there is nothing left to update, and a success is not announced.
  if (!self) co_return;
  setSubmitting(false);
  Q_EMIT submitFinished();
  // The object may still exist after it has left the screen; in that case it is not closed a
  // second time.
  if (!stillShown()) co_return;
  BottomSheet::closeWith(this);
  // Shown on the window, since the sheet has just been told to close.
  showSuccessMessage(window, quickAddTexts().done.pick(arabic));
}

}  // namespace hc
