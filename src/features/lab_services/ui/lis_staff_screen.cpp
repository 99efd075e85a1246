/*
 * Shows the staff landing page and, from its button, the sheet that creates a staff account. The
 * screen holds only the repository and its bar, and passes the repository on to each sheet it
 * opens. In the sheet, the chosen role decides which extra field is visible, draft() gathers the
 * inputs, and provisionLabStaff checks them and posts them from a coroutine. That coroutine can
 * finish after the sheet has gone, so it looks at the sheet again before using it. The screen
 * follows language changes, while a sheet keeps the language it was opened in.
 */
#include "features/lab_services/ui/lis_staff_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab_services/data/lab_services_repository.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/run_after_first_frame.h"
#include "shell/widgets/ui/sheet_card.h"
#include "shell/widgets/ui/sheet_surface.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace colours = lab_services_colours;

namespace {

const QColor kStaffBar(0x00, 0x69, 0x5C);

const Bilingual kStaffTitle{u"طاقم ومسؤولي المختبر"_s, u"LIS Staff & User Provisioning"_s};
const Bilingual kStaffHeading{u"إدارة واعتماد كوادر المختبر"_s, u"Authorized Lab Personnel"_s};
const Bilingual kStaffHint{
    u"يمكنك توظيف فنيي المختبر، أطباء التشخيص النسيجي، وسائقي سحب العينات."_s,
    u"Provision Lab Techs, Pathologists, and Mobile Phlebotomists."_s};
const Bilingual kProvisionNew{u"إضافة وتوظيف كادر جديد"_s, u"Provision New Staff"_s};
const Bilingual kSheetTitle{u"توظيف وتعيين كادر مخبري جديد"_s, u"Provision LIS Staff Personnel"_s};
const Bilingual kRoleLabel{u"المسمى الوظيفي / الصلاحية *"_s, u"System Role Assignment *"_s};
const Bilingual kFirstName{u"الاسم الأول *"_s, u"First Name *"_s};
const Bilingual kLastName{u"اللقب / العائلة"_s, u"Last Name"_s};
const Bilingual kUsername{u"اسم المستخدم للدخول (Username) *"_s, u"Username / Login ID *"_s};
const Bilingual kPhone{u"رقم الهاتف"_s, u"Phone Number"_s};
const Bilingual kLicense{u"رقم ترخيص المجلس الطبي *"_s, u"Medical Council License *"_s};
const Bilingual kVehicle{u"رقم مركبة نقل العينات"_s, u"Cooling Vehicle / Box ID"_s};
const Bilingual kPassword{u"كلمة المرور *"_s, u"Password *"_s};
const Bilingual kProvisionAction{u"اعتماد وإنشاء الحساب"_s, u"PROVISION & CREATE ACCOUNT"_s};
const Bilingual kFillRequired{u"يرجى إكمال الحقول الإلزامية"_s, u"Please fill required fields"_s};
// Only the Arabic message is a constant; the English one is put together after the post, because
// it ends with the name from the server's reply.
const QString kStaffCreatedArabic = u"تم إنشاء حساب الموظف واعتماده بنجاح!"_s;

QLabel* staffFieldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(interfaceFont(13, QFont::DemiBold));
  return label;
}

QLineEdit* staffField(const QString& name, const QString& text, QWidget* parent) {
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(name);
  field->setMinimumHeight(42);
  return field;
}

}  // namespace

LisStaffScreen::LisStaffScreen(std::shared_ptr<LabServicesRepository> repository, QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)) {
  setObjectName(u"lisStaffScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Kept as a member because the language and first-frame callbacks below use the bar after the
  // constructor has returned. It holds plain pointers; the widgets themselves belong to the
  // screen.
  bar_ = std::make_unique<LabServicesBar>(makeLabServicesBar(u"staff"_s, kStaffBar, this));
  column->addWidget(bar_->bar);

  auto* centre = new QVBoxLayout;
  centre->setContentsMargins(24, 24, 24, 24);
  centre->setSpacing(14);
  centre->addStretch(1);
  auto* badge = new QLabel(this);
  badge->setAlignment(Qt::AlignCenter);
  // The 120 pixel square and the 60 pixel radius in the style sheet together make a circle, so
  // change both or neither.
  badge->setFixedSize(120, 120);
  badge->setPixmap(materialIconPixmap(u"groups", kStaffBar, 64, devicePixelRatioF()));
  badge->setStyleSheet(u"QLabel { background: %1; border-radius: 60px; }"_s.arg(
      styleSheetColor(withOpacity(kStaffBar, 0.12))));
  centre->addWidget(badge, 0, Qt::AlignHCenter);
  auto* heading = new QLabel(this);
  heading->setObjectName(u"staffHeading"_s);
  heading->setAlignment(Qt::AlignCenter);
  heading->setFont(interfaceFont(20, QFont::Bold));
  centre->addWidget(heading);
  auto* hint = new QLabel(this);
  hint->setObjectName(u"staffHint"_s);
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  applyTextStyle(hint, TextRole::bodyMedium, ColorRole::subdued);
  centre->addWidget(hint);
  auto* open = new QPushButton(materialIcon(u"person_add", Qt::white), QString(), this);
  open->setObjectName(u"provisionNewStaffButton"_s);
  open->setAutoDefault(false);
  open->setCursor(Qt::PointingHandCursor);
  open->setMinimumHeight(48);
  open->setFont(interfaceFont(15, QFont::Bold));
  open->setStyleSheet(
      u"QPushButton { color: white; background: %1; border: none; border-radius: 12px;"
      u" padding: 0 24px; }"_s.arg(styleSheetColor(kStaffBar)));
  connect(open, &QPushButton::clicked, this, &LisStaffScreen::openProvisioningSheet);
  centre->addWidget(open, 0, Qt::AlignHCenter);
  centre->addStretch(1);
  column->addLayout(centre, 1);

  // The title, heading, hint and button are created without text, and this callback is where they
  // get it. The captured pointers are children of the screen and live as long as it does.
  followLanguage(this, [this, heading, hint, open] {
    const QString code = currentLanguageCode();
    bar_->title->setText(kStaffTitle.pick(code));
    heading->setText(kStaffHeading.pick(code));
    hint->setText(kStaffHint.pick(code));
    open->setText(kProvisionNew.pick(code));
  });
  // Waits for the first frame because the screen may not have been put into the app shell while
  // its constructor runs, and the drawer button would then stay hidden.
  runAfterFirstFrame(this, [this] { showDrawerButtonInShell(*bar_, this); });
}

// Defaulted here, where LabServicesBar is a complete type, as the unique_ptr needs in order to
// delete it.
LisStaffScreen::~LisStaffScreen() = default;

// The language is read at the moment of opening and handed over as a plain flag, so a later switch
// does not reach a sheet that is already open.
void LisStaffScreen::openProvisioningSheet() {
  openStaffProvisioningSheet(this, repository_, isArabicUi());
}

// --- the provisioning sheet -------------------------------------------------------

StaffProvisioningSheet::StaffProvisioningSheet(std::shared_ptr<LabServicesRepository> repository,
                                               bool arabic, QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)), arabic_(arabic) {
  setObjectName(u"staffProvisioningSheet"_s);
  // Child widgets inherit this direction, so the whole form mirrors for Arabic; the phone field
  // below overrides it.
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  // A default draft supplies the starting text of the licence and vehicle fields. The other fields
  // start empty.
  const StaffDraft start;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 20);
  column->setSpacing(8);
  auto* titleRow = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(materialIconPixmap(u"person_add", kStaffBar, 26, devicePixelRatioF()));
  titleRow->addWidget(icon);
  auto* title = new QLabel(kSheetTitle.pick(arabic), this);
  title->setObjectName(u"staffSheetTitle"_s);
  title->setFont(interfaceFont(18, QFont::Bold));
  title->setWordWrap(true);
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);
  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
  column->addWidget(rule);

  column->addWidget(staffFieldLabel(kRoleLabel.pick(arabic), this));
  role_ = new QComboBox(this);
  role_->setObjectName(u"staffRole"_s);
  role_->setMinimumHeight(42);
  // The translated label is for display and the role's value is stored as item data. Both
  // showRoleField and draft() read the data, so they work the same in either language.
  for (const StaffRole& role : staffRoles()) role_->addItem(role.label.pick(arabic), role.value);
  // Connected only after the list is filled. Adding the first item moves the index from -1 to 0,
  // and the signal would then run showRoleField while the licence and vehicle widgets do not exist
  // yet.
  connect(role_, &QComboBox::currentIndexChanged, this, &StaffProvisioningSheet::showRoleField);
  column->addWidget(role_);

  auto* names = new QGridLayout;
  names->setHorizontalSpacing(12);
  names->setVerticalSpacing(4);
  firstName_ = staffField(u"staffFirstName"_s, {}, this);
  lastName_ = staffField(u"staffLastName"_s, {}, this);
  names->addWidget(staffFieldLabel(kFirstName.pick(arabic), this), 0, 0);
  names->addWidget(staffFieldLabel(kLastName.pick(arabic), this), 0, 1);
  names->addWidget(firstName_, 1, 0);
  names->addWidget(lastName_, 1, 1);
  column->addLayout(names);
  column->addWidget(staffFieldLabel(kUsername.pick(arabic), this));
  username_ = staffField(u"staffUsername"_s, {}, this);
  column->addWidget(username_);
  column->addWidget(staffFieldLabel(kPhone.pick(arabic), this));
  phone_ = staffField(u"staffPhone"_s, {}, this);
  // The hint affects input methods only and rejects no typed character. Left to right keeps the
  // digits and a leading plus in order on the Arabic form.
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  phone_->setLayoutDirection(Qt::LeftToRight);
  column->addWidget(phone_);
  licenseLabel_ = staffFieldLabel(kLicense.pick(arabic), this);
  column->addWidget(licenseLabel_);
  license_ = staffField(u"staffLicense"_s, start.licenseNumber, this);
  column->addWidget(license_);
  vehicleLabel_ = staffFieldLabel(kVehicle.pick(arabic), this);
  column->addWidget(vehicleLabel_);
  vehicle_ = staffField(u"staffVehicle"_s, start.vehicleId, this);
  column->addWidget(vehicle_);
  column->addWidget(staffFieldLabel(kPassword.pick(arabic), this));
  password_ = staffField(u"staffPassword"_s, {}, this);
  password_->setEchoMode(QLineEdit::Password);
  column->addWidget(password_);
  submit_ = new SheetActionButton(u"how_to_reg"_s, kProvisionAction.pick(arabic), kStaffBar,
                                  Qt::white, this);
  submit_->setObjectName(u"provisionStaffButton"_s);
  connect(submit_, &QPushButton::clicked, this, &StaffProvisioningSheet::provisionLabStaff);
  column->addSpacing(6);
  column->addWidget(submit_);
  // The initial selection was made before the signal was connected, so the matching field has to
  // be set up by hand once all the widgets exist.
  showRoleField();
}

// Shows the licence for a pathologist, the vehicle for a phlebotomist and neither for another
// role. Hiding a field does not clear it, so its text returns when the role is chosen again.
void StaffProvisioningSheet::showRoleField() {
  const QString role = role_->currentData().toString();
  const bool pathologist = role == u"PATHOLOGIST"_s;
  const bool phlebotomist = role == u"PHLEBOTOMIST"_s;
  licenseLabel_->setVisible(pathologist);
  license_->setVisible(pathologist);
  vehicleLabel_->setVisible(phlebotomist);
  vehicle_->setVisible(phlebotomist);
  // The form's height changes with the visible fields, so the enclosing sheet is told to have its
  // geometry worked out again. There is no such sheet during the constructor's call, hence the
  // null check.
  if (BottomSheet* sheet = BottomSheet::of(this)) sheet->updateGeometry();
}

// Takes the texts exactly as typed, including those of fields hidden for the current role. Nothing
// is trimmed or dropped at this point.
StaffDraft StaffProvisioningSheet::draft() const {
  StaffDraft d;
  d.role = role_->currentData().toString();
  d.firstName = firstName_->text();
  d.lastName = lastName_->text();
  d.username = username_->text();
  d.password = password_->text();
  d.phoneNumber = phone_->text();
  d.licenseNumber = license_->text();
  d.vehicleId = vehicle_->text();
  return d;
}

// Missing required fields end the call before busy_ is set, so the user can complete the form and
// press again. Once set, busy_ turns away further calls until a failure clears it; success closes
// the sheet instead.
void StaffProvisioningSheet::provisionLabStaff() {
  if (busy_) return;
  const StaffDraft d = draft();
  if (!d.hasRequiredFields()) {
    showMessage(this, AppMessage{kFillRequired.pick(arabic_), colours::amber});
    return;
  }
  busy_ = true;
  submit_->setBusy(true);
  // The body is built before the coroutine starts, so edits made while the post runs do not change
  // what is sent. The repository is shared with the coroutine and stays alive for the request even
  // if the sheet is deleted.
  launch([self = QPointer<StaffProvisioningSheet>(this), repository = repository_,
          body = staffProvisionBody(d), arabic = arabic_]() -> QCoro::Task<> {
    Json reply;
    std::exception_ptr failure;
    try {
      reply = co_await repository->provisionLabStaff(body);
    } catch (...) {
      failure = std::current_exception();
    }
    // Two separate conditions are tested from here on. A deleted sheet ends the work at once,
    // whereas one that exists but is no longer open still has its busy state reset after a failure
    // and merely shows no message.
    if (!self) co_return;
    if (failure) {
      self->busy_ = false;
      self->submit_->setBusy(false);
      if (self->stillShown()) showErrorMessage(self, staffProvisionFailureText(failure));
      co_return;
    }
    if (!self->stillShown()) co_return;
    // The window is found through the parent and the text is finished before the sheet closes,
    // because neither should depend on the sheet afterwards. The weak pointer covers a window that
    // goes away during the closing.
    QWidget* host = self->parentWidget();
    QPointer<QWidget> window = host ? host->window() : nullptr;
    const QString text =
        arabic ? kStaffCreatedArabic : u"Staff created: "_s + textFormQ(member(reply, "full_name"));
    BottomSheet::closeWith(self);
    if (window) showSuccessMessage(window, text);
  });
}

// A form that sits in no BottomSheet counts as shown, so it also works when placed directly in
// another widget. The cast is needed because BottomSheet::of is given a non-const widget here;
// nothing is modified.
bool StaffProvisioningSheet::stillShown() const {
  BottomSheet* sheet = BottomSheet::of(const_cast<StaffProvisioningSheet*>(this));
  return !sheet || sheet->isOpen();
}

// The form is opened with the transparent option and draws its own surface here.
void StaffProvisioningSheet::paintEvent(QPaintEvent*) {
  paintSheetSurface(this);
}

// The form is created without a parent and handed straight to BottomSheet::open. Its constructor
// therefore runs before it belongs to any sheet or window.
void openStaffProvisioningSheet(QWidget* context, std::shared_ptr<LabServicesRepository> repository,
                                bool arabic) {
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(context, new StaffProvisioningSheet(std::move(repository), arabic), options);
}

}  // namespace hc
