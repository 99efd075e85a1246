/*
 * Lists the facility's staff in two tabs, members with access and suspended ones, and offers a
 * sheet to register more. The screen keeps no roster: it draws the state held by the notifier and
 * builds the cards anew each time. Cards, refresh button and hire sheet send their requests to the
 * notifier, and the resulting state comes back through stateChanged. A state with a message is
 * handled in two passes, first showing and clearing the message, then drawing the cleared state.
 * The hire sheet stays open until a registration is accepted.
 */
#include "features/inpatient/ui/staff_management_screen.h"

#include "core/async.h"
#include "core/i18n/display_text.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"
#include "core/notifier_holders.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QCheckBox>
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

const QColor kStaffBlue{0x00, 0x88, 0xFE};
const QColor kStaffGreen{0x16, 0xC6, 0x0C};
const QColor kStaffOrange{0xFF, 0x98, 0x00};
const QColor kStaffPurple{0x9C, 0x27, 0xB0};
// Marks what is inactive: the avatar of a suspended member, the icon of an empty tab and the
// disabled create button.
const QColor kStaffGrey{0x9E, 0x9E, 0x9E};
const QColor kStaffRed{0xD6, 0x3B, 0x3B};

namespace staff_text {
const Bilingual title{u"طاقم المنشأة والموارد البشرية"_s, u"Facility Staff & HR"_s};
const Bilingual refresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual active{u"الكادر النشط"_s, u"Active Staff"_s};
const Bilingual suspended{u"الموقوفون"_s, u"Suspended"_s};
// Shared by both tabs, so it names neither active nor suspended staff.
const Bilingual empty{u"لا يوجد موظفون في هذه القائمة."_s, u"No staff members found."_s};
const Bilingual hire{u"توظيف كادر"_s, u"Hire Staff"_s};
const Bilingual activeChip{u"نشط"_s, u"Active"_s};
// Ends in a space because the card appends the department's name directly.
const Bilingual department{u"القسم: "_s, u"Dept: "_s};
const Bilingual pendingSync{u"بانتظار المزامنة"_s, u"Pending sync"_s};
const Bilingual sheetTitle{u"إضافة موظف جديد للمنشأة"_s, u"Hire New Facility Staff"_s};
// The asterisk matches what the form asks for: first name, username and password must be filled,
// the role always has a value, and the specialization counts for surgeons. Texts without it are
// optional.
const Bilingual firstName{u"الاسم الأول *"_s, u"First Name *"_s};
const Bilingual lastName{u"الاسم الأخير"_s, u"Last Name"_s};
const Bilingual username{u"اسم المستخدم / رقم الهاتف *"_s, u"Username / Phone Number *"_s};
const Bilingual email{u"البريد الإلكتروني (اختياري)"_s, u"Email Address (Optional)"_s};
const Bilingual role{u"صلاحية النظام *"_s, u"System Role *"_s};
const Bilingual specialization{u"التخصص الطبي *"_s, u"Medical Specialization *"_s};
const Bilingual assignDepartment{u"تعيين القسم"_s, u"Assign Department"_s};
const Bilingual noDepartment{u"بدون قسم"_s, u"No department"_s};
const Bilingual password{u"كلمة مرور آمنة *"_s, u"Secure Password *"_s};
const Bilingual create{u"إنشاء حساب وتعيين الصلاحية"_s, u"CREATE ACCOUNT & ASSIGN ROLE"_s};
}  // namespace staff_text

// value is the code kept as the row's data and sent with a registration; label is just what the
// user reads.
struct RoleChoice {
  const char* value;
  Bilingual label;
};

// The order is relied on twice: the hire sheet preselects row 1, and its retranslate() takes the
// label of row i from entry i. A new role can go at the end without touching either.
const std::vector<RoleChoice>& roleChoices() {
  static const std::vector<RoleChoice> roles{
      {"SURGEON", {u"طبيب / جراح"_s, u"Doctor / Surgeon"_s}},
      {"NURSE", {u"ممرض مسجل"_s, u"Registered Nurse"_s}},
      {"RECEPTIONIST", {u"استقبال"_s, u"Receptionist / Front Desk"_s}},
      {"CASHIER", {u"محاسب / فواتير"_s, u"Cashier / Billing"_s}},
      {"LAB_TECH", {u"فني مختبر"_s, u"Laboratory Tech"_s}},
      {"RAD_TECH", {u"فني أشعة"_s, u"Radiology Tech"_s}},
      {"IPD_MANAGER", {u"مدير قسم التنويم"_s, u"Ward Manager"_s}},
  };
  return roles;
}

// The doctors' specializations; each label holds both languages.
const std::vector<std::pair<const char*, QString>>& specializationChoices() {
  // The first part is the code that is sent, the second the text shown. Because a label already
  // holds both languages, the sheet fills the box once and does not touch it on a language change.
  // Entry 0 is the one a surgeon starts with.
  static const std::vector<std::pair<const char*, QString>> choices{
      {"orthopedics", u"جراحة العظام والإصابات / Orthopedics & Traumatology"_s},
      {"general_surgery", u"الجراحة العامة / General Surgery"_s},
      {"cardiology", u"أمراض وجراحة القلب / Cardiology"_s},
      {"internal_medicine", u"الطب الباطني / Internal Medicine"_s},
      {"pediatrics", u"طب الأطفال وحديثي الولادة / Pediatrics & Neonatology"_s},
      {"obgyn", u"النساء والولادة / OB-GYN"_s},
      {"neurology", u"المخ والأعصاب / Neurology"_s},
      {"neurosurgery", u"جراحة المخ والأعصاب / Neurosurgery"_s},
      {"urology", u"المسالك البولية والتناسلية / Urology"_s},
      {"ent_otolaryngology", u"الأنف والأذن والحنجرة / ENT"_s},
      {"ophthalmology", u"طب وجراحة العيون / Ophthalmology"_s},
      {"dermatology", u"الجلدية والتناسلية / Dermatology"_s},
      {"endocrinology", u"الغدد الصماء والسكري / Endocrinology"_s},
      {"gastroenterology", u"الجهاز الهضمي والكبد / Gastroenterology"_s},
      {"pulmonology", u"الصدرية والتنفسية / Pulmonology"_s},
      {"nephrology", u"أمراض الكلى والغسيل / Nephrology"_s},
      {"rheumatology", u"الروماتيزم والمفاصل / Rheumatology"_s},
      {"oncology", u"علاج الأورام / Oncology"_s},
      {"psychiatry", u"الطب النفسي / Psychiatry"_s},
      {"dentistry_orthodontics", u"طب وجراحة الأسنان / Dentistry"_s},
      {"emergency_medicine", u"طب الطوارئ والحوادث / Emergency Medicine"_s},
      {"anesthesiology", u"التخدير وعلاج الألم / Anesthesiology"_s},
      {"radiology", u"الأشعة والتصوير الطبي / Radiology"_s},
      {"family_medicine", u"طب الأسرة والمجتمع / Family Medicine"_s},
      {"plastic_surgery", u"جراحة التجميل والترميم / Plastic Surgery"_s},
      {"cardiothoracic_surgery", u"جراحة القلب والصدر / Cardiothoracic Surgery"_s},
      {"vascular_surgery", u"جراحة الأوعية الدموية / Vascular Surgery"_s},
      {"bariatric_surgery", u"جراحة السمنة والمناظير / Bariatric Surgery"_s},
      {"physiotherapy_rehab", u"العلاج الطبيعي والتأهيل / Physiotherapy"_s},
      {"nutrition_dietetics", u"التغذية العلاجية / Clinical Nutrition"_s},
      {"other", u"تخصصات أخرى / Other"_s},
  };
  return choices;
}

// Placeholders are left to retranslate(); the object name tells the otherwise equal fields apart.
QLineEdit* hireField(const QString& name, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setMinimumHeight(38);
  return field;
}

QLabel* fieldLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  applyTextStyle(label, TextRole::labelMedium, ColorRole::subdued);
  return label;
}

// Latin names and usernames line up with the rest of the card in Arabic too
// (a label would otherwise follow its text's own direction).
void alignWithInterface(QLabel* label) {
  label->setAlignment(lineStartAlignment(isArabicUi()) | Qt::AlignVCenter);
}

QLabel* avatarLabel(const QString& icon, const QColor& colour, QWidget* parent) {
  auto* avatar = new QLabel(parent);
  avatar->setObjectName(u"staffAvatar"_s);
  avatar->setFixedSize(44, 44);
  avatar->setAlignment(Qt::AlignCenter);
  QColor tint = colour;
  // 38 of 255 is about 15 percent, so the circle is a pale shade of the icon's own colour. The
  // radius of 22 below is half of the 44 pixel side, which makes the square round.
  tint.setAlpha(38);
  avatar->setStyleSheet(
      u"QLabel { background: %1; border-radius: 22px; }"_s.arg(tint.name(QColor::HexArgb)));
  avatar->setPixmap(materialIconPixmap(icon, colour, 24, avatar->devicePixelRatioF()));
  // A pixmap does not tell which icon or colour it was made from, so both are kept as properties
  // that can be read back from the label.
  avatar->setProperty("iconName", icon);
  avatar->setProperty("iconColour", colour);
  return avatar;
}

}  // namespace

// Chooses icon and colour by role code, comparing case-sensitively. An unknown code, or "nurse" in
// small letters, keeps the plain person in blue.
StaffRoleLook staffRoleLook(const QString& role, bool active) {
  StaffRoleLook look{u"person"_s, kStaffBlue};
  if (role == u"SURGEON"_s || role == u"DOCTOR"_s) {
    look = {u"medical_services"_s, kStaffBlue};
  } else if (role == u"NURSE"_s || role == u"IPD_MANAGER"_s) {
    look = {u"monitor_heart"_s, kStaffGreen};
  } else if (role == u"CASHIER"_s) {
    look = {u"point_of_sale"_s, kStaffGreen};
  } else if (role == u"RECEPTIONIST"_s) {
    look = {u"headset_mic"_s, kStaffOrange};
  } else if (role.contains(u"TECH"_s)) {
    // Matches by part of the code, so "LAB_TECH" and "RAD_TECH" share one look. It stands last,
    // after the exact codes have had their turn.
    look = {u"biotech"_s, kStaffPurple};
  }
  // Replaces the colour and leaves the icon: a suspended nurse keeps the heart monitor, in grey.
  if (!active) look.colour = kStaffGrey;
  return look;
}

// --- the card -------------------------------------------------------------------

StaffCard::StaffCard(const StaffMember& member, bool busy, QWidget* parent) : QWidget(parent) {
  // A card is a snapshot of one member in the language of the moment. It has no update method; a
  // change of state or language replaces it with a new card.
  setObjectName(u"staffCard"_s);
  setProperty("staffId", member.id);
  // A plain QWidget subclass does not paint a style sheet background unless this attribute is set.
  setAttribute(Qt::WA_StyledBackground, true);
  styleAsCard(this);
  const QString code = currentLanguageCode();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(12);
  const StaffRoleLook look = staffRoleLook(member.role, member.isActive);
  row->addWidget(avatarLabel(look.icon, look.colour, this));

  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  auto* name = new QLabel(member.fullName, this);
  name->setObjectName(u"staffName"_s);
  QFont nameFont = interfaceFont(15, QFont::Bold);
  nameFont.setStrikeOut(!member.isActive);
  name->setFont(nameFont);
  alignWithInterface(name);
  texts->addWidget(name);
  // "@username • role" in the interface's order: in Arabic the handle
  // stands on the right, each part kept whole.
  auto* line = new QLabel(QChar(isArabicCode(code) ? 0x200F : 0x200E) +
                              leftToRightIsolated(u"@"_s + member.username) + u" • "_s +
                              isolated(member.roleDisplay),
                          this);
  line->setObjectName(u"staffLine"_s);
  applyTextStyle(line, TextRole::bodySmall, ColorRole::subdued);
  alignWithInterface(line);
  texts->addWidget(line);
  auto* department = new QLabel(staff_text::department.pick(code) + member.department, this);
  department->setObjectName(u"staffDepartment"_s);
  department->setStyleSheet(
      u"QLabel { background: %1; border-radius: 6px; padding: 2px 8px; }"_s.arg(
          withOpacity(currentTheme().colors.primary, 0.10).name(QColor::HexArgb)));
  applyTextStyle(department, TextRole::labelSmall);
  // The alignment keeps the tinted chip as wide as its text and at the side where reading starts;
  // without it the chip would stretch across the card.
  texts->addWidget(department, 0, Qt::AlignLeading);
  if (member.isLocal) {
    auto* hint = new QLabel(staff_text::pendingSync.pick(code), this);
    hint->setObjectName(u"staffPendingSync"_s);
    applyTextStyle(hint, TextRole::labelSmall, ColorRole::subdued);
    texts->addWidget(hint);
  }
  row->addLayout(texts, 1);

  auto* side = new QVBoxLayout;
  side->setSpacing(2);
  switch_ = new QCheckBox(this);
  switch_->setObjectName(u"staffSwitch"_s);
  switch_->setChecked(member.isActive);
  switch_->setCursor(Qt::PointingHandCursor);
  switch_->setAccessibleName(member.fullName);
  // A member known only on this device has no server id to switch yet.
  switch_->setEnabled(!member.isLocal && !busy);
  if (member.isLocal) switch_->setToolTip(staff_text::pendingSync.pick(code));
  // clicked fires for the user's action, not for setChecked() above, so building a card sends no
  // request. The id is copied into the handler because the member reference ends with the
  // constructor. The card just reports the wish; the position that counts comes with the card
  // built from the next state.
  connect(switch_, &QCheckBox::clicked, this, [this, id = member.id] { Q_EMIT toggled(id); });
  side->addWidget(switch_, 0, Qt::AlignHCenter);
  auto* status = new QLabel(
      member.isActive ? staff_text::activeChip.pick(code) : staff_text::suspended.pick(code), this);
  status->setObjectName(u"staffStatus"_s);
  applyTextStyle(status, TextRole::labelSmall);
  setTextColor(status, member.isActive ? kStaffGreen : kStaffRed);
  side->addWidget(status, 0, Qt::AlignHCenter);
  row->addLayout(side);
}

// --- the screen -----------------------------------------------------------------

StaffManagementScreen::StaffManagementScreen(HospitalStaffNotifier* notifier, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"staffManagementScreen"_s);
  // A notifier passed in is used as it is; without one the screen watches the application's own.
  notifier_ = notifier ? notifier : &hospitalStaffProvider().watch(this);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(u"staffBar"_s);
  styleAsAppBar(bar);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 6, 8, 6);
  // Holds the theme by reference and is called during construction only; a handler that runs later
  // must not capture it this way.
  auto barButton = [bar, &theme](const QString& name, const QString& icon) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(materialIcon(icon, theme.components.appBarActionIcon));
    button->setIconSize(QSize(22, 22));
    return button;
  };
  QToolButton* drawer = barButton(u"drawerButton"_s, u"menu"_s);
  // The shell is looked up at the click, since the screen need not be inside one while it is being
  // built. Outside a shell the button does nothing.
  connect(drawer, &QToolButton::clicked, this, [this] {
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  barRow->addWidget(drawer);
  title_ = new QLabel(bar);
  title_->setObjectName(u"staffTitle"_s);
  styleAsAppBarTitle(title_);
  barRow->addWidget(title_, 1);
  refresh_ = barButton(u"staffRefresh"_s, u"refresh"_s);
  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (notifier_) fireAndForget(notifier_->loadStaff());
  });
  barRow->addWidget(refresh_);
  column->addWidget(bar);

  // render() switches this stack by index: 0 is the spinner, 1 the tabs. The order of the two
  // addWidget calls has to stay.
  body_ = new QStackedWidget(this);
  auto* loading = new QWidget(body_);
  loading->setObjectName(u"staffLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(new ProgressSpinner(theme.colors.primary, 40, loading), 0,
                           Qt::AlignCenter);
  body_->addWidget(loading);
  tabs_ = new QTabWidget(body_);
  tabs_->setObjectName(u"staffTabs"_s);
  tabs_->setDocumentMode(true);
  // Builds one tab as a stack of its own, with the scrolling list at 0 and the empty notice at 1,
  // the indexes fillTab() uses. The layout for the cards is handed back through the second
  // parameter. The widgets created without a parent get one when they are added to the stack, the
  // scroll area or the tabs.
  const auto makePage = [this](const QString& name, QVBoxLayout** list) {
    auto* page = new QStackedWidget;
    page->setObjectName(name);
    auto* content = new QWidget;
    *list = new QVBoxLayout(content);
    (*list)->setContentsMargins(16, 12, 16, 80);
    (*list)->setSpacing(10);
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    // Lets the content follow the width of the view. With the horizontal bar switched off,
    // anything wider could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->addWidget(scroll);
    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto* icon = new QLabel(empty);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(materialIconPixmap(u"group_off"_s, kStaffGrey, 72, devicePixelRatioF()));
    emptyColumn->addWidget(icon);
    auto* text = new QLabel(empty);
    text->setObjectName(u"staffEmpty"_s);
    text->setAlignment(Qt::AlignCenter);
    applyTextStyle(text, TextRole::titleMedium, ColorRole::subdued);
    emptyColumn->addWidget(text);
    emptyColumn->addStretch(1);
    // Remembered because the notice exists once per tab and retranslate() has to reach both.
    emptyTexts_.append(text);
    page->addWidget(empty);
    return page;
  };
  activePage_ = makePage(u"activeStaffPage"_s, &activeList_);
  suspendedPage_ = makePage(u"suspendedStaffPage"_s, &suspendedList_);
  // The titles stay empty until retranslate() sets them by index, 0 for active and 1 for
  // suspended.
  tabs_->addTab(activePage_, QString());
  tabs_->addTab(suspendedPage_, QString());
  body_->addWidget(tabs_);
  column->addWidget(body_, 1);

  hire_ = new QPushButton(this);
  hire_->setObjectName(u"hireStaffButton"_s);
  hire_->setCursor(Qt::PointingHandCursor);
  hire_->setIcon(materialIcon(u"person_add", Qt::white));
  hire_->setMinimumHeight(44);
  hire_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none;"
      u" border-radius: 22px; padding: 0 20px; font-weight: 600; }"_s.arg(
          theme.colors.primary.name()));
  connect(hire_, &QPushButton::clicked, this, &StaffManagementScreen::openHireSheet);
  column->addLayout(floatingButtonRow(hire_));

  // The screen is the context object, so the connection ends with it and no state is drawn on a
  // destroyed screen.
  connect(notifier_, &HospitalStaffNotifier::stateChanged, this,
          [this](const HospitalStaffState& state) { render(state); });
  followLanguage(this, [this] { retranslate(); });
  // Waits until the screen has been drawn, then loads the roster. The answer arrives as a state
  // change, not as a result of this call.
  runAfterFirstFrame(this, [this] {
    if (notifier_) fireAndForget(notifier_->loadStaff());
  });
}

void StaffManagementScreen::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(staff_text::title.pick(code));
  refresh_->setToolTip(staff_text::refresh.pick(code));
  refresh_->setAccessibleName(staff_text::refresh.pick(code));
  tabs_->setTabText(0, staff_text::active.pick(code));
  tabs_->setTabText(1, staff_text::suspended.pick(code));
  for (QLabel* text : std::as_const(emptyTexts_)) text->setText(staff_text::empty.pick(code));
  hire_->setText(staff_text::hire.pick(code));
  // Cards take their texts when they are created, so a new language needs new cards. The state
  // already held is drawn again, with no reload.
  if (notifier_) render(notifier_->state());
}

void StaffManagementScreen::render(const HospitalStaffState& state) {
  // Clearing the message makes the notifier signal once more, and that nested call draws the
  // lists. Returning afterwards avoids drawing them a second time from the state that still held
  // the message.
  if (state.successMessage || state.errorMessage) {
    // Each message of the roster, shown once.
    const bool error = state.errorMessage.has_value();
    // With both messages set the error wins, and clearMessages() then removes the pair, so the
    // success text is not shown.
    const QString text = error ? *state.errorMessage : *state.successMessage;
    if (error) {
      showErrorMessage(this, text);
    } else {
      showMessage(this, {text, kStaffGreen});
    }
    if (notifier_) notifier_->clearMessages();  // renders the cleared state
    return;
  }
  // The spinner appears only while there is nothing to show. Reloading a roster of twelve keeps
  // the twelve cards in view; a load that ends with none shows the tabs and their empty notices.
  body_->setCurrentIndex(state.isLoading && state.staff.empty() ? 0 : 1);
  // Each member goes to exactly one of the two lists, in the order of the roster.
  std::vector<StaffMember> active;
  std::vector<StaffMember> suspended;
  for (const StaffMember& member : state.staff)
    (member.isActive ? active : suspended).push_back(member);
  fillTab(activeList_, activePage_, active, state);
  fillTab(suspendedList_, suspendedPage_, suspended, state);
}

// Replaces the whole content of one tab. Clearing also removes the stretch left by the previous
// call; otherwise a new one would pile up with each state.
void StaffManagementScreen::fillTab(QVBoxLayout* list, QStackedWidget* page,
                                    const std::vector<StaffMember>& members,
                                    const HospitalStaffState& state) {
  clearLayout(list);
  for (const StaffMember& member : members) {
    // The switch is disabled for the member whose change is under way, while the other cards stay
    // usable. The card gets its parent when it is added to the list's layout.
    auto* card = new StaffCard(member, state.togglingIds.contains(member.id));
    connect(card, &StaffCard::toggled, this, [this](qint64 id) {
      if (notifier_) fireAndForget(notifier_->toggleStaffAccess(id));
    });
    list->addWidget(card);
  }
  // Takes up the remaining height, so that two cards sit at the top instead of spreading over the
  // page.
  list->addStretch(1);
  page->setCurrentIndex(members.empty() ? 1 : 0);
}

void StaffManagementScreen::openHireSheet() {
  if (!notifier_) return;
  SheetOptions options;
  options.scrollControlled = true;
  // The sheet receives its own list of departments. A roster loaded while the sheet is open does
  // not change the choices in it.
  BottomSheet::open(this, new HireFacilityStaffSheet(*notifier_, notifier_->state().departments),
                    options);
}

// --- the hire sheet -------------------------------------------------------------

const Bilingual& HireFacilityStaffSheet::requiredFieldsText() {
  static const Bilingual text{u"يرجى تعبئة جميع الحقول المطلوبة."_s,
                              u"Please fill all required fields."_s};
  return text;
}

const Bilingual& HireFacilityStaffSheet::specializationRequiredText() {
  static const Bilingual text{u"يتطلب الأطباء تحديد التخصص الطبي."_s,
                              u"Doctors require a medical specialization."_s};
  return text;
}

// Fills the boxes and presets the role before their signals are connected, so the setup triggers
// no handler. That is why roleChanged() is called once by hand near the end: it brings role_,
// specialization_ and the visible fields in line with the preset. Texts that depend on the
// language are left to retranslate().
HireFacilityStaffSheet::HireFacilityStaffSheet(HospitalStaffNotifier& notifier,
                                               std::vector<Json> departments, QWidget* parent)
    : QWidget(parent), notifier_(&notifier), departments_(std::move(departments)) {
  setObjectName(u"hireFacilityStaffSheet"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 24);
  column->setSpacing(10);
  title_ = new QLabel(this);
  title_->setObjectName(u"hireSheetTitle"_s);
  applyTextStyle(title_, TextRole::titleLarge);
  column->addWidget(title_);
  auto* names = new QHBoxLayout;
  names->setSpacing(10);
  firstName_ = hireField(u"hireFirstName"_s, this);
  lastName_ = hireField(u"hireLastName"_s, this);
  names->addWidget(firstName_, 1);
  names->addWidget(lastName_, 1);
  column->addLayout(names);
  username_ = hireField(u"hireUsername"_s, this);
  column->addWidget(username_);
  email_ = hireField(u"hireEmail"_s, this);
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  column->addWidget(email_);

  roleLabel_ = fieldLabel(this);
  column->addWidget(roleLabel_);
  roleBox_ = new QComboBox(this);
  roleBox_->setObjectName(u"hireRole"_s);
  for (const RoleChoice& role : roleChoices())
    roleBox_->addItem(QString(), QString::fromLatin1(role.value));
  roleBox_->setCurrentIndex(1);  // "NURSE"
  column->addWidget(roleBox_);

  specializationLabel_ = fieldLabel(this);
  column->addWidget(specializationLabel_);
  specializationBox_ = new QComboBox(this);
  specializationBox_->setObjectName(u"hireSpecialization"_s);
  // Sizes the box by a minimum of 20 characters instead of its longest row; the bilingual labels
  // are long enough to widen the whole sheet.
  specializationBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  specializationBox_->setMinimumContentsLength(20);
  for (const auto& [value, label] : specializationChoices())
    specializationBox_->addItem(label, QString::fromLatin1(value));
  column->addWidget(specializationBox_);

  departmentLabel_ = fieldLabel(this);
  column->addWidget(departmentLabel_);
  departmentBox_ = new QComboBox(this);
  departmentBox_->setObjectName(u"hireDepartment"_s);
  // Row 0 stays without data and stands for no department. submit() therefore reads a department
  // from row 1 onwards.
  departmentBox_->addItem(QString());  // none chosen
  for (const Json& department : departments_) {
    const Json& id = member(department, "id");
    // The id is later sent as a number, so an entry without an integer id gets no row: {"id": 5}
    // is offered, {"id": "5"} is not.
    if (!id.is_number_integer()) continue;
    departmentBox_->addItem(textOr(department, "name"), QVariant::fromValue(id.get<qint64>()));
  }
  column->addWidget(departmentBox_);

  password_ = hireField(u"hirePassword"_s, this);
  password_->setEchoMode(QLineEdit::Password);
  column->addWidget(password_);
  create_ = new QPushButton(this);
  create_->setObjectName(u"hireCreateButton"_s);
  create_->setMinimumHeight(44);
  create_->setCursor(Qt::PointingHandCursor);
  create_->setIcon(materialIcon(u"check", Qt::white));
  create_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
      u" font-weight: 600; } QPushButton:disabled { background: %2; }"_s.arg(
          currentTheme().colors.primary.name(), kStaffGrey.name()));
  connect(create_, &QPushButton::clicked, this, &HireFacilityStaffSheet::submit);
  for (QLineEdit* field : {firstName_, lastName_, username_, email_, password_})
    connect(field, &QLineEdit::returnPressed, this, &HireFacilityStaffSheet::submit);
  column->addWidget(create_);

  connect(roleBox_, &QComboBox::currentIndexChanged, this, &HireFacilityStaffSheet::roleChanged);
  // Records the user's choice. It also runs when roleChanged() moves the box to another row, and
  // then sets the same value that roleChanged() sets itself.
  connect(specializationBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) specialization_ = specializationBox_->itemData(index).toString();
  });
  roleChanged();
  followLanguage(this, [this] { retranslate(); });
  firstName_->setFocus();
}

// Changes labels, placeholders and row texts but no index and no typed text, so a half-filled form
// survives a change of language.
void HireFacilityStaffSheet::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(staff_text::sheetTitle.pick(code));
  firstName_->setPlaceholderText(staff_text::firstName.pick(code));
  lastName_->setPlaceholderText(staff_text::lastName.pick(code));
  username_->setPlaceholderText(staff_text::username.pick(code));
  email_->setPlaceholderText(staff_text::email.pick(code));
  roleLabel_->setText(staff_text::role.pick(code));
  for (int i = 0; i < roleBox_->count(); ++i)
    roleBox_->setItemText(i, roleChoices()[std::size_t(i)].label.pick(code));
  specializationLabel_->setText(staff_text::specialization.pick(code));
  departmentLabel_->setText(staff_text::assignDepartment.pick(code));
  // Only the first row is a text of the form; the other rows are department names from the data
  // and stay as they came.
  departmentBox_->setItemText(0, staff_text::noDepartment.pick(code));
  password_->setPlaceholderText(staff_text::password.pick(code));
  // A button takes a single ampersand as the mark of a shortcut key and does not show it. Doubled,
  // it appears as one.
  create_->setText(staff_text::create.pick(code).replace(u'&', u"&&"_s));
}

// Keeps one rule: specialization_ has a value for a surgeon and none for another role. Someone who
// picks cardiology, changes to nurse and then back to surgeon starts again at the first
// specialization, since the earlier choice was cleared on the way.
void HireFacilityStaffSheet::roleChanged() {
  role_ = roleBox_->currentData().toString();
  const bool doctor = role_ == u"SURGEON"_s;
  if (!doctor) {
    specialization_.reset();
  } else if (!specialization_) {
    specializationBox_->setCurrentIndex(0);  // "orthopedics"
    // Set directly as well, because the box signals nothing when it already stands at row 0, as it
    // does the first time a surgeon is chosen.
    specialization_ = specializationBox_->itemData(0).toString();
  }
  specializationLabel_->setVisible(doctor);
  specializationBox_->setVisible(doctor);
}

void HireFacilityStaffSheet::submit() {
  // Return in a text field leads here too, even while the button is disabled, so the flag and not
  // the button is what stops a second registration.
  if (submitting_ || !notifier_) return;
  const QString code = currentLanguageCode();
  if (firstName_->text().isEmpty() || username_->text().isEmpty() || password_->text().isEmpty()) {
    showMessage(this, {requiredFieldsText().pick(code), currentTheme().colors.subdued});
    return;
  }
  if (role_ == u"SURGEON"_s && !specialization_) {
    showMessage(this, {specializationRequiredText().pick(code), currentTheme().colors.subdued});
    return;
  }
  // The password goes out exactly as typed, since a space can be part of it. The other typed texts
  // lose the spaces around them.
  Json payload{{"first_name", toStd(firstName_->text().trimmed())},
               {"last_name", toStd(lastName_->text().trimmed())},
               {"username", toStd(username_->text().trimmed())},
               {"email", toStd(email_->text().trimmed())},
               {"password", toStd(password_->text())},
               {"role", toStd(role_)}};
  // The key is left out altogether when no department is chosen, instead of sending zero or null.
  if (departmentBox_->currentIndex() > 0)
    payload["department_id"] = departmentBox_->currentData().toLongLong();
  // roleChanged() clears the value for other roles, so the key goes out with a surgeon and is
  // absent for a nurse.
  if (specialization_) payload["specialization"] = toStd(*specialization_);
  // The payload is moved into the coroutine, which keeps it for as long as the request needs it;
  // nothing here refers to it afterwards.
  fireAndForget(send(std::move(payload)));
}

QCoro::Task<> HireFacilityStaffSheet::send(Json payload) {
  // The sheet can be closed while the request is running. The pointer turns null once the sheet is
  // destroyed, and the members below must not be touched then.
  QPointer<HireFacilityStaffSheet> self(this);
  QPointer<HospitalStaffNotifier> notifier = notifier_;
  // Raised before the first wait. As a QCoro task starts at once, the flag is already set when
  // submit() returns.
  submitting_ = true;
  create_->setEnabled(false);
  const bool kept = co_await notifier->registerStaff(std::move(payload));
  if (!self) co_return;
  // The form is released whatever the outcome, and before the signal, so a listener finds it ready
  // to send again. After a refusal the typed values are still there to be corrected.
  submitting_ = false;
  create_->setEnabled(true);
  Q_EMIT submissionFinished(kept);
  // The roster's screen tells the outcome; a refusal keeps the form here.
  if (kept) BottomSheet::closeWith(this, true);
}

}  // namespace hc
