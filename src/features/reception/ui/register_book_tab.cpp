/*
 * Shows the desk's register and book page, and the small booking sheet opened from its search
 * results. Typed text goes to the desk notifier, whose new state comes back through render and
 * becomes rows that a lazy list turns into widgets. The registration form hands its patient map to
 * registerFromForm, which awaits the desk and reports the outcome. A row's buttons open either the
 * visit booking sheet or QuickBookingSheet, which books through the doctor dashboard notifier and
 * then refreshes the desk. Each coroutine checks after its await that its widget still exists.
 */
#include "features/reception/ui/register_book_tab.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "features/reception/state/reception_notifier.h"
#include "features/reception/ui/extended_registration_form.h"
#include "features/reception/ui/visit_booking_sheet.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/date_time_picker.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/message_bar.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kBookBlue(0x00, 0x88, 0xFE);
const QColor kBookGreen(0x16, 0xC6, 0x0C);

const Bilingual kBookSearchHeading{u"البحث عن ملف المريض"_s, u"Autocomplete Search"_s};
const Bilingual kBookSearchHint{u"ابحث بالاسم، الهاتف، أو الرقم الوطني..."_s,
                                u"Name, phone, or National ID..."_s};
const Bilingual kBookPos{u"حجز و POS"_s, u"Book & POS"_s};
const Bilingual kBookPlain{u"حجز موعد"_s, u"Book"_s};
const Bilingual kBookPendingSync{u"بانتظار المزامنة: التحصيل متاح بعد وصول الملف إلى الخادم"_s,
                                 u"Pending sync: collection opens once the server has the file"_s};
const Bilingual kBookRegisterHeading{u"تسجيل مريض جديد (بيانات ممتدة)"_s,
                                     u"Register New Patient"_s};
const Bilingual kBookRegistered{u"تم تسجيل المريض بنجاح!"_s, u"Patient registered!"_s};
const Bilingual kBookTitle{u"تأكيد حجز موعد المريض"_s, u"Book New Appointment"_s};
const Bilingual kBookDoctor{u"الطبيب المعالج"_s, u"Attending Doctor"_s};
const Bilingual kBookDate{u"تاريخ الزيارة:"_s, u"Appointment Date:"_s};
const Bilingual kBookComplaint{u"الشكوى الطبية الرئيسية"_s, u"Chief Complaint / Reason"_s};
const Bilingual kBookNow{u"حفظ وتأكيد الحجز"_s, u"BOOK NOW"_s};
const Bilingual kBookBooked{u"تم تأكيد حجز الموعد!"_s, u"Appointment booked successfully!"_s};
// The last resort of bookNow, used when the dashboard notifier offers no message of its own.
const Bilingual kBookFailed{u"تعذر حفظ الحجز."_s, u"The booking could not be kept."_s};

// `outlined` selects the look: a blue frame on a transparent ground, or a filled green button with
// a white icon.
QPushButton* bookButton(const QString& objectName, const QString& text, QStringView icon,
                        bool outlined, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(objectName);
  // Without this, Enter pressed inside a surrounding QDialog could trigger the button.
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(materialIcon(icon, outlined ? kBookBlue : QColor(Qt::white)));
  button->setFont(interfaceFont(13, QFont::Bold));
  button->setMinimumHeight(36);
  // arg() replaces each occurrence of %1, so one colour serves both the text and the border of the
  // outlined style.
  button->setStyleSheet(
      outlined ? u"QPushButton { background: transparent; color: %1; border: 1px solid %1;"
                 u" border-radius: 10px; padding: 4px 12px; }"
                 u"QPushButton:disabled { color: #9AA5B1; border-color: #C9D1D9; }"_s.arg(
                     kBookBlue.name())
               : u"QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                 u" padding: 4px 12px; } QPushButton:disabled { background: #B7C3CF; }"_s.arg(
                     kBookGreen.name()));
  return button;
}

// Resolved at the moment of booking. A notifier that was never given, or that was destroyed since
// the sheet opened, reads as null here and the provider's is used.
DoctorDashboardNotifier& bookingHub(const QPointer<DoctorDashboardNotifier>& given) {
  return given ? *given : doctorDashboardProvider().notifier();
}

}  // namespace

// --- RegisterBookTab ----------------------------------------------------------------

RegisterBookTab::RegisterBookTab(ReceptionNotifier& desk, DoctorDashboardNotifier* dashboard,
                                 QWidget* parent)
    : QWidget(parent), desk_(&desk), dashboard_(dashboard) {
  setObjectName(u"registerTab"_s);
  const Theme& theme = currentTheme();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(u"registerScroll"_s);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Made without a parent; setWidget below hands it to the scroll area, which then owns it.
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(16, 16, 16, 96);
  column->setSpacing(10);

  searchHeading_ = new QLabel(page);
  searchHeading_->setObjectName(u"searchHeading"_s);
  applyTextStyle(searchHeading_, TextRole::titleMedium);
  column->addWidget(searchHeading_);
  search_ = new QLineEdit(page);
  search_->setObjectName(u"registerPatientSearch"_s);
  search_->setMinimumHeight(44);
  search_->setClearButtonEnabled(true);
  search_->addAction(materialIcon(u"search", theme.colors.subdued), QLineEdit::LeadingPosition);
  // textEdited reports the user's edits and not text changed by code. That is why the clear() in
  // registerFromForm starts no search, which textChanged would do.
  connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (desk_) fireAndForget(desk_->searchPatients(text));
  });
  column->addWidget(search_);

  results_ = new QFrame(page);
  results_->setObjectName(u"searchResults"_s);
  results_->setStyleSheet(u"#searchResults { border: 1px solid %1; border-radius: 12px; }"_s.arg(
      theme.colors.outline.name()));
  auto* resultRows = new QVBoxLayout(results_);
  resultRows->setContentsMargins(8, 4, 8, 4);
  resultRows->setSpacing(0);
  // A row is identified by its patient_id, or by its id when it has none. renderResults uses the
  // same rule to look a patient up in the queue, so the two must change together.
  resultLines_ = new RowListModel<ResultLine>(
      [](const ResultLine& line) { return textOr(line.row, "patient_id", textOr(line.row, "id")); },
      this);
  resultList_ = new LazyListView(results_);
  resultList_->setSpacing(0);
  // The first callback makes an empty slot, the second fills a slot for the row at `index`.
  resultList_->setModel(
      resultLines_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const ResultLine& line = resultLines_->at(index);
        // The stamp mixes what resultRow draws from: the row, the language and the two flags. The
        // language belongs in it because the button texts depend on it while the row's JSON does
        // not. The two constants share no bits, so the flags stay distinguishable: waiting alone
        // gives 0x51, ruled alone 0xA2, both together 0xF3.
        const std::size_t stamp = std::hash<Json>{}(line.row) ^ qHash(line.language) ^
                                  (line.awaitingSync ? 0x51ULL : 0) ^ (line.ruled ? 0xA2ULL : 0);
        // The row's widget is passed as a callback and not as a finished widget, so the slot
        // decides whether to build it.
        static_cast<CardSlot*>(slot)->show(
            stamp, [&] { return resultRow(line.row, line.awaitingSync, line.ruled); });
      });
  resultRows->addWidget(resultList_);
  results_->hide();
  column->addWidget(results_);

  column->addSpacing(12);
  registerHeading_ = new QLabel(page);
  registerHeading_->setObjectName(u"registerHeading"_s);
  applyTextStyle(registerHeading_, TextRole::titleMedium);
  column->addWidget(registerHeading_);
  // The form knows nothing of the desk; it only hands over the finished map. The coroutine is
  // started without waiting, so the callback returns to the form at once.
  form_ = new ExtendedRegistrationForm(
      [this](const Json& patient) { fireAndForget(registerFromForm(patient)); }, page);
  column->addWidget(form_);
  column->addStretch(1);
  scroll->setWidget(page);
  outer->addWidget(scroll);

  // The headings and the search hint were created without text and get it in retranslate, so this
  // has to come after the widgets it writes to.
  followLanguage(this, [this] { retranslate(); });
}

// Also renders the current state again: each result line carries the language code, so the rows
// follow a switch even though the search results are the same.
void RegisterBookTab::retranslate() {
  const QString code = currentLanguageCode();
  searchHeading_->setText(kBookSearchHeading.pick(code));
  search_->setPlaceholderText(kBookSearchHint.pick(code));
  search_->setAccessibleName(kBookSearchHeading.pick(code));
  registerHeading_->setText(kBookRegisterHeading.pick(code));
  if (desk_) render(desk_->state());
}

// Receives the desk's stateChanged through the connection in buildRegisterBookTab. The results are
// the only part of the tab drawn from the state.
void RegisterBookTab::render(const ReceptionState& state) {
  renderResults(state);
}

// Rebuilds the complete list of lines from the state on each call and leaves it to the model to
// take them over.
void RegisterBookTab::renderResults(const ReceptionState& state) {
  const QString code = currentLanguageCode();
  std::vector<ResultLine> lines;
  lines.reserve(state.searchResults.size());
  for (const Json& row : state.searchResults) {
    const QString id = textOr(row, "patient_id", textOr(row, "id"));
    // A patient whose id is in the desk's queue has not reached the server yet, which later
    // disables the collection button of that row.
    const bool awaiting = std::find(state.queuedPatientIds.begin(), state.queuedPatientIds.end(),
                                    id) != state.queuedPatientIds.end();
    // The third value asks for a rule above the row. It is false only for the first one: three
    // results give false, true, true.
    lines.push_back({row, awaiting, !lines.empty(), code});
  }
  resultLines_->setRows(std::move(lines));
  // The frame has a border of its own, so without this an empty search would leave an empty box on
  // the page.
  results_->setVisible(!resultLines_->isEmpty());
}

// Returns a widget without a parent, which the caller has to place. The three arguments are copies
// of what the line held, and the texts follow the language at the time of the call.
QWidget* RegisterBookTab::resultRow(const Json& row, bool awaitingSync, bool ruled) {
  const QString code = currentLanguageCode();
  auto* line = new QWidget;
  line->setObjectName(u"searchResultRow"_s);
  auto* lineColumn = new QVBoxLayout(line);
  lineColumn->setContentsMargins(0, 0, 0, 0);
  lineColumn->setSpacing(0);
  if (ruled) {
    auto* rule = new QFrame(line);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(u"color: %1;"_s.arg(currentTheme().colors.faintOutline.name()));
    lineColumn->addWidget(rule);
  }
  auto* layout = new QHBoxLayout;
  lineColumn->addLayout(layout);
  layout->setContentsMargins(4, 8, 4, 8);
  layout->setSpacing(10);
  auto* icon = new QLabel(line);
  // The pixmap is made for the screen's pixel ratio so that it stays sharp on a scaled display.
  icon->setPixmap(materialIconPixmap(u"person", kBookBlue, 26, devicePixelRatioF()));
  layout->addWidget(icon);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(textOr(row, "full_name"), line);
  title->setObjectName(u"resultName"_s);
  applyTextStyle(title, TextRole::titleSmall);
  texts->addWidget(title);
  // A row without a national id shows the phone, the bullet and "No ID".
  auto* subtitle =
      new QLabel(textOr(row, "phone") + u" • "_s + textOr(row, "national_id", u"No ID"_s), line);
  subtitle->setObjectName(u"resultSubtitle"_s);
  applyTextStyle(subtitle, TextRole::bodySmall, ColorRole::subdued);
  texts->addWidget(subtitle);
  if (awaitingSync) {
    auto* hint = new QLabel(kBookPendingSync.pick(code), line);
    hint->setObjectName(u"resultPendingSync"_s);
    hint->setWordWrap(true);
    applyTextStyle(hint, TextRole::labelSmall);
    setTextColor(hint, QColor(0xF4, 0x92, 0x0A));
    texts->addWidget(hint);
  }
  layout->addLayout(texts, 1);
  // "&" would mark a mnemonic.
  auto* pos = bookButton(u"bookAndPos"_s, kBookPos.pick(code).replace(u'&', u"&&"_s),
                         u"point_of_sale", false, line);
  // Collecting money needs the patient's file on the server, so this button waits for the sync.
  // Plain booking stays possible meanwhile.
  pos->setEnabled(!awaitingSync);
  if (awaitingSync) pos->setToolTip(kBookPendingSync.pick(code));
  // The row is captured by value: the model may have replaced its lines by the time of the click,
  // and a reference would dangle.
  connect(pos, &QPushButton::clicked, this, [this, row] { openVisitBookingSheet(this, row); });
  layout->addWidget(pos);
  auto* book = bookButton(u"bookPlain"_s, kBookPlain.pick(code), u"event", true, line);
  connect(book, &QPushButton::clicked, this, [this, row] {
    // The desk may be gone by now, hence the test. A null dashboard_ is passed on as it is, since
    // bookingHub finds a substitute.
    if (desk_) openQuickBookingSheet(this, row, *desk_, dashboard_);
  });
  layout->addWidget(book);
  return line;
}

// `patient` is taken by value because it then lives in the coroutine's frame; a reference to the
// form's map could dangle once the callback has returned.
QCoro::Task<> RegisterBookTab::registerFromForm(Json patient) {
  QPointer<RegisterBookTab> self(this);
  QPointer<ReceptionNotifier> desk = desk_;
  if (!desk) co_return;
  form_->setBusy(true);
  const WriteOutcome outcome = co_await desk->registerPatient(std::move(patient));
  // From here on members are touched, so a tab destroyed during the registration has to leave
  // first.
  if (!self) co_return;
  form_->setBusy(false);
  search_->clear();  // no new search: the new patient stays first
  // The registration may end while another tab is in front. The form is ready again by then and
  // only the message is left out.
  if (!isVisible()) co_return;
  showWriteReport(this, reportWrite(outcome, kBookRegistered, isArabicUi()));
}

// Passes no dashboard, so bookings from this tab use the provider's. With the tab as receiver, Qt
// drops the connection when the tab is destroyed.
RegisterBookTab* buildRegisterBookTab(ReceptionNotifier& desk, QWidget* parent) {
  auto* tab = new RegisterBookTab(desk, nullptr, parent);
  QObject::connect(&desk, &ReceptionNotifier::stateChanged, tab, &RegisterBookTab::render);
  return tab;
}

// --- QuickBookingSheet -----------------------------------------------------------------

QuickBookingSheet::QuickBookingSheet(Json row, std::vector<Json> doctors, ReceptionNotifier& desk,
                                     DoctorDashboardNotifier* dashboard, QWidget* parent)
    : QWidget(parent),
      row_(std::move(row)),
      doctors_(std::move(doctors)),
      desk_(&desk),
      dashboard_(dashboard),
      date_(todayOnThisMachine()) {
  // row_ and doctors_ are the sheet's own copies, so a desk refresh while it is open does not
  // change the list behind the combo box.
  setObjectName(u"quickBookingSheet"_s);
  const QString code = currentLanguageCode();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 24);
  column->setSpacing(10);
  auto* title = new QLabel(kBookTitle.pick(code), this);
  title->setObjectName(u"quickBookingTitle"_s);
  applyTextStyle(title, TextRole::titleLarge);
  column->addWidget(title);
  auto* name = new QLabel(textOr(row_, "full_name"), this);
  name->setObjectName(u"quickBookingPatient"_s);
  applyTextStyle(name, TextRole::titleSmall, ColorRole::subdued);
  column->addWidget(name);
  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: %1;"_s.arg(currentTheme().colors.faintOutline.name()));
  column->addWidget(rule);

  auto* doctorLabel = new QLabel(kBookDoctor.pick(code), this);
  applyTextStyle(doctorLabel, TextRole::labelLarge);
  column->addWidget(doctorLabel);
  doctor_ = new QComboBox(this);
  doctor_->setObjectName(u"quickBookingDoctor"_s);
  doctor_->setAccessibleName(kBookDoctor.pick(code));
  doctor_->setMinimumHeight(42);
  for (const Json& d : doctors_) {
    // The id travels as item data, so the handlers below need only an index and no second look
    // into doctors_.
    const std::optional<long long> id = readIntegerText(member(d, "id"));
    doctor_->addItem(doctorTitleName(textOr(d, "full_name"), code),
                     id ? QVariant::fromValue<qint64>(*id) : QVariant());
  }
  // The combo box shows its first entry by itself without emitting activated, so the matching id
  // is taken by hand. With no doctors doctorId_ stays empty and bookNow returns at once.
  if (!doctors_.empty()) {
    const QVariant first = doctor_->itemData(0);
    if (first.isValid()) doctorId_ = first.toLongLong();
  }
  connect(doctor_, &QComboBox::activated, this, [this](int index) {
    const QVariant id = doctor_->itemData(index);
    if (id.isValid()) doctorId_ = id.toLongLong();
  });
  column->addWidget(doctor_);

  dateLine_ = new QPushButton(this);
  dateLine_->setObjectName(u"quickBookingDate"_s);
  dateLine_->setAutoDefault(false);
  dateLine_->setCursor(Qt::PointingHandCursor);
  dateLine_->setIcon(materialIcon(u"calendar_today", kBookBlue));
  dateLine_->setMinimumHeight(42);
  // The style sheet names a side and does not mirror with the layout, so Arabic asks for the right
  // explicitly.
  dateLine_->setStyleSheet(
      u"QPushButton { text-align: %1; border: none; padding: 6px 0; background: transparent;"
      u" color: %2; } QPushButton:hover, QPushButton:focus { color: %3; }"_s.arg(
          isArabicCode(code) ? u"right"_s : u"left"_s, currentTheme().colors.onSurface.name(),
          kBookBlue.name()));
  connect(dateLine_, &QPushButton::clicked, this, [this] { fireAndForget(chooseDate()); });
  column->addWidget(dateLine_);
  showDate();

  complaint_ = new QLineEdit(this);
  complaint_->setObjectName(u"quickBookingComplaint"_s);
  complaint_->setPlaceholderText(kBookComplaint.pick(code));
  complaint_->setAccessibleName(kBookComplaint.pick(code));
  complaint_->setMinimumHeight(42);
  column->addWidget(complaint_);
  column->addSpacing(6);

  bookButton_ = new QPushButton(kBookNow.pick(code), this);
  bookButton_->setObjectName(u"quickBookingBook"_s);
  bookButton_->setAutoDefault(false);
  bookButton_->setCursor(Qt::PointingHandCursor);
  bookButton_->setFont(interfaceFont(15, QFont::Bold));
  bookButton_->setMinimumHeight(50);
  bookButton_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 12px; }"
      u"QPushButton:disabled { background: %2; }"_s.arg(kBookBlue.name(),
                                                        kBookBlue.lighter(140).name()));
  connect(bookButton_, &QPushButton::clicked, this, [this] { fireAndForget(bookNow()); });
  column->addWidget(bookButton_);
}

void QuickBookingSheet::showDate() {
  // The date reads left to right inside the Arabic line (isolated).
  dateLine_->setText(kBookDate.pick(currentLanguageCode()) + u"  \u2066"_s +
                     date_.toString(u"yyyy-MM-dd"_s) + u"\u2069"_s);
}

QCoro::Task<> QuickBookingSheet::chooseDate() {
  QPointer<QuickBookingSheet> self(this);
  const QDate today = todayOnThisMachine();
  // The picker starts on the date chosen so far and is given today and the day 30 days later as
  // its limits.
  const std::optional<QDate> day = co_await pickDate(this, date_, today, today.addDays(30));
  // No value means that nothing was picked; date_ then keeps its earlier day.
  if (!self || !day) co_return;
  date_ = *day;
  showDate();
}

QCoro::Task<> QuickBookingSheet::bookNow() {
  // Nothing is sent without a doctor id or while an earlier booking still runs.
  if (!doctorId_ || booking_) co_return;
  QPointer<QuickBookingSheet> self(this);
  const Json& patientId = member(row_, "patient_id");
  Json payload = Json::object();
  // A row may carry its id under either name; the first that is not null is sent. It is copied as
  // JSON, so a number stays a number and a text stays a text.
  payload["patient_id"] = patientId.is_null() ? member(row_, "id") : patientId;
  payload["doctor_id"] = *doctorId_;
  payload["date"] = toStd(date_.toString(u"yyyy-MM-dd"_s));
  // The sheet offers no choice of time, so its bookings all carry this one.
  payload["time"] = "09:00";
  payload["chief_complaint"] = toStd(complaint_->text());
  // Set before the await: a second press during the request meets the guard at the top, and the
  // disabled button shows why.
  booking_ = true;
  bookButton_->setEnabled(false);
  DoctorDashboardNotifier& hub = bookingHub(dashboard_);
  // A reference cannot tell that its notifier is gone, so this pointer is what the error text
  // below relies on.
  QPointer<DoctorDashboardNotifier> hubAlive(&hub);
  const WriteReport report = co_await hub.bookAppointment(std::move(payload));
  if (!self) co_return;
  // Reset before the checks that may leave early, so the sheet can be used again whatever the
  // outcome.
  booking_ = false;
  bookButton_->setEnabled(true);
  const BottomSheet* sheet = BottomSheet::of(this);
  // The sheet can be closed while this widget still exists; then neither a message nor a refresh
  // follows. Outside a bottom sheet there is nothing to be closed and the code goes on.
  if (sheet && !sheet->isOpen()) co_return;
  const QString code = currentLanguageCode();
  if (!report.kept()) {
    // Prefers the notifier's own message and falls back to the general text when it has none or no
    // longer exists. The sheet stays open with its input.
    const QString why = hubAlive && hubAlive->state().errorMessage ? *hubAlive->state().errorMessage
                                                                   : kBookFailed.pick(code);
    showErrorMessage(this, why);
    co_return;
  }
  // Read before the sheet closes, because the confirmation appears on the window that remains.
  QWidget* window = this->window();
  BottomSheet::closeWith(this);
  if (desk_) fireAndForget(desk_->refreshAll());
  showSuccessMessage(window, reportWrite(report.status, kBookBooked, code == u"ar"_s).text);
}

void openQuickBookingSheet(QWidget* context, const Json& row, ReceptionNotifier& desk,
                           DoctorDashboardNotifier* dashboard) {
  SheetOptions options;
  options.scrollControlled = true;
  // The doctors are those in the desk's state at this moment; the constructor takes them and the
  // row by value.
  BottomSheet::open(context, new QuickBookingSheet(row, desk.state().doctors, desk, dashboard),
                    options);
}

}  // namespace hc
