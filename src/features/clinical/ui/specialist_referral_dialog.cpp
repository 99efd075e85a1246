/*
 * Lets a doctor refer the patient of one visit and sends the referral in a coroutine that reports
 * its result on the sheet. Control handlers copy the specialty, doctor and urgency into members as
 * they change, while the reason is read from its field at dispatch. One flag, submitting_, ties
 * the button, the spinner and the guard against a second dispatch together; another,
 * doctorsLoading_, governs the doctor picker. Both coroutines may outlive the widget, so after
 * each wait they check that it still exists and is still shown before touching a member.
 */
#include "features/clinical/ui/specialist_referral_dialog.h"

#include "core/async.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client_error.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/clinical/data/specialist_referral_repository.h"
#include "features/practice/state/open_consultations.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kReferralBlue(0x1E, 0x88, 0xE5);
constexpr int kReferralCardRadius = 20;

// The progress ring shown on the dispatch button while a referral is sent.
QIcon referralRingIcon(double angle) {
  // 44 device pixels at a ratio of 2 make a 22 by 22 logical icon, the icon size set on the
  // dispatch button. The arc below is drawn in those logical units.
  QPixmap pixmap(QSize(44, 44));
  pixmap.setDevicePixelRatio(2.0);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
  // Qt measures arcs in sixteenths of a degree, counter-clockwise when positive, so the minus sign
  // makes the ring turn clockwise. An angle of 90 starts the arc at -1440, and the span of 4320
  // covers three quarters of the circle.
  painter.drawArc(QRectF(3, 3, 16, 16), static_cast<int>(-angle * 16), 270 * 16);
  return QIcon(pixmap);
}

QLabel* referralFieldLabel(QWidget* parent, const QString& objectName) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  applyTextStyle(label, TextRole::labelLarge, ColorRole::subdued);
  return label;
}

// A refusal is the server's answer to this referral (a 4xx, or a reply that
// is not "success"): its own message is shown as it is.
bool isReferralRefusal(const std::exception_ptr& error) {
  // An exception_ptr cannot be inspected directly, so it is thrown again and sorted by type. A
  // client error with status 404 gives true; one with 503, or an exception of another type, gives
  // false.
  try {
    std::rethrow_exception(error);
  } catch (const ApiReplyError&) {
    return true;
  } catch (const ApiClientError& failure) {
    return failure.status() >= 400 && failure.status() < 500;
  } catch (...) {
    return false;
  }
}

}  // namespace

// The row order matters: retranslate labels combo box item i from row i, and the first row's key
// has to match the initial value of specialty_, because the constructor selects row 0 before it
// connects the handler.
const std::vector<std::pair<QString, Bilingual>>& SpecialistReferralDialog::specialtyTable() {
  static const std::vector<std::pair<QString, Bilingual>> table{
      {u"cardiology"_s, {u"أمراض القلب"_s, u"Cardiology"_s}},
      {u"orthopedics"_s, {u"جراحة العظام"_s, u"Orthopedics"_s}},
      {u"general_surgery"_s, {u"الجراحة العامة"_s, u"General Surgery"_s}},
      {u"neurology"_s, {u"المخ والأعصاب"_s, u"Neurology"_s}},
      {u"internal_medicine"_s, {u"الأمراض الباطنية"_s, u"Internal Medicine"_s}},
      {u"urology"_s, {u"المسالك البولية"_s, u"Urology"_s}},
      {u"obgyn"_s, {u"النساء والولادة"_s, u"OB-GYN"_s}},
      {u"pediatrics"_s, {u"طب الأطفال"_s, u"Pediatrics"_s}},
  };
  return table;
}

const Bilingual& SpecialistReferralDialog::titleText() {
  static const Bilingual text{u"إحالة طبية تخصصية"_s, u"Specialist Medical Referral"_s};
  return text;
}
const Bilingual& SpecialistReferralDialog::patientPrefix() {
  static const Bilingual text{u"المريض: "_s, u"Patient: "_s};
  return text;
}
const Bilingual& SpecialistReferralDialog::specialtyText() {
  static const Bilingual text{u"التخصص الطبي المحال إليه *"_s, u"Target Specialty *"_s};
  return text;
}
const Bilingual& SpecialistReferralDialog::doctorText() {
  static const Bilingual text{u"طبيب محدد (اختياري)"_s, u"Specific Doctor (Optional)"_s};
  return text;
}
const Bilingual& SpecialistReferralDialog::anyDoctorText() {
  static const Bilingual text{u"أي استشاري متاح"_s, u"Any Available Specialist"_s};
  return text;
}
const Bilingual& SpecialistReferralDialog::routineText() {
  static const Bilingual text{u"اعتيادي"_s, u"Routine"_s};
  return text;
}
const Bilingual& SpecialistReferralDialog::urgentText() {
  static const Bilingual text{u"عاجل"_s, u"Urgent"_s};
  return text;
}
const Bilingual& SpecialistReferralDialog::patientFileText() {
  static const Bilingual text{u"ملف المريض"_s, u"Patient file"_s};
  return text;
}
const Bilingual& SpecialistReferralDialog::reasonText() {
  static const Bilingual text{u"المبرر الطبي وتفاصيل الإحالة *"_s,
                              u"Clinical Justification / Narrative *"_s};
  return text;
}
const Bilingual& SpecialistReferralDialog::reasonHint() {
  static const Bilingual text{u"اذكر ملخص الحالة والسبب التخصصي للإحالة..."_s,
                              u"Summarize clinical findings & purpose..."_s};
  return text;
}
const Bilingual& SpecialistReferralDialog::dispatchText() {
  static const Bilingual text{u"إرسال الإحالة الطبية"_s, u"DISPATCH MEDICAL REFERRAL"_s};
  return text;
}
const Bilingual& SpecialistReferralDialog::reasonMissingText() {
  static const Bilingual text{u"يرجى ذكر سبب الإحالة السريرية."_s,
                              u"Please state the clinical referral reason."_s};
  return text;
}
const Bilingual& SpecialistReferralDialog::openVisitText() {
  static const Bilingual text{u"افتح زيارة المريض لاستخدام هذا الإجراء."_s,
                              u"Open the patient's visit to use this action."_s};
  return text;
}
const Bilingual& SpecialistReferralDialog::dispatchedText() {
  static const Bilingual text{u"✅ تم إرسال الإحالة الطبية بنجاح!"_s,
                              u"✅ Medical referral dispatched!"_s};
  return text;
}
const Bilingual& SpecialistReferralDialog::failedPrefix() {
  static const Bilingual text{u"فشل إرسال الإحالة: "_s, u"Referral Failed: "_s};
  return text;
}

// Builds the controls with blank texts; retranslate, handed to followLanguage near the end, writes
// them. Initial selections are made before their handlers are connected, so the member defaults
// "cardiology" and "routine" have to agree with the items selected here.
SpecialistReferralDialog::SpecialistReferralDialog(Dependencies deps, qint64 visitId,
                                                   QString patientId, QString patientLabel,
                                                   QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      visitId_(visitId),
      patientId_(std::move(patientId)),
      patientLabel_(std::move(patientLabel)) {
  setObjectName(u"specialistReferralDialog"_s);
  setAttribute(Qt::WA_TranslucentBackground);
  const Theme& theme = currentTheme();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 24);
  column->setSpacing(12);

  // Header: the referral icon on a light blue tile, the title, the patient
  // and the close button.
  auto* header = new QHBoxLayout();
  header->setSpacing(12);
  auto* badge = new QLabel(this);
  badge->setFixedSize(44, 44);
  badge->setAlignment(Qt::AlignCenter);
  // The colour is written with its alpha part, since the plain name() form would drop the
  // transparency and give a solid tile.
  badge->setStyleSheet(u"QLabel { background: %1; border-radius: 12px; }"_s.arg(
      withOpacity(kReferralBlue, 0.12).name(QColor::HexArgb)));
  badge->setPixmap(
      materialIconPixmap(u"transfer_within_a_station", kReferralBlue, 26, devicePixelRatioF()));
  header->addWidget(badge);
  auto* titles = new QVBoxLayout();
  titles->setSpacing(2);
  title_ = new QLabel(this);
  title_->setObjectName(u"specialistReferralTitle"_s);
  title_->setWordWrap(true);
  applyTextStyle(title_, TextRole::titleMedium);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  titles->addWidget(title_);
  patient_ = new QLabel(this);
  patient_->setObjectName(u"specialistReferralPatient"_s);
  applyTextStyle(patient_, TextRole::bodyMedium, ColorRole::subdued);
  titles->addWidget(patient_);
  header->addLayout(titles, 1);
  auto* close = new QToolButton(this);
  close->setObjectName(u"specialistReferralClose"_s);
  close->setAutoRaise(true);
  close->setIcon(materialIcon(u"close", theme.colors.subdued));
  close->setIconSize(QSize(22, 22));
  connect(close, &QToolButton::clicked, this, [this] {
    // The dialog can also exist outside a bottom sheet; the button then does nothing.
    if (BottomSheet::of(this)) BottomSheet::dismissOf(this);
  });
  header->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(header);

  // Specialty: every label shown whole, the key as value.
  specialtyLabel_ = referralFieldLabel(this, u"specialistReferralSpecialtyLabel"_s);
  column->addWidget(specialtyLabel_);
  specialtyField_ = new QComboBox(this);
  specialtyField_->setObjectName(u"specialistReferralSpecialty"_s);
  specialtyField_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // Items start without text and carry the key as data. The choice therefore survives a language
  // change, which rewrites only the texts.
  for (const auto& entry : specialtyTable()) specialtyField_->addItem(QString(), entry.first);
  specialtyField_->setCurrentIndex(0);
  connect(specialtyField_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // An index of -1 means that nothing is selected; the last key is kept then.
    if (index >= 0) specialty_ = specialtyField_->itemData(index).toString();
  });
  column->addWidget(specialtyField_);

  // Doctor: any available specialist, then the catalogue's doctors.
  doctorLabel_ = referralFieldLabel(this, u"specialistReferralDoctorLabel"_s);
  column->addWidget(doctorLabel_);
  doctorField_ = new QComboBox(this);
  doctorField_->setObjectName(u"specialistReferralDoctor"_s);
  // The activated signal comes from a user's choice and not from code that changes the index, so
  // refilling the list in refreshDoctors cannot overwrite doctor_.
  connect(doctorField_, &QComboBox::activated, this, [this](int index) {
    if (index < 0) return;
    const QVariant value = doctorField_->itemData(index);
    // The "any specialist" item holds an invalid QVariant, which becomes nullopt; a doctor's item
    // holds the integer id.
    doctor_ = value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
  });
  column->addWidget(doctorField_);

  // Urgency: two segments, exactly one checked.
  auto* urgencyRow = new QHBoxLayout();
  urgencyRow->setSpacing(0);
  urgencyGroup_ = new QButtonGroup(this);
  urgencyGroup_->setExclusive(true);
  const auto segment = [this, urgencyRow](const QString& name, const QString& text, int id) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setMinimumHeight(40);
    styleAsOutlinedButton(button);
    urgencyGroup_->addButton(button, id);
    urgencyRow->addWidget(button, 1);
    return button;
  };
  routineChoice_ = segment(u"specialistReferralRoutine"_s, QString(), 0);
  urgentChoice_ = segment(u"specialistReferralUrgent"_s, QString(), 1);
  // Checked before the connection below is made: the handler calls refreshDispatch, which needs
  // dispatch_, and that button is not created until later in this constructor.
  routineChoice_->setChecked(true);
  connect(urgencyGroup_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    // Switching segments in an exclusive group toggles two buttons, one off and one on. The "off"
    // signal is skipped so that urgency_ is set once, from the newly checked segment.
    if (!checked) return;
    urgency_ = id == 1 ? u"urgent"_s : u"routine"_s;
    refreshDispatch();
  });
  column->addLayout(urgencyRow);

  // Reason: three lines, checked by the dispatch.
  reasonLabel_ = referralFieldLabel(this, u"specialistReferralReasonLabel"_s);
  column->addWidget(reasonLabel_);
  reasonField_ = new QPlainTextEdit(this);
  reasonField_->setObjectName(u"specialistReferralReason"_s);
  reasonField_->setTabChangesFocus(true);
  reasonField_->setInputMethodHints(Qt::ImhMultiLine);
  // Room for three text lines plus 28 pixels: with a line spacing of 17 the field is 3 * 17 + 28 =
  // 79 pixels high.
  reasonField_->setFixedHeight(3 * reasonField_->fontMetrics().lineSpacing() + 28);
  column->addWidget(reasonField_);

  column->addSpacing(6);
  dispatch_ = new QPushButton(this);
  dispatch_->setObjectName(u"specialistReferralDispatch"_s);
  dispatch_->setAutoDefault(false);
  dispatch_->setFixedHeight(52);
  dispatch_->setCursor(Qt::PointingHandCursor);
  dispatch_->setIconSize(QSize(22, 22));
  // The language is read at the click and passed along, so the messages of one dispatch keep that
  // language even if it changes while the request runs.
  connect(dispatch_, &QPushButton::clicked, this,
          [this] { fireAndForget(dispatchSpecialistReferral(currentLanguageCode() == u"ar"_s)); });
  column->addWidget(dispatch_);

  spinner_.setStartValue(0.0);
  spinner_.setEndValue(360.0);
  spinner_.setDuration(900);
  // A loop count of -1 repeats the 900 ms turn without end; setSubmitting(false) is what stops it.
  spinner_.setLoopCount(-1);
  connect(&spinner_, &QVariantAnimation::valueChanged, this, [this](const QVariant& angle) {
    // Without this check, a value change outside a dispatch would replace the send icon with the
    // ring.
    if (submitting_) dispatch_->setIcon(referralRingIcon(angle.toDouble()));
  });

  // Registered after all the controls exist, because retranslate writes to nearly every one of
  // them.
  followLanguage(this, [this] { retranslate(); });
  refreshDispatch();
  runAfterFirstFrame(this, [this] { fireAndForget(loadReferralDoctors()); });
}

SpecialistReferralDialog::~SpecialistReferralDialog() = default;

// Rewrites texts without touching the user's input: the specialty index, the urgency and the typed
// reason stay as they are. The doctor list is rebuilt instead, since its first entry and the form
// of the names depend on the language; refreshDoctors then restores the selection.
void SpecialistReferralDialog::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(titleText().pick(code));
  patient_->setText(patientPrefix().pick(code) + isolated(shownPatientName(code)));
  specialtyLabel_->setText(specialtyText().pick(code));
  for (int i = 0; i < specialtyField_->count() && i < int(specialtyTable().size()); ++i) {
    specialtyField_->setItemText(i, specialtyTable()[std::size_t(i)].second.pick(code));
  }
  routineChoice_->setText(routineText().pick(code));
  urgentChoice_->setText(urgentText().pick(code));
  doctorLabel_->setText(doctorText().pick(code));
  reasonLabel_->setText(reasonText().pick(code));
  reasonField_->setPlaceholderText(reasonHint().pick(code));
  // During a dispatch the button shows the ring alone. setSubmitting(false) later writes its text
  // in the language current by then.
  if (!submitting_) dispatch_->setText(dispatchText().pick(code));
  refreshDoctors();
}

void SpecialistReferralDialog::paintEvent(QPaintEvent* /*event*/) {
  // The sheet is transparent: the dialog draws its own card, rounded at the top.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = rect();
  QPainterPath card;
  card.moveTo(area.left(), area.bottom());
  card.lineTo(area.left(), area.top() + kReferralCardRadius);
  // The corner point is the control point of the curve, which runs from 20 pixels below the corner
  // to 20 pixels beside it. The bottom corners stay square.
  card.quadTo(area.topLeft(), QPointF(area.left() + kReferralCardRadius, area.top()));
  card.lineTo(area.right() - kReferralCardRadius, area.top());
  card.quadTo(area.topRight(), QPointF(area.right(), area.top() + kReferralCardRadius));
  card.lineTo(area.bottomRight());
  card.closeSubpath();
  painter.fillPath(card, currentTheme().colors.surface);
}

// Rebuilds the picker from doctors_ and doctorsLoading_, so it has to be called after either
// changes. Signals are blocked meanwhile because clearing and filling move the current index. The
// chosen doctor lives in doctor_, not in the list, and is selected again by id.
void SpecialistReferralDialog::refreshDoctors() {
  const QSignalBlocker blocker(doctorField_);
  doctorField_->clear();
  doctorField_->setEnabled(!doctorsLoading_);
  if (doctorsLoading_) return;
  const QString code = currentLanguageCode();
  doctorField_->addItem(anyDoctorText().pick(code), QVariant());
  int selected = 0;
  for (const Json& row : doctors_) {
    const Json& id = member(row, "id");
    if (!id.is_number_integer()) continue;
    const qint64 doctorId = id.get<qint64>();
    // The count before adding is the index the new item will get: with the first entry and two
    // doctors present it is 3, and this doctor lands at index 3. Counting rows of doctors_ instead
    // would go wrong once a row is skipped.
    if (doctor_ == doctorId) selected = doctorField_->count();
    const QString specialization = textOr(row, "specialization").trimmed();
    QString shown = doctorTitleName(textOr(row, "full_name"), code);
    if (!specialization.isEmpty()) shown += u" ("_s + isolated(specialization) + u')';
    doctorField_->addItem(shown, QVariant::fromValue(doctorId));
  }
  doctorField_->setCurrentIndex(selected);
}

// Brings the button in line with urgency_ and submitting_, and has to follow a change to either.
// While a referral is being sent the icon is left alone, because the spinner redraws it.
void SpecialistReferralDialog::refreshDispatch() {
  const Theme& theme = currentTheme();
  const QColor fill = urgency_ == u"urgent"_s ? theme.colors.error : kReferralBlue;
  dispatch_->setStyleSheet(
      u"QPushButton { color: white; background: %1; border: none; border-radius: 12px;"
      " font-weight: bold; } QPushButton:disabled { background: %2; }"_s.arg(
          fill.name(), withOpacity(fill, 0.6).name(QColor::HexArgb)));
  dispatch_->setEnabled(!submitting_);
  if (!submitting_) dispatch_->setIcon(materialIcon(u"send", Qt::white));
}

void SpecialistReferralDialog::setSubmitting(bool submitting) {
  // The flag is set first, since both the spinner's handler and refreshDispatch read it. On the
  // way out, refreshDispatch then puts the send icon back in place of the ring.
  submitting_ = submitting;
  if (submitting) {
    dispatch_->setText(QString());
    spinner_.start();
  } else {
    spinner_.stop();
    dispatch_->setText(dispatchText().pick(currentLanguageCode()));
  }
  refreshDispatch();
}

// Tells whether messages and changes still make sense. A sheet may already be closed while this
// widget is still alive, so existence alone is not enough; a dialog without a sheet counts as
// shown.
bool SpecialistReferralDialog::stillShown() {
  const BottomSheet* sheet = BottomSheet::of(this);
  return !sheet || sheet->isOpen();
}

// A name made only of blanks counts as missing and passes to the next source. The visit is looked
// up again at each call, so the result can change when the visit is opened or closed.
QString SpecialistReferralDialog::shownPatientName(const QString& languageCode) const {
  const std::optional<OpenConsultation> visit = deps_.consultations.find(visitId_);
  if (visit && !visit->patientName.trimmed().isEmpty()) return visit->patientName;
  if (!patientLabel_.trimmed().isEmpty()) return patientLabel_;
  return patientFileText().pick(languageCode);
}

// With patient id "P7" and visit 12 the result is "P7" and 12, without a lookup. With an empty id,
// an open visit whose recordId is 40 gives its own patient and 40; a recordId of 0 gives its own
// patient and 12.
std::optional<std::pair<QString, qint64>> SpecialistReferralDialog::referralTarget() const {
  if (!patientId_.isEmpty()) return std::pair{patientId_, visitId_};
  const std::optional<OpenConsultation> visit = deps_.consultations.find(visitId_);
  if (!visit || visit->patientId.isEmpty()) return std::nullopt;
  return std::pair{visit->patientId, visit->recordId != 0 ? visit->recordId : visitId_};
}

QCoro::Task<> SpecialistReferralDialog::loadReferralDoctors() {
  QPointer<SpecialistReferralDialog> self(this);
  // The local shared pointer keeps the repository alive across the wait, even if the dialog and
  // its deps_ are destroyed meanwhile. The result also goes into a local first, as members may be
  // gone when the call returns.
  std::shared_ptr<SpecialistReferralRepository> repository = deps_.repository;
  std::vector<Json> doctors;
  bool loaded = false;
  try {
    doctors = co_await repository->fetchDoctors();
    loaded = true;
  } catch (...) {
    // Only "Any Available Specialist" can be chosen then.
  }
  // The order matters: self is tested first because stillShown is a member call and needs a living
  // object.
  if (!self || !stillShown()) co_return;
  if (loaded) doctors_ = std::move(doctors);
  // Cleared after a failed load too; otherwise the picker would stay disabled. doctors_ is then
  // still empty, so refreshDoctors offers the first entry alone.
  doctorsLoading_ = false;
  refreshDoctors();
  Q_EMIT doctorsLoaded();
}

// The checks run before setSubmitting(true), so a missing reason or patient leaves the button
// ready for another try. From there on, the paths that find the dialog still shown call
// setSubmitting(false) and emit dispatchFinished exactly once.
QCoro::Task<> SpecialistReferralDialog::dispatchSpecialistReferral(bool arabic) {
  if (submitting_) co_return;
  QPointer<SpecialistReferralDialog> self(this);
  const QString reason = reasonField_->toPlainText().trimmed();
  if (reason.isEmpty()) {
    showErrorMessage(this, reasonMissingText().pick(arabic));
    co_return;
  }
  const std::optional<std::pair<QString, qint64>> target = referralTarget();
  if (!target) {
    showErrorMessage(this, openVisitText().pick(arabic));
    co_return;
  }
  setSubmitting(true);
  playHaptic(HapticKind::mediumImpact);
  std::shared_ptr<SpecialistReferralRepository> repository = deps_.repository;
  // The body is fixed before the wait. The other fields stay editable while the referral is sent,
  // and changes made then do not reach this request.
  Json body =
      specialistReferralBody(target->first, target->second, specialty_, doctor_, reason, urgency_);
  // The exception is kept instead of handled in the catch block, so success and failure share the
  // one check below that the dialog is still there.
  std::exception_ptr failure;
  try {
    co_await repository->dispatchReferral(std::move(body));
  } catch (...) {
    failure = std::current_exception();
  }
  // Closing the sheet does not cancel the request here; its outcome is simply no longer reported,
  // neither by message nor by signal.
  if (!self || !stillShown()) co_return;
  setSubmitting(false);
  if (!failure) {
    showSuccessMessage(this, dispatchedText().pick(arabic));
    Q_EMIT dispatchFinished(true);
    // Closing comes last, after the message and the signal, and no member is used afterwards,
    // since closing may lead to the dialog's destruction.
    if (BottomSheet::of(this)) BottomSheet::closeWith(this, true);
    co_return;
  }
  const QString message = netErrorMessage(failure, arabic);
  // For example, a 409 shows the message alone, while a 503 puts the "Referral Failed: " prefix
  // before it.
  showErrorMessage(this,
                   isReferralRefusal(failure) ? message : failedPrefix().pick(arabic) + message);
  Q_EMIT dispatchFinished(false);
}

// The dialog is returned without a parent, so the caller has to take ownership. It keeps a
// reference to the open consultations, which therefore have to outlive it.
QWidget* buildSpecialistReferralDialog(const DialogArguments& arguments) {
  return new SpecialistReferralDialog(
      {.repository = serviceLocator().get<SpecialistReferralRepository>(),
       .consultations = openConsultations()},
      arguments.integer(u"visitId"_s), arguments.text(u"patientId"_s),
      arguments.text(u"patientName"_s));
}

}  // namespace hc
