/*
 * Shows the sheet on which a doctor refers a patient: specialty, optional doctor, urgency and
 * reason, then one button that sends them. Choosing a specialty clears the chosen doctor and loads
 * that specialty's list into the shared dashboard state, from which the picker button and its
 * popup are rebuilt. Sending goes through the clinical workspace of the appointment and reports
 * the outcome in a message. Both the load and the sending are coroutines that can outlast the
 * sheet, so after waiting they check that it still exists and is open before touching it.
 */
#include "features/clinical/ui/referral_dialog.h"

#include "core/async.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/clinical/state/clinical_workspace_provider.h"
#include "features/clinical/ui/clinical_sheet_parts.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "shell/profile/ui/avatar_image.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <chrono>
#include <functional>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QColor kReferralSky(0x02, 0x88, 0xD1);
const QColor kReferralRed(0xD3, 0x2F, 0x2F);
const QColor kRoutineBlue(0x1E, 0x88, 0xE5);
const QColor kReferralStarAmber(0xFF, 0xB3, 0x00);
const QColor kPromotedNameColour(0xB2, 0x6A, 0x00);
const QColor kPaleBlue(0xBB, 0xDE, 0xFB);
// Pixel width beyond which a doctor's name is elided; the whole name stays in the tooltip and in a
// property.
constexpr int kNameWidth = 250;

const Bilingual kSpecialtyLabel{u"التخصص المطلوب *"_s, u"Target Specialty *"_s};
const Bilingual kDoctorLabel{u"طبيب معين (اختياري)"_s, u"Specific Doctor (Optional)"_s};
const Bilingual kRoutine{u"حالة اعتيادية (مجدولة)"_s, u"Routine"_s};
const Bilingual kUrgent{u"حالة طارئة (نفس اليوم)"_s, u"Urgent"_s};
const Bilingual kReasonLabel{u"المبرر الطبي وتفاصيل الإحالة *"_s,
                             u"Clinical Justification / Narrative *"_s};
const Bilingual kReasonHint{u"اذكر ملخص الحالة السريرية والهدف من الإحالة..."_s,
                            u"Summarize clinical findings & referral objectives..."_s};
const Bilingual kDispatch{u"إرسال الإحالة الطبية"_s, u"DISPATCH MEDICAL REFERRAL"_s};
const Bilingual kYearsExperience{u"سنوات خبرة"_s, u"yrs exp."_s};

// An entry of the doctor picker's popup: picks on a click.
class ReferralPickerEntry : public QFrame {
 public:
  // The object name set here is what the style sheet selects on, so the hover tint colours the
  // entry's frame and not the labels inside it. WA_Hover makes Qt repaint the frame when the
  // pointer enters or leaves.
  ReferralPickerEntry(std::function<void()> onPick, QWidget* parent)
      : QFrame(parent), onPick_(std::move(onPick)) {
    setObjectName(u"referralDoctorEntry"_s);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setStyleSheet(u"#referralDoctorEntry:hover { background: %1; }"_s.arg(
        withOpacity(kRoutineBlue, 0.08).name(QColor::HexArgb)));
  }

 protected:
  // The rows placed inside an entry are transparent to the mouse, so a release over their text or
  // icon arrives here as well.
  void mouseReleaseEvent(QMouseEvent* event) override {
    QFrame::mouseReleaseEvent(event);
    if (onPick_) onPick_();
  }

 private:
  std::function<void()> onPick_;
};

// "Any Available Specialist" with its group icon.
QWidget* anyDoctorRow(const QString& text, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(u"referralAnyDoctor"_s);
  // Lets clicks pass through to whatever holds the row: the picker button, which opens the menu,
  // or a menu entry, which picks.
  row->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(10);
  auto* icon = new QLabel(row);
  icon->setPixmap(materialIconPixmap(u"groups", kRoutineBlue, 22, row->devicePixelRatioF()));
  layout->addWidget(icon);
  auto* label = new QLabel(text, row);
  label->setObjectName(u"referralAnyDoctorText"_s);
  applyTextStyle(label, TextRole::bodyMedium);
  layout->addWidget(label, 1);
  return row;
}

}  // namespace

// --- doctor card -----------------------------------------------------------------

QString NetworkDoctorCard::initialOf(const QString& name) {
  // Gives the letter drawn when there is no photo: " sara" yields "S", and an empty or blank name
  // yields "D".
  const QString trimmed = name.trimmed();
  return trimmed.isEmpty() ? u"D"_s : trimmed.left(1).toUpper();
}

// The same card serves in the picker button and in the popup. It ignores the mouse so that its
// container gets the click, and it copies what it shows into labels, keeping no reference to
// `doctor`.
NetworkDoctorCard::NetworkDoctorCard(const NetworkDoctor& doctor, bool arabic, QWidget* parent)
    : QFrame(parent) {
  setObjectName(u"networkDoctorCard"_s);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Falls back to the other name when the Arabic one is empty, so an Arabic card may show a Latin
  // name.
  const QString name = arabic && !doctor.fullNameAr.isEmpty() ? doctor.fullNameAr : doctor.fullName;
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(10);

  photo_ = new AvatarImage(34, AvatarImage::Shape::circle, u"person"_s, this);
  photo_->setObjectName(u"networkDoctorPhoto"_s);
  photo_->setFallbackColours(kRoutineBlue, withOpacity(kRoutineBlue, 0.12));
  photo_->setBorder(doctor.isPromoted ? kReferralStarAmber : kPaleBlue, doctor.isPromoted ? 3 : 1);
  photo_->setFallbackInitial(initialOf(name));
  photo_->showSource(networkDoctorPhotoUrl(doctor.photoPath));
  layout->addWidget(photo_);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(4);
  if (doctor.isPromoted) {
    auto* star = new QLabel(this);
    star->setObjectName(u"networkDoctorStar"_s);
    star->setPixmap(materialIconPixmap(u"star", kReferralStarAmber, 16, devicePixelRatioF()));
    nameRow->addWidget(star);
  }
  name_ = new QLabel(this);
  name_->setObjectName(u"networkDoctorName"_s);
  name_->setFont(interfaceFont(14, QFont::Bold));
  const QString full = doctorTitleName(name, arabic ? u"ar" : u"en");
  // Elision measures with the label's own font, so the font has to be set before this line.
  name_->setText(name_->fontMetrics().elidedText(full, Qt::ElideRight, kNameWidth));
  name_->setToolTip(full);
  // nameText() reads this property, because the label's text may already be shortened.
  name_->setProperty("fullText", full);
  name_->setStyleSheet(u"QLabel { color: %1; }"_s.arg(
      (doctor.isPromoted ? kPromotedNameColour : currentTheme().colors.onSurface).name()));
  nameRow->addWidget(name_, 1);
  texts->addLayout(nameRow);

  // Parts without data are skipped, so no stray bullet appears. A department "Cardiology" with 12
  // years gives "Cardiology • 12 yrs exp."; with 0 years it gives just "Cardiology".
  QStringList details;
  if (!doctor.departmentName.isEmpty()) details << doctor.departmentName;
  if (doctor.experienceYears > 0)
    details << QString::number(doctor.experienceYears) + u' ' + kYearsExperience.pick(arabic);
  detail_ = new QLabel(details.join(u" • "_s), this);
  detail_->setObjectName(u"networkDoctorDetail"_s);
  applyTextStyle(detail_, TextRole::bodySmall, ColorRole::subdued);
  detail_->setVisible(!details.isEmpty());
  texts->addWidget(detail_);
  layout->addLayout(texts, 1);
}

QString NetworkDoctorCard::nameText() const {
  return name_->property("fullText").toString();
}

QString NetworkDoctorCard::detailText() const {
  // isHidden() reflects the explicit hide in the constructor, so the answer is right even before
  // the card is on screen; isVisible() would be false until then.
  return detail_->isHidden() ? QString() : detail_->text();
}

// --- the sheet --------------------------------------------------------------------

const std::vector<std::pair<QString, QString>>& ReferralDialog::specialtyTable() {
  // The first string is the key stored in the combo box, used to load doctors and sent with the
  // referral. The second is the label, which must keep the English part, then " / ", then the
  // Arabic part, because specialtyEntryText() splits it there. The order here is the order in the
  // list.
  static const std::vector<std::pair<QString, QString>> table{
      {u"family_medicine"_s, u"Family Medicine / طب الأسرة"_s},
      {u"internal_medicine"_s, u"Internal Medicine / الطب الباطني"_s},
      {u"pediatrics"_s, u"Pediatrics & Neonatology / طب الأطفال"_s},
      {u"cardiology"_s, u"Cardiology / أمراض القلب"_s},
      {u"dermatology"_s, u"Dermatology / الجلدية والتجميل"_s},
      {u"endocrinology"_s, u"Endocrinology / الغدد الصماء والسكري"_s},
      {u"gastroenterology"_s, u"Gastroenterology / الجهاز الهضمي"_s},
      {u"hematology"_s, u"Hematology / أمراض الدم"_s},
      {u"nephrology"_s, u"Nephrology / الكلى والمسالك"_s},
      {u"neurology"_s, u"Neurology / المخ والأعصاب"_s},
      {u"oncology"_s, u"Oncology / الأورام السرطانية"_s},
      {u"pulmonology"_s, u"Pulmonology / الصدرية والتنفسية"_s},
      {u"rheumatology"_s, u"Rheumatology / الروماتيزم والمفاصل"_s},
      {u"psychiatry"_s, u"Psychiatry / الطب النفسي"_s},
      {u"general_surgery"_s, u"General Surgery / الجراحة العامة"_s},
      {u"orthopedics"_s, u"Orthopedics & Traumatology / جراحة العظام والإصابات"_s},
      {u"neurosurgery"_s, u"Neurosurgery / جراحة المخ والأعصاب"_s},
      {u"plastic_surgery"_s, u"Plastic Surgery / جراحة التجميل"_s},
      {u"cardiothoracic_surgery"_s, u"Cardiothoracic Surgery / جراحة القلب والصدر"_s},
      {u"vascular_surgery"_s, u"Vascular Surgery / جراحة الأوعية الدموية"_s},
      {u"pediatric_surgery"_s, u"Pediatric Surgery / جراحة الأطفال"_s},
      {u"bariatric_surgery"_s, u"Bariatric Surgery / جراحة السمنة"_s},
      {u"obgyn"_s, u"OB/GYN / النساء والولادة"_s},
      {u"ophthalmology"_s, u"Ophthalmology / طب العيون"_s},
      {u"ent_otolaryngology"_s, u"ENT / الأنف والأذن والحنجرة"_s},
      {u"urology"_s, u"Urology / المسالك البولية"_s},
      {u"dentistry_orthodontics"_s, u"Dentistry / طب الأسنان"_s},
      {u"anesthesiology"_s, u"Anesthesiology / التخدير وعلاج الألم"_s},
      {u"emergency_medicine"_s, u"Emergency Medicine / طب الطوارئ"_s},
      {u"radiology"_s, u"Radiology / الأشعة التشخيصية"_s},
      {u"sports_medicine"_s, u"Sports Medicine / الطب الرياضي"_s},
      {u"physiotherapy_rehab"_s, u"Physiotherapy / العلاج الطبيعي والتأهيل"_s},
      {u"nutrition_dietetics"_s, u"Clinical Nutrition / التغذية العلاجية"_s},
      {u"other"_s, u"Other / تخصصات أخرى"_s},
  };
  return table;
}

// Splits at the first slash that has a space on both sides, so the slash inside "OB/GYN" survives:
// the separator is found at position 6, the English part is the first 6 characters and the Arabic
// part starts at 9, past the three separator characters. A label without a separator is returned
// whole.
QString ReferralDialog::specialtyEntryText(const QString& label, bool arabic) {
  const qsizetype split = label.indexOf(u" / "_s);
  if (split < 0) return label;
  return (arabic ? label.mid(split + 3) : label.left(split)).trimmed();
}

const Bilingual& ReferralDialog::titleText() {
  static const Bilingual text{u"إحالة مريض لشبكة الاستشاريين"_s, u"Refer Patient to Specialist"_s};
  return text;
}
const Bilingual& ReferralDialog::anyDoctorText() {
  static const Bilingual text{u"أي استشاري متاح في التخصص"_s, u"Any Available Specialist"_s};
  return text;
}
const Bilingual& ReferralDialog::loadingDoctorsText() {
  static const Bilingual text{u"جاري جلب أطباء التخصص..."_s, u"Loading specialists..."_s};
  return text;
}
const Bilingual& ReferralDialog::reasonMissingText() {
  static const Bilingual text{u"يرجى كتابة سبب الإحالة"_s, u"Reason required"_s};
  return text;
}
const Bilingual& ReferralDialog::dispatchedText() {
  static const Bilingual text{u"تم إرسال الإحالة الطبية وحجز موعد المتابعة بنجاح!"_s,
                              u"Clinical referral dispatched successfully!"_s};
  return text;
}

// Two languages meet here: `arabic` governs the entries, urgency, reason and messages, while the
// interface language governs the title and the first two labels. The widgets are created first and
// filled by the refresh calls at the end, since those calls reach across several of them.
ReferralDialog::ReferralDialog(qint64 appointmentId, bool arabic, QWidget* parent)
    : QWidget(parent), appointmentId_(appointmentId), arabic_(arabic) {
  setObjectName(u"referralDialog"_s);
  // The widget's own background is left transparent, and paintEvent() draws the sheet's surface
  // instead.
  setAttribute(Qt::WA_TranslucentBackground);
  const Theme& theme = currentTheme();
  // The title and the pickers' labels follow the interface language.
  const bool arabicUi = currentLanguageCode() != u"en"_s;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 10, 24, 24);
  column->setSpacing(10);
  column->addWidget(makeSheetGrabBar(this), 0, Qt::AlignHCenter);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  auto* badge = new QLabel(this);
  badge->setFixedSize(44, 44);
  badge->setAlignment(Qt::AlignCenter);
  badge->setStyleSheet(u"QLabel { background: %1; border-radius: 12px; }"_s.arg(
      withOpacity(kReferralSky, 0.12).name(QColor::HexArgb)));
  badge->setPixmap(materialIconPixmap(u"forward_to_inbox", kReferralSky, 26, devicePixelRatioF()));
  header->addWidget(badge);
  auto* title = new QLabel(titleText().pick(arabicUi), this);
  title->setObjectName(u"referralTitle"_s);
  title->setWordWrap(true);
  // Leaves room for two lines of the title's font and 4 pixels to spare.
  title->setMaximumHeight(2 * QFontMetrics(interfaceFont(18, QFont::Bold)).lineSpacing() + 4);
  title->setFont(interfaceFont(18, QFont::Bold));
  header->addWidget(title, 1);
  header->addWidget(makeSheetCloseButton(this, u"referralClose"_s), 0, Qt::AlignTop);
  column->addLayout(header);

  const auto fieldLabel = [this, column](const QString& name, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    applyTextStyle(label, TextRole::labelLarge, ColorRole::subdued);
    column->addWidget(label);
    return label;
  };

  fieldLabel(u"referralSpecialtyLabel"_s, kSpecialtyLabel.pick(arabicUi));
  specialtyField_ = new QComboBox(this);
  specialtyField_->setObjectName(u"referralSpecialty"_s);
  specialtyField_->setMaxVisibleItems(12);
  for (const auto& [key, label] : specialtyTable())
    specialtyField_->addItem(specialtyEntryText(label, arabic_), key);
  // The starting entry is selected before the signal is connected. Adding items and selecting one
  // both change the index, and would otherwise start loads while the sheet is still being built.
  specialtyField_->setCurrentIndex(specialtyField_->findData(specialty_));
  connect(specialtyField_, &QComboBox::currentIndexChanged, this,
          [this](int index) { changeSpecialty(index); });
  column->addWidget(specialtyField_);

  fieldLabel(u"referralDoctorLabel"_s, kDoctorLabel.pick(arabicUi));
  doctorPicker_ = new QPushButton(this);
  doctorPicker_->setObjectName(u"referralDoctorPicker"_s);
  doctorPicker_->setMinimumHeight(54);
  doctorPicker_->setAutoDefault(false);
  doctorPicker_->setCursor(Qt::PointingHandCursor);
  doctorPicker_->setStyleSheet(
      u"QPushButton#referralDoctorPicker { text-align: left; border: 1px solid %1;"
      u" border-radius: 10px; background: %2; }"_s.arg(theme.colors.outline.name(),
                                                       theme.colors.surface.name()));
  // Left empty on purpose; refreshDoctorPicker() fills it and empties it again on later calls.
  auto* pickerLayout = new QHBoxLayout(doctorPicker_);
  pickerLayout->setContentsMargins(8, 2, 8, 2);
  connect(doctorPicker_, &QPushButton::clicked, this, &ReferralDialog::openDoctorMenu);
  column->addWidget(doctorPicker_);

  auto* urgency = new QHBoxLayout;
  urgency->setSpacing(0);
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  const auto segment = [this, urgency, group](const QString& name, const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setMinimumHeight(42);
    button->setCursor(Qt::PointingHandCursor);
    group->addButton(button);
    urgency->addWidget(button, 1);
    return button;
  };
  routineChoice_ = segment(u"referralRoutine"_s, kRoutine.pick(arabic_));
  urgentChoice_ = segment(u"referralUrgent"_s, kUrgent.pick(arabic_));
  // Checked before the group's signal is connected, so the handler does not run on a half-built
  // sheet, where dispatch_ is not yet created.
  routineChoice_->setChecked(true);
  connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool checked) {
    // A switch reports two toggles, one for the button going off and one for the button going on.
    // Acting on the second alone reads the settled state and restyles once.
    if (!checked) return;
    urgent_ = urgentChoice_->isChecked();
    refreshUrgency();
  });
  column->addSpacing(4);
  column->addLayout(urgency);

  fieldLabel(u"referralReasonLabel"_s, kReasonLabel.pick(arabic_));
  reasonField_ = new QPlainTextEdit(this);
  reasonField_->setObjectName(u"referralReason"_s);
  reasonField_->setTabChangesFocus(true);
  reasonField_->setPlaceholderText(kReasonHint.pick(arabic_));
  reasonField_->setFixedHeight(3 * reasonField_->fontMetrics().lineSpacing() + 28);
  column->addWidget(reasonField_);
  reasonError_ = new QLabel(reasonMissingText().pick(arabic_), this);
  reasonError_->setObjectName(u"referralReasonError"_s);
  applyTextStyle(reasonError_, TextRole::bodySmall);
  setTextColor(reasonError_, theme.colors.error);
  reasonError_->hide();
  column->addWidget(reasonError_);
  // Typing can clear the error but does not raise it; that happens on an attempt to send. Spaces
  // alone leave it standing.
  connect(reasonField_, &QPlainTextEdit::textChanged, this, [this] {
    if (!reasonField_->toPlainText().trimmed().isEmpty()) reasonError_->hide();
  });

  column->addSpacing(6);
  dispatch_ = new QPushButton(this);
  dispatch_->setObjectName(u"referralDispatch"_s);
  dispatch_->setAutoDefault(false);
  dispatch_->setFixedHeight(52);
  dispatch_->setCursor(Qt::PointingHandCursor);
  dispatch_->setIconSize(QSize(20, 20));
  // A child of the button outside any layout, so setSubmitting() has to position it by hand.
  spinner_ = new ProgressSpinner(Qt::white, 22, dispatch_);
  spinner_->hide();
  connect(dispatch_, &QPushButton::clicked, this,
          [this] { fireAndForget(dispatchWorkspaceReferral()); });
  column->addWidget(dispatch_);

  // The shared list may change under the sheet (another sheet's load).
  DoctorDashboardNotifier& dashboard = doctorDashboardProvider().notifier();
  connect(&dashboard, &DoctorDashboardNotifier::stateChanged, this,
          [this] { refreshDoctorPicker(); });

  // These three calls give the button its label and colours and the picker its first row. They
  // need spinner_, dispatch_, doctorPicker_ and both urgency buttons, so they must stay below the
  // creation of those widgets.
  setSubmitting(false);
  refreshUrgency();
  refreshDoctorPicker();
  // The first load waits until the sheet has been painted, so opening it is not held up by the
  // request.
  runAfterFirstFrame(this, [this] { fireAndForget(loadSpecialtyDoctors(specialty_)); });
}

ReferralDialog::~ReferralDialog() = default;

void ReferralDialog::paintEvent(QPaintEvent* /*event*/) {
  paintSheetSurface(this);
}

// A sheet can be closed while this widget is still alive, so being alive is not enough to go on.
// Outside a bottom sheet the widget counts as shown. The const_cast is there because the lookup
// takes a non-const widget, and nothing is modified.
bool ReferralDialog::stillShown() const {
  const BottomSheet* sheet = BottomSheet::of(const_cast<ReferralDialog*>(this));
  return !sheet || sheet->isOpen();
}

// Refers to the list in the shared dashboard state, not to a copy. Another load can replace its
// contents, so do not keep the reference or pointers into it across a co_await.
const std::vector<NetworkDoctor>& ReferralDialog::doctors() const {
  return doctorDashboardProvider().notifier().state().networkDoctors;
}

// An index of -1 means the combo box has no selection. Otherwise the chosen doctor is dropped
// before the new load starts, since the choice was made from the previous specialty's list.
void ReferralDialog::changeSpecialty(int index) {
  if (index < 0) return;
  specialty_ = specialtyField_->itemData(index).toString();
  doctor_.reset();
  refreshDoctorPicker();
  fireAndForget(loadSpecialtyDoctors(specialty_));
}

// Takes the specialty by value because the coroutine outlives the call that started it. While it
// waits, doctorsLoading_ keeps the picker disabled with a spinner; the list itself arrives through
// the shared state, and doctorsLoaded() is emitted once the picker shows it.
QCoro::Task<> ReferralDialog::loadSpecialtyDoctors(QString specialty) {
  if (!stillShown()) co_return;
  QPointer<ReferralDialog> self(this);
  doctorsLoading_ = true;
  refreshDoctorPicker();
  QPointer<DoctorDashboardNotifier> dashboard = &doctorDashboardProvider().notifier();
  co_await dashboard->loadNetworkDoctors(std::move(specialty));
  // `self` must be tested first, because stillShown() runs on this object, which may have been
  // destroyed during the wait.
  if (!self || !stillShown()) co_return;
  doctorsLoading_ = false;
  refreshDoctorPicker();
  Q_EMIT doctorsLoaded();
}

// An empty id stands for "any available specialist". The value is stored before the refresh, which
// reads it to decide which row to show.
void ReferralDialog::pickDoctor(std::optional<qint64> doctorId) {
  doctor_ = doctorId;
  if (menu_) menu_->close();
  refreshDoctorPicker();
}

// Rebuilds the button's content from the current flags, list and choice, so it can be called after
// any of them changes. Taking an item out of a layout does not delete its widget, hence the two
// separate deletions; deleteLater() puts off the widget's end until control is back in the event
// loop.
void ReferralDialog::refreshDoctorPicker() {
  QLayout* layout = doctorPicker_->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  doctorPicker_->setEnabled(!doctorsLoading_ && !submitting_);
  if (doctorsLoading_) {
    auto* spinner = new ProgressSpinner(kRoutineBlue, 16, doctorPicker_);
    layout->addWidget(spinner);
    auto* text = new QLabel(loadingDoctorsText().pick(arabic_), doctorPicker_);
    text->setObjectName(u"referralDoctorsLoading"_s);
    applyTextStyle(text, TextRole::bodyMedium, ColorRole::subdued);
    layout->addWidget(text);
    // The cast holds because the constructor gave the button a QHBoxLayout; QLayout itself has no
    // addStretch().
    static_cast<QHBoxLayout*>(layout)->addStretch(1);
    return;
  }
  const std::vector<NetworkDoctor>& list = doctors();
  const NetworkDoctor* shown = nullptr;
  // A chosen id missing from the current list falls back to the "any" row. With doctor_ at 7 and a
  // list of 3 and 9, `shown` stays null; dispatchWorkspaceReferral() repeats this search, so what
  // is sent matches what is shown.
  for (const NetworkDoctor& doctor : list)
    if (doctor_ && doctor.id == *doctor_) shown = &doctor;
  if (shown) {
    layout->addWidget(new NetworkDoctorCard(*shown, arabic_, doctorPicker_));
  } else {
    layout->addWidget(anyDoctorRow(anyDoctorText().pick(arabic_), doctorPicker_));
  }
  auto* arrow = new QLabel(doctorPicker_);
  // Without this a click on the arrow would land on the label instead of the button.
  arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
  arrow->setPixmap(materialIconPixmap(u"arrow_drop_down", currentTheme().colors.subdued, 22,
                                      devicePixelRatioF()));
  layout->addWidget(arrow);
}

// The menu is created once and refilled at each opening, so it shows the list as it is now.
// clear() deletes the old actions, which belong to the menu, and their entry widgets go with them.
void ReferralDialog::openDoctorMenu() {
  if (doctorsLoading_) return;
  if (!menu_) {
    menu_ = new QMenu(this);
    menu_->setObjectName(u"referralDoctorMenu"_s);
  }
  menu_->clear();
  // Wraps a row in a clickable entry that captures the id by value, so a later change of the list
  // cannot alter what a click picks. The "doctorId" property is an invalid QVariant for the "any"
  // entry.
  const auto addEntry = [this](QWidget* content, std::optional<qint64> id) {
    auto* entry = new ReferralPickerEntry([this, id] { pickDoctor(id); }, menu_);
    entry->setProperty("doctorId", id ? QVariant::fromValue(*id) : QVariant());
    auto* layout = new QHBoxLayout(entry);
    layout->setContentsMargins(8, 2, 8, 2);
    content->setParent(entry);
    layout->addWidget(content);
    // At least as wide as the picker button, and no narrower than 320 pixels.
    entry->setMinimumWidth(qMax(320, doctorPicker_->width()));
    auto* action = new QWidgetAction(menu_);
    action->setDefaultWidget(entry);
    menu_->addAction(action);
  };
  addEntry(anyDoctorRow(anyDoctorText().pick(arabic_), nullptr), std::nullopt);
  for (const NetworkDoctor& doctor : doctors())
    addEntry(new NetworkDoctorCard(doctor, arabic_), doctor.id);
  // popup() returns at once; the choice comes back later through pickDoctor().
  menu_->popup(doctorPicker_->mapToGlobal(QPoint(0, doctorPicker_->height())));
}

// Restyles both segments and the send button from urgent_. A style sheet's corners are physical
// left and right and do not mirror with the layout, so the `start` flag, meaning the left end, is
// worked out from the direction: routine gets the left corners in a left-to-right layout and the
// right corners otherwise.
void ReferralDialog::refreshUrgency() {
  const auto tint = [](QPushButton* button, const QColor& colour, bool selected, bool start) {
    const QString corners =
        start ? u"border-top-left-radius: 10px; border-bottom-left-radius: 10px;"_s
              : u"border-top-right-radius: 10px; border-bottom-right-radius: 10px;"_s;
    button->setStyleSheet(
        u"QPushButton { border: 1px solid %1; background: %2; color: %3; padding: 6px;"
        u" font-weight: %4; %5 }"_s.arg(
            selected ? colour.name() : currentTheme().colors.outline.name(),
            selected ? withOpacity(colour, 0.14).name(QColor::HexArgb) : u"transparent"_s,
            selected ? colour.name() : currentTheme().colors.onSurface.name(),
            selected ? u"bold"_s : u"normal"_s, corners));
  };
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  tint(routineChoice_, kRoutineBlue, !urgent_, !rtl);
  tint(urgentChoice_, kReferralRed, urgent_, rtl);
  const QColor fill = urgent_ ? kReferralRed : kReferralSky;
  // Keeps the fill colour readable as a property, apart from the style sheet text.
  dispatch_->setProperty("fill", fill);
  dispatch_->setStyleSheet(
      u"QPushButton { color: white; background: %1; border: none; border-radius: 12px;"
      u" font-weight: bold; font-size: 15px; } QPushButton:disabled { background: %2; }"_s.arg(
          fill.name(), withOpacity(fill, 0.7).name(QColor::HexArgb)));
}

// Switches the send button between its label and a spinner, and locks it and the picker meanwhile.
// The spinner is centred from the button's present size: a spinner 22 high in the 52 high button
// sits at (52 - 22) / 2 = 15.
void ReferralDialog::setSubmitting(bool submitting) {
  submitting_ = submitting;
  dispatch_->setEnabled(!submitting);
  if (submitting) {
    dispatch_->setText(QString());
    dispatch_->setIcon(QIcon());
    spinner_->move((dispatch_->width() - spinner_->sizeHint().width()) / 2,
                   (dispatch_->height() - spinner_->sizeHint().height()) / 2);
    spinner_->show();
  } else {
    spinner_->hide();
    dispatch_->setText(kDispatch.pick(arabic_));
    dispatch_->setIcon(materialIcon(u"send", Qt::white));
  }
  // The picker stays locked after sending if a doctor load is still running.
  doctorPicker_->setEnabled(!doctorsLoading_ && !submitting);
}

// Checks the reason, locks the form, sends, then either reports the failure on the open sheet or
// closes it and confirms. The submitting_ test turns a second call during the wait into a no-op. A
// blank reason shows the error and returns before anything is sent.
QCoro::Task<> ReferralDialog::dispatchWorkspaceReferral() {
  if (submitting_) co_return;
  const QString reason = reasonField_->toPlainText().trimmed();
  if (reason.isEmpty()) {
    reasonError_->show();
    co_return;
  }
  reasonError_->hide();
  QPointer<ReferralDialog> self(this);
  setSubmitting(true);
  playHaptic(HapticKind::mediumImpact);

  // The doctor the picker shows: one of the current list, else none.
  Json doctor;
  for (const NetworkDoctor& listed : doctors())
    if (doctor_ && listed.id == *doctor_) doctor = listed.id;
  Json referral{{"target_specialty", toStd(specialty_)},
                {"target_doctor", doctor},
                {"reason_for_referral", toStd(reason)},
                {"urgency", urgent_ ? "urgent" : "routine"}};
  const bool arabic = arabic_;
  QPointer<ClinicalWorkspaceNotifier> workspace = &clinicalWorkspaceProvider().read(appointmentId_);
  const WriteOutcome outcome = co_await workspace->addReferral(std::move(referral));
  // If the sheet was closed during the wait, neither a message nor dispatchFinished() follows,
  // although the request had already been made.
  if (!self || !stillShown()) co_return;
  setSubmitting(false);
  const Bilingual dispatched{u"✓ "_s + dispatchedText().ar, u"✓ "_s + dispatchedText().en};
  const WriteReport report = reportWrite(outcome, dispatched, arabic);
  // The sheet stays open with its fields untouched and the button enabled again, so the doctor can
  // retry without retyping.
  if (!report.kept()) {
    showWriteReport(this, report);
    Q_EMIT dispatchFinished(false);
    co_return;
  }
  // The window is looked up before the sheet closes, because the message has to appear on
  // something that outlasts the sheet. Without a parent there is no such host, and the message
  // goes on this widget.
  QPointer<QWidget> host = parentWidget() ? window() : nullptr;
  if (BottomSheet::of(this)) BottomSheet::closeWith(this, true);
  AppMessage message = writeReportMessage(report, 4s);
  message.bold = true;
  showMessage(host ? host.data() : this, message);
  Q_EMIT dispatchFinished(true);
}

// Creates the sheet without a parent, leaving the caller to place it. The "visitId" argument
// becomes the appointment id, which selects the workspace the referral is added to.
QWidget* buildReferralDialog(const DialogArguments& arguments) {
  return new ReferralDialog(arguments.integer(u"visitId"_s), arguments.flag(u"arabic"_s));
}

}  // namespace hc
