/*
 * Builds and runs the booking form for one patient. The constructor lays out the widgets, and
 * small render methods copy the members (date, time, doctors, flags) into them; the complaint is
 * the exception, read from its field when the payload is built. Coroutines load the doctor list,
 * pick the day and hour, and submit. Each of them holds a QPointer to the dialog and checks it
 * after its co_await, since the dialog can be closed during the wait. Submitting hands the payload
 * to the notifier and closes the sheet only when the write was kept.
 */
#include "features/practice/ui/book_appointment_dialog.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/service_locator.h"
#include "core/storage/encrypted_storage.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/practice/data/booking_doctors.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "shell/widgets/date_time_picker.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <chrono>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kBookingGreen{0x2E, 0x7D, 0x32};
const QColor kBookingBlue{0x00, 0x88, 0xFE};
constexpr std::chrono::milliseconds kBookedMessageFor{3000};

namespace booking_text {
const Bilingual title{u"تأكيد حجز موعد المريض"_s, u"Book New Appointment"_s};
const Bilingual doctor{u"الطبيب المعالج"_s, u"Attending Doctor"_s};
const Bilingual doctorPrefix{u"د. "_s, u"Dr. "_s};
const Bilingual complaint{u"الشكوى الطبية الرئيسية"_s, u"Chief Complaint / Reason"_s};
const Bilingual confirm{u"تأكيد الحجز الفوري"_s, u"CONFIRM APPOINTMENT"_s};
const Bilingual pickDay{u"اختيار يوم الموعد"_s, u"Pick the appointment day"_s};
const Bilingual pickTime{u"اختيار وقت الموعد"_s, u"Pick the appointment time"_s};
}  // namespace booking_text

// The first doctor's "id", or none for an empty list or an unreadable id.
std::optional<qint64> firstDoctorId(const std::vector<Json>& doctors) {
  // front() on an empty vector is undefined, so the empty list has to leave first.
  if (doctors.empty()) return std::nullopt;
  // Only the first entry counts: if its id is unreadable the answer is none, even when the second
  // doctor has a good id. The booking then names no doctor until the user picks one.
  const std::optional<long long> id = readIntegerText(member(doctors.front(), "id"));
  if (!id) return std::nullopt;
  return static_cast<qint64>(*id);
}

// Makes a tile with an icon but no text; renderDateTime writes the text, so it has to run before
// the dialog is shown.
QPushButton* bookingTile(const QString& name, const QString& icon, QWidget* parent) {
  auto* tile = new QPushButton(parent);
  tile->setObjectName(name);
  tile->setCursor(Qt::PointingHandCursor);
  tile->setIcon(materialIcon(icon, kBookingBlue));
  tile->setIconSize(QSize(20, 20));
  tile->setMinimumHeight(48);
  styleAsOutlinedButton(tile);
  return tile;
}

}  // namespace

// The text is built on the first call and lives to the end of the program, so the returned
// reference stays valid.
const QString& BookAppointmentDialog::bookedText() {
  static const QString text = u"✅ تم تأكيد وحفظ الموعد محلياً! ستتم المزامنة تلقائياً عند الاتصال."_s;
  return text;
}

// notifier_ takes its address from deps_, not from the moved-from parameter; that works because
// deps_ is declared before it in the class. The language is read once into arabic_, which the
// render methods then use.
BookAppointmentDialog::BookAppointmentDialog(QString patientId, QString patientName,
                                             bool booksForSelf, Dependencies deps, QWidget* parent)
    : QWidget(parent),
      patientId_(std::move(patientId)),
      patientName_(std::move(patientName)),
      booksForSelf_(booksForSelf),
      deps_(std::move(deps)),
      notifier_(&deps_.notifier),
      arabic_(isArabicUi()),
      date_(todayOnThisMachine()) {
  setObjectName(u"bookAppointmentDialog"_s);
  setMinimumWidth(420);
  styleAsCard(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 24);
  column->setSpacing(14);

  auto* title = new QLabel(booking_text::title.pick(arabic_), this);
  title->setObjectName(u"bookingTitle"_s);
  applyTextStyle(title, TextRole::titleLarge);
  column->addWidget(title);
  auto* name = new QLabel(patientName_, this);
  name->setObjectName(u"bookingPatientName"_s);
  applyTextStyle(name, TextRole::bodyMedium, ColorRole::subdued);
  column->addWidget(name);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  column->addWidget(divider);

  // When the user books for himself, doctorSlot_ and doctorChoice_ stay null. renderDoctors tests
  // for that, and no doctor list is loaded.
  if (!booksForSelf_) {
    auto* caption = new QLabel(booking_text::doctor.pick(arabic_), this);
    applyTextStyle(caption, TextRole::labelLarge, ColorRole::subdued);
    column->addWidget(caption);
    doctorSlot_ = new QStackedWidget(this);
    doctorChoice_ = new QComboBox(doctorSlot_);
    doctorChoice_->setObjectName(u"doctorChoice"_s);
    doctorChoice_->setMinimumHeight(40);
    doctorChoice_->setAccessibleName(caption->text());
    // The choice becomes page 0 and the spinner page 1. renderDoctors switches between them by
    // these numbers, so the two pages must be added in this order.
    doctorSlot_->addWidget(doctorChoice_);
    auto* loading = new QWidget(doctorSlot_);
    auto* loadingRow = new QHBoxLayout(loading);
    loadingRow->addWidget(new ProgressSpinner(kBookingBlue, 24, loading), 0, Qt::AlignCenter);
    doctorSlot_->addWidget(loading);
    column->addWidget(doctorSlot_);
    // QComboBox emits activated for a user's choice only, not for setCurrentIndex, so redrawing
    // the list in renderDoctors cannot overwrite selectedDoctor_.
    connect(doctorChoice_, &QComboBox::activated, this, [this](int index) {
      const QVariant id = doctorChoice_->itemData(index);
      // A doctor listed without a readable id carries an invalid QVariant. Choosing that entry
      // clears the selection, and the payload then has no "doctor_id".
      selectedDoctor_ = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
    });
  }

  auto* tiles = new QHBoxLayout;
  tiles->setSpacing(12);
  dateTile_ = bookingTile(u"bookingDateTile"_s, u"calendar_today"_s, this);
  dateTile_->setToolTip(booking_text::pickDay.pick(arabic_));
  timeTile_ = bookingTile(u"bookingTimeTile"_s, u"access_time"_s, this);
  timeTile_->setToolTip(booking_text::pickTime.pick(arabic_));
  tiles->addWidget(dateTile_, 1);
  tiles->addWidget(timeTile_, 1);
  column->addLayout(tiles);
  connect(dateTile_, &QPushButton::clicked, this, [this] { fireAndForget(pickDay()); });
  connect(timeTile_, &QPushButton::clicked, this, [this] { fireAndForget(pickHour()); });

  auto* complaintCaption = new QLabel(booking_text::complaint.pick(arabic_), this);
  applyTextStyle(complaintCaption, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(complaintCaption);
  complaint_ = new QPlainTextEdit(this);
  complaint_->setObjectName(u"bookingComplaint"_s);
  complaint_->setAccessibleName(complaintCaption->text());
  // Tab moves on to the confirm button instead of typing a tab character into the complaint.
  complaint_->setTabChangesFocus(true);
  complaint_->setFixedHeight(84);
  column->addWidget(complaint_);

  confirm_ = new QPushButton(this);
  confirm_->setObjectName(u"confirmBookingButton"_s);
  confirm_->setCursor(Qt::PointingHandCursor);
  confirm_->setMinimumHeight(48);
  confirm_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; "
      "border-radius: 12px; font-weight: bold; }"
      "QPushButton:disabled { background: %2; }"_s.arg(
          styleSheetColor(kBookingGreen), styleSheetColor(kBookingGreen.lighter(140))));
  // The spinner lies inside the button, centred by a layout of its own; renderSubmitting empties
  // the button's text and icon so that nothing shows beneath it.
  auto* confirmRow = new QHBoxLayout(confirm_);
  confirmRow->setContentsMargins(0, 0, 0, 0);
  spinner_ = new ProgressSpinner(Qt::white, 22, confirm_);
  confirmRow->addWidget(spinner_, 0, Qt::AlignCenter);
  column->addWidget(confirm_);
  connect(confirm_, &QPushButton::clicked, this, [this] { fireAndForget(submitBookingDialog()); });

  // The render calls write to the tiles, the button and the spinner, so they come after all of
  // these have been created.
  renderDateTime();
  renderSubmitting();
  if (!booksForSelf_) {
    renderDoctors();
    // A QCoro task starts at once, so the load runs inside the constructor up to its first
    // suspension and already needs the combo box.
    fireAndForget(loadBookingDoctors());
  }
}

// Reads the members and the complaint field at the moment of the call. A time of 09:05 becomes
// "09:05:00": the seconds are fixed text, not taken from time_.
Json BookAppointmentDialog::bookingPayload() const {
  Json payload{{"patient_id", toStd(patientId_)},
               {"patient_name", toStd(patientName_)},
               {"date", toStd(date_.toString(u"yyyy-MM-dd"_s))},
               {"time", toStd(time_.toString(u"HH:mm"_s) + u":00"_s)},
               {"chief_complaint", toStd(complaint_->toPlainText().trimmed())}};
  // Without a selection the key is left out rather than sent as null.
  if (!booksForSelf_ && selectedDoctor_) payload["doctor_id"] = *selectedDoctor_;
  return payload;
}

// Ends in one of three ways. A list from the server replaces doctors_ and is stored; an exception
// falls back to the stored list; an answer without a list does neither, so doctors_ stays as it
// was.
QCoro::Task<> BookAppointmentDialog::loadBookingDoctors() {
  QPointer<BookAppointmentDialog> self(this);
  loadingDoctors_ = true;
  renderDoctors();
  // The results leave the try block in these locals, so that the check for a closed dialog can
  // stand between the request and the first change to a member or to the cache.
  std::optional<JsonBox> cache;
  std::optional<std::vector<Json>> fresh;
  bool failed = false;
  try {
    // The box is opened before the request. If that throws, no request is sent, cache stays empty
    // and the fallback below is skipped.
    cache = deps_.cache ? deps_.cache() : coreBox(core_boxes::emrOfflineCache);
    const std::shared_ptr<ApiClient> client =
        deps_.client ? deps_.client() : serviceLocator().get<ApiClient>();
    fresh = co_await fetchBookingDoctors(client);
  } catch (...) {
    failed = true;
    logInfo(u"[BookAppointmentDialog] Doctors from the cache: "_s +
            errorTextQ(std::current_exception()));
  }
  // From here on members are touched, so a dialog destroyed during the request has to stop now.
  if (!self) co_return;
  try {
    if (fresh) {
      doctors_ = std::move(*fresh);
      selectedDoctor_ = firstDoctorId(doctors_);
      // Dereferencing cache is valid here because fresh is only filled after the box was opened.
      // Storing comes last: if it throws, the new list and its selection are already in place and
      // still shown.
      storeBookingDoctors(*cache, doctors_);
    } else if (failed && cache) {
      doctors_ = storedBookingDoctors(*cache);
      selectedDoctor_ = firstDoctorId(doctors_);
    }
  } catch (...) {
    logWarning(u"[BookAppointmentDialog] The doctor list could not be kept"_s,
               std::current_exception());
  }
  // Reached after success and failure alike, so the spinner page cannot stay up.
  loadingDoctors_ = false;
  renderDoctors();
  Q_EMIT doctorsLoaded();
}

QCoro::Task<> BookAppointmentDialog::submitBookingDialog() {
  // submitting_ is set before the first suspension, so a second click during the wait returns here
  // and one booking is sent.
  if (submitting_ || !notifier_) co_return;
  QPointer<BookAppointmentDialog> self(this);
  submitting_ = true;
  renderSubmitting();
  // The payload is fixed before the wait; what the user edits while the booking runs is not part
  // of it.
  Json payload = bookingPayload();
  const WriteReport report = co_await notifier_->bookAppointment(std::move(payload));
  if (!self) co_return;
  submitting_ = false;
  renderSubmitting();
  // A write that was not kept leaves the form filled in and the button enabled again, ready for
  // another try.
  if (!report.kept()) co_return;
  Q_EMIT booked();
  // Confirmed only once the server has it; until then it says where it is.
  const QString told = report.isQueued() ? write_texts::queued.pick(arabic_) : bookedText();
  // Shown on the window instead of the dialog, because the sheet is closed right after.
  showMessage(window(), successMessage(told, kBookedMessageFor));
  BottomSheet::closeWith(this);
}

// Rebuilds the whole choice from doctors_, loadingDoctors_ and selectedDoctor_, so it can be
// called after any change to them.
void BookAppointmentDialog::renderDoctors() {
  if (!doctorChoice_) return;
  doctorSlot_->setCurrentIndex(loadingDoctors_ ? 1 : 0);
  doctorChoice_->clear();
  const QString prefix = booking_text::doctorPrefix.pick(arabic_);
  for (const Json& doctor : doctors_) {
    const std::optional<long long> id = readIntegerText(member(doctor, "id"));
    doctorChoice_->addItem(prefix + textOr(doctor, "full_name"),
                           id ? QVariant(static_cast<qint64>(*id)) : QVariant());
  }
  const int selected =
      selectedDoctor_ ? doctorChoice_->findData(static_cast<qint64>(*selectedDoctor_)) : -1;
  // Adding the first item to an empty combo box selects it by itself. Setting the index explicitly
  // undoes that when no doctor is selected: -1 shows an empty choice.
  doctorChoice_->setCurrentIndex(selected);
}

// The day is shown as it is sent, while the time follows the short format of the interface
// language and can differ from the "HH:mm" in the payload.
void BookAppointmentDialog::renderDateTime() {
  dateTile_->setText(date_.toString(u"yyyy-MM-dd"_s));
  const QLocale locale(arabic_ ? QLocale::Arabic : QLocale::English);
  timeTile_->setText(locale.toString(time_, QLocale::ShortFormat));
}

void BookAppointmentDialog::renderSubmitting() {
  confirm_->setEnabled(!submitting_);
  spinner_->setVisible(submitting_);
  confirm_->setText(submitting_ ? QString() : booking_text::confirm.pick(arabic_));
  confirm_->setIcon(submitting_ ? QIcon() : materialIcon(u"check_circle"_s, Qt::white));
}

QCoro::Task<> BookAppointmentDialog::pickDay() {
  QPointer<BookAppointmentDialog> self(this);
  // Today is read again for each picker, so a dialog left open past midnight offers the range of
  // the new day.
  const QDate today = todayOnThisMachine();
  const std::optional<QDate> day =
      co_await pickDate(this, date_, today, today.addDays(kBookingDaysAhead));
  if (!self || !day) co_return;
  date_ = *day;
  renderDateTime();
}

QCoro::Task<> BookAppointmentDialog::pickHour() {
  QPointer<BookAppointmentDialog> self(this);
  const std::optional<QTime> picked = co_await pickTime(this, time_);
  if (!self || !picked) co_return;
  // Seconds are dropped: 14:37:52 becomes 14:37:00, which matches the ":00" the payload adds.
  time_ = QTime(picked->hour(), picked->minute());
  renderDateTime();
}

}  // namespace hc
