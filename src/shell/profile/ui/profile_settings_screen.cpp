/*
 * Builds the profile page once in the constructor, then keeps it current by running render on each
 * state change of the profile notifier or the auth notifier. Render shows messages, copies loaded
 * data into the fields through fillFromProfile and refreshes the header, role blocks, swatches and
 * image rows. Three flags steer the copying: filled_ says the fields hold loaded values, edited_
 * that the user has changed something, and filling_ that a change comes from the code itself.
 * Choices without a text field of their own, such as the specialty, brand colour and picked files,
 * live in members until saveProfile gathers them with the field texts into one ProfileUpdate.
 */
#include "shell/profile/ui/profile_settings_screen.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/elided_label.h"
#include "shell/auth/auth_notifier.h"
#include "shell/profile/profile_settings_rules.h"
#include "shell/profile/ui/avatar_image.h"
#include "shell/widgets/file_picker.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/message_bar.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Colours the title of the security tab, while the other two tab titles take the theme's primary
// colour.
const QColor kProfileDanger(0xD6, 0x3B, 0x3B);

// The label starts without text; retranslate or render supplies it. For captions the object name
// is also the key by which retranslate finds them, so a rename must be made in both places.
QLabel* label(const QString& objectName, int pixelSize, bool bold, QWidget* parent) {
  auto* text = new QLabel(parent);
  text->setObjectName(objectName);
  text->setFont(interfaceFont(pixelSize, bold ? QFont::Bold : QFont::Normal));
  return text;
}

// The leading position follows the layout direction, so the icon sits on the right in a
// right-to-left layout. Its colour is read from the theme once, when the field is built.
QLineEdit* lineField(const QString& objectName, const QString& icon, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(objectName);
  edit->setMinimumHeight(40);
  edit->addAction(materialIcon(icon, currentTheme().colors.subdued), QLineEdit::LeadingPosition);
  return edit;
}

// A field with its caption above it.
QWidget* captioned(QLabel* caption, QWidget* field, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  // Captions are created without a parent, so this hands them to the box, which then deletes them
  // and makes them reachable for findChild from the page.
  caption->setParent(box);
  field->setParent(box);
  column->addWidget(caption);
  column->addWidget(field);
  return box;
}

// A text for a tab or button, whose "&" would otherwise mark a shortcut.
QString literal(QString text) {
  // For example "Security & Password" becomes "Security && Password", which a tab draws with a
  // single "&".
  return text.replace(u'&', u"&&"_s);
}

// For "C:\img\seal.png" the last backslash is at index 6, so the text from index 7, "seal.png", is
// returned. Without a backslash lastIndexOf gives -1, and mid(0) returns the whole path.
QString afterLastBackslash(const QString& path) {
  return path.mid(path.lastIndexOf(u'\\') + 1);
}

// Each pair holds the Arabic wording first and the English second; pick chooses by language code.
// A text with "&" must go through literal() before it is put on a tab or button.
struct Texts {
  Bilingual title{u"الملف الشخصي وإعدادات المنشأة"_s, u"Account & Workspace Profile"_s};
  Bilingual sync{u"Sync"_s, u"Sync"_s};
  Bilingual tabPersonal{u"البيانات الشخصية"_s, u"Personal Identity"_s};
  Bilingual tabWorkspace{u"المنشأة والمهنة"_s, u"Workspace & Role"_s};
  Bilingual tabSecurity{u"الأمان والحساب"_s, u"Security & Password"_s};
  Bilingual personalTitle{u"البيانات الشخصية والاتصال"_s, u"Personal & Contact Information"_s};
  Bilingual firstName{u"الاسم الأول"_s, u"First Name"_s};
  Bilingual lastName{u"اللقب / العائلة"_s, u"Last Name"_s};
  Bilingual email{u"البريد الإلكتروني"_s, u"Email Address"_s};
  Bilingual phone{u"رقم الهاتف"_s, u"Phone Number"_s};
  Bilingual city{u"المدينة / المحافظة"_s, u"City / Governorate"_s};
  Bilingual workspaceTitle{u"إعدادات المنشأة ومساحة العمل"_s,
                           u"Workspace & Professional Portfolio"_s};
  Bilingual specialty{u"التخصص الطبي السريري"_s, u"Medical Specialization"_s};
  Bilingual fee{u"رسوم الكشفية / الاستشارة (ريال)"_s, u"Consultation Fee (YER)"_s};
  Bilingual bio{u"النبذة المهنية والمؤهلات"_s, u"Professional Biography"_s};
  Bilingual stamp{u"رفع ختماً أو توقيعاً رقمياً معتمداً"_s, u"Upload Digital Signature Stamp"_s};
  Bilingual organisation{u"اسم المنشأة أو المؤسسة"_s, u"Facility / Organization Name"_s};
  Bilingual headerAddress{u"العنوان المطبوع في الفواتير والتقارير"_s,
                          u"Official Printed Header Address"_s};
  Bilingual logo{u"رفع شعار المنشأة الرسمي"_s, u"Upload Facility Brand Logo"_s};
  Bilingual colour{u"اللون الأساسي للهوية:"_s, u"Primary Brand Color Theme:"_s};
  Bilingual securityTitle{u"تغيير كلمة المرور وتأمين الحساب"_s, u"Account Security & Password"_s};
  Bilingual currentPassword{u"كلمة المرور الحالية"_s, u"Current Password"_s};
  Bilingual newPassword{u"كلمة المرور الجديدة"_s, u"New Password"_s};
  Bilingual confirmPassword{u"تأكيد كلمة المرور الجديدة"_s, u"Confirm New Password"_s};
  Bilingual save{u"حفظ التغييرات والمستندات"_s, u"SAVE PROFILE & PREFERENCES"_s};
};

// Built on the first call and kept until the program ends, so retranslate can hold pointers to its
// members.
const Texts& texts() {
  static const Texts t;
  return t;
}

}  // namespace

// The text is a function-local static, so the returned reference stays valid after the call.
const QString& ProfileSettingsScreen::passwordsDifferText() {
  static const QString text = u"New passwords do not match."_s;
  return text;
}

// The number in this text must stay equal to the minimum length that saveProfile checks.
const QString& ProfileSettingsScreen::passwordTooShortText() {
  static const QString text = u"Password must be at least 6 characters."_s;
  return text;
}

// The specialty and brand colour start from defaults and keep them when the loaded profile offers
// no usable value. Widgets are created first and signals of the notifiers connected last, because
// render and retranslate use the widget pointers without null checks.
ProfileSettingsScreen::ProfileSettingsScreen(AuthNotifier& auth,
                                             std::unique_ptr<ProfileSettingsNotifier> notifier,
                                             QWidget* parent)
    : QWidget(parent),
      auth_(auth),
      notifier_(std::move(notifier)),
      specialty_(QString::fromUtf16(kProfileDefaultSpecialty)),
      brandColour_(QString::fromUtf16(kDefaultBrandColour)) {
  setObjectName(u"profileSettingsScreen"_s);
  const Theme& theme = currentTheme();
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  // App bar.
  const auto [bar, barRow] = makeColouredAppBar({}, QColor(0x00, 0x88, 0xFE), this);
  barRow->setContentsMargins(16, 0, 8, 0);
  title_ = label(u"profileTitle"_s, 18, true, bar);
  setTextColor(title_, Qt::white);
  barRow->addWidget(title_, 1);
  refresh_ = new QToolButton(bar);
  refresh_->setObjectName(u"profileRefreshButton"_s);
  refresh_->setAutoRaise(true);
  refresh_->setIcon(materialIcon(u"refresh", Qt::white));
  refresh_->setIconSize(QSize(22, 22));
  connect(refresh_, &QToolButton::clicked, this, [this] {
    // Clearing both flags lets render fill the form again, even when the reloaded data equals the
    // old, and drops what the user typed there. Password fields and picked images are not touched
    // by a refill.
    filled_ = false;
    edited_ = false;
    fireAndForget(notifier_->loadProfile());
  });
  barRow->addWidget(refresh_);
  root->addWidget(bar);

  body_ = new QStackedWidget(this);
  loading_ = new QWidget(body_);
  loading_->setObjectName(u"profileLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading_);
  auto* progress = new QProgressBar(loading_);
  // An equal minimum and maximum of zero turns the bar into a busy indicator without a percentage.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setFixedSize(160, 4);
  loadingColumn->addWidget(progress, 0, Qt::AlignCenter);
  body_->addWidget(loading_);

  auto* scroll = new QScrollArea(body_);
  formPage_ = scroll;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Created without a parent because setWidget, further down, gives the scroll area ownership once
  // the layout is in place.
  form_ = new QWidget();
  form_->setObjectName(u"profileForm"_s);
  auto* column = new QVBoxLayout(form_);
  column->setContentsMargins(24, 24, 24, 40);
  column->setSpacing(24);

  // Header card.
  auto* header = new QWidget(form_);
  header->setObjectName(u"profileHeaderCard"_s);
  // The selector names this one widget, so the gradient and the rounded corners do not spread to
  // the labels and buttons inside the card.
  header->setStyleSheet(
      u"#profileHeaderCard { border-radius: 24px; background: qlineargradient(x1:0, y1:0, x2:1,"
      u" y2:1, stop:0 #0088FE, stop:1 #002B6B); }"_s);
  // Makes the plain QWidget draw the background given in its style sheet.
  header->setAttribute(Qt::WA_StyledBackground);
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(24, 24, 24, 24);
  headerRow->setSpacing(18);
  auto* avatarBox = new QWidget(header);
  // This box has no layout, so its children are placed by hand. The 32-pixel camera button at (60,
  // 60) ends at 92, exactly in the bottom right corner, and overlaps the 85-pixel avatar.
  avatarBox->setFixedSize(92, 92);
  avatar_ = new AvatarImage(85, AvatarImage::Shape::circle, u"person"_s, avatarBox);
  avatar_->setObjectName(u"profileAvatar"_s);
  avatar_->setBorder(Qt::white, 3);
  auto* camera = new QToolButton(avatarBox);
  camera->setObjectName(u"avatarPickButton"_s);
  camera->setIcon(materialIcon(u"photo_camera", Qt::white));
  camera->setFixedSize(32, 32);
  camera->setStyleSheet(
      u"QToolButton { background: #38BDF8; border-radius: 16px; border: none; }"_s);
  camera->move(60, 60);
  connect(camera, &QToolButton::clicked, this, [this] { pickImage(&pickedAvatar_); });
  headerRow->addWidget(avatarBox);
  auto* headerTexts = new QVBoxLayout();
  // Names and addresses are often Latin on an Arabic page: these labels align
  // by the page's direction, not the text's.
  headerName_ = new ElidedLabel({}, header);
  headerName_->setObjectName(u"profileHeaderName"_s);
  headerName_->setFont(interfaceFont(20, QFont::Bold));
  setTextColor(headerName_, Qt::white);
  headerContact_ = new ElidedLabel({}, header);
  headerContact_->setObjectName(u"profileHeaderContact"_s);
  headerContact_->setFont(interfaceFont(13));
  setTextColor(headerContact_, QColor(255, 255, 255, 178));
  headerRole_ = label(u"profileHeaderRole"_s, 11, true, header);
  headerRole_->setStyleSheet(
      u"QLabel { color: #38BDF8; background: rgba(56,189,248,40); border-radius: 8px;"
      u" padding: 2px 8px; }"_s);
  headerTexts->addWidget(headerName_);
  headerTexts->addWidget(headerContact_);
  // The alignment keeps the chip as wide as its text; without it the layout would stretch the
  // coloured background across the column.
  headerTexts->addWidget(headerRole_, 0, Qt::AlignLeading);
  headerRow->addLayout(headerTexts, 1);
  column->addWidget(header);

  // Tabs.
  tabs_ = new QTabWidget(form_);
  tabs_->setObjectName(u"profileTabs"_s);
  // Creates one tab and returns the layout to fill. Since addTab appends, the calls must come in
  // the order 0, 1, 2 for the index to match the tab's position. The content widget stays outside
  // its card until the loop after the last tab joins them.
  const auto page = [this](int index) {
    auto* inner = new QWidget();
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    tabTitles_[index] = label(u"tabTitle%1"_s.arg(index), 16, true, inner);
    layout->addWidget(tabTitles_[index]);
    auto* card = new AppCard(inner);
    auto* scrollPage = new QScrollArea();
    scrollPage->setWidgetResizable(true);
    scrollPage->setFrameShape(QFrame::NoFrame);
    // This also moves the card out of inner, its first parent, so that inner can later become the
    // card's child without a cycle.
    scrollPage->setWidget(card);
    tabs_->addTab(scrollPage, QString());
    tabPages_[index] = inner;
    return layout;
  };

  // Personal identity.
  QVBoxLayout* personal = page(0);
  setTextColor(tabTitles_[0], theme.colors.primary);
  auto* names = new QHBoxLayout();
  firstName_ = lineField(u"firstNameField"_s, u"person"_s, form_);
  lastName_ = lineField(u"lastNameField"_s, u"person"_s, form_);
  names->addWidget(captioned(label(u"firstNameCaption"_s, 13, false, nullptr), firstName_, form_));
  names->addWidget(captioned(label(u"lastNameCaption"_s, 13, false, nullptr), lastName_, form_));
  personal->addLayout(names);
  email_ = lineField(u"emailField"_s, u"email"_s, form_);
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  personal->addWidget(captioned(label(u"emailCaption"_s, 13, false, nullptr), email_, form_));
  auto* contact = new QHBoxLayout();
  phone_ = lineField(u"phoneField"_s, u"phone"_s, form_);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  city_ = lineField(u"cityField"_s, u"location_city"_s, form_);
  contact->addWidget(captioned(label(u"phoneCaption"_s, 13, false, nullptr), phone_, form_));
  contact->addWidget(captioned(label(u"cityCaption"_s, 13, false, nullptr), city_, form_));
  personal->addLayout(contact);
  personal->addStretch(1);

  // Workspace.
  QVBoxLayout* workspace = page(1);
  setTextColor(tabTitles_[1], theme.colors.primary);
  doctorBlock_ = new QWidget(form_);
  doctorBlock_->setObjectName(u"doctorBlock"_s);
  auto* doctor = new QVBoxLayout(doctorBlock_);
  doctor->setContentsMargins(0, 0, 0, 0);
  doctor->setSpacing(12);
  specialtyBox_ = new QComboBox(doctorBlock_);
  specialtyBox_->setObjectName(u"specialtyBox"_s);
  specialtyBox_->setFont(interfaceFont(13));
  // The visible label and the stored key are kept apart: the key goes into the item data, and both
  // saving and selecting work with that key.
  for (const MedicalSpecialty& row : profileSpecialties())
    specialtyBox_->addItem(row.label, row.key);
  // The activated signal comes only from the user's choice, so the setCurrentIndex call in render
  // does not mark the form as edited.
  connect(specialtyBox_, &QComboBox::activated, this, [this](int index) {
    specialty_ = specialtyBox_->itemData(index).toString();
    edited_ = true;
  });
  doctor->addWidget(
      captioned(label(u"specialtyCaption"_s, 13, false, nullptr), specialtyBox_, doctorBlock_));
  fee_ = lineField(u"feeField"_s, u"payments"_s, doctorBlock_);
  // The pattern accepts digits and also an empty field, which saveProfile treats as no fee. The
  // field is the validator's parent and deletes it.
  fee_->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), fee_));
  doctor->addWidget(captioned(label(u"feeCaption"_s, 13, false, nullptr), fee_, doctorBlock_));
  bio_ = new QPlainTextEdit(doctorBlock_);
  bio_->setObjectName(u"bioField"_s);
  // Room for three lines of text plus 16 pixels for frame and margins; with a line spacing of 18
  // that gives 70 pixels.
  bio_->setFixedHeight(bio_->fontMetrics().lineSpacing() * 3 + 16);
  connect(bio_, &QPlainTextEdit::textChanged, this, [this] {
    // QPlainTextEdit reports changes made by code as well, so without the filling_ test a load
    // would count as an edit and block the loads after it.
    if (!filling_) edited_ = true;
  });
  doctor->addWidget(captioned(label(u"bioCaption"_s, 13, false, nullptr), bio_, doctorBlock_));
  auto* stampRow = new QHBoxLayout();
  stampPreview_ = new AvatarImage(50, AvatarImage::Shape::rounded, u"verified"_s, doctorBlock_);
  stampPreview_->setObjectName(u"stampPreview"_s);
  stampPreview_->setFallbackColours(theme.colors.subdued, Qt::transparent);
  stampButton_ = new QPushButton(doctorBlock_);
  stampButton_->setObjectName(u"stampButton"_s);
  stampButton_->setIcon(materialIcon(u"verified", theme.colors.primary));
  stampButton_->setMinimumHeight(44);
  styleAsOutlinedButton(stampButton_);
  connect(stampButton_, &QPushButton::clicked, this, [this] { pickImage(&pickedStamp_); });
  stampRow->addWidget(stampPreview_);
  stampRow->addWidget(stampButton_, 1);
  doctor->addLayout(stampRow);
  workspace->addWidget(doctorBlock_);

  facilityBlock_ = new QWidget(form_);
  facilityBlock_->setObjectName(u"facilityBlock"_s);
  auto* facility = new QVBoxLayout(facilityBlock_);
  facility->setContentsMargins(0, 0, 0, 0);
  facility->setSpacing(12);
  organisation_ = lineField(u"organisationField"_s, u"business"_s, facilityBlock_);
  facility->addWidget(captioned(label(u"organisationCaption"_s, 13, false, nullptr), organisation_,
                                facilityBlock_));
  headerAddress_ = new QPlainTextEdit(facilityBlock_);
  headerAddress_->setObjectName(u"headerAddressField"_s);
  headerAddress_->setFixedHeight(headerAddress_->fontMetrics().lineSpacing() * 2 + 16);
  connect(headerAddress_, &QPlainTextEdit::textChanged, this, [this] {
    if (!filling_) edited_ = true;
  });
  facility->addWidget(captioned(label(u"headerAddressCaption"_s, 13, false, nullptr),
                                headerAddress_, facilityBlock_));
  auto* logoRow = new QHBoxLayout();
  logoPreview_ = new AvatarImage(50, AvatarImage::Shape::rounded, u"image"_s, facilityBlock_);
  logoPreview_->setObjectName(u"logoPreview"_s);
  logoPreview_->setFallbackColours(theme.colors.subdued, Qt::transparent);
  logoButton_ = new QPushButton(facilityBlock_);
  logoButton_->setObjectName(u"logoButton"_s);
  logoButton_->setIcon(materialIcon(u"image", QColor(0x16, 0xC6, 0x0C)));
  logoButton_->setMinimumHeight(44);
  connect(logoButton_, &QPushButton::clicked, this, [this] { pickImage(&pickedLogo_); });
  logoRow->addWidget(logoPreview_);
  logoRow->addWidget(logoButton_, 1);
  facility->addLayout(logoRow);
  facility->addWidget(label(u"colourCaption"_s, 13, true, facilityBlock_));
  swatches_ = new QWidget(facilityBlock_);
  swatches_->setObjectName(u"brandSwatches"_s);
  auto* swatchGrid = new QGridLayout(swatches_);
  swatchGrid->setContentsMargins(0, 0, 0, 0);
  swatchGrid->setSpacing(8);
  const QStringList& palette = brandColourPalette();
  for (int i = 0; i < palette.size(); ++i) {
    auto* swatch = new QToolButton(swatches_);
    // renderSwatches looks the button up by this name, so the prefix and the unchanged palette
    // string must match there.
    swatch->setObjectName(u"swatch:"_s + palette[i]);
    swatch->setFixedSize(36, 36);
    swatch->setCursor(Qt::PointingHandCursor);
    swatch->setIconSize(QSize(16, 16));
    const QString hex = palette[i];
    // The palette entry is parsed and written back as "#rrggbb", a form style sheets understand.
    // The radius of 18 is half the button's 36 pixels and makes it a circle.
    swatch->setStyleSheet(
        u"QToolButton { background: %1; border-radius: 18px; border: none; }"_s.arg(
            parseHexColour(hex).name()));
    // The colour string is captured by value, because the loop variable is gone when the click
    // arrives.
    connect(swatch, &QToolButton::clicked, this, [this, hex] {
      brandColour_ = hex;
      edited_ = true;
      renderSwatches();
    });
    // Six swatches to a row: index 7 lands in row 1, column 1.
    swatchGrid->addWidget(swatch, i / 6, i % 6);
  }
  // Column 6 stays empty and takes the spare width, so the swatches keep together at the leading
  // edge.
  swatchGrid->setColumnStretch(6, 1);
  facility->addWidget(swatches_);
  workspace->addWidget(facilityBlock_);
  workspace->addStretch(1);

  // Security.
  QVBoxLayout* security = page(2);
  setTextColor(tabTitles_[2], kProfileDanger);
  // Builds a masked field with an eye button that switches only that field. The action belongs to
  // the field, which is also the connection's context, so both captured pointers live as long as
  // the connection.
  const auto passwordField = [this](const QString& name, const QString& icon) {
    QLineEdit* edit = lineField(name, icon, form_);
    edit->setEchoMode(QLineEdit::Password);
    QAction* eye = edit->addAction(materialIcon(u"visibility_off", currentTheme().colors.subdued),
                                   QLineEdit::TrailingPosition);
    eye->setObjectName(name + u"Eye"_s);
    connect(eye, &QAction::triggered, edit, [edit, eye] {
      // This is the state before the click: a masked field becomes readable and gets the
      // "visibility" icon, a readable one is masked again.
      const bool obscured = edit->echoMode() == QLineEdit::Password;
      edit->setEchoMode(obscured ? QLineEdit::Normal : QLineEdit::Password);
      eye->setIcon(materialIcon(obscured ? u"visibility" : u"visibility_off",
                                currentTheme().colors.subdued));
    });
    return edit;
  };
  currentPassword_ = passwordField(u"currentPasswordField"_s, u"lock"_s);
  newPassword_ = passwordField(u"newPasswordField"_s, u"lock_outline"_s);
  confirmPassword_ = passwordField(u"confirmPasswordField"_s, u"lock_reset"_s);
  security->addWidget(
      captioned(label(u"currentPasswordCaption"_s, 13, false, nullptr), currentPassword_, form_));
  security->addWidget(
      captioned(label(u"newPasswordCaption"_s, 13, false, nullptr), newPassword_, form_));
  security->addWidget(
      captioned(label(u"confirmPasswordCaption"_s, 13, false, nullptr), confirmPassword_, form_));
  security->addStretch(1);

  // Move each tab's content into its card.
  for (int i = 0; i < 3; ++i) {
    // The casts rely on the page lambda having put a scroll area into each tab and an AppCard into
    // each scroll area. Changing that nesting means changing this loop too.
    auto* scrollPage = static_cast<QScrollArea*>(tabs_->widget(i));
    static_cast<AppCard*>(scrollPage->widget())->setChild(tabPages_[i]);
  }
  column->addWidget(tabs_);

  save_ = new QPushButton(form_);
  save_->setObjectName(u"saveProfileButton"_s);
  save_->setFixedHeight(56);
  save_->setFont(interfaceFont(16, QFont::Bold));
  save_->setIcon(materialIcon(u"save", Qt::white));
  connect(save_, &QPushButton::clicked, this, &ProfileSettingsScreen::saveProfile);
  column->addWidget(save_);
  column->addStretch(1);
  scroll->setWidget(form_);
  body_->addWidget(scroll);
  root->addWidget(body_, 1);

  // The textEdited signal ignores setText, so filling these fields needs no guard. The password
  // fields are left out, so typing a password does not stop a newer load from filling the form.
  for (QLineEdit* edit : {firstName_, lastName_, email_, phone_, city_, fee_, organisation_}) {
    connect(edit, &QLineEdit::textEdited, this, [this] { edited_ = true; });
  }

  connect(notifier_.get(), &ProfileSettingsNotifier::stateChanged, this,
          &ProfileSettingsScreen::render);
  // The auth user is the fallback of shownUser, so a change there can alter the header and role
  // blocks although the notifier's own state is the same.
  connect(&auth_, &AuthNotifier::stateChanged, this, [this] { render(notifier_->state()); });
  // Comes after the widgets are built, because retranslate writes to them directly.
  followLanguage(this, [this] { retranslate(); });
}

ProfileSettingsScreen::~ProfileSettingsScreen() = default;

// Prefers the user loaded by this page's notifier and falls back to the signed-in user, so header
// and roles can be shown before the profile arrives. The result is empty when neither has a user.
std::optional<UserProfile> ProfileSettingsScreen::shownUser() const {
  if (notifier_->state().user) return notifier_->state().user;
  return auth_.state().user;
}

// Sets the fixed texts for the current language and ends with render, which handles the texts that
// also depend on state, such as the image buttons and the save button.
void ProfileSettingsScreen::retranslate() {
  const QString code = currentLanguageCode();
  const Texts& t = texts();
  title_->setText(t.title.pick(code));
  refresh_->setToolTip(t.sync.pick(code));
  tabs_->setTabText(0, literal(t.tabPersonal.pick(code)));
  tabs_->setTabText(1, literal(t.tabWorkspace.pick(code)));
  tabs_->setTabText(2, literal(t.tabSecurity.pick(code)));
  tabTitles_[0]->setText(t.personalTitle.pick(code));
  tabTitles_[1]->setText(t.workspaceTitle.pick(code));
  tabTitles_[2]->setText(t.securityTitle.pick(code));
  // Pairs each caption's object name with its text, so captions need no member pointers. A new
  // caption needs a row here, or it stays blank.
  const std::pair<const char*, const Bilingual*> captions[] = {
      {"firstNameCaption", &t.firstName},
      {"lastNameCaption", &t.lastName},
      {"emailCaption", &t.email},
      {"phoneCaption", &t.phone},
      {"cityCaption", &t.city},
      {"specialtyCaption", &t.specialty},
      {"feeCaption", &t.fee},
      {"bioCaption", &t.bio},
      {"organisationCaption", &t.organisation},
      {"headerAddressCaption", &t.headerAddress},
      {"colourCaption", &t.colour},
      {"currentPasswordCaption", &t.currentPassword},
      {"newPasswordCaption", &t.newPassword},
      {"confirmPasswordCaption", &t.confirmPassword},
  };
  for (const auto& [name, text] : captions) {
    if (auto* caption = findChild<QLabel*>(QString::fromLatin1(name))) {
      caption->setText(text->pick(code));
    }
  }
  save_->setText(literal(t.save.pick(code)));
  render(notifier_->state());
}

// Copies the loaded values into the fields and raises filled_, which render needs to enable
// saving. Without a user nothing is changed and filled_ stays as it was.
void ProfileSettingsScreen::fillFromProfile(const ProfileSettingsState& state) {
  if (!state.user) return;
  // Must be set before the first setPlainText and cleared after the last, since both multi-line
  // fields test it in their change handlers.
  filling_ = true;
  const UserProfile& user = *state.user;
  const NameParts name = splitFullName(user.fullName);
  firstName_->setText(name.first);
  lastName_->setText(name.last);
  email_->setText(user.email);
  phone_->setText(user.phoneNumber.value_or(QString()));
  bio_->setPlainText(user.bio);
  // Without a detailed map the fields below keep their present content, and only the values from
  // the user object are replaced.
  if (state.profile && state.profile->is_object()) {
    const Json& map = *state.profile;
    city_->setText(optionalText(map, "city").value_or(QString()));
    // The page has no field for the country; it is kept here so that saving sends back the loaded
    // value.
    country_ = optionalText(map, "country").value_or(u"Yemen"_s);
    fee_->setText(optionalText(map, "doctor_fee").value_or(QString()));
    // A missing or unknown key leaves specialty_ as it was, so the combo box is not asked for an
    // entry it lacks.
    if (const auto specialty = optionalText(map, "doctor_specialty");
        specialty && isProfileSpecialty(*specialty)) {
      specialty_ = *specialty;
    }
    // One field serves facility managers and partners. The partner name is used only when no
    // clinic name is found.
    std::optional<QString> organisation = optionalText(map, "clinic_name");
    if (!organisation) organisation = optionalText(map, "partner_name");
    organisation_->setText(organisation.value_or(QString()));
    headerAddress_->setPlainText(optionalText(map, "clinic_address").value_or(QString()));
    if (const auto colour = optionalText(map, "clinic_primary_color")) brandColour_ = *colour;
  }
  filling_ = false;
  filled_ = true;
}

// Brings the page in line with the given state and can be called repeatedly. A new message is
// handled first and ends the call early; otherwise the form is filled if needed and the visible
// parts are refreshed.
void ProfileSettingsScreen::render(const ProfileSettingsState& state) {
  const QString code = currentLanguageCode();
  // Messages, once per new text.
  if (state.errorMessage && state.errorMessage != previous_.errorMessage) {
    showErrorMessage(this, *state.errorMessage);
    // Remembered before clearMessages, so that a render started from within that call sees the
    // text as already shown and does not show it twice.
    previous_ = state;
    notifier_->clearMessages();
    return;
  }
  if (state.successMessage && state.successMessage != previous_.successMessage) {
    showSuccessMessage(this, *state.successMessage);
    previous_ = state;
    notifier_->clearMessages();
    return;
  }
  // The loaded profile fills the form, and newer loads fill it again until
  // the user edits it.
  const bool newData = state.user != previous_.user || state.profile != previous_.profile;
  // Must follow the comparison above, which needs the old values.
  previous_ = state;
  // A first load fills because filled_ is false, and a differing second load because newData is
  // true. Once the user has typed, edited_ blocks both. A state that arrives during saving does
  // not replace the values being saved.
  if (state.user && !edited_ && (!filled_ || newData) && !state.isSaving) fillFromProfile(state);

  // The progress page appears only while no user is loaded; a reload with a known user leaves the
  // form in view.
  body_->setCurrentWidget(state.isLoading && !state.user ? loading_ : formPage_);

  const std::optional<UserProfile> user = shownUser();
  // A picture picked on this page wins, then the stored picture if that file exists on this
  // device, then whatever resolveAvatarUrl gives for the user.
  avatar_->showSource(pickedAvatar_ ? pickedAvatar_
                      : user && user->profilePicture && QFileInfo::exists(*user->profilePicture)
                          ? user->profilePicture
                          : resolveAvatarUrl(user));
  headerName_->setText(user && !user->fullName.isEmpty() ? user->fullName : u"User"_s);
  // The email address comes first and the phone number replaces it only when the email is empty.
  // Without a user the line is blank.
  headerContact_->setText(!user                    ? QString()
                          : !user->email.isEmpty() ? user->email
                                                   : user->phoneNumber.value_or(QString()));
  headerRole_->setText(profileRoleChip(user));

  const ProfileRoleGroups groups = profileRoleGroups(user);
  // The two blocks are independent, so a user with both kinds of role sees both. Hidden fields
  // keep their content, but saveProfile reads them only for the matching role.
  doctorBlock_->setVisible(groups.doctor);
  facilityBlock_->setVisible(groups.facilityManager || groups.partner);
  // The height is fixed for the whole tab widget, not for each tab; longer content scrolls inside
  // its own page.
  tabs_->setFixedHeight(groups.hasWorkspace() ? 560 : 420);
  // findData returns -1 for a key that is not in the list, and the first entry is then shown.
  const int index = specialtyBox_->findData(specialty_);
  specialtyBox_->setCurrentIndex(index >= 0 ? index : 0);
  renderSwatches();
  renderImageRows();

  // Saving stays off during a running save, which prevents a second click from starting another
  // one.
  save_->setEnabled(filled_ && !state.isSaving);
  save_->setText(state.isSaving ? QString() : literal(texts().save.pick(code)));
  save_->setIcon(state.isSaving ? QIcon() : materialIcon(u"save", Qt::white));
}

// Marks the swatch whose palette string equals brandColour_ exactly. A stored colour outside the
// palette leaves them all unmarked but is kept in brandColour_ for saving.
void ProfileSettingsScreen::renderSwatches() {
  for (const QString& hex : brandColourPalette()) {
    auto* swatch = swatches_->findChild<QToolButton*>(u"swatch:"_s + hex);
    if (!swatch) continue;
    const bool selected = hex == brandColour_;
    swatch->setIcon(selected ? materialIcon(u"check", Qt::white) : QIcon());
    swatch->setProperty("selected", selected);
  }
}

// Shows the stamp and logo, with a newly picked file taking precedence over the stored one. A
// preview with neither is hidden, so its button takes the full row.
void ProfileSettingsScreen::renderImageRows() {
  const QString code = currentLanguageCode();
  const std::optional<Json>& profile = notifier_->state().profile;
  // Returns the first non-empty text among the keys in the given order, so "clinic_logo" wins over
  // "partner_logo" and an empty entry does not hide a later one.
  const auto stored =
      [&profile](std::initializer_list<const char*> keys) -> std::optional<QString> {
    if (!profile) return std::nullopt;
    for (const char* key : keys) {
      if (std::optional<QString> text = optionalText(*profile, key); text && !text->isEmpty()) {
        return text;
      }
    }
    return std::nullopt;
  };
  const auto stamp = stored({"doctor_stamp"});
  stampPreview_->showSource(pickedStamp_ ? pickedStamp_ : stamp);
  stampPreview_->setVisible(pickedStamp_ || stamp);
  // A file name may contain "&" and needs literal(); the fixed caption has none.
  stampButton_->setText(pickedStamp_ ? literal(u"Stamp: "_s + afterLastBackslash(*pickedStamp_))
                                     : texts().stamp.pick(code));
  const auto logo = stored({"clinic_logo", "partner_logo"});
  logoPreview_->showSource(pickedLogo_ ? pickedLogo_ : logo);
  logoPreview_->setVisible(pickedLogo_ || logo);
  logoButton_->setText(pickedLogo_ ? literal(u"Logo: "_s + afterLastBackslash(*pickedLogo_))
                                   : texts().logo.pick(code));
}

// Serves the avatar, stamp and logo alike: target points to the member that receives the chosen
// path. Nothing is uploaded here; the path waits for saveProfile.
void ProfileSettingsScreen::pickImage(std::optional<QString>* target) {
  // The page can be deleted while the picker is open. The guarded pointer then becomes null,
  // whereas target would dangle, so target may be written only after self has been checked.
  QPointer<ProfileSettingsScreen> self(this);
  launch([self, target]() -> QCoro::Task<> {
    FilePickRequest request;
    request.nameFilters = {u"Images (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"_s};
    const std::optional<QString> picked = co_await filePicker().pickFile(self, request);
    // A cancelled picker leaves an earlier choice in place.
    if (!self || !picked) co_return;
    *target = picked;
    self->render(self->notifier_->state());
  });
}

// Works in two steps: it checks the form and collects the values at once, then sends them
// asynchronously. Values typed while the save is running are therefore not part of it.
void ProfileSettingsScreen::saveProfile() {
  // The button is disabled in this state, but the method is public and can be called directly.
  if (!filled_) return;
  const QString newPassword = newPassword_->text();
  // An empty new password means no password change, so the confirmation is not examined. The
  // mismatch is tested first: "abc" with "abd" reports the difference, "abc" twice reports the
  // length.
  if (!newPassword.isEmpty()) {
    if (newPassword != confirmPassword_->text()) {
      showErrorMessage(this, passwordsDifferText());
      return;
    }
    if (newPassword.size() < 6) {
      showErrorMessage(this, passwordTooShortText());
      return;
    }
  }
  const ProfileRoleGroups groups = profileRoleGroups(shownUser());
  ProfileUpdate update;
  update.firstName = firstName_->text().trimmed();
  update.lastName = lastName_->text().trimmed();
  update.email = email_->text().trimmed();
  update.phone = phone_->text().trimmed();
  update.city = city_->text().trimmed();
  // Taken from the member, as no field edits it.
  update.country = country_.trimmed();
  // Passwords are passed on exactly as typed, because spaces can belong to them; the other texts
  // are trimmed.
  update.currentPassword = currentPassword_->text();
  update.newPassword = newPassword;
  update.avatarFile = pickedAvatar_;
  update.stampFile = pickedStamp_;
  update.logoFile = pickedLogo_;
  // Role-specific values are set only for a matching role, so the contents of hidden blocks stay
  // out of the update.
  if (groups.doctor) {
    update.biography = bio_->toPlainText().trimmed();
    bool ok = false;
    // "5000" converts to 5000.0 and is set. An empty field fails to convert, ok is false and the
    // fee stays unset instead of becoming zero.
    const double fee = fee_->text().trimmed().toDouble(&ok);
    if (ok) update.consultationFee = fee;
    update.specialization = specialty_;
  }
  if (groups.facilityManager) {
    update.clinicName = organisation_->text().trimmed();
    update.clinicAddress = headerAddress_->toPlainText().trimmed();
    update.primaryColour = brandColour_;
  }
  // A user who is both facility manager and partner sends the same organisation name in both
  // members.
  if (groups.partner) update.partnerName = organisation_->text().trimmed();

  QPointer<ProfileSettingsScreen> self(this);
  // The update moves into the coroutine because saveProfile returns while the save is still
  // running; mutable allows it to be moved on to the notifier.
  launch([self, update = std::move(update)]() mutable -> QCoro::Task<> {
    const bool saved = co_await self->notifier_->updateFullProfile(std::move(update));
    // The page may be gone after the wait, so self is tested before its fields are used. A failed
    // save leaves the passwords in place for another try.
    if (!self || !saved) co_return;
    // Emptied after success so that the next save does not ask for the same password change again.
    self->currentPassword_->clear();
    self->newPassword_->clear();
    self->confirmPassword_->clear();
  });
}

}  // namespace hc
