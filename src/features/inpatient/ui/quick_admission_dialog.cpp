/*
 * Puts a patient into a free bed and drives the confirm behind the button. The picked patient, bed
 * and gender live in the dialog's own fields, while the bed list and the button's busy state are
 * read afresh from the board and the front desk when these signal a change. A confirm is a
 * coroutine: it checks the input, registers a new patient if needed, then admits under the
 * resulting identifier. Since the widget may be gone after a wait, it tests a QPointer to itself
 * first. submitting_ is raised before the first wait and lowered before the outcome is signalled.
 */
#include "features/inpatient/ui/quick_admission_dialog.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/state/front_desk_registration.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/patient_search_field.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QColor kAdmissionAccent(0xFF, 0x6F, 0x00);
// Waited between a registration and the phone search that follows it. The wait runs on the clock
// in deps_, so a substituted clock decides how long it really takes.
constexpr auto kRegistrationSettle = 400ms;
constexpr int kCardRadius = 20;

// The identifier of a patient map: "patient_id", else "id", as text.
QString admissionPatientId(const Json& patient) {
  // A null "patient_id" gives way to "id": {"patient_id": null, "id": 7} is identified by 7, and
  // {"patient_id": 3, "id": 7} by 3.
  const Json& id = member(patient, "patient_id");
  const Json& value = id.is_null() ? member(patient, "id") : id;
  // Without this test the text form of a null value could pass for an identifier. The null QString
  // counts as empty, which is how the callers recognise a patient without one.
  return value.is_null() ? QString() : textFormQ(value);
}

// The patient a registration created: the new head of the desk's results,
// carrying the typed phone and an identifier none of the earlier results had.
std::optional<QString> registeredPatientId(const std::vector<Json>& before,
                                           const std::vector<Json>& after, const QString& phone) {
  // front() on an empty vector is undefined, so this test has to come first.
  if (after.empty()) return std::nullopt;
  const Json& head = after.front();
  const QString id = admissionPatientId(head);
  // The typed phone arrives already trimmed from runSubmit(), so just the stored one is trimmed
  // here. Beyond that the match is exact: "0100 200" and "0100200" count as different phones.
  if (id.isEmpty() || textOr(head, "phone").trimmed() != phone) return std::nullopt;
  // The phone alone proves nothing, as several patients can share one. With 7 and 9 in the earlier
  // results, a head of 9 is an old record and gives none, while a head of 12 is taken as the new
  // patient.
  const bool seenBefore = std::any_of(before.begin(), before.end(), [&id](const Json& patient) {
    return admissionPatientId(patient) == id;
  });
  if (seenBefore) return std::nullopt;
  return id;
}

// The progress ring shown on the confirm button while a confirm runs.
QIcon admissionRingIcon(double angle, const QColor& colour) {
  // 44 device pixels at a ratio of 2 make a 22 by 22 icon, the icon size set on the confirm
  // button. The 16 wide arc starts at 3, which leaves room for the 2.5 wide pen on each side.
  QPixmap pixmap(QSize(44, 44));
  pixmap.setDevicePixelRatio(2.0);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap));
  // QPainter counts angles in sixteenths of a degree, counter-clockwise when positive. The minus
  // sign makes a growing angle turn clockwise: 90 becomes -1440. The span of 4320 is three
  // quarters of a circle.
  painter.drawArc(QRectF(3, 3, 16, 16), static_cast<int>(-angle * 16), 270 * 16);
  return QIcon(pixmap);
}

// `text` between the first-strong isolate and its closing mark.
QString isolatedText(const QString& text) {
  return QChar(0x2068) + text + QChar(0x2069);
}

// The label starts empty; retranslate() gives it its text in the current language.
QLabel* fieldLabel(QWidget* parent, const QString& objectName) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  applyTextStyle(label, TextRole::labelLarge, ColorRole::subdued);
  return label;
}

}  // namespace

// The pair is built on the first call and then kept, so the returned reference stays valid after
// the call. The other Bilingual accessors below work the same way.
const Bilingual& QuickAdmissionDialog::titleText() {
  static const Bilingual text{u"تنويم سريع / تسجيل فوري"_s, u"Quick Inpatient Admission"_s};
  return text;
}
const Bilingual& QuickAdmissionDialog::existingPatientText() {
  static const Bilingual text{u"مريض مسجل"_s, u"Existing Patient"_s};
  return text;
}
const Bilingual& QuickAdmissionDialog::newPatientText() {
  static const Bilingual text{u"مريض جديد"_s, u"New Patient"_s};
  return text;
}
const Bilingual& QuickAdmissionDialog::fullNameText() {
  static const Bilingual text{u"الاسم الكامل *"_s, u"Full Name *"_s};
  return text;
}
const Bilingual& QuickAdmissionDialog::phoneText() {
  static const Bilingual text{u"رقم الهاتف *"_s, u"Phone Number *"_s};
  return text;
}
const Bilingual& QuickAdmissionDialog::genderText() {
  static const Bilingual text{u"الجنس *"_s, u"Gender *"_s};
  return text;
}
const Bilingual& QuickAdmissionDialog::maleText() {
  static const Bilingual text{u"ذكر"_s, u"Male"_s};
  return text;
}
const Bilingual& QuickAdmissionDialog::femaleText() {
  static const Bilingual text{u"أنثى"_s, u"Female"_s};
  return text;
}
const Bilingual& QuickAdmissionDialog::bedText() {
  static const Bilingual text{u"اختر السرير الشاغر *"_s, u"Select Available Bed *"_s};
  return text;
}
// Brings its own spaces, because refreshBeds() joins the three parts directly: ward "A" and bed
// "12" read "A - Bed 12".
const Bilingual& QuickAdmissionDialog::bedLabelJoin() {
  static const Bilingual text{u" - سرير "_s, u" - Bed "_s};
  return text;
}
const Bilingual& QuickAdmissionDialog::notesText() {
  static const Bilingual text{u"تشخيص وسبب التنويم"_s, u"Admitting Diagnosis & Notes"_s};
  return text;
}
const Bilingual& QuickAdmissionDialog::confirmText() {
  static const Bilingual text{u"تأكيد التنويم الفوري"_s, u"CONFIRM ADMISSION"_s};
  return text;
}
const Bilingual& QuickAdmissionDialog::noBedText() {
  static const Bilingual text{u"الرجاء اختيار سرير متاح."_s, u"Please select an available bed."_s};
  return text;
}
const Bilingual& QuickAdmissionDialog::nameAndPhoneText() {
  static const Bilingual text{u"الاسم ورقم الهاتف مطلوبان للمرضى الجدد."_s,
                              u"Name and Phone are required."_s};
  return text;
}
// Used when a registration fails and the front desk gives no error text of its own.
const Bilingual& QuickAdmissionDialog::registrationFailedText() {
  static const Bilingual text{u"تعذر تسجيل المريض الجديد. لم يتم التنويم."_s,
                              u"The new patient could not be registered. Nobody was admitted."_s};
  return text;
}
const Bilingual& QuickAdmissionDialog::admissionFailedText() {
  static const Bilingual text{u"لم يكتمل التنويم."_s, u"The admission was not completed."_s};
  return text;
}
// One fixed text for both languages: it goes to the board as the reason of the admission and is
// not shown in the sheet.
QString QuickAdmissionDialog::defaultReason() {
  return u"General Inpatient Admission"_s;
}

// The widget pointers without a default value are unset until this constructor assigns them, and
// the refresh methods and retranslate() use them without a test. So the signals of the board and
// the desk, the language and the first refreshes are hooked up after the last widget exists. deps_
// holds the board and the desk by reference, so both must outlive the dialog.
QuickAdmissionDialog::QuickAdmissionDialog(Dependencies deps, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)) {
  setObjectName(u"quickAdmissionDialog"_s);
  setAttribute(Qt::WA_TranslucentBackground);
  const Theme& theme = currentTheme();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 24);
  column->setSpacing(14);

  // Header: a bolt in a tinted square and the title.
  auto* header = new QHBoxLayout();
  header->setSpacing(12);
  auto* badge = new QLabel(this);
  badge->setFixedSize(44, 44);
  badge->setAlignment(Qt::AlignCenter);
  QColor tint = kAdmissionAccent;
  tint.setAlphaF(0.14);
  // HexArgb keeps the alpha in the colour's name; the default form of name() would drop it and
  // paint a solid square.
  badge->setStyleSheet(
      u"QLabel { background: %1; border-radius: 12px; }"_s.arg(tint.name(QColor::HexArgb)));
  badge->setPixmap(materialIconPixmap(u"bolt", kAdmissionAccent, 26, devicePixelRatioF()));
  header->addWidget(badge);
  title_ = new QLabel(this);
  title_->setObjectName(u"quickAdmissionTitle"_s);
  title_->setWordWrap(true);
  applyTextStyle(title_, TextRole::titleLarge);
  header->addWidget(title_, 1);
  column->addLayout(header);

  // Existing or new patient.
  auto* modeRow = new QHBoxLayout();
  modeRow->setSpacing(18);
  modes_ = new QButtonGroup(this);
  existingChoice_ = new QRadioButton(this);
  existingChoice_->setObjectName(u"quickAdmissionExistingChoice"_s);
  existingChoice_->setChecked(true);
  newChoice_ = new QRadioButton(this);
  newChoice_->setObjectName(u"quickAdmissionNewChoice"_s);
  // The ids carry meaning: the handler below reads 1 as a new patient.
  modes_->addButton(existingChoice_, 0);
  modes_->addButton(newChoice_, 1);
  modeRow->addWidget(existingChoice_);
  modeRow->addWidget(newChoice_);
  modeRow->addStretch(1);
  column->addLayout(modeRow);
  // One change of mode toggles two buttons, the one going off and the one going on. Acting on the
  // checked one alone switches the mode once.
  connect(modes_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    if (checked) setNewPatient(id == 1);
  });

  // The existing patient: the shared patient search.
  existingSection_ = new QWidget(this);
  existingSection_->setObjectName(u"quickAdmissionExistingSection"_s);
  auto* existingColumn = new QVBoxLayout(existingSection_);
  existingColumn->setContentsMargins(0, 0, 0, 0);
  column->addWidget(existingSection_);
  rebuildPatientSearch();

  // The new patient: name, phone and gender.
  newSection_ = new QWidget(this);
  newSection_->setObjectName(u"quickAdmissionNewSection"_s);
  auto* newColumn = new QVBoxLayout(newSection_);
  newColumn->setContentsMargins(0, 0, 0, 0);
  newColumn->setSpacing(6);
  nameLabel_ = fieldLabel(newSection_, u"quickAdmissionNameLabel"_s);
  newColumn->addWidget(nameLabel_);
  nameField_ = new QLineEdit(newSection_);
  nameField_->setObjectName(u"quickAdmissionName"_s);
  nameField_->addAction(materialIcon(u"person", theme.colors.subdued), QLineEdit::LeadingPosition);
  newColumn->addWidget(nameField_);
  newColumn->addSpacing(6);
  phoneLabel_ = fieldLabel(newSection_, u"quickAdmissionPhoneLabel"_s);
  newColumn->addWidget(phoneLabel_);
  phoneField_ = new QLineEdit(newSection_);
  phoneField_->setObjectName(u"quickAdmissionPhone"_s);
  phoneField_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  // A phone number reads left to right in both languages.
  phoneField_->setLayoutDirection(Qt::LeftToRight);
  phoneField_->addAction(materialIcon(u"phone", theme.colors.subdued), QLineEdit::LeadingPosition);
  newColumn->addWidget(phoneField_);
  newColumn->addSpacing(6);
  genderLabel_ = fieldLabel(newSection_, u"quickAdmissionGenderLabel"_s);
  newColumn->addWidget(genderLabel_);
  genderField_ = new QComboBox(newSection_);
  genderField_->setObjectName(u"quickAdmissionGender"_s);
  // The data, "M" or "F", is what a registration sends; the shown text comes from retranslate(),
  // which addresses these two rows by index. Row 0 has to stay "M" to agree with the initial value
  // of gender_.
  genderField_->addItem(QString(), u"M"_s);
  genderField_->addItem(QString(), u"F"_s);
  genderField_->setCurrentIndex(0);
  connect(genderField_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) gender_ = genderField_->itemData(index).toString();
  });
  newColumn->addWidget(genderField_);
  newSection_->setVisible(false);
  column->addWidget(newSection_);

  // The bed.
  auto* bedRow = new QHBoxLayout();
  bedRow->setSpacing(6);
  auto* bedIcon = new QLabel(this);
  bedIcon->setPixmap(materialIconPixmap(u"bed", theme.colors.primary, 20, devicePixelRatioF()));
  bedRow->addWidget(bedIcon);
  bedLabel_ = fieldLabel(this, u"quickAdmissionBedLabel"_s);
  bedRow->addWidget(bedLabel_, 1);
  column->addLayout(bedRow);
  bedField_ = new QComboBox(this);
  bedField_->setObjectName(u"quickAdmissionBed"_s);
  // activated reports a choice made by the user, not an index set by code, so rebuilding the list
  // in refreshBeds() is never mistaken for a choice.
  connect(bedField_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) selectedBedId_ = bedField_->itemData(index).toLongLong();
  });
  column->addWidget(bedField_);

  // The notes.
  notesLabel_ = fieldLabel(this, u"quickAdmissionNotesLabel"_s);
  column->addWidget(notesLabel_);
  notesField_ = new QPlainTextEdit(this);
  notesField_->setObjectName(u"quickAdmissionNotes"_s);
  notesField_->setTabChangesFocus(true);
  notesField_->setInputMethodHints(Qt::ImhMultiLine);
  const int lineHeight = notesField_->fontMetrics().lineSpacing();
  // Room for two lines plus 28 pixels: a line spacing of 16 gives a height of 60.
  notesField_->setFixedHeight(2 * lineHeight + 28);
  column->addWidget(notesField_);

  column->addSpacing(6);
  confirm_ = new QPushButton(this);
  confirm_->setObjectName(u"quickAdmissionConfirm"_s);
  confirm_->setAutoDefault(false);
  confirm_->setMinimumHeight(50);
  confirm_->setCursor(Qt::PointingHandCursor);
  confirm_->setIcon(materialIcon(u"how_to_reg", theme.colors.onPrimary));
  confirm_->setIconSize(QSize(22, 22));
  connect(confirm_, &QPushButton::clicked, this, &QuickAdmissionDialog::submitQuickAdmission);
  column->addWidget(confirm_);

  // One turn takes 900 ms, and a loop count of -1 repeats it until setSubmitting(false) stops it.
  spinner_.setStartValue(0.0);
  spinner_.setEndValue(360.0);
  spinner_.setDuration(900);
  spinner_.setLoopCount(-1);
  connect(&spinner_, &QVariantAnimation::valueChanged, this, [this](const QVariant& angle) {
    if (submitting_) confirm_->setIcon(admissionRingIcon(angle.toDouble(), Qt::white));
  });

  connect(&deps_.board, &IpdNotifier::stateChanged, this, [this] {
    refreshBeds();
    refreshConfirm();
  });
  connect(&deps_.frontDesk, &FrontDeskRegistration::changed, this,
          &QuickAdmissionDialog::refreshConfirm);

  followLanguage(this, [this] { retranslate(); });
  // The signals above report later changes only, so what the board already holds is shown here.
  refreshBeds();
  refreshConfirm();
  // The result is not awaited; it comes back through stateChanged, which refills the beds and
  // updates the button.
  runAfterFirstFrame(this, [this] { fireAndForget(deps_.board.loadHospitalStats()); });
}

QuickAdmissionDialog::~QuickAdmissionDialog() = default;

void QuickAdmissionDialog::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(titleText().pick(code));
  existingChoice_->setText(existingPatientText().pick(code));
  newChoice_->setText(newPatientText().pick(code));
  nameLabel_->setText(fullNameText().pick(code));
  phoneLabel_->setText(phoneText().pick(code));
  genderLabel_->setText(genderText().pick(code));
  genderField_->setItemText(0, maleText().pick(code));
  genderField_->setItemText(1, femaleText().pick(code));
  bedLabel_->setText(bedText().pick(code));
  bedField_->setPlaceholderText(bedText().pick(code));
  notesLabel_->setText(notesText().pick(code));
  notesField_->setPlaceholderText(notesText().pick(code));
  // During a confirm the button shows the ring without a label. setSubmitting(false) then sets the
  // label in whatever language is current by that time.
  if (!submitting_) confirm_->setText(confirmText().pick(code));
  // The bed rows contain translated words, so they are built again. The chosen bed survives this,
  // as it is found by its id.
  refreshBeds();
}

void QuickAdmissionDialog::paintEvent(QPaintEvent* /*event*/) {
  // The sheet is transparent: the dialog draws its own card, rounded at the top.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = rect();
  // Runs from the bottom left corner upwards and round to the bottom right. Each upper corner is
  // the control point of its curve: the left one bends from (0, 20) to (20, 0) around (0, 0).
  QPainterPath card;
  card.moveTo(area.left(), area.bottom());
  card.lineTo(area.left(), area.top() + kCardRadius);
  card.quadTo(area.topLeft(), QPointF(area.left() + kCardRadius, area.top()));
  card.lineTo(area.right() - kCardRadius, area.top());
  card.quadTo(area.topRight(), QPointF(area.right(), area.top() + kCardRadius));
  card.lineTo(area.bottomRight());
  card.closeSubpath();
  painter.fillPath(card, currentTheme().colors.surface);
}

// Replaces the search field with an empty one; on the first call the pointer is null and the
// delete does nothing. The old field goes at once, so this must not be called from one of its own
// signals. The picked patient is left alone here, and setNewPatient() clears it beforehand.
void QuickAdmissionDialog::rebuildPatientSearch() {
  delete patientField_;
  patientField_ =
      new PatientSearchField({}, {}, existingSection_, deps_.patientSearch, deps_.clock);
  patientField_->setObjectName(u"quickAdmissionPatientSearch"_s);
  existingSection_->layout()->addWidget(patientField_);
  connect(patientField_, &PatientSearchField::patientSelected, this, [this](const Json& patient) {
    // A patient without an identifier leaves an empty string here rather than no value, which is
    // why runSubmit() tests for both.
    selectedPatientId_ = admissionPatientId(patient);
    selectedPatientName_ = textOr(patient, "full_name");
  });
  connect(patientField_, &PatientSearchField::selectionCleared, this, [this] {
    selectedPatientId_.reset();
    selectedPatientName_.reset();
  });
}

void QuickAdmissionDialog::setNewPatient(bool isNew) {
  if (isNew == isNewPatient_) return;
  isNewPatient_ = isNew;
  // Cleared in both directions. A patient picked in one mode, or registered in the other, must not
  // be admitted from the mode now shown.
  selectedPatientId_.reset();
  selectedPatientName_.reset();
  // The typed name and phone stay; a picked patient does not.
  if (!isNew) rebuildPatientSearch();
  existingSection_->setVisible(!isNew);
  newSection_->setVisible(isNew);
}

// Rebuilds the list and finds the chosen bed again by id, since its row may move. With 10 free, 11
// occupied and 12 chosen and free, bed 12 lands on row 1; once 12 is taken, the index stays -1 and
// the choice is dropped.
void QuickAdmissionDialog::refreshBeds() {
  const QString code = currentLanguageCode();
  const QSignalBlocker blocker(bedField_);
  bedField_->clear();
  int selectedIndex = -1;
  for (const Bed& bed : deps_.board.state().beds) {
    if (bed.status != BedOccupancyStatus::available) continue;
    // Taken before the row is added, so the count is the index the row is about to get.
    if (selectedBedId_ == bed.id) selectedIndex = bedField_->count();
    // Each name keeps its own direction inside the other language's line.
    bedField_->addItem(
        isolatedText(bed.wardName) + bedLabelJoin().pick(code) + isolatedText(bed.bedNumber),
        QVariant::fromValue(bed.id));
  }
  // A chosen bed that is no longer free is dropped.
  if (selectedIndex < 0) selectedBedId_.reset();
  // An index of -1 shows the placeholder; otherwise the first free bed could look chosen while
  // selectedBedId_ is empty.
  bedField_->setCurrentIndex(selectedIndex);
  bedField_->setEnabled(bedField_->count() > 0);
}

void QuickAdmissionDialog::refreshConfirm() {
  const bool busy = submitting_ || deps_.board.state().isLoading || deps_.frontDesk.isLoading();
  confirm_->setEnabled(!busy);
}

void QuickAdmissionDialog::setSubmitting(bool submitting) {
  // Set before the rest, because the spinner's handler and refreshConfirm() both read it.
  submitting_ = submitting;
  if (submitting) {
    confirm_->setText(QString());
    spinner_.start();
  } else {
    spinner_.stop();
    confirm_->setIcon(materialIcon(u"how_to_reg", currentTheme().colors.onPrimary));
    confirm_->setText(confirmText().pick(currentLanguageCode()));
  }
  refreshConfirm();
}

bool QuickAdmissionDialog::stillShown() {
  const BottomSheet* sheet = BottomSheet::of(this);
  // Outside a bottom sheet there is nothing that could have closed, so the dialog counts as shown.
  return !sheet || sheet->isOpen();
}

void QuickAdmissionDialog::finish(bool admitted) {
  Q_EMIT submitFinished(admitted);
  if (admitted && BottomSheet::of(this)) BottomSheet::closeWith(this, true);
}

void QuickAdmissionDialog::submitQuickAdmission() {
  // A QCoro task starts running at once. By the time this method returns, runSubmit() has either
  // stopped at a check or raised submitting_, so a second click finds the flag set.
  if (submitting_) return;
  fireAndForget(runSubmit());
}

QCoro::Task<> QuickAdmissionDialog::runSubmit() {
  QPointer<QuickAdmissionDialog> self(this);
  const QString code = currentLanguageCode();
  if (!selectedBedId_) {
    showErrorMessage(this, noBedText().pick(code));
    co_return;
  }
  // Bed and patient are copied before the first wait. The board may change while a registration
  // runs, and refreshBeds() can then clear selectedBedId_; the admission still asks for the bed
  // that was confirmed.
  const qint64 bedId = *selectedBedId_;
  std::optional<QString> patientId = selectedPatientId_;
  if (isNewPatient_) {
    const QString name = nameField_->text().trimmed();
    const QString phone = phoneField_->text().trimmed();
    if (name.isEmpty() || phone.isEmpty()) {
      showErrorMessage(this, nameAndPhoneText().pick(code));
      co_return;
    }
    setSubmitting(true);
    const NewPatientKey key{name, phone, gender_};
    // All three values must match. Correcting one digit of the phone makes a different key and
    // registers again.
    if (registered_ && registered_->first == key) {
      // Registered by an earlier confirm whose admission did not go through.
      patientId = registered_->second;
    } else {
      patientId = co_await registerNewPatient(name, phone, gender_);
      // self comes first, since stillShown() needs a living dialog. On this path the button is
      // left as it is, because nobody sees it any more.
      if (!self || !stillShown()) co_return;
      if (!patientId) {
        const QString reason = deps_.frontDesk.errorText();
        showErrorMessage(this, reason.isEmpty() ? registrationFailedText().pick(code) : reason);
        // Lowered before finish(), so a listener of submitFinished finds the dialog ready for
        // another confirm.
        setSubmitting(false);
        finish(false);
        co_return;
      }
      registered_.emplace(key, *patientId);
    }
    // Published for selectedPatientId(). A later confirm in this mode does not rely on it but goes
    // by registered_ again, so changed input is not admitted under this identifier.
    selectedPatientId_ = patientId;
  } else if (!patientId || patientId->isEmpty()) {
    patientField_->validate();
    co_return;
  }

  const QString notes = notesField_->toPlainText().trimmed();
  const QString reason = notes.isEmpty() ? defaultReason() : notes;
  // After a registration this is the second call in a row; starting an animation that already runs
  // has no effect.
  setSubmitting(true);
  IpdNotifier& board = deps_.board;
  const bool admitted = co_await board.admitPatient(*patientId, bedId, reason);
  if (!self || !stillShown()) co_return;
  const IpdBoardState& state = board.state();
  if (admitted) {
    showSuccessMessage(this, state.successMessage.value_or(QString()));
  } else {
    showErrorMessage(this, state.errorMessage.value_or(admissionFailedText().pick(code)));
  }
  // Comes after the messages were read from the state, as it removes them there.
  board.clearMessages();
  setSubmitting(false);
  finish(admitted);
}

// The texts are taken by value so that they live in the coroutine's frame through its waits.
QCoro::Task<std::optional<QString>> QuickAdmissionDialog::registerNewPatient(QString name,
                                                                             QString phone,
                                                                             QString gender) {
  QPointer<QuickAdmissionDialog> self(this);
  FrontDeskRegistration& desk = deps_.frontDesk;
  Clock& clock = deps_.clock ? *deps_.clock : appClock();
  // A copy, because the registration changes the desk's results and the comparison needs them as
  // they were.
  const std::vector<Json> before = desk.searchResults();
  Json patient = Json::object();
  patient["full_name"] = toStd(name);
  patient["phone"] = toStd(phone);
  patient["gender"] = toStd(gender);
  co_await desk.registerPatient(std::move(patient));
  if (!self) co_return std::nullopt;
  const std::optional<QString> created = registeredPatientId(before, desk.searchResults(), phone);
  if (!created) co_return std::nullopt;
  // The desk's results then list the local patients with this phone.
  co_await sleepFor(clock, kRegistrationSettle);
  if (!self) co_return std::nullopt;
  // This search cannot alter the outcome: the identifier was already read from the earlier
  // results. Nothing of the dialog is used after it, and the caller makes its own test.
  co_await desk.searchPatients(phone);
  co_return created;
}

QWidget* buildQuickAdmissionDialog(const DialogArguments& /*arguments*/) {
  // The widget has no parent yet, so the caller takes it over. The search source and the clock
  // stay null, which selects their defaults.
  return new QuickAdmissionDialog({.board = ipdProvider(), .frontDesk = frontDeskRegistration()});
}

}  // namespace hc
