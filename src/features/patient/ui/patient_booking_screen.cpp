/*
 * Builds the booking form and keeps it in step with the portal notifier's state. Data comes in
 * through follow, which chooses the visible page, refills the doctor list and rebuilds the time
 * chips; the user's choices live in selectedDoctorId_, selectedDate_ and selectedSlot_, and the
 * render methods draw the widgets from them. A change of doctor or day goes through
 * loadBookingSlots, which requests new times and drops the chosen one. submitPatientBooking
 * validates, takes its data from bookingPayload and awaits the dashboard notifier. Coroutines that
 * wait hold the screen by QPointer, as it may be closed meanwhile.
 */
#include "features/patient/ui/patient_booking_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/language.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/app_bar_button.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/patient/state/patient_portal_notifier.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "shell/auth/ui/sign_in_widgets.h"
#include "shell/navigation/router.h"
#include "shell/widgets/date_time_picker.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"
#include "shell/widgets/ui/wheel_guard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kBookingWizardBlue{0x00, 0x88, 0xFE};
const QColor kBookingWizardRed{0xD6, 0x3B, 0x3B};
// Counted from today with both ends included, so the picker is given 31 days: today and the 30
// after it.
constexpr int kBookingWizardDaysAhead = 30;
constexpr std::chrono::milliseconds kBookingWizardNoticeFor{4000};
// Shared by renderSlots, which draws this time as chosen, and bookingPayload, which sends it. Both
// compare it as text with the chip times, so it must keep the same "HH:mm" form as they have.
const QString kDefaultBookingTime = u"09:00"_s;

namespace wizard_text {
const Bilingual title{u"حجز موعد عيادة جديد"_s, u"Secure Diagnostic Booking"_s};
const Bilingual step1{u"1. اختر الطبيب المتخصص"_s, u"1. Choose Attending Specialist"_s};
const Bilingual doctorHint{u"الطبيب المعالج"_s, u"Attending Doctor"_s};
const Bilingual generalPractice{u"العيادة التخصصية العامة"_s, u"General Practice Specialist"_s};
const Bilingual step2{u"2. حدد تاريخ الموعد"_s, u"2. Select Appointment Date"_s};
const Bilingual allocatedDate{u"تاريخ الحجز المختار"_s, u"Allocated Date"_s};
const Bilingual step3{u"3. حدد الوقت المتاح"_s, u"3. Select Available Time"_s};
const Bilingual standardSlots{u"(مواعيد قياسية)"_s, u"(Standard Slots)"_s};
const Bilingual step4{u"4. الشكوى الرئيسية والأعراض"_s, u"4. Chief Complaint & Symptoms"_s};
const Bilingual complaintHint{u"يرجى كتابة الأعراض السريرية بالتفصيل هنا..."_s,
                              u"Provide details of your acute symptoms or clinic goals..."_s};
const Bilingual required{u"الرجاء إدخال الشكوى"_s, u"Required"_s};
const Bilingual chooseTime{u"الرجاء اختيار وقت الموعد."_s, u"Please choose a time."_s};
const Bilingual confirm{u"تأكيد الحجز الفوري"_s, u"CONFIRM APPOINTMENT"_s};
const Bilingual bookedLocally{
    u"✅ تم تأكيد وحفظ الموعد محلياً! ستتم المزامنة تلقائياً عند الاتصال بالخادم."_s,
    u"✅ Appointment booked locally! Will sync automatically when connection restores."_s};
const Bilingual bookedOnServer{u"✅ تم حجز الموعد وتأكيده لدى العيادة."_s,
                               u"✅ Appointment booked and confirmed by the clinic."_s};
const Bilingual walkIn{u"مريض العيادة"_s, u"Walk-in Patient"_s};
const Bilingual attendingSpecialist{u"طبيب المركز"_s, u"Attending Specialist"_s};
const Bilingual back{u"رجوع"_s, u"Back"_s};
}  // namespace wizard_text

QLabel* wizardStepHeading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(interfaceFont(15, QFont::Bold));
  return label;
}

// "Dr. Samir — INTERNAL MEDICINE".
QString wizardDoctorLabel(const BookingDoctor& doctor) {
  // An underscore becomes a space before the upper-casing: "internal_medicine" is shown as
  // "INTERNAL MEDICINE".
  QString specialization = doctor.specialization;
  specialization.replace(u'_', u' ');
  return u"Dr. "_s + doctor.name + u" — "_s + specialization.toUpper();
}

}  // namespace

// The list holds kDefaultBookingTime, so whenever these times are on show a booking can be
// confirmed without a chip being tapped.
const QStringList& PatientBookingScreen::screenStandardTimes() {
  static const QStringList times{u"09:00"_s, u"09:30"_s, u"10:00"_s, u"10:30"_s, u"11:00"_s,
                                 u"11:30"_s, u"17:00"_s, u"17:30"_s, u"18:00"_s};
  return times;
}

// portal_ is taken from deps_, not from the parameter, which has been moved from by then; this
// works because deps_ is declared before portal_ in the class. The first day offered is tomorrow,
// though the picker also allows today.
PatientBookingScreen::PatientBookingScreen(Router& router, Dependencies deps, QWidget* parent)
    : QWidget(parent),
      router_(router),
      deps_(std::move(deps)),
      portal_(&deps_.portal),
      arabic_(isArabicUi()),
      selectedDate_(todayOnThisMachine().addDays(1)) {
  setObjectName(u"patientBookingScreen"_s);
  installWheelGuard();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  ColouredAppBar top = makeColouredAppBar(u"bookingWizardBar"_s, kBookingWizardBlue, this);
  QToolButton* back = makeAppBarButton(u"bookingWizardBack"_s, 22, top.bar);
  // Arabic reads from right to left, so there the way back points to the right.
  back->setIcon(materialIcon(arabic_ ? u"arrow_forward" : u"arrow_back", Qt::white));
  back->setToolTip(wizard_text::back.pick(arabic_));
  connect(back, &QToolButton::clicked, this, [this] { leave(); });
  top.row->addWidget(back);
  QLabel* title = makeAppBarTitle(u"bookingWizardTitle"_s, top.bar);
  title->setText(wizard_text::title.pick(arabic_));
  top.row->addWidget(title, 1);
  column->addWidget(top.bar);

  pages_ = new QStackedWidget(this);
  column->addWidget(pages_, 1);
  auto* loading = new QWidget(pages_);
  loading->setObjectName(u"bookingDoctorsLoading"_s);
  auto* loadingRow = new QVBoxLayout(loading);
  loadingRow->addWidget(new ProgressSpinner(kBookingWizardBlue, 36, loading), 0, Qt::AlignCenter);
  // The order of the two addWidget calls on pages_ matters: follow selects page 0, this spinner,
  // or page 1, the form, by number.
  pages_->addWidget(loading);

  auto* scroll = new QScrollArea(pages_);
  scroll->setObjectName(u"bookingWizardScroll"_s);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* form = new QWidget(scroll);
  auto* body = new QVBoxLayout(form);
  body->setContentsMargins(24, 24, 24, 24);
  body->setSpacing(12);
  scroll->setWidget(form);
  pages_->addWidget(scroll);

  // 1. The specialist.
  body->addWidget(wizardStepHeading(wizard_text::step1.pick(arabic_), form));
  doctors_ = new QComboBox(form);
  doctors_->setObjectName(u"bookingDoctorChoice"_s);
  doctors_->setMinimumHeight(44);
  doctors_->setPlaceholderText(wizard_text::doctorHint.pick(arabic_));
  doctors_->setAccessibleName(wizard_text::doctorHint.pick(arabic_));
  // activated is emitted when the user picks an entry, not when code changes the index.
  // renderDoctors refills the box on each state change, so a signal that also reacted to code
  // would request slots again after every change.
  connect(doctors_, &QComboBox::activated, this, [this](int index) {
    const QVariant id = doctors_->itemData(index);
    if (!id.isValid()) return;
    selectedDoctorId_ = id.toLongLong();
    loadBookingSlots();
  });
  body->addWidget(doctors_);
  body->addSpacing(12);

  // 2. The day.
  body->addWidget(wizardStepHeading(wizard_text::step2.pick(arabic_), form));
  dateTile_ = new QPushButton(form);
  dateTile_->setObjectName(u"bookingDateTile"_s);
  dateTile_->setCursor(Qt::PointingHandCursor);
  dateTile_->setMinimumHeight(64);
  styleAsOutlinedButton(dateTile_);
  auto* tileRow = new QHBoxLayout(dateTile_);
  tileRow->setContentsMargins(16, 8, 16, 8);
  tileRow->setSpacing(14);
  auto* calendar = new QLabel(dateTile_);
  calendar->setPixmap(materialIconPixmap(u"calendar_month", kBookingWizardBlue, 26));
  // The picture and the two labels cover the tile, so they let mouse events through and the button
  // beneath receives the click.
  calendar->setAttribute(Qt::WA_TransparentForMouseEvents);
  tileRow->addWidget(calendar);
  auto* tileText = new QVBoxLayout;
  tileText->setSpacing(2);
  auto* allocated = new QLabel(wizard_text::allocatedDate.pick(arabic_), dateTile_);
  applyTextStyle(allocated, TextRole::labelMedium, ColorRole::subdued);
  allocated->setAttribute(Qt::WA_TransparentForMouseEvents);
  dateText_ = new QLabel(dateTile_);
  dateText_->setObjectName(u"bookingDateText"_s);
  dateText_->setFont(interfaceFont(15, QFont::Bold));
  dateText_->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(kBookingWizardBlue)));
  dateText_->setAttribute(Qt::WA_TransparentForMouseEvents);
  tileText->addWidget(allocated);
  tileText->addWidget(dateText_);
  tileRow->addLayout(tileText, 1);
  connect(dateTile_, &QPushButton::clicked, this, [this] { fireAndForget(pickBookingDay()); });
  body->addWidget(dateTile_);
  body->addSpacing(12);

  // 3. The time.
  auto* slotHeading = new QHBoxLayout;
  slotHeading->addWidget(wizardStepHeading(wizard_text::step3.pick(arabic_), form));
  standardNote_ = new QLabel(wizard_text::standardSlots.pick(arabic_), form);
  standardNote_->setObjectName(u"bookingStandardSlotsNote"_s);
  applyTextStyle(standardNote_, TextRole::labelMedium, ColorRole::subdued);
  slotHeading->addWidget(standardNote_);
  slotHeading->addStretch(1);
  body->addLayout(slotHeading);
  chipBox_ = new QWidget(form);
  chipBox_->setObjectName(u"bookingSlotChips"_s);
  chips_ = new FlowLayout(chipBox_, 10);
  body->addWidget(chipBox_);
  slotError_ = new QLabel(wizard_text::chooseTime.pick(arabic_), form);
  slotError_->setObjectName(u"bookingSlotError"_s);
  slotError_->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(kBookingWizardRed)));
  slotError_->hide();
  body->addWidget(slotError_);
  body->addSpacing(12);

  // 4. The complaint.
  body->addWidget(wizardStepHeading(wizard_text::step4.pick(arabic_), form));
  complaint_ = new QPlainTextEdit(form);
  complaint_->setObjectName(u"bookingComplaint"_s);
  complaint_->setPlaceholderText(wizard_text::complaintHint.pick(arabic_));
  complaint_->setAccessibleName(wizard_text::step4.pick(arabic_));
  complaint_->setTabChangesFocus(true);
  // Four lines of text plus 24 pixels: a line spacing of 18 gives 4 * 18 + 24 = 96 pixels.
  complaint_->setFixedHeight(4 * complaint_->fontMetrics().lineSpacing() + 24);
  connect(complaint_, &QPlainTextEdit::textChanged, this, [this] { complaintError_->hide(); });
  body->addWidget(complaint_);
  complaintError_ = new QLabel(wizard_text::required.pick(arabic_), form);
  complaintError_->setObjectName(u"bookingComplaintError"_s);
  complaintError_->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(kBookingWizardRed)));
  complaintError_->hide();
  body->addWidget(complaintError_);
  body->addSpacing(16);

  bookingError_ = new QLabel(form);
  bookingError_->setObjectName(u"bookingError"_s);
  bookingError_->setWordWrap(true);
  bookingError_->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(kBookingWizardRed)));
  bookingError_->hide();
  body->addWidget(bookingError_);

  confirm_ = new QPushButton(form);
  confirm_->setObjectName(u"bookingConfirmButton"_s);
  confirm_->setCursor(Qt::PointingHandCursor);
  confirm_->setFixedHeight(56);
  confirm_->setFont(interfaceFont(15, QFont::Bold));
  confirm_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 12px; }"
      "QPushButton:disabled { background: %2; }"_s.arg(
          styleSheetColor(kBookingWizardBlue), styleSheetColor(kBookingWizardBlue.lighter(140))));
  auto* confirmRow = new QHBoxLayout(confirm_);
  confirmRow->setContentsMargins(0, 0, 0, 0);
  // The spinner sits in a layout inside the button itself. renderSubmitting empties the button's
  // text while it turns, so the two do not overlap.
  spinner_ = new ProgressSpinner(Qt::white, 24, confirm_);
  confirmRow->addWidget(spinner_, 0, Qt::AlignCenter);
  connect(confirm_, &QPushButton::clicked, this, [this] { fireAndForget(submitPatientBooking()); });
  body->addWidget(confirm_);
  body->addStretch(1);

  connect(portal_, &PatientPortalNotifier::stateChanged, this,
          [this](const PatientPortalState& state) { follow(state); });
  renderDate();
  renderSubmitting();
  // Fills the form from the state the notifier already has, since the signal reports only later
  // changes. It touches the pages, the doctor list and the chips, so it must come after all of
  // them are built.
  follow(portal_->state());
  runAfterFirstFrame(this, [this] { fireAndForget(loadDoctorsOnce()); });
}

QStringList PatientBookingScreen::shownTimes() const {
  return slotsShown_;
}

// Fetches the doctors and then makes sure one is selected. An earlier choice is kept if the new
// list still has it, else the first doctor is taken: with 7 selected and a list of 3 and 5, the
// choice becomes 3. Only then are that doctor's times requested.
QCoro::Task<> PatientBookingScreen::loadDoctorsOnce() {
  QPointer<PatientBookingScreen> self(this);
  QPointer<PatientPortalNotifier> portal = portal_;
  if (!portal) co_return;
  co_await portal->fetchDoctors();
  if (!self || !portal) co_return;
  const std::vector<BookingDoctor>& doctors = portal->state().doctors;
  if (doctors.empty()) {
    // Matches the single entry with id 1 that renderDoctors adds for an empty list, so that entry
    // appears selected. No times are requested on this path.
    selectedDoctorId_ = 1;
    renderDoctors();
    co_return;
  }
  const bool kept = selectedDoctorId_ &&
                    std::any_of(doctors.begin(), doctors.end(), [this](const BookingDoctor& d) {
                      return d.id == *selectedDoctorId_;
                    });
  if (!kept) selectedDoctorId_ = doctors.front().id;
  // fetchDoctors may already have refilled the box through follow, but the selection was settled
  // only just now, so it is drawn again.
  renderDoctors();
  loadBookingSlots();
}

// To be called after each change of doctor or day. It does nothing until a doctor is selected; the
// new times arrive later through follow. The chosen slot belonged to the old doctor or day, so it
// is dropped and the default is drawn again.
void PatientBookingScreen::loadBookingSlots() {
  if (!selectedDoctorId_ || !portal_) return;
  fireAndForget(portal_->fetchSlots(*selectedDoctorId_, selectedDate_.toString(u"yyyy-MM-dd"_s)));
  selectedSlot_.reset();
  renderSlots();
}

// The picker is limited to the bookable days. When it is dismissed without a day, the date, the
// times and the chosen slot all stay as they were.
QCoro::Task<> PatientBookingScreen::pickBookingDay() {
  QPointer<PatientBookingScreen> self(this);
  const QDate today = todayOnThisMachine();
  const std::optional<QDate> day =
      co_await pickDate(this, selectedDate_, today, today.addDays(kBookingWizardDaysAhead));
  if (!self || !day) co_return;
  selectedDate_ = *day;
  renderDate();
  loadBookingSlots();
}

// Runs on every portal state change, whatever caused it, so it must be cheap and repeatable. An
// empty slot list from the notifier means the standard times are offered, with the note beside the
// heading saying so.
void PatientBookingScreen::follow(const PatientPortalState& state) {
  pages_->setCurrentIndex(state.isLoadingDoctors ? 0 : 1);
  renderDoctors();
  const QStringList times =
      state.availableSlots.isEmpty() ? screenStandardTimes() : state.availableSlots;
  standardNote_->setVisible(state.availableSlots.isEmpty());
  // The chips are rebuilt only when the times differ, so an unrelated state change does not
  // replace buttons the user may be pressing. slotsShown_ is also what bookingPayload checks for
  // the default time.
  if (!slotsBuilt_ || times != slotsShown_) {
    slotsShown_ = times;
    slotsBuilt_ = true;
    // takeAt hands over the layout item but not the widget it holds, so each is freed on its own:
    // the button through deleteLater, the item directly.
    while (QLayoutItem* item = chips_->takeAt(0)) {
      if (QWidget* chip = item->widget()) {
        // Gone for lookups at once, not only once it is deleted.
        chip->setObjectName(QString());
        chip->hide();
        chip->deleteLater();
      }
      delete item;
    }
    for (const QString& time : slotsShown_) {
      auto* chip = new QPushButton(time, chipBox_);
      chip->setObjectName(u"bookingSlot_"_s + time);
      chip->setCheckable(true);
      chip->setCursor(Qt::PointingHandCursor);
      chip->setMinimumHeight(36);
      chip->setStyleSheet(
          u"QPushButton { background: transparent; color: %2; border: 1px solid %1;"
          " border-radius: 18px; padding: 4px 16px; }"
          "QPushButton:checked { background: %2; color: white; font-weight: bold; border: none; }"_s
              .arg(styleSheetRgba(kBookingWizardBlue, 0.35), styleSheetColor(kBookingWizardBlue)));
      // The time is captured by value because slotsShown_ is replaced when a new list arrives.
      connect(chip, &QPushButton::clicked, this, [this, time] {
        selectedSlot_ = time;
        slotError_->hide();
        // A click on a chip that is already checked would uncheck it, as the buttons are
        // checkable. Drawing all the chips again from selectedSlot_ puts the mark back and clears
        // it from the others.
        renderSlots();
      });
      chips_->addWidget(chip);
      // A child created after its parent is already on screen stays hidden until it is shown,
      // which is the case for chips built by a later state change.
      chip->show();
    }
  }
  // Runs even when no chip was rebuilt. New chips start unchecked, so after a rebuild this is what
  // marks the chosen or default time.
  renderSlots();
}

// Refills the box from the notifier's list. clear() loses the current index, so the selection is
// restored from selectedDoctorId_, which is the lasting record of the choice.
void PatientBookingScreen::renderDoctors() {
  if (!portal_) return;
  const std::vector<BookingDoctor>& doctors = portal_->state().doctors;
  doctors_->clear();
  if (doctors.empty()) {
    doctors_->addItem(wizard_text::generalPractice.pick(arabic_), QVariant(qint64{1}));
  } else {
    for (const BookingDoctor& doctor : doctors)
      doctors_->addItem(wizardDoctorLabel(doctor), QVariant(doctor.id));
  }
  // findData gives -1 for an id that is not in the list, the same as having no choice, and the box
  // then shows its placeholder.
  doctors_->setCurrentIndex(selectedDoctorId_ ? doctors_->findData(QVariant(*selectedDoctorId_))
                                              : -1);
}

// This long form is for reading only. The slot request and the payload format selectedDate_ on
// their own as yyyy-MM-dd.
void PatientBookingScreen::renderDate() {
  dateText_->setText(
      formatDate(selectedDate_, u"dddd, MMMM d, yyyy", LocaleNotifier::instance().languageCode()));
}

// Makes the chips exclusive: they belong to no button group, so this loop checks the one whose
// text equals the chosen time and unchecks the rest. setChecked does not emit clicked, so the chip
// handler is not called again.
void PatientBookingScreen::renderSlots() {
  // Until a chip is tapped the default time is drawn as chosen.
  const QString drawn = selectedSlot_.value_or(kDefaultBookingTime);
  for (int i = 0; i < chips_->count(); ++i) {
    if (auto* chip = qobject_cast<QPushButton*>(chips_->itemAt(i)->widget()))
      chip->setChecked(chip->text() == drawn);
  }
}

// Draws the button from submitting_, so it has to be called after each change of that flag.
void PatientBookingScreen::renderSubmitting() {
  confirm_->setEnabled(!submitting_);
  spinner_->setVisible(submitting_);
  confirm_->setText(submitting_ ? QString() : wizard_text::confirm.pick(arabic_));
}

// Reads the form without changing it. The time is the tapped chip, else the default if it is among
// the chips shown, else there is no payload. With chips 10:00 and 10:30 and no tap the result is
// empty; with 09:00 among them it is "09:00:00".
std::optional<Json> PatientBookingScreen::bookingPayload() const {
  QString time;
  if (selectedSlot_) {
    time = *selectedSlot_;
  } else if (slotsShown_.contains(kDefaultBookingTime)) {
    time = kDefaultBookingTime;
  } else {
    return std::nullopt;
  }
  // Adds the seconds to a five-character time, so "17:30" becomes "17:30:00". A longer value such
  // as "17:30:00" is left alone.
  if (time.size() == 5) time += u":00"_s;
  const std::optional<UserProfile> user = deps_.user ? deps_.user() : std::nullopt;
  QString phone;
  // The phone is the code followed by the number, so "+20" and "100" give "+20100", and a missing
  // code adds nothing. A user without a number is sent with the username instead, and with no user
  // the phone stays empty.
  if (user && user->phoneNumber && !user->phoneNumber->isEmpty()) {
    phone = user->phoneCode.value_or(QString()) + *user->phoneNumber;
  } else if (user) {
    phone = user->username;
  }
  // Trimming serves only to detect a blank name. A name that has text is sent just as it is
  // stored.
  const QString name = user && !user->fullName.trimmed().isEmpty()
                           ? user->fullName
                           : wizard_text::walkIn.pick(arabic_);
  // The fallback is the same id as that of the general entry in renderDoctors. If the notifier's
  // list has no doctor with this id, the general title set below is sent as the name.
  const qint64 doctorId = selectedDoctorId_.value_or(1);
  QString doctorName = wizard_text::attendingSpecialist.pick(arabic_);
  if (portal_) {
    for (const BookingDoctor& doctor : portal_->state().doctors) {
      if (doctor.id == doctorId) {
        doctorName = u"Dr. "_s + doctor.name;
        break;
      }
    }
  }
  // A patient_id of 0 stands for no known user. The texts are converted with toStd, and the
  // complaint is trimmed, in line with the check in submitPatientBooking.
  return Json{{"patient_id", user ? user->id : qint64{0}},
              {"patient_name", toStd(name)},
              {"patient_phone", toStd(phone)},
              {"doctor_id", doctorId},
              {"doctor_name", toStd(doctorName)},
              {"date", toStd(selectedDate_.toString(u"yyyy-MM-dd"_s))},
              {"time", toStd(time)},
              {"chief_complaint", toStd(complaint_->toPlainText().trimmed())}};
}

// Checks the complaint first and then the time, and only after both pass marks the screen as
// submitting. From there each path that finds the screen still alive resets the flag before it
// shows the outcome.
QCoro::Task<> PatientBookingScreen::submitPatientBooking() {
  if (submitting_) co_return;
  if (complaint_->toPlainText().trimmed().isEmpty()) {
    complaintError_->show();
    complaint_->setFocus();
    co_return;
  }
  std::optional<Json> payload = bookingPayload();
  if (!payload) {
    slotError_->show();
    co_return;
  }
  QPointer<PatientBookingScreen> self(this);
  // Set before the first co_await, so a second call made while the booking is under way stops at
  // the check at the top.
  submitting_ = true;
  bookingError_->hide();
  renderSubmitting();
  // Asked for at the time of booking and held by QPointer, because the notifier, like the screen,
  // may be gone when the wait ends.
  QPointer<DoctorDashboardNotifier> booking(&deps_.booking());
  Json sent = std::move(*payload);
  const WriteReport report = co_await booking->bookAppointment(std::move(sent));
  // The booking itself is not undone when the screen has closed; there is just no form left to
  // update and no page to leave.
  if (!self) co_return;
  submitting_ = false;
  renderSubmitting();
  if (!report.kept()) {
    // The notifier's message comes first, and the report's own text fills in when the notifier is
    // gone or has no message.
    std::optional<QString> error = booking ? booking->state().errorMessage : std::nullopt;
    if (!error || error->isEmpty()) error = report.text;
    bookingError_->setText(*error);
    bookingError_->show();
    // The message has now been taken over by this screen's label, so the notifier is told to clear
    // it, with the shown text passed along.
    if (booking) booking->clearErrorMessage(*error);
    co_return;
  }
  const Bilingual& told =
      report.isQueued() ? wizard_text::bookedLocally : wizard_text::bookedOnServer;
  // Shown on the window and not on this screen, which leave() is about to take away.
  showMessage(window(),
              AppMessage{told.pick(arabic_), successMessageColor(), kBookingWizardNoticeFor, true});
  if (portal_) fireAndForget(portal_->loadMyHealthRecord());
  // Comes last because the router may remove this screen, so no member should be used after it.
  leave();
}

// A screen opened directly by its path has nothing to go back to, hence the fixed destination.
void PatientBookingScreen::leave() {
  if (router_.canPop()) {
    router_.pop();
  } else {
    router_.go(u"/patient/dashboard"_s);
  }
}

}  // namespace hc
