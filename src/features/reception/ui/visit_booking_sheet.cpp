/*
 * Runs the paid-visit sheet: it fetches doctors and procedures, lets the desk set fee, payment
 * method and tests, then posts the booking, prints the receipt and closes. The constructor shows a
 * spinner page and starts the load, whose end builds the form page and switches to it. The form's
 * handlers change the members that hold fee, services total and chosen ids, and each one ends by
 * redrawing the summary from them. Submitting checks the fee text first, then takes copies of
 * everything it needs, because the sheet may be closed or destroyed while the network or printer
 * is awaited.
 */
#include "features/reception/ui/visit_booking_sheet.h"

#include "core/amount_in_words.h"
#include "core/async.h"
#include "core/bilingual.h"
#include "core/errors.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/print/thermal_printer_service.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/typed_entry.h"
#include "features/reception/state/reception_notifier.h"
#include "features/reception/state/reception_provider.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Blue ends the summary gradient that navy starts and colours the loading spinner; green marks
// money and the collect button; amber is for the total in words.
const QColor kBookingBlue(0x00, 0x88, 0xFE);
const QColor kBookingGreen(0x16, 0xC6, 0x0C);
const QColor kBookingNavy(0x07, 0x1B, 0x36);
const QColor kBookingAmber(0xFF, 0xC1, 0x07);

// The first text of each pair is the Arabic one, the second the English; pick() chooses by the
// language code. Texts that end in a space, such as the patient and doctor prefixes, have a value
// appended directly to them.
const Bilingual kBookingTitle{u"الحجز والتحصيل المالي المسبق (POS)"_s,
                              u"Pre-Paid Booking & Collection (POS)"_s};
const Bilingual kBookingPatient{u"المريض: "_s, u"Patient: "_s};
const Bilingual kBookingClose{u"إغلاق"_s, u"Close"_s};
const Bilingual kBookingDoctor{u"الطبيب المعالج *"_s, u"Treating Doctor *"_s};
const Bilingual kBookingDoctorPrefix{u"د. "_s, u"Dr. "_s};
const Bilingual kBookingGeneral{u"عام"_s, u"General"_s};
const Bilingual kBookingFee{u"رسوم الكشفية (ريال)"_s, u"Consultation Fee (YER)"_s};
const Bilingual kBookingPayment{u"طريقة السداد"_s, u"Payment Method"_s};
const Bilingual kBookingCash{u"نقداً (كاش)"_s, u"Cash"_s};
const Bilingual kBookingCard{u"شبكة / بطاقة"_s, u"Card / Network"_s};
const Bilingual kBookingTransfer{u"تحويل محفظة"_s, u"Wallet Transfer"_s};
const Bilingual kBookingProcedures{
    u"إضافة أجهزة وفحوصات عيادية مسبقة (إيكو القلب، سونار، تخطيط ECG):"_s,
    u"Add pre-paid clinic tests and devices (Echo, Ultrasound, ECG):"_s};
const Bilingual kBookingNoProcedures{u"لا توجد إجراءات مسجلة بالكتالوج."_s,
                                     u"No procedures in the catalogue."_s};
const Bilingual kBookingProcedureFee{u"رسوم الفحص: "_s, u"Test fee: "_s};
const Bilingual kBookingComplaint{u"الشكوى الرئيسية وملاحظات الزيارة"_s,
                                  u"Chief Complaint and Visit Notes"_s};
const Bilingual kBookingSummaryFee{u"رسوم الكشفية:"_s, u"Consultation fee:"_s};
const Bilingual kBookingSummaryServices{u"رسوم الفحوصات والأجهزة المسبقة:"_s,
                                        u"Pre-paid tests and devices:"_s};
const Bilingual kBookingSummaryTotal{u"المبلغ الإجمالي المحصل:"_s, u"Total amount collected:"_s};
const Bilingual kBookingCollect{u"استلام المبلغ في الصندوق وطباعة السند"_s,
                                u"Collect Payment & Print Receipt"_s};
const Bilingual kBookingClinic{u"المركز الطبي"_s, u"Medical Center"_s};
// Shown by checkFee() when the typed fee cannot be read or is negative; zero is a valid fee.
const Bilingual kBookingFeeInvalid{u"أدخل رسوم الكشفية رقماً صحيحاً (صفر أو أكثر)."_s,
                                   u"Enter the consultation fee as an amount of 0 or more."_s};

// Whole rials for the screen: 5000 -> "5000".
QString bookingAmount(Money amount) {
  return QString::fromStdString(amount.toFixed(0));
}

// The green confirmation: amount collected and queue number.
QString bookingCollectedMessage(Money amount, const QString& queue, bool arabic) {
  // The figure is formatted once, so both languages show the same whole-rial amount as the
  // summary.
  const QString figure = bookingAmount(amount);
  if (arabic) {
    return u"✅ تم استلام "_s + figure + u" ريال في الصندوق وحجز طابور رقم (#"_s + queue +
           u") بنجاح!"_s;
  }
  return u"✅ Collected "_s + figure + u" YER into the till and booked queue number (#"_s + queue +
         u") successfully!"_s;
}

// A doctor's fee: its "consultation_fee", 5000 when missing or unreadable.
Money bookingDoctorFee(const Json& doctor) {
  // The default replaces only a fee that gave no value at all. A doctor whose fee is 0 keeps it: 0
  // stays 0, while a missing fee gives 5000.
  return Money::fromJson(member(doctor, "consultation_fee")).value_or(Money::whole(5000));
}

// A procedure's price: "price" when present, else "cost", else 0; a value
// that does not read as a number is 0 (no fall-back to "cost").
Money bookingProcedurePrice(const Json& procedure) {
  const Json& price = member(procedure, "price");
  // For example, {"cost": 300} gives 300 and {"price": 200, "cost": 300} gives 200, but {"price":
  // "abc", "cost": 300} gives 0.
  if (!price.is_null()) return Money::fromJsonOrZero(price);
  return Money::fromJsonOrZero(member(procedure, "cost"));
}

// Empty when the row's "id" does not read as an integer. For a doctor this leaves
// selectedDoctorId_ empty, and submitVisitBooking() then sends nothing.
std::optional<qint64> bookingId(const Json& row) {
  const std::optional<long long> id = readIntegerText(member(row, "id"));
  return id ? std::optional<qint64>(*id) : std::nullopt;
}

// The catalogue reply's "data" maps; throws when the reply holds no list.
std::vector<Json> bookingCatalogRows(const Json& body) {
  // Both throws end in the catch of loadBookingPickLists(), which then uses neither catalogue,
  // even if the other one was read well.
  if (!body.is_object()) throw FormatError("A catalogue reply is not a map.");
  const Json& data = member(body, "data");
  std::vector<Json> rows;
  // A null "data" counts as an empty catalogue and not as an error, so the other list is still
  // used.
  if (data.is_null()) return rows;
  if (!data.is_array()) throw FormatError("A catalogue's \"data\" is not a list.");
  for (const Json& row : data) {
    // Entries that are not maps are dropped silently, since the form reads every row by key.
    if (row.is_object()) rows.push_back(row);
  }
  return rows;
}

// Makes a wrapping label in a theme text style. The object name identifies it to style sheets and
// findChild().
QLabel* bookingLabel(const QString& objectName, const QString& text, TextRole role, QWidget* parent,
                     ColorRole colour = ColorRole::onSurface) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  applyTextStyle(label, role, colour);
  label->setWordWrap(true);
  return label;
}

// The patient map an opener hands over as variants.
Json bookingJsonFromVariant(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::QString: return toStd(value.toString());
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QVariantMap: {
      // Nested maps are converted by recursion, key by key, so the sheet can read the result like
      // a patient row that came as JSON.
      Json map = Json::object();
      const QVariantMap source = value.toMap();
      for (auto it = source.cbegin(); it != source.cend(); ++it)
        map[toStd(it.key())] = bookingJsonFromVariant(it.value());
      return map;
    }
    // An invalid or null variant becomes JSON null, which bookingBody() treats like a missing
    // "patient_id". Types not named above go through QVariant::toString().
    default: return value.isValid() && !value.isNull() ? Json(toStd(value.toString())) : Json();
  }
}

}  // namespace

QString visitBookingWords(Money total) {
  // Under one rial in either direction the whole part is zero.
  if (total.abs() < Money::whole(1)) return u"صفر ريال يمني"_s;
  return amountInArabicWords(total.toDouble());
}

// Sets up the card with only the loading page; the form is built later, when the lists have
// arrived or failed. The client comes from the dependencies if given, else from the service
// locator.
VisitBookingSheet::VisitBookingSheet(Json patient, Dependencies deps, QWidget* parent)
    : QWidget(parent), patient_(std::move(patient)), deps_(deps) {
  setObjectName(u"visitBookingSheet"_s);
  client_ = deps_.client ? deps_.client : serviceLocator().get<ApiClient>();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* card = new QWidget(this);
  card->setObjectName(u"visitBookingCard"_s);
  card->setAttribute(Qt::WA_StyledBackground);
  // Selecting by object name keeps the background and the rounded corners off the child widgets.
  // Only the top corners are rounded, as the sheet sits on the bottom edge.
  card->setStyleSheet(
      u"#visitBookingCard { background: %1; border-top-left-radius: 24px;"
      u" border-top-right-radius: 24px; }"_s.arg(currentTheme().colors.surface.name()));
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(card);
  auto* loading = new QWidget(pages_);
  loading->setObjectName(u"bookingLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addStretch(1);
  loadingColumn->addWidget(new ProgressSpinner(kBookingBlue, 40, loading), 0, Qt::AlignCenter);
  loadingColumn->addStretch(1);
  pages_->addWidget(loading);
  cardColumn->addWidget(pages_);
  outer->addWidget(card);
  // Must stay last: a QCoro task runs at once up to its first suspension, and showForm() at its
  // end needs pages_ to exist.
  fireAndForget(loadBookingPickLists());
}

// False once the bottom sheet around this widget has been closed, even if the widget itself still
// exists. Without a surrounding sheet it counts as shown. The const_cast only serves
// BottomSheet::of(), which is given a non-const widget.
bool VisitBookingSheet::stillShown() const {
  const BottomSheet* sheet = BottomSheet::of(const_cast<VisitBookingSheet*>(this));
  return !sheet || sheet->isOpen();
}

// Fetches doctors, then procedures, and shows the form in either outcome. Results are collected in
// locals and moved into the members only when both replies were read, so the form never mixes a
// loaded list with a failed one.
QCoro::Task<> VisitBookingSheet::loadBookingPickLists() {
  // The widget can be deleted during any co_await; this pointer then turns null, and no member may
  // be touched after that.
  QPointer<VisitBookingSheet> self(this);
  // A copy of the shared pointer keeps the client alive for the second request without going
  // through the sheet's members.
  const std::shared_ptr<ApiClient> client = client_;
  std::vector<Json> doctors;
  std::vector<Json> procedures;
  bool loaded = false;
  try {
    const ApiReply doctorReply = co_await client->get(u"catalog/doctors/"_s);
    if (!self) co_return;
    doctors = bookingCatalogRows(doctorReply.body);
    const ApiReply procedureReply = co_await client->get(u"catalog/procedures/"_s);
    if (!self) co_return;
    procedures = bookingCatalogRows(procedureReply.body);
    loaded = true;
  } catch (...) {
    // The lists stay empty: no doctor can be chosen, nothing is sent.
  }
  // Needed again after the catch: an exception from a request skips the checks inside the try
  // block, and the sheet may have gone in the meantime.
  if (!self || !stillShown()) co_return;
  if (loaded) {
    doctors_ = std::move(doctors);
    procedures_ = std::move(procedures);
    // prices_ runs parallel to procedures_: index i in one belongs to index i in the other.
    // showForm() and toggleProcedure() rely on this, so change both together.
    prices_.clear();
    for (const Json& procedure : procedures_) prices_.push_back(bookingProcedurePrice(procedure));
    if (!doctors_.empty()) {
      // Chooses the first doctor in the state, matching the combo box, which shows its first item
      // by itself without emitting activated().
      selectedDoctorId_ = bookingId(doctors_.front());
      consultationFee_ = bookingDoctorFee(doctors_.front());
    }
  }
  isLoading_ = false;
  showForm();
}

// Builds the form page from the loaded lists, in the language and theme current at this moment.
// The members must be filled before the call, because the combo box, the fee field and the ticks
// are created from them.
void VisitBookingSheet::showForm() {
  const Theme& theme = currentTheme();
  const QString code = currentLanguageCode();
  form_ = new QWidget(pages_);
  form_->setObjectName(u"bookingForm"_s);
  auto* column = new QVBoxLayout(form_);
  column->setContentsMargins(20, 18, 20, 20);
  column->setSpacing(12);

  // Header: icon, title, patient, close.
  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  auto* icon = new QLabel(form_);
  icon->setPixmap(materialIconPixmap(u"point_of_sale", kBookingGreen, 30, devicePixelRatioF()));
  header->addWidget(icon, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(
      bookingLabel(u"bookingTitle"_s, kBookingTitle.pick(code), TextRole::titleLarge, form_));
  titles->addWidget(bookingLabel(u"bookingPatient"_s,
                                 kBookingPatient.pick(code) + textOr(patient_, "full_name"),
                                 TextRole::bodyMedium, form_, ColorRole::subdued));
  header->addLayout(titles, 1);
  auto* close = new QToolButton(form_);
  close->setObjectName(u"bookingClose"_s);
  close->setAutoRaise(true);
  close->setIcon(materialIcon(u"close", theme.colors.subdued));
  close->setAccessibleName(kBookingClose.pick(code));
  connect(close, &QToolButton::clicked, this, [this] { BottomSheet::dismissOf(this); });
  header->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(header);

  // Doctor.
  column->addWidget(
      bookingLabel(u"doctorLabel"_s, kBookingDoctor.pick(code), TextRole::labelLarge, form_));
  doctor_ = new QComboBox(form_);
  doctor_->setObjectName(u"bookingDoctor"_s);
  doctor_->setMinimumHeight(42);
  // Items are added in the order of doctors_, because chooseDoctor() uses the combo index directly
  // as an index into that list.
  for (const Json& d : doctors_) {
    doctor_->addItem(kBookingDoctorPrefix.pick(code) + textOr(d, "full_name") + u" ("_s +
                     textOr(d, "specialization", kBookingGeneral.pick(code)) + u")"_s);
  }
  // activated() comes only from the user's choice, so filling the list above does not call
  // chooseDoctor().
  connect(doctor_, &QComboBox::activated, this, &VisitBookingSheet::chooseDoctor);
  column->addWidget(doctor_);

  // Fee and payment method side by side.
  auto* pair = new QHBoxLayout;
  pair->setSpacing(12);
  auto* feeColumn = new QVBoxLayout;
  feeColumn->addWidget(
      bookingLabel(u"feeLabel"_s, kBookingFee.pick(code), TextRole::labelLarge, form_));
  fee_ = new QLineEdit(bookingAmount(consultationFee_), form_);
  fee_->setObjectName(u"bookingFee"_s);
  fee_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  fee_->setAccessibleName(kBookingFee.pick(code));
  fee_->setMinimumHeight(42);
  // textEdited() fires for typing but not for setText(). chooseDoctor() can therefore write a fee
  // into the field without editFee() reading the rounded text back.
  connect(fee_, &QLineEdit::textEdited, this, &VisitBookingSheet::editFee);
  feeColumn->addWidget(fee_);
  feeError_ =
      bookingLabel(u"bookingFeeError"_s, QString(), TextRole::bodySmall, form_, ColorRole::error);
  feeError_->hide();
  feeColumn->addWidget(feeError_);
  pair->addLayout(feeColumn, 1);
  auto* payColumn = new QVBoxLayout;
  payColumn->addWidget(
      bookingLabel(u"paymentLabel"_s, kBookingPayment.pick(code), TextRole::labelLarge, form_));
  payment_ = new QComboBox(form_);
  payment_->setObjectName(u"bookingPayment"_s);
  payment_->setMinimumHeight(42);
  // The item data is the language-independent value sent as "payment_method"; the visible text is
  // only a label.
  payment_->addItem(kBookingCash.pick(code), u"cash"_s);
  payment_->addItem(kBookingCard.pick(code), u"card"_s);
  payment_->addItem(kBookingTransfer.pick(code), u"transfer"_s);
  connect(payment_, &QComboBox::activated, this,
          [this](int index) { paymentMethod_ = payment_->itemData(index).toString(); });
  payColumn->addWidget(payment_);
  pair->addLayout(payColumn, 1);
  column->addLayout(pair);

  // Procedures.
  column->addWidget(bookingLabel(u"proceduresHeading"_s, kBookingProcedures.pick(code),
                                 TextRole::titleSmall, form_));
  auto* box = new QFrame(form_);
  box->setObjectName(u"proceduresBox"_s);
  box->setStyleSheet(u"#proceduresBox { border: 1px solid %1; border-radius: 12px; }"_s.arg(
      theme.colors.outline.name()));
  auto* boxColumn = new QVBoxLayout(box);
  boxColumn->setContentsMargins(12, 6, 12, 6);
  boxColumn->setSpacing(0);
  if (procedures_.empty()) {
    auto* none = bookingLabel(u"noProcedures"_s, kBookingNoProcedures.pick(code),
                              TextRole::bodyMedium, box, ColorRole::subdued);
    none->setAlignment(Qt::AlignCenter);
    boxColumn->addWidget(none);
  }
  for (std::size_t i = 0; i < procedures_.size(); ++i) {
    // Rules stand only between entries: three procedures get two rules.
    if (i > 0) {
      auto* rule = new QFrame(box);
      rule->setFrameShape(QFrame::HLine);
      rule->setStyleSheet(u"color: %1;"_s.arg(theme.colors.faintOutline.name()));
      boxColumn->addWidget(rule);
    }
    const Json& procedure = procedures_[i];
    // The name in the interface language when the catalogue has it.
    const char* first = isArabicCode(code) ? "name_ar" : "name";
    const char* second = isArabicCode(code) ? "name" : "name_ar";
    const QString name =
        has(procedure, first) ? textOr(procedure, first) : textOr(procedure, second);
    auto* tick = new QCheckBox(
        name + u"\n"_s + kBookingProcedureFee.pick(code) + bookingAmount(prices_[i]) + u" YER"_s,
        box);
    tick->setObjectName(u"procedure_%1"_s.arg(i));
    tick->setStyleSheet(u"QCheckBox { padding: 8px 0; } QCheckBox:checked { color: %1; }"_s.arg(
        kBookingGreen.name()));
    // The index is captured by value and stays valid because procedures_ is not changed after the
    // form is built.
    connect(tick, &QCheckBox::toggled, this,
            [this, i](bool ticked) { toggleProcedure(i, ticked); });
    boxColumn->addWidget(tick);
  }
  column->addWidget(box);

  // Complaint.
  column->addWidget(
      bookingLabel(u"complaintLabel"_s, kBookingComplaint.pick(code), TextRole::labelLarge, form_));
  complaint_ = new QPlainTextEdit(form_);
  complaint_->setObjectName(u"bookingComplaint"_s);
  complaint_->setTabChangesFocus(true);
  complaint_->setAccessibleName(kBookingComplaint.pick(code));
  // Room for two lines of text plus 24 pixels for frame and margins: a line spacing of 18 gives
  // 60.
  complaint_->setFixedHeight(complaint_->fontMetrics().lineSpacing() * 2 + 24);
  column->addWidget(complaint_);

  // Summary card.
  auto* summary = new QFrame(form_);
  summary->setObjectName(u"bookingSummary"_s);
  // The QLabel rule turns every label in the card white. The total and the words set their own
  // style sheets below, which in Qt win over an inherited one.
  summary->setStyleSheet(
      u"#bookingSummary { border-radius: 16px; background: qlineargradient(x1:0, y1:0, x2:1,"
      u" y2:1, stop:0 %1, stop:1 %2); } #bookingSummary QLabel { color: white; }"_s.arg(
          kBookingNavy.name(), kBookingBlue.name()));
  auto* summaryColumn = new QVBoxLayout(summary);
  summaryColumn->setContentsMargins(18, 14, 18, 14);
  summaryColumn->setSpacing(6);
  // Adds a caption with its value label. The value comes in as a reference to a pointer, so the
  // call itself sets the member that renderSummary() fills later.
  const auto summaryRow = [&](const QString& label, QLabel*& value, const QString& objectName,
                              int size) {
    auto* line = new QHBoxLayout;
    auto* start = new QLabel(label, summary);
    start->setFont(interfaceFont(13, QFont::Medium));
    line->addWidget(start, 1);
    value = new QLabel(summary);
    value->setObjectName(objectName);
    value->setFont(interfaceFont(size, QFont::Bold));
    line->addWidget(value);
    summaryColumn->addLayout(line);
  };
  summaryRow(kBookingSummaryFee.pick(code), summaryFee_, u"summaryFee"_s, 14);
  summaryRow(kBookingSummaryServices.pick(code), summaryServices_, u"summaryServices"_s, 14);
  auto* rule = new QFrame(summary);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: rgba(255,255,255,90);"_s);
  summaryColumn->addWidget(rule);
  summaryRow(kBookingSummaryTotal.pick(code), summaryTotal_, u"summaryTotal"_s, 22);
  summaryTotal_->setStyleSheet(u"color: %1;"_s.arg(kBookingGreen.name()));
  summaryWords_ = new QLabel(summary);
  summaryWords_->setObjectName(u"summaryWords"_s);
  summaryWords_->setWordWrap(true);
  summaryWords_->setFont(interfaceFont(13, QFont::DemiBold));
  summaryWords_->setStyleSheet(u"color: %1;"_s.arg(kBookingAmber.name()));
  summaryColumn->addWidget(summaryWords_);
  column->addWidget(summary);

  // Collect.
  collect_ = new QPushButton(kBookingCollect.pick(code), form_);
  collect_->setObjectName(u"bookingCollect"_s);
  // Inside a dialog, Enter pressed in another field must not set off a payment.
  collect_->setAutoDefault(false);
  collect_->setCursor(Qt::PointingHandCursor);
  collect_->setIcon(materialIcon(u"print", Qt::white));
  collect_->setFont(interfaceFont(15, QFont::Bold));
  collect_->setMinimumHeight(52);
  collect_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 14px; }"
      u"QPushButton:hover { background: %2; }"
      u"QPushButton:disabled { background: %3; }"_s.arg(kBookingGreen.name(),
                                                        kBookingGreen.darker(110).name(),
                                                        kBookingGreen.lighter(130).name()));
  // The spinner lies in a layout on the button itself, so it appears in place of the text and icon
  // that submitVisitBooking() clears.
  auto* spinnerRow = new QHBoxLayout(collect_);
  collectSpinner_ = new ProgressSpinner(Qt::white, 22, collect_);
  collectSpinner_->hide();
  spinnerRow->addWidget(collectSpinner_, 0, Qt::AlignCenter);
  connect(collect_, &QPushButton::clicked, this, [this] { fireAndForget(submitVisitBooking()); });
  column->addWidget(collect_);
  column->addStretch(1);

  pages_->addWidget(form_);
  pages_->setCurrentWidget(form_);
  // Comes after all summary labels exist and gives them their first values.
  renderSummary();
}

// Takes over the doctor and that doctor's fee, replacing a fee typed by hand: 3000 typed, then a
// doctor with 7000 chosen, gives 7000. Ticked procedures are not affected.
void VisitBookingSheet::chooseDoctor(int index) {
  if (index < 0 || index >= static_cast<int>(doctors_.size())) return;
  const Json& doctor = doctors_[static_cast<std::size_t>(index)];
  selectedDoctorId_ = bookingId(doctor);
  consultationFee_ = bookingDoctorFee(doctor);
  fee_->setText(bookingAmount(consultationFee_));
  renderSummary();
}

// Empty or unreadable text counts as a fee of zero while the user types, so the summary stays
// current. checkFee() is what keeps such text from being submitted.
void VisitBookingSheet::editFee(const QString& text) {
  consultationFee_ = readAmountEntry(text).value_or(Money());
  renderSummary();
}

// Keeps servicesTotal_ as a running sum instead of adding up the ticks anew. With 3000 and 1500
// ticked it is 4500; unticking the first leaves 1500. toggled() fires only on a real change, so
// each addition is matched by at most one subtraction.
void VisitBookingSheet::toggleProcedure(std::size_t index, bool ticked) {
  const std::optional<qint64> id = bookingId(procedures_[index]);
  const qint64 key = id.value_or(0);
  const auto found = std::find(selectedProcedureIds_.begin(), selectedProcedureIds_.end(), key);
  if (ticked) {
    if (found == selectedProcedureIds_.end()) selectedProcedureIds_.push_back(key);
    servicesTotal_ += prices_[index];
  } else {
    if (found != selectedProcedureIds_.end()) selectedProcedureIds_.erase(found);
    servicesTotal_ -= prices_[index];
  }
  renderSummary();
}

void VisitBookingSheet::renderSummary() {
  // The summary labels are all made in showForm(), so the first one stands for the rest.
  if (!summaryFee_) return;
  summaryFee_->setText(bookingAmount(consultationFee_) + u" YER"_s);
  summaryServices_->setText(bookingAmount(servicesTotal_) + u" YER"_s);
  summaryTotal_->setText(bookingAmount(total()) + u" YER"_s);
  summaryWords_->setText(visitBookingWords(total()));
}

// The request holds the fee and the procedure ids but no total and no procedure prices. Procedure
// ids stand in the order in which they were ticked.
Json VisitBookingSheet::bookingBody() const {
  Json body = Json::object();
  const Json& patientId = member(patient_, "patient_id");
  // "patient_id" wins over the row's own "id": {"id": 40, "patient_id": 12} books patient 12,
  // while {"id": 40} alone books 40.
  body["patient_id"] = patientId.is_null() ? member(patient_, "id") : patientId;
  body["doctor_id"] = selectedDoctorId_ ? Json(*selectedDoctorId_) : Json();
  body["consultation_fee"] = consultationFee_.toDouble();
  Json ids = Json::array();
  for (const qint64 id : selectedProcedureIds_) ids.push_back(id);
  body["procedure_service_ids"] = std::move(ids);
  body["chief_complaint"] = complaint_ ? toStd(complaint_->toPlainText().trimmed()) : "";
  body["payment_method"] = toStd(paymentMethod_);
  return body;
}

// Reads the field's text again instead of consultationFee_, because editFee() has already turned
// unreadable text into zero, which would pass as a free visit. "0" is accepted; "abc" is refused,
// with the error shown and the field focused. An accepted fee clears an earlier error.
bool VisitBookingSheet::checkFee() {
  const std::optional<Money> fee = fee_ ? readAmountEntry(fee_->text()) : std::nullopt;
  const bool refused = fee_ && (!fee || *fee < Money());
  if (feeError_) {
    feeError_->setText(refused ? kBookingFeeInvalid.pick(currentLanguageCode()) : QString());
    feeError_->setVisible(refused);
  }
  if (refused) fee_->setFocus(Qt::OtherFocusReason);
  return !refused;
}

// Books and collects in one request, prints the receipt if the reply has one, then closes the
// sheet and refreshes the desk. Any exception on the way, from the request or from the printer,
// ends in the error message and an enabled button.
QCoro::Task<> VisitBookingSheet::submitVisitBooking() {
  if (!selectedDoctorId_ || isSubmitting_ || !collect_) co_return;
  // Nothing is collected for a fee nobody could read, nor a negative one.
  if (!checkFee()) co_return;
  QPointer<VisitBookingSheet> self(this);
  // Set before the first co_await, so a second click during the request returns at the top and
  // does not book again.
  isSubmitting_ = true;
  collect_->setEnabled(false);
  collect_->setText(QString());
  collect_->setIcon(QIcon());
  collectSpinner_->show();
  const std::shared_ptr<ApiClient> client = client_;
  // Body, amount and name are copied before the request. Edits made while it runs cannot change
  // what is printed, and the printing needs no member of a sheet that may be gone.
  const Json body = bookingBody();
  const Money amount = total();
  const QString patientName = textOr(patient_, "full_name", u"Patient"_s);
  std::exception_ptr failure;
  try {
    const ApiReply reply = co_await client->post(u"reception/booking-and-pos/"_s, body);
    checkApiReply(reply.body);
    const Json data = member(reply.body, "data");
    const Json receipt = member(data, "receipt");
    // Without a "receipt" map the printing is skipped and the booking still counts as done. With
    // one, it is printed even if the sheet was closed meanwhile, as only locals are used here.
    if (receipt.is_object()) {
      co_await ThermalPrinterService::instance().printReceipt(
          textOr(receipt, "clinic_name", kBookingClinic.pick(currentLanguageCode())),
          textOr(receipt, "date"), textOr(receipt, "receipt_number", u"REC-00"_s), patientName,
          amount.toDouble());
    }
    if (self && stillShown()) {
      // Window, notifier and queue text are fetched before the sheet closes, because nothing after
      // closeWith() may depend on this widget. The confirmation appears on the window, which stays
      // when the sheet goes.
      QWidget* window = this->window();
      ReceptionNotifier* desk = deps_.desk ? deps_.desk : &receptionProvider().notifier();
      const QString queue = textFormQ(member(data, "queue_number"));
      isSubmitting_ = false;
      BottomSheet::closeWith(this);
      fireAndForget(desk->refreshAll());
      showSuccessMessage(window, bookingCollectedMessage(amount, queue, isArabicUi()));
      co_return;
    }
  } catch (...) {
    // Kept for later, since the message may be shown only after the check below that the sheet
    // still exists and is open.
    failure = std::current_exception();
  }
  if (!self || !stillShown()) co_return;
  if (failure) {
    showErrorMessage(this, netErrorMessage(failure, isArabicCode(currentLanguageCode())));
  }
  // Undoes the busy state set before the request. The success path has already returned, so this
  // runs only for a sheet that stays open.
  isSubmitting_ = false;
  collectSpinner_->hide();
  collect_->setText(kBookingCollect.pick(currentLanguageCode()));
  collect_->setIcon(materialIcon(u"print", Qt::white));
  collect_->setEnabled(true);
}

void openVisitBookingSheet(QWidget* context, const Json& patient) {
  SheetOptions options;
  // The sheet's own background is left transparent so that the rounded top corners drawn by the
  // card can be seen.
  options.transparent = true;
  options.scrollControlled = true;
  options.heightFactor = 0.9;
  BottomSheet::open(context, new VisitBookingSheet(patient), options);
}

// Entry for callers that pass dialog arguments: the "patient" variant map is converted to JSON and
// handed to the overload above.
void openVisitBookingSheet(QWidget* context, const DialogArguments& arguments) {
  openVisitBookingSheet(context, bookingJsonFromVariant(arguments.map(u"patient"_s)));
}

}  // namespace hc
