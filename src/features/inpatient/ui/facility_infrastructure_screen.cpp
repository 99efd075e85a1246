/*
 * Builds a three-tab setup page for departments, wards with beds, and doctor assignments, and
 * turns its button presses into calls on a setup notifier. Data flows one way: a press reads the
 * widgets and launches a coroutine, and the notifiers answer through stateChanged, which
 * renderSetup and renderDoctors turn into pages, messages and cards. The page indexes used there
 * depend on the order in which the constructor adds the pages. Widgets are created mostly without
 * text; retranslate fills them in and renders both states again, so it needs the whole widget tree
 * in place. A successful setup call reloads the roster, which can replace the doctor cards, so
 * running calls hold copies instead of pointers to a card.
 */
#include "features/inpatient/ui/facility_infrastructure_screen.h"

#include "core/async.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"
#include "core/notifier_holders.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/state/facility_setup_notifier.h"
#include "features/inpatient/state/hospital_staff_notifier.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Green marks success: the notice after a finished call, the chip of an active doctor and the
// card's update button. Orange is for the notice that a choice is still missing, where nothing was
// sent.
const QColor kSetupGreen{0x16, 0xC6, 0x0C};
const QColor kSetupOrange{0xFF, 0x98, 0x00};

namespace setup_text {
// Each pair holds the Arabic text first and the English second; pick() takes either a language
// code or an "is Arabic" flag. Texts with an "&" need it doubled where they go on a tab or a
// button, as retranslate does.
const Bilingual title{u"البنية التحتية للمنشأة"_s, u"Facility Infrastructure"_s};
const Bilingual departmentsTab{u"الأقسام"_s, u"Departments"_s};
const Bilingual wardsTab{u"الأجنحة والأسرة"_s, u"Wards & Beds"_s};
const Bilingual doctorsTab{u"مصفوفة الكادر"_s, u"Doctor Matrix"_s};
const Bilingual departmentHeading{u"إنشاء قسم طبي"_s, u"Create Medical Department"_s};
const Bilingual departmentName{u"اسم القسم (مثال: قلب)"_s, u"Department Name (e.g. Cardiology)"_s};
const Bilingual departmentCode{u"رمز القسم (مثال: CARD)"_s, u"Department Code (e.g. CARD)"_s};
const Bilingual saveDepartment{u"حفظ القسم"_s, u"SAVE DEPARTMENT"_s};
const Bilingual wardHeading{u"إنشاء مصفوفة أجنحة المستشفى"_s, u"Generate Hospital Ward Matrix"_s};
const Bilingual wardName{u"اسم الجناح (مثال: عناية مركزة أ)"_s, u"Ward Name (e.g. ICU Wing A)"_s};
const Bilingual floor{u"الطابق / الجناح"_s, u"Floor / Wing"_s};
const Bilingual dailyRate{u"السعر اليومي (ريال)"_s, u"Daily Rate (YER)"_s};
const Bilingual wardType{u"النوع السريري للجناح"_s, u"Clinical Ward Type"_s};
const Bilingual gender{u"تقييد الجنس"_s, u"Gender Restriction"_s};
const Bilingual nurseExtension{u"تحويلة التمريض"_s, u"Nurse Intercom Ext"_s};
const Bilingual capacity{u"السعة السريرية المعتمدة"_s, u"Certified Physical Bed Capacity"_s};
const Bilingual bedsHeading{u"التوليد التلقائي للأسرة"_s, u"Automated Bed Bulk Generation"_s};
const Bilingual bedCount{u"عدد الأسرة"_s, u"Beds to generate"_s};
const Bilingual bedPrefix{u"بادئة السرير"_s, u"Bed Prefix (e.g. ICU)"_s};
const Bilingual provisionWard{u"تهيئة الجناح والأسرة"_s, u"PROVISION NEW WARD & BEDS"_s};
const Bilingual noDoctors{u"لم يتم توظيف أطباء في هذه المنشأة بعد."_s,
                          u"No doctors have been hired yet."_s};
const Bilingual doctorsBanner{
    u"اربط الأطباء بالأقسام والتخصصات لتوجيه سير العمل."_s,
    u"Map doctors to specific clinical departments to route workflows."_s};
const Bilingual assignSpecialty{u"تعيين التخصص"_s, u"Assign Specialty"_s};
const Bilingual linkDepartment{u"ربط بالقسم"_s, u"Link Department"_s};
const Bilingual updateMatrix{u"تحديث السجل الوظيفي"_s, u"Update Roster Matrix"_s};
const Bilingual active{u"نشط"_s, u"Active"_s};
const Bilingual suspended{u"موقوف"_s, u"Suspended"_s};
const Bilingual chooseBoth{u"يرجى اختيار التخصص والقسم معاً"_s,
                           u"Please select both Specialty and Department"_s};
}  // namespace setup_text

// One entry of a fixed choice list. The value is stored as the combo box item's data and is what a
// request carries, so it must stay the same in both languages; the label is for display.
struct SetupChoice {
  const char* value;
  Bilingual label;
};

// The ward form's choices.
const std::vector<SetupChoice> kWardTypes{
    {"general_medical", {u"جناح الباطنة العام"_s, u"General Medical Ward"_s}},
    {"general_surgical", {u"جناح الجراحة العام"_s, u"General Surgical Ward"_s}},
    {"icu", {u"وحدة العناية المركزة (ICU)"_s, u"Intensive Care Unit (ICU)"_s}},
    {"emergency", {u"ملاحظة الطوارئ / فرز الطوارئ"_s, u"Emergency Observation / ER Triage"_s}},
    {"maternity", {u"جناح الأمومة والولادة"_s, u"Maternity, Labor & Delivery Suite"_s}},
    {"pediatric", {u"جناح الأطفال"_s, u"Pediatrics Ward"_s}},
};
// The first entry is what a new form starts with and what createWard goes back to by index 0, so a
// reordering changes the default.
const std::vector<SetupChoice> kGenders{
    {"unisex", {u"مختلط"_s, u"Unisex / Mixed"_s}},
    {"male", {u"ذكور فقط"_s, u"Male Only"_s}},
    {"female", {u"إناث فقط"_s, u"Female Only"_s}},
};
// The doctor card's specialties (its own list, shorter than the hire sheet's).
const std::vector<SetupChoice> kAssignSpecialties{
    {"family_medicine", {u"طب الأسرة"_s, u"Family Medicine"_s}},
    {"internal_medicine", {u"الطب الباطني"_s, u"Internal Medicine"_s}},
    {"pediatrics", {u"طب الأطفال وحديثي الولادة"_s, u"Pediatrics & Neonatology"_s}},
    {"cardiology", {u"أمراض القلب"_s, u"Cardiology"_s}},
    {"general_surgery", {u"الجراحة العامة"_s, u"General Surgery"_s}},
    {"orthopedics", {u"جراحة العظام والإصابات"_s, u"Orthopedics & Traumatology"_s}},
    {"obgyn", {u"النساء والولادة"_s, u"OB/GYN"_s}},
    {"ophthalmology", {u"طب العيون"_s, u"Ophthalmology"_s}},
    {"emergency_medicine", {u"طب الطوارئ"_s, u"Emergency Medicine"_s}},
    {"radiology", {u"الأشعة"_s, u"Radiology"_s}},
    {"other", {u"أخرى"_s, u"Other"_s}},
};

// The text is the field's starting value, not its hint; retranslate sets the hint as a
// placeholder. The object name lets the field be found with findChild.
QLineEdit* setupField(const QString& name, const QString& text, QWidget* parent) {
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(name);
  field->setMinimumHeight(38);
  return field;
}

// Items are added with empty labels and their value as data. labelChoices names them later, so a
// change of language renames the items without rebuilding the box.
QComboBox* setupChoice(const QString& name, const std::vector<SetupChoice>& choices,
                       QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  for (const SetupChoice& choice : choices)
    box->addItem(QString(), QString::fromLatin1(choice.value));
  return box;
}

// Relies on the box having its items in the order of the list. setItemText leaves the item data
// and the current index alone, so a choice already made survives a change of language.
void labelChoices(QComboBox* box, const std::vector<SetupChoice>& choices, bool arabic,
                  int offset = 0) {
  for (std::size_t i = 0; i < choices.size(); ++i)
    box->setItemText(int(i) + offset, choices[i].label.pick(arabic));
}

// The heading starts empty; the caller keeps the pointer so that retranslate can set its text.
QLabel* setupHeading(QWidget* parent) {
  auto* heading = new QLabel(parent);
  applyTextStyle(heading, TextRole::titleMedium);
  return heading;
}

// Makes a filled button with a white icon and no text; the caller sets the text. colour.name()
// gives "#rrggbb", so kSetupGreen becomes "#16c60c" in the style sheet.
QPushButton* setupButton(const QString& name, const QString& icon, const QColor& colour,
                         QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setMinimumHeight(46);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(materialIcon(icon, Qt::white));
  button->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
      u" font-weight: 600; padding: 0 16px; }"_s.arg(colour.name()));
  return button;
}

// "12a", "" -> fallback; the text as a number otherwise.
qint64 integerOr(const QString& text, qint64 fallback) {
  // The whole trimmed text must be a whole number: " 12 " gives 12, while "12.5" or a number too
  // large for 64 bits gives the fallback. A negative number parses and is returned as it is.
  bool ok = false;
  const qint64 value = text.trimmed().toLongLong(&ok);
  return ok ? value : fallback;
}

double decimalOr(const QString& text, double fallback) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok ? value : fallback;
}

// A field with its label above it, for the forms' rows.
QWidget* labelled(QLabel** label, QWidget* field, QWidget* parent) {
  // The new label is handed back through the out parameter, still empty, because retranslate has
  // to set its text later. The returned box is what goes into the form's layout.
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  *label = new QLabel(box);
  applyTextStyle(*label, TextRole::labelMedium, ColorRole::subdued);
  column->addWidget(*label);
  // The field was created as a child of the page; from here the box owns it, so the label and the
  // field move and are deleted together.
  field->setParent(box);
  column->addWidget(field);
  return box;
}

}  // namespace

// --- a doctor's card ------------------------------------------------------------

const Bilingual& DoctorAssignmentCard::chooseBothText() {
  // The texts are in this file's unnamed namespace, so code elsewhere can reach this one only
  // through the method.
  return setup_text::chooseBoth;
}

// The card takes its texts in one language and its departments once, here; it doesn't follow later
// changes. renderDoctors replaces the cards when the roster, the departments or the language
// change. The departments are read during construction and not kept, and a null notifier is
// accepted: submit then sends nothing.
DoctorAssignmentCard::DoctorAssignmentCard(StaffMember doctor, const std::vector<Json>& departments,
                                           bool arabic, FacilitySetupNotifier* setup,
                                           QWidget* parent)
    : QWidget(parent), doctor_(std::move(doctor)), setup_(setup) {
  setObjectName(u"doctorAssignmentCard"_s);
  setProperty("doctorId", doctor_.id);
  // A QWidget subclass doesn't paint a style sheet background by itself; without this attribute a
  // background set that way would not show.
  setAttribute(Qt::WA_StyledBackground, true);
  styleAsCard(this);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(10);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  auto* avatar = new QLabel(this);
  avatar->setFixedSize(40, 40);
  avatar->setAlignment(Qt::AlignCenter);
  // The radius is half of the 40 pixel side, which makes the square a circle. HexArgb keeps the
  // alpha in the colour's name; the plain name() would drop it and fill the circle with the solid
  // colour.
  avatar->setStyleSheet(u"QLabel { background: %1; border-radius: 20px; }"_s.arg(
      withOpacity(theme.colors.primary, 0.12).name(QColor::HexArgb)));
  avatar->setPixmap(
      materialIconPixmap(u"medical_services"_s, theme.colors.primary, 22, devicePixelRatioF()));
  header->addWidget(avatar);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  auto* name = new QLabel(u"Dr. "_s + doctor_.fullName, this);
  name->setObjectName(u"doctorName"_s);
  name->setFont(interfaceFont(15, QFont::Bold));
  name->setAlignment(lineStartAlignment(arabic) | Qt::AlignVCenter);
  names->addWidget(name);
  auto* username = new QLabel(doctor_.username, this);
  username->setObjectName(u"doctorUsername"_s);
  applyTextStyle(username, TextRole::bodySmall, ColorRole::subdued);
  username->setAlignment(name->alignment());
  names->addWidget(username);
  header->addLayout(names, 1);
  // One colour serves both parts of the chip: solid for the text, at 12% opacity for the
  // background.
  const QColor chipColour = doctor_.isActive ? kSetupGreen : theme.colors.error;
  auto* chip = new QLabel(
      (doctor_.isActive ? setup_text::active : setup_text::suspended).pick(arabic), this);
  chip->setObjectName(u"doctorStatus"_s);
  chip->setStyleSheet(
      u"QLabel { color: %1; background: %2; border-radius: 8px; padding: 2px 8px; }"_s.arg(
          chipColour.name(), withOpacity(chipColour, 0.12).name(QColor::HexArgb)));
  header->addWidget(chip, 0, Qt::AlignTop);
  column->addLayout(header);

  auto* choices = new QHBoxLayout;
  choices->setSpacing(10);
  // The layout is returned without a parent and is owned by the row once addLayout takes it. The
  // label and the box are children of the card already.
  const auto choiceColumn = [this, arabic](const Bilingual& label, QComboBox* box) {
    auto* holder = new QVBoxLayout;
    holder->setSpacing(4);
    auto* text = new QLabel(label.pick(arabic), this);
    applyTextStyle(text, TextRole::labelMedium, ColorRole::subdued);
    holder->addWidget(text);
    holder->addWidget(box);
    return holder;
  };
  // Item 0 is blank in both boxes and stands for no choice, which is why the selected... methods
  // treat index 0 as empty. The specialty starts there for each doctor; the department may be
  // preselected below.
  specialty_ = new QComboBox(this);
  specialty_->setObjectName(u"doctorSpecialty"_s);
  specialty_->addItem(QString());  // none chosen
  for (const SetupChoice& choice : kAssignSpecialties)
    specialty_->addItem(choice.label.pick(arabic), QString::fromLatin1(choice.value));
  department_ = new QComboBox(this);
  department_->setObjectName(u"doctorDepartment"_s);
  department_->addItem(QString());
  // Zero means "no match yet" as well as the blank item, so the first match wins. With departments
  // A, B, B and a doctor in B, the first B is added as the third item and gives index 3 - 1 = 2;
  // the second B finds 2 and is passed over. Without a match the box stays blank.
  int preselected = 0;
  for (const Json& department : departments) {
    const Json& id = member(department, "id");
    const QString departmentName = textOr(department, "name");
    // A department whose id is not a whole number is still listed, but with an invalid QVariant as
    // data, so selectedDepartment reports it as no choice.
    department_->addItem(departmentName, id.is_number_integer()
                                             ? QVariant::fromValue(id.get<qint64>())
                                             : QVariant());
    // The first department named exactly as the doctor's, when its id is a
    // whole number.
    if (preselected == 0 && departmentName == doctor_.department && id.is_number_integer())
      preselected = department_->count() - 1;
  }
  department_->setCurrentIndex(preselected);
  choices->addLayout(choiceColumn(setup_text::assignSpecialty, specialty_), 1);
  choices->addLayout(choiceColumn(setup_text::linkDepartment, department_), 1);
  column->addLayout(choices);

  QPushButton* update = setupButton(u"doctorAssign"_s, u"link"_s, kSetupGreen, this);
  update->setText(setup_text::updateMatrix.pick(arabic));
  connect(update, &QPushButton::clicked, this, &DoctorAssignmentCard::submit);
  column->addWidget(update);
}

// Empty for the blank item, for a box without a current item (index -1) and for a department
// listed without a usable id. Otherwise the id stored with the item, not its position.
std::optional<qint64> DoctorAssignmentCard::selectedDepartment() const {
  const QVariant id = department_->currentData();
  if (department_->currentIndex() <= 0 || !id.isValid()) return std::nullopt;
  return id.toLongLong();
}

// Gives the stored value, such as "cardiology", not the translated label; empty while the blank
// item is current.
std::optional<QString> DoctorAssignmentCard::selectedSpecialty() const {
  if (specialty_->currentIndex() <= 0) return std::nullopt;
  return specialty_->currentData().toString();
}

// Both choices are required before anything is sent. If either is missing, the orange notice
// appears and the card stays as it is. The outcome of a call doesn't come back here: it arrives as
// a state of the setup notifier, which the screen's renderSetup shows.
void DoctorAssignmentCard::submit() {
  const std::optional<qint64> department = selectedDepartment();
  const std::optional<QString> specialty = selectedSpecialty();
  if (!department || !specialty) {
    showMessage(this, {chooseBothText().pick(isArabicUi()), kSetupOrange});
    return;
  }
  if (setup_) {
    // The id and both choices are copied into the coroutine because a roster reload can delete
    // this card while the call runs. The notifier is captured as a QPointer and tested again, as
    // it may be gone by the time the body runs.
    launch([setup = setup_, id = doctor_.id, department = *department,
            specialty = *specialty]() -> QCoro::Task<> {
      if (setup) co_await setup->assignDoctorToDepartment(id, department, specialty);
    });
  }
}

// --- the screen -----------------------------------------------------------------

FacilityInfrastructureScreen::FacilityInfrastructureScreen(FacilitySetupNotifier* setup,
                                                           HospitalStaffNotifier* staff,
                                                           QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"facilityInfrastructureScreen"_s);
  // A notifier passed in is used as it is; otherwise the provider's is watched with this screen as
  // the watcher. Both are kept in QPointers, so the methods below test them before use.
  setup_ = setup ? setup : &facilitySetupProvider().watch(this);
  staff_ = staff ? staff : &hospitalStaffProvider().watch(this);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(u"infrastructureBar"_s);
  styleAsAppBar(bar);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 6, 8, 6);
  auto* drawer = new QToolButton(bar);
  drawer->setObjectName(u"drawerButton"_s);
  drawer->setAutoRaise(true);
  drawer->setCursor(Qt::PointingHandCursor);
  drawer->setIcon(materialIcon(u"menu"_s, theme.components.appBarActionIcon));
  drawer->setIconSize(QSize(22, 22));
  // The shell is looked up at the click, since the screen may not be inside one yet while it is
  // being built. Outside a shell the button does nothing.
  connect(drawer, &QToolButton::clicked, this, [this] {
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  barRow->addWidget(drawer);
  title_ = new QLabel(bar);
  title_->setObjectName(u"infrastructureTitle"_s);
  styleAsAppBarTitle(title_);
  barRow->addWidget(title_, 1);
  column->addWidget(bar);

  // The order of the two pages matters: renderSetup shows index 0 for the tabs and index 1 for the
  // busy spinner. The form widgets stay alive behind the spinner, so what was typed is still there
  // afterwards.
  body_ = new QStackedWidget(this);
  tabs_ = new QTabWidget(body_);
  tabs_->setObjectName(u"infrastructureTabs"_s);
  tabs_->setDocumentMode(true);
  // Tabs are added without titles; retranslate sets them by index, so the order departments,
  // wards, doctors must match the indexes there.
  tabs_->addTab(buildDepartmentTab(), QString());
  tabs_->addTab(buildWardTab(), QString());

  // Three pages in the order renderDoctors relies on: 0 the spinner, 1 the "no doctors" notice, 2
  // the banner with the cards.
  doctorsPage_ = new QStackedWidget;
  doctorsPage_->setObjectName(u"doctorMatrixTab"_s);
  auto* doctorsLoading = new QWidget;
  auto* loadingColumn = new QVBoxLayout(doctorsLoading);
  loadingColumn->addWidget(new ProgressSpinner(theme.colors.primary, 36, doctorsLoading), 0,
                           Qt::AlignCenter);
  doctorsPage_->addWidget(doctorsLoading);
  auto* none = new QWidget;
  auto* noneColumn = new QVBoxLayout(none);
  noneColumn->addStretch(1);
  auto* noneIcon = new QLabel(none);
  noneIcon->setAlignment(Qt::AlignCenter);
  noneIcon->setPixmap(
      materialIconPixmap(u"medical_information"_s, theme.colors.subdued, 72, devicePixelRatioF()));
  noneColumn->addWidget(noneIcon);
  noDoctors_ = new QLabel(none);
  noDoctors_->setObjectName(u"noDoctors"_s);
  noDoctors_->setAlignment(Qt::AlignCenter);
  applyTextStyle(noDoctors_, TextRole::titleMedium, ColorRole::subdued);
  noneColumn->addWidget(noDoctors_);
  noneColumn->addStretch(1);
  doctorsPage_->addWidget(none);
  auto* listPage = new QWidget;
  auto* listColumn = new QVBoxLayout(listPage);
  listColumn->setContentsMargins(0, 0, 0, 0);
  doctorsBanner_ = new QLabel(listPage);
  doctorsBanner_->setObjectName(u"doctorsBanner"_s);
  doctorsBanner_->setWordWrap(true);
  doctorsBanner_->setContentsMargins(16, 12, 16, 12);
  doctorsBanner_->setStyleSheet(u"QLabel { background: %1; }"_s.arg(
      withOpacity(theme.colors.primary, 0.10).name(QColor::HexArgb)));
  listColumn->addWidget(doctorsBanner_);
  // This container becomes the parent of the cards that renderDoctors adds to its layout, and the
  // scroll area owns the container.
  auto* cards = new QWidget;
  doctorsList_ = new QVBoxLayout(cards);
  doctorsList_->setContentsMargins(16, 12, 16, 16);
  doctorsList_->setSpacing(12);
  auto* scroll = new QScrollArea;
  scroll->setWidget(cards);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  listColumn->addWidget(scroll, 1);
  doctorsPage_->addWidget(listPage);
  tabs_->addTab(doctorsPage_, QString());
  body_->addWidget(tabs_);

  auto* busy = new QWidget(body_);
  busy->setObjectName(u"infrastructureBusy"_s);
  auto* busyColumn = new QVBoxLayout(busy);
  busyColumn->addWidget(new ProgressSpinner(theme.colors.primary, 40, busy), 0, Qt::AlignCenter);
  body_->addWidget(busy);
  column->addWidget(body_, 1);

  // Passing this as the context object ends both connections when the screen is destroyed, so the
  // lambdas are not called on a deleted screen.
  connect(setup_, &FacilitySetupNotifier::stateChanged, this,
          [this](const FacilitySetupState& state) { renderSetup(state); });
  connect(staff_, &HospitalStaffNotifier::stateChanged, this,
          [this](const HospitalStaffState& state) { renderDoctors(state); });
  // Must come after the widgets above are built, since retranslate writes to the labels, fields
  // and tabs and renders both states without checking the widget pointers.
  followLanguage(this, [this] { retranslate(); });
  // The roster is requested once the screen has been painted, not while it is being constructed.
  // The pointer is tested again because the notifier may be gone by then.
  runAfterFirstFrame(this, [this] {
    if (staff_) fireAndForget(staff_->loadStaff());
  });
}

// The page has no parent here; addTab in the constructor takes it over. Its fields have no
// starting text, and their hints come from retranslate.
QWidget* FacilityInfrastructureScreen::buildDepartmentTab() {
  auto* page = new QWidget;
  page->setObjectName(u"departmentFormTab"_s);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  departmentHeading_ = setupHeading(page);
  column->addWidget(departmentHeading_);
  departmentName_ = setupField(u"departmentName"_s, {}, page);
  departmentCode_ = setupField(u"departmentCode"_s, {}, page);
  column->addWidget(departmentName_);
  column->addWidget(departmentCode_);
  saveDepartment_ =
      setupButton(u"saveDepartment"_s, u"add_business"_s, currentTheme().colors.primary, page);
  connect(saveDepartment_, &QPushButton::clicked, this,
          &FacilityInfrastructureScreen::createDepartment);
  column->addWidget(saveDepartment_);
  column->addStretch(1);
  return page;
}

// Returns the scroll area, not the form: the widget named "wardMatrixTab" is its content. The
// floor, rate, capacity and bed prefix start filled in; the name, nurse extension and bed count
// start empty.
QWidget* FacilityInfrastructureScreen::buildWardTab() {
  auto* content = new QWidget;
  content->setObjectName(u"wardMatrixTab"_s);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  // Puts two widgets side by side at equal width. The row has no owner until the caller hands it
  // to addLayout.
  const auto pair = [](QWidget* first, QWidget* second) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(first, 1);
    row->addWidget(second, 1);
    return row;
  };
  wardHeading_ = setupHeading(content);
  column->addWidget(wardHeading_);
  wardName_ = setupField(u"wardName"_s, {}, content);
  column->addWidget(wardName_);
  floor_ = setupField(u"wardFloor"_s, u"1st Floor"_s, content);
  dailyRate_ = setupField(u"wardDailyRate"_s, u"0.00"_s, content);
  // Input hints only steer an on-screen keyboard; they don't reject other text. createWard
  // therefore parses the rate, the capacity and the bed count with a fallback.
  dailyRate_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  column->addLayout(pair(floor_, dailyRate_));
  wardType_ = setupChoice(u"wardType"_s, kWardTypes, content);
  column->addWidget(labelled(&wardTypeLabel_, wardType_, content));
  gender_ = setupChoice(u"wardGender"_s, kGenders, content);
  nurseExtension_ = setupField(u"wardNurseExtension"_s, {}, content);
  column->addLayout(pair(labelled(&genderLabel_, gender_, content), nurseExtension_));
  capacity_ = setupField(u"wardCapacity"_s, u"10"_s, content);
  capacity_->setInputMethodHints(Qt::ImhDigitsOnly);
  column->addWidget(capacity_);
  bedsHeading_ = setupHeading(content);
  column->addWidget(bedsHeading_);
  bedCount_ = setupField(u"wardBedCount"_s, {}, content);
  bedCount_->setInputMethodHints(Qt::ImhDigitsOnly);
  bedPrefix_ = setupField(u"wardBedPrefix"_s, u"BED"_s, content);
  column->addLayout(pair(bedCount_, bedPrefix_));
  provisionWard_ =
      setupButton(u"provisionWard"_s, u"bed"_s, currentTheme().colors.primary, content);
  connect(provisionWard_, &QPushButton::clicked, this, &FacilityInfrastructureScreen::createWard);
  column->addWidget(provisionWard_);
  column->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return scroll;
}

// Sets the texts that depend on the language and leaves what was typed or chosen alone. The two
// render calls at the end put the current states on screen; renderDoctors sees that the language
// differs from that of its cards and builds them again, which resets the choices made on them.
void FacilityInfrastructureScreen::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(setup_text::title.pick(code));
  tabs_->setTabText(0, setup_text::departmentsTab.pick(code));
  // Tab titles read a single "&" as a shortcut marker and hide it. Doubled, "Wards && Beds" shows
  // as "Wards & Beds".
  tabs_->setTabText(1, setup_text::wardsTab.pick(code).replace(u'&', u"&&"_s));
  tabs_->setTabText(2, setup_text::doctorsTab.pick(code));
  departmentHeading_->setText(setup_text::departmentHeading.pick(code));
  departmentName_->setPlaceholderText(setup_text::departmentName.pick(code));
  departmentCode_->setPlaceholderText(setup_text::departmentCode.pick(code));
  saveDepartment_->setText(setup_text::saveDepartment.pick(code));
  wardHeading_->setText(setup_text::wardHeading.pick(code));
  wardName_->setPlaceholderText(setup_text::wardName.pick(code));
  floor_->setPlaceholderText(setup_text::floor.pick(code));
  dailyRate_->setPlaceholderText(setup_text::dailyRate.pick(code));
  wardTypeLabel_->setText(setup_text::wardType.pick(code));
  genderLabel_->setText(setup_text::gender.pick(code));
  labelChoices(wardType_, kWardTypes, isArabicCode(code));
  labelChoices(gender_, kGenders, isArabicCode(code));
  nurseExtension_->setPlaceholderText(setup_text::nurseExtension.pick(code));
  capacity_->setPlaceholderText(setup_text::capacity.pick(code));
  bedsHeading_->setText(setup_text::bedsHeading.pick(code));
  bedCount_->setPlaceholderText(setup_text::bedCount.pick(code));
  bedPrefix_->setPlaceholderText(setup_text::bedPrefix.pick(code));
  // Button texts treat "&" as tab titles do, so it is doubled here as well.
  provisionWard_->setText(setup_text::provisionWard.pick(code).replace(u'&', u"&&"_s));
  // A placeholder disappears once a field has text, and four of these fields start filled in, so
  // the tool tip repeats what the field is for. This has to follow the placeholder calls above, or
  // the tips would keep the previous language.
  for (QLineEdit* field : {departmentName_, departmentCode_, wardName_, floor_, dailyRate_,
                           nurseExtension_, capacity_, bedCount_, bedPrefix_})
    field->setToolTip(field->placeholderText());
  noDoctors_->setText(setup_text::noDoctors.pick(code));
  doctorsBanner_->setText(setup_text::doctorsBanner.pick(code));
  if (setup_) renderSetup(setup_->state());
  if (staff_) renderDoctors(staff_->state());
}

// Switches between the tabs and the spinner, then shows a pending message. An error takes
// precedence over a success. Runs on each stateChanged and also from retranslate, so a message
// must be cleared when it is shown or a change of language would show it again.
void FacilityInfrastructureScreen::renderSetup(const FacilitySetupState& state) {
  body_->setCurrentIndex(state.isLoading ? 1 : 0);
  if (!setup_) return;
  if (state.errorMessage) {
    // Copied before clearMessages(), because the state passed in may be the notifier's own and
    // lose its text in that call. Clearing comes before showing, so a render triggered by the
    // clearing finds no message to repeat.
    const QString text = *state.errorMessage;
    setup_->clearMessages();
    showErrorMessage(this, text);
  } else if (state.successMessage) {
    const QString text = *state.successMessage;
    setup_->clearMessages();
    showMessage(this, {text, kSetupGreen});
    // A success may have changed a doctor's assignment or the departments offered on the cards,
    // and both are drawn from the staff notifier's state.
    if (staff_) fireAndForget(staff_->loadStaff());
  }
}

// Picks the doctors out of the roster by exact role, then chooses the page, then rebuilds the
// cards if needed. A roster of nurses alone gives an empty list and so the "no doctors" page.
void FacilityInfrastructureScreen::renderDoctors(const HospitalStaffState& state) {
  std::vector<StaffMember> doctors;
  for (const StaffMember& member : state.staff)
    if (member.role == u"SURGEON"_s || member.role == u"DOCTOR"_s) doctors.push_back(member);
  // The spinner shows only while there is no roster at all. During a reload with staff present,
  // the cards stay visible and usable.
  if (state.isLoading && state.staff.empty()) {
    doctorsPage_->setCurrentIndex(0);
    return;
  }
  doctorsPage_->setCurrentIndex(doctors.empty() ? 1 : 2);
  const QString language = currentLanguageCode();
  // shownDoctors_ holds no value until the first build, and an empty optional is unequal even to
  // an empty list, so the first pass always goes on to build.
  if (shownDoctors_ == doctors && shownDepartments_ == state.departments &&
      doctorsLanguage_ == language) {
    return;
  }
  shownDoctors_ = doctors;
  shownDepartments_ = state.departments;
  doctorsLanguage_ = language;
  // From here the old cards are replaced and choices not yet submitted on them are lost, which is
  // why the comparison above has to come first.
  clearLayout(doctorsList_);
  const bool arabic = isArabicCode(language);
  for (const StaffMember& doctor : doctors)
    doctorsList_->addWidget(new DoctorAssignmentCard(doctor, state.departments, arabic, setup_));
  // The stretch takes up the spare height, so a few cards stay at the top instead of spreading
  // over the page.
  doctorsList_->addStretch(1);
}

// Passes both texts on as typed, without a check of its own; the outcome shows through
// renderSetup. The texts are copied at the click, so typing during the call doesn't change the
// request.
void FacilityInfrastructureScreen::createDepartment() {
  if (!setup_) return;
  launch([setup = setup_, name = departmentName_->text(),
          code = departmentCode_->text()]() -> QCoro::Task<> {
    if (setup) co_await setup->createDepartment(name, code);
  });
}

// Collects the form into one request. The ward type and gender come from the item data, so "icu"
// is passed in either language. Numbers that can't be read fall back: the rate to 0, the capacity
// to 10, the bed count to 0. An untouched form thus asks for a capacity of 10 and no generated
// beds.
void FacilityInfrastructureScreen::createWard() {
  if (!setup_) return;
  WardRequest ward;
  ward.name = wardName_->text();
  ward.wardType = wardType_->currentData().toString();
  ward.floor = floor_->text();
  ward.dailyRate = decimalOr(dailyRate_->text(), 0);
  ward.genderRestriction = gender_->currentData().toString();
  ward.totalCapacity = integerOr(capacity_->text(), 10);
  ward.nurseStationExtension = nurseExtension_->text();
  ward.bedCount = integerOr(bedCount_->text(), 0);
  ward.bedPrefix = bedPrefix_->text();
  // The screen can be closed while the ward is being created. The guarded pointer turns null then,
  // and the test after co_await keeps the reset off deleted combo boxes.
  QPointer<FacilityInfrastructureScreen> self(this);
  launch([self, setup = setup_, ward = std::move(ward)]() -> QCoro::Task<> {
    if (!setup) co_return;
    const bool created = co_await setup->createWardWithBeds(ward);
    // A new ward starts again from the usual choices; a failed one keeps
    // what was chosen.
    if (created && self) {
      self->wardType_->setCurrentIndex(0);
      self->gender_->setCurrentIndex(0);
    }
  });
}

}  // namespace hc
