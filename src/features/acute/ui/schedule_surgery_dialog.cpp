/*
 * Collects the details of a surgery and books it through the repository. The constructor builds a
 * loading page and a form page, then loadBookingLookups() fetches surgeons, packages and rooms,
 * fills the combos and shows the form. The widgets' signals write the chosen patient and ids into
 * members, which validateForm() checks and runBooking() copies into the request. Both repository
 * calls are coroutines that can outlast the widget, so after waiting they check that the dialog
 * still exists and is still shown before touching it. A successful booking reloads the theatre
 * board and closes the sheet; a failure leaves the form filled in.
 */
#include "features/acute/ui/schedule_surgery_dialog.h"

#include "core/i18n/display_text.h"
#include "core/money.h"
#include "features/acute/ui/ot_board_widgets.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/acute/data/surgery_repository.h"
#include "features/acute/ui/er_ui_parts.h"
#include "features/finance/state/hospital_operations_notifier.h"
#include "shell/widgets/date_time_picker.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/patient_search_field.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kBookingAccent(0x00, 0x88, 0xFE);
// The last day handed to the date picker, counted from today.
constexpr int kBookingDaysAhead = 90;
constexpr double kBookingSheetHeight = 0.9;

// The package, surgeon and room texts serve twice, as the label above the combo and as its
// placeholder while nothing is selected.
struct BookingTexts {
  Bilingual title{u"حجز وجدولة عملية جراحية"_s, u"Schedule Surgical Case"_s};
  Bilingual procedure{u"اسم العملية الجراحية *"_s, u"Surgery Procedure Name *"_s};
  Bilingual procedureHint{u"مثال: استئصال المرارة بالمنظار"_s,
                          u"e.g. Laparoscopic Cholecystectomy"_s};
  Bilingual package{u"باقة العمليات والتعرفة (Package Template)"_s, u"Surgery Package Template"_s};
  Bilingual surgeon{u"الجراح الرئيسي المشرف *"_s, u"Primary Lead Surgeon *"_s};
  Bilingual room{u"غرفة العمليات الجراحية"_s, u"Target Operation Theater"_s};
  Bilingual date{u"تاريخ العملية المحدد"_s, u"Scheduled Surgery Date"_s};
  Bilingual notes{u"تعليمات الصيام وتجهيز ما قبل العملية (Pre-Op)"_s,
                  u"Pre-Op Clinical Instructions"_s};
  Bilingual submit{u"تأكيد جدولة العملية الجراحية"_s, u"SCHEDULE SURGERY CASE"_s};
  Bilingual required{u"مطلوب"_s, u"Required"_s};
  Bilingual close{u"إغلاق"_s, u"Close"_s};
};

const BookingTexts& bookingTexts() {
  static const BookingTexts texts;
  return texts;
}

QLabel* bookingLabel(const QString& objectName, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  applyTextStyle(label, TextRole::labelLarge, ColorRole::subdued);
  return label;
}

// Starts hidden and empty: retranslate() gives it its text, and validateForm() decides whether it
// shows.
QLabel* bookingError(const QString& objectName, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  applyTextStyle(label, TextRole::bodySmall, ColorRole::error);
  label->hide();
  return label;
}

QComboBox* bookingCombo(const QString& objectName, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(objectName);
  combo->setMinimumHeight(40);
  return combo;
}

// A row whose id can't be read as an integer gives no value, and fillBookingCombo() then leaves it
// out, as it could not be booked.
std::optional<qint64> bookingRowId(const Json& row) {
  const std::optional<long long> id = readIntegerText(member(row, "id"));
  return id ? std::optional<qint64>(*id) : std::nullopt;
}

// A null becomes an empty string, so callers can test for a missing text with isEmpty().
QString bookingText(const Json& row, std::string_view key) {
  const Json& value = member(row, key);
  return value.is_null() ? QString() : textFormQ(value);
}

// Fills `combo` with one item per row that has an "id" and selects `chosen`
// (no selection when it is none or not offered).
void fillBookingCombo(QComboBox* combo, const std::vector<Json>& rows,
                      const std::function<QString(const Json&)>& label,
                      std::optional<qint64>& chosen) {
  // Keeps the combo silent while it is emptied and refilled, so the rebuild can't pass for a
  // change of choice.
  const QSignalBlocker blocker(combo);
  combo->clear();
  int selected = -1;
  for (const Json& row : rows) {
    const std::optional<qint64> id = bookingRowId(row);
    if (!id) continue;
    // count() is read before the item is added, so it is the index that item will get. With rows
    // of id 4, no id and 9, and 9 chosen, the skipped row takes no place and the selection is 1,
    // not 2.
    if (chosen == id) selected = combo->count();
    combo->addItem(label(row), QVariant::fromValue(*id));
  }
  // `chosen` is the dialog's own member, so an id that is no longer offered is forgotten here and
  // can't be booked unseen.
  if (selected < 0) chosen.reset();
  // Set explicitly even for -1, which shows the placeholder, because a combo may select the first
  // item added to it by itself.
  combo->setCurrentIndex(selected);
}

}  // namespace

const Bilingual& ScheduleSurgeryDialog::bothRequiredText() {
  static const Bilingual text{u"الرجاء اختيار المريض والجراح الرئيسي."_s,
                              u"Please select both Patient and Lead Surgeon."_s};
  return text;
}

const Bilingual& ScheduleSurgeryDialog::bookedText() {
  static const Bilingual text{u"تم حجز العملية الجراحية وجدولتها بنجاح!"_s,
                              u"Surgical case booked and scheduled successfully!"_s};
  return text;
}

// Ends in a space because the failure text is appended directly.
const Bilingual& ScheduleSurgeryDialog::errorPrefix() {
  static const Bilingual text{u"خطأ في الحجز: "_s, u"Booking Error: "_s};
  return text;
}

// The date starts at tomorrow, so a booking has a valid date even if the picker is never opened.
// The widgets are made without their texts, which retranslate() sets, and the lookups are
// requested last, when the widgets they fill exist.
ScheduleSurgeryDialog::ScheduleSurgeryDialog(Dependencies deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), date_(todayOnThisMachine().addDays(1)) {
  setObjectName(u"scheduleSurgeryDialog"_s);
  // The widget leaves its background clear and paintEvent() draws the card instead.
  setAttribute(Qt::WA_TranslucentBackground);
  const Theme& theme = currentTheme();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(24, 20, 16, 8);
  header->setSpacing(12);
  auto* icon = new QLabel(this);
  icon->setPixmap(materialIconPixmap(u"masks", kBookingAccent, 28, devicePixelRatioF()));
  header->addWidget(icon);
  title_ = new QLabel(this);
  title_->setObjectName(u"scheduleSurgeryTitle"_s);
  title_->setWordWrap(true);
  applyTextStyle(title_, TextRole::titleLarge);
  header->addWidget(title_, 1);
  auto* close = new QToolButton(this);
  close->setObjectName(u"scheduleSurgeryClose"_s);
  close->setAutoRaise(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setIcon(materialIcon(u"close", theme.colors.subdued));
  close->setIconSize(QSize(22, 22));
  close->setToolTip(bookingTexts().close.pick(currentLanguageCode()));
  connect(close, &QToolButton::clicked, this, [this] { BottomSheet::dismissOf(this); });
  header->addWidget(close);
  outer->addLayout(header);

  // The pages are selected by number later, so the order of adding matters: loading is 0 and the
  // form is 1.
  body_ = new QStackedWidget(this);
  auto* loading = new QWidget(body_);
  loading->setObjectName(u"scheduleSurgeryLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(new ProgressSpinner(kBookingAccent, 36, loading), 0, Qt::AlignCenter);
  body_->addWidget(loading);

  auto* form = new QWidget(body_);
  form->setObjectName(u"scheduleSurgeryForm"_s);
  QVBoxLayout* column = erScrollingSheetColumn(form);
  column->setContentsMargins(24, 8, 24, 24);
  column->setSpacing(8);

  patient_ = new PatientSearchField({}, {}, form, deps_.patientSearch);
  patient_->setObjectName(u"scheduleSurgeryPatient"_s);
  // "patient_id" wins over "id" when it is not null: a record with patient_id 7 and id 3 books
  // patient 7. The id is kept as JSON, in the form the record gave it.
  connect(patient_, &PatientSearchField::patientSelected, this, [this](const Json& patient) {
    const Json& id = member(patient, "patient_id");
    patientId_ = id.is_null() ? member(patient, "id") : id;
    patientName_ = bookingText(patient, "full_name");
  });
  connect(patient_, &PatientSearchField::selectionCleared, this, [this] {
    // Back to JSON null, which submitSurgeryBooking() reads as no patient.
    patientId_ = nullptr;
    patientName_.clear();
  });
  column->addWidget(patient_);
  column->addSpacing(4);

  procedureLabel_ = bookingLabel(u"scheduleSurgeryProcedureLabel"_s, form);
  column->addWidget(procedureLabel_);
  procedure_ = new QLineEdit(form);
  procedure_->setObjectName(u"scheduleSurgeryProcedure"_s);
  procedure_->setMinimumHeight(40);
  // textEdited fires for typing but not for setText(), which is why the package handler below
  // hides this error itself.
  connect(procedure_, &QLineEdit::textEdited, this, [this] { procedureError_->hide(); });
  column->addWidget(procedure_);
  procedureError_ = bookingError(u"scheduleSurgeryProcedureError"_s, form);
  column->addWidget(procedureError_);

  packageLabel_ = bookingLabel(u"scheduleSurgeryPackageLabel"_s, form);
  column->addWidget(packageLabel_);
  package_ = bookingCombo(u"scheduleSurgeryPackage"_s, form);
  // activated comes from the user's choice, not from refilling the combo. Choosing a package
  // overwrites the procedure name, even one already typed, with the package's "name"; a package
  // without one leaves the text as it is.
  connect(package_, &QComboBox::activated, this, [this](int index) {
    if (index < 0) return;
    packageId_ = package_->itemData(index).toLongLong();
    for (const Json& row : packages_) {
      // Both sides are optionals, so a row without an id never matches the chosen package.
      if (bookingRowId(row) != packageId_) continue;
      const Json& name = member(row, "name");
      if (!name.is_null()) {
        procedure_->setText(textFormQ(name));
        procedureError_->hide();
      }
      break;
    }
  });
  column->addWidget(package_);

  surgeonLabel_ = bookingLabel(u"scheduleSurgerySurgeonLabel"_s, form);
  column->addWidget(surgeonLabel_);
  surgeon_ = bookingCombo(u"scheduleSurgerySurgeon"_s, form);
  connect(surgeon_, &QComboBox::activated, this, [this](int index) {
    if (index < 0) return;
    surgeonId_ = surgeon_->itemData(index).toLongLong();
    surgeonError_->hide();
  });
  column->addWidget(surgeon_);
  surgeonError_ = bookingError(u"scheduleSurgerySurgeonError"_s, form);
  column->addWidget(surgeonError_);

  roomLabel_ = bookingLabel(u"scheduleSurgeryRoomLabel"_s, form);
  column->addWidget(roomLabel_);
  room_ = bookingCombo(u"scheduleSurgeryRoom"_s, form);
  connect(room_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) roomId_ = room_->itemData(index).toLongLong();
  });
  column->addWidget(room_);

  column->addSpacing(4);
  auto* dateRow = new QHBoxLayout;
  dateRow->setSpacing(8);
  auto* dateIcon = new QLabel(form);
  dateIcon->setPixmap(
      materialIconPixmap(u"calendar_today", kBookingAccent, 20, devicePixelRatioF()));
  dateRow->addWidget(dateIcon);
  dateLabel_ = bookingLabel(u"scheduleSurgeryDateLabel"_s, form);
  dateRow->addWidget(dateLabel_, 1);
  dateButton_ = new QPushButton(form);
  dateButton_->setObjectName(u"scheduleSurgeryDate"_s);
  // Keeps Enter from pressing this button by default when the form sits in a dialog.
  dateButton_->setAutoDefault(false);
  dateButton_->setCursor(Qt::PointingHandCursor);
  dateButton_->setFont(figuresFont(15, QFont::Bold));
  // The one argument fills both "%1" places, the text and the border.
  dateButton_->setStyleSheet(
      u"QPushButton { color: %1; background: transparent; border: 1px solid %1;"
      u" border-radius: 8px; padding: 6px 14px; }"_s.arg(kBookingAccent.name()));
  connect(dateButton_, &QPushButton::clicked, this, [this] { fireAndForget(pickSurgeryDate()); });
  dateRow->addWidget(dateButton_);
  column->addLayout(dateRow);
  column->addSpacing(4);

  notesLabel_ = bookingLabel(u"scheduleSurgeryNotesLabel"_s, form);
  column->addWidget(notesLabel_);
  notes_ = new QPlainTextEdit(form);
  notes_->setObjectName(u"scheduleSurgeryNotes"_s);
  // Tab moves on to the next field instead of typing a tab character into the notes.
  notes_->setTabChangesFocus(true);
  // Room for four lines plus 24 pixels for the margins: a line spacing of 17 gives 92.
  notes_->setFixedHeight(4 * notes_->fontMetrics().lineSpacing() + 24);
  column->addWidget(notes_);

  column->addSpacing(8);
  submit_ = new ErBusyButton(kBookingAccent, u"check_circle"_s, 52, form);
  submit_->setObjectName(u"scheduleSurgerySubmit"_s);
  connect(submit_, &QPushButton::clicked, this, &ScheduleSurgeryDialog::submitSurgeryBooking);
  column->addWidget(submit_);
  body_->addWidget(form);
  outer->addWidget(body_, 1);

  followLanguage(this, [this] { retranslate(); });
  // With the lists still empty this leaves the combos without items or selection until the lookups
  // arrive.
  fillLookups();
  fireAndForget(loadBookingLookups());
}

// Sets the error texts even while they are hidden, so they are in the right language when shown;
// their visibility is left alone.
void ScheduleSurgeryDialog::retranslate() {
  const QString code = currentLanguageCode();
  const BookingTexts& texts = bookingTexts();
  title_->setText(texts.title.pick(code));
  procedureLabel_->setText(texts.procedure.pick(code));
  procedure_->setPlaceholderText(texts.procedureHint.pick(code));
  procedureError_->setText(texts.required.pick(code));
  packageLabel_->setText(texts.package.pick(code));
  package_->setPlaceholderText(texts.package.pick(code));
  surgeonLabel_->setText(texts.surgeon.pick(code));
  surgeon_->setPlaceholderText(texts.surgeon.pick(code));
  surgeonError_->setText(texts.required.pick(code));
  roomLabel_->setText(texts.room.pick(code));
  room_->setPlaceholderText(texts.room.pick(code));
  dateLabel_->setText(texts.date.pick(code));
  dateButton_->setText(formatDateText(date_));
  notesLabel_->setText(texts.notes.pick(code));
  submit_->setLabel(texts.submit.pick(code));
}

void ScheduleSurgeryDialog::paintEvent(QPaintEvent* /*event*/) {
  paintErSheetCard(this);
}

QPushButton* ScheduleSurgeryDialog::submitButton() const {
  return submit_;
}

// A dialog that sits in no sheet counts as shown. One whose sheet exists but is no longer open
// does not, although the widget itself may still be alive. The const_cast is there because
// BottomSheet::of() is called with a non-const widget.
bool ScheduleSurgeryDialog::stillShown() const {
  const BottomSheet* sheet = BottomSheet::of(const_cast<ScheduleSurgeryDialog*>(this));
  return !sheet || sheet->isOpen();
}

// Submitting is blocked through loadingLookups_ until the answer is in. If the dialog has gone by
// then, the coroutine ends without touching any member.
QCoro::Task<> ScheduleSurgeryDialog::loadBookingLookups() {
  QPointer<ScheduleSurgeryDialog> self(this);
  loadingLookups_ = true;
  body_->setCurrentIndex(0);
  // The local copy keeps the repository alive while the call is pending, even if the dialog and
  // its deps_ are destroyed meanwhile.
  std::shared_ptr<SurgeryRepository> repository = deps_.repository;
  const std::optional<SurgeryBookingLookups> lookups = co_await repository->fetchBookingLookups();
  if (!self || !stillShown()) co_return;
  if (lookups) {
    surgeons_ = lookups->surgeons;
    packages_ = lookups->packages;
    rooms_ = lookups->rooms;
  } else {
    // Without lookups the form still opens, but with empty combos; as no surgeon can be chosen,
    // validateForm() then refuses the booking.
    surgeons_.clear();
    packages_.clear();
    rooms_.clear();
  }
  loadingLookups_ = false;
  // The combos are refilled before the form page appears, and the signal comes last, so a listener
  // finds the form ready.
  fillLookups();
  body_->setCurrentIndex(1);
  Q_EMIT lookupsLoaded();
}

// Rebuilds the three combos from the stored rows. The chosen ids are passed by reference: a choice
// that is still offered stays selected, any other is cleared.
void ScheduleSurgeryDialog::fillLookups() {
  fillBookingCombo(
      package_, packages_,
      [](const Json& row) {
        // The package's Arabic name where it has one.
        const QString arabicName = bookingText(row, "name_ar");
        // The Arabic name is used only in the Arabic interface and only when it isn't empty;
        // otherwise the plain name is shown.
        const QString name =
            isArabicUi() && !arabicName.isEmpty() ? arabicName : bookingText(row, "name");
        return name + u" ("_s +
               formatAmountText(Money::fromJsonOrZero(member(row, "total_default_price"))) + u")"_s;
      },
      packageId_);
  fillBookingCombo(
      surgeon_, surgeons_,
      [](const Json& row) {
        const QString speciality = bookingText(row, "specialization");
        // The brackets belong to the speciality and are left out with it, so no empty "()" follows
        // the name.
        return doctorTitleName(bookingText(row, "full_name"), currentLanguageCode()) +
               (speciality.isEmpty() ? QString() : u" ("_s + speciality + u")"_s);
      },
      surgeonId_);
  fillBookingCombo(
      room_, rooms_,
      [](const Json& row) {
        // The name is isolated so that its writing direction can't move the bracketed status that
        // follows.
        return isolated(bookingText(row, "name")) + u" ["_s +
               otRoomStatusLabel(bookingText(row, "status"), currentLanguageCode()) + u"]"_s;
      },
      roomId_);
}

// The picker is given today as the first day and starts at the current choice. Closing it without
// a day keeps date_ as it was.
QCoro::Task<> ScheduleSurgeryDialog::pickSurgeryDate() {
  QPointer<ScheduleSurgeryDialog> self(this);
  const QDate today = todayOnThisMachine();
  const std::optional<QDate> day =
      co_await pickDate(this, date_, today, today.addDays(kBookingDaysAhead));
  if (!self || !day) co_return;
  date_ = *day;
  dateButton_->setText(formatDateText(date_));
}

// Runs the three checks separately and combines them at the end, so one press marks every missing
// field. Returning at the first failure would leave the later errors unset.
bool ScheduleSurgeryDialog::validateForm() {
  bool valid = patient_->validate();
  // Trimmed for the test alone: a name of blanks is refused, but runBooking() sends the text as
  // typed.
  const bool named = !procedure_->text().trimmed().isEmpty();
  procedureError_->setVisible(!named);
  const bool surgeon = surgeonId_.has_value();
  surgeonError_->setVisible(!surgeon);
  return valid && named && surgeon;
}

void ScheduleSurgeryDialog::submitSurgeryBooking() {
  // Stops a second press while a booking is under way, and a submit before the lookups have
  // arrived.
  if (submitting_ || loadingLookups_) return;
  if (!validateForm()) return;
  // The search field's validate() doesn't look at patientId_, which stays null if the chosen
  // record had neither id. runBooking() dereferences surgeonId_, so it must be set past this
  // point.
  if (patientId_.is_null() || !surgeonId_) {
    showErrorMessage(this, bothRequiredText().pick(currentLanguageCode()));
    return;
  }
  fireAndForget(runBooking());
}

// Keeps the flag and the button in step: submitSurgeryBooking() relies on the flag, whatever state
// the button is in.
void ScheduleSurgeryDialog::setSubmitting(bool submitting) {
  submitting_ = submitting;
  submit_->setBusy(submitting);
  submit_->setEnabled(!submitting);
}

// Must be called with surgeonId_ set. The form is copied into the booking before the wait, so
// edits made while the request runs don't change what is sent.
QCoro::Task<> ScheduleSurgeryDialog::runBooking() {
  QPointer<ScheduleSurgeryDialog> self(this);
  SurgeryBooking booking;
  booking.patientId = patientId_;
  booking.surgeonId = *surgeonId_;
  booking.name = procedure_->text();
  booking.date = date_;
  booking.packageId = packageId_;
  booking.roomId = roomId_;
  booking.preopNotes = notes_->toPlainText();
  setSubmitting(true);
  std::shared_ptr<SurgeryRepository> repository = deps_.repository;
  // Tracked separately because the notifier may be destroyed during the wait; the reload below is
  // then skipped.
  QPointer<HospitalOperationsNotifier> operations(&deps_.operations);
  std::optional<Json> reply;
  std::exception_ptr error;
  try {
    reply = co_await repository->bookSurgery(std::move(booking));
  } catch (...) {
    // Kept instead of handled here, so that a failed request and a refusal in the reply share the
    // path at the end.
    error = std::current_exception();
  }
  // Checked before any member is touched. With the sheet closed, no message is shown and no signal
  // is sent.
  if (!self || !stillShown()) co_return;
  setSubmitting(false);
  // Any reply whose status is not exactly "success" counts as a refusal, including one without a
  // status.
  const bool booked = reply && member(*reply, "status") == "success";
  if (booked) {
    Q_EMIT bookingFinished(true);
    // Started without waiting for it, so the sheet closes at once and the board catches up by
    // itself.
    if (operations) fireAndForget(operations->loadOtBoard());
    // Shown before the sheet is closed, while this widget can still serve as the message's
    // context.
    showSuccessMessage(this, bookedText().pick(currentLanguageCode()));
    if (BottomSheet::of(this)) BottomSheet::closeWith(this, true);
    co_return;
  }
  // A refusal in the reply: its message, else a plain one; a failed request:
  // the shared mapper's text (the server's message for a refusal).
  const bool arabic = isArabicCode(currentLanguageCode());
  QString failure = reply ? textOr(*reply, "message").trimmed() : netErrorMessage(error, arabic);
  // A refusal whose message is missing or blank, such as "  ", reads "Booking Error: API Error"
  // instead of ending after the prefix.
  if (failure.isEmpty()) failure = u"API Error"_s;
  showErrorMessage(this, errorPrefix().pick(currentLanguageCode()) + failure);
  Q_EMIT bookingFinished(false);
}

// A null repository or notifier is replaced by the application's shared one. The dialog holds the
// notifier by reference, so one passed in must live at least until a booking has been started.
BottomSheet* openScheduleSurgerySheet(QWidget* context,
                                      std::shared_ptr<SurgeryRepository> repository,
                                      HospitalOperationsNotifier* operations) {
  if (!repository) repository = serviceLocator().get<SurgeryRepository>();
  if (!operations) operations = &hospitalOperationsProvider().get();
  SheetOptions options;
  // The sheet draws no background of its own here, because the dialog paints its card itself.
  options.transparent = true;
  options.scrollControlled = true;
  options.heightFactor = kBookingSheetHeight;
  return BottomSheet::open(
      context,
      new ScheduleSurgeryDialog({.repository = std::move(repository), .operations = *operations}),
      options);
}

}  // namespace hc
