/*
 * Builds the registration form, keeps its choices and hands a finished request to the notifier.
 * The constructor creates the widgets first and then runs the methods that fill them, since those
 * use the widgets without null checks. Role, specialty and country live in members; selectRole()
 * and setCountry() bring the widgets in line with them, and retranslate() sets the texts again
 * after a language change. submit() checks the fields and starts the registration without waiting,
 * and the outcome returns through onStateChanged(), which shows an error or emits registered().
 */
#include "shell/auth/ui/signup_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/edition_profile.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/texts/sign_in_texts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/auth/signup_roles.h"
#include "shell/auth/ui/sign_in_widgets.h"
#include "shell/widgets/ui/dial_code_picker.h"
#include "shell/widgets/ui/edition_logo.h"
#include "shell/widgets/ui/message_bar.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

using sign_in_ui::appText;
using sign_in_ui::pixelFont;
using sign_in_ui::styledLabel;

// Blanks alone count as empty, matching the trimming in submit(): a name of three spaces fails
// here instead of being sent as an empty text.
QString requiredCheck(const QString& text) {
  return text.trimmed().isEmpty() ? appText(texts::fieldRequired) : QString();
}

}  // namespace

// --- SignupRoleChip ------------------------------------------------------------

SignupRoleChip::SignupRoleChip(QString role, QString icon, QWidget* parent)
    : QAbstractButton(parent), role_(std::move(role)), icon_(std::move(icon)) {
  setObjectName(u"roleCard_"_s + role_);
  setCheckable(true);
  // Exclusivity is handled by SignupScreen::selectRole(), because the chips sit in several group
  // widgets and Qt's auto-exclusion works only among siblings.
  setAutoExclusive(false);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

QSize SignupRoleChip::sizeHint() const {
  // The height adds up top margin, icon, gap, two text lines and bottom margin: 14 + 28 + 6 + 32 +
  // 14 = 94. paintEvent() uses the same 14, 28 and 6, so a change here has to be made there too.
  return {105, 14 + 28 + 6 + 32 + 14};
}

void SignupRoleChip::paintEvent(QPaintEvent*) {
  const ThemeColors& c = currentTheme().colors;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool selected = isChecked();
  // A theme may leave the container or raised colour unset, so an invalid one falls back to the
  // plain primary or surface colour.
  const QColor fill = selected ? (c.primaryContainer.isValid() ? c.primaryContainer : c.primary)
                               : (c.raisedSurface.isValid() ? c.raisedSurface : c.surface);
  // Selection and keyboard focus both give a two-pixel border, told apart by colour; without
  // either the pen is transparent.
  QPen border(selected ? c.primary : (hasFocus() ? c.outline : QColor(Qt::transparent)),
              selected || hasFocus() ? 2 : 0);
  p.setPen(border);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
  const QPixmap icon =
      materialIconPixmap(icon_, selected ? c.primary : c.subdued, 28, devicePixelRatioF());
  p.drawPixmap((width() - 28) / 2, 14, icon);
  QFont f = pixelFont(11, selected);
  p.setFont(f);
  p.setPen(selected ? c.onPrimaryContainer : c.onSurface);
  const QRect textRect(4, 14 + 28 + 6, width() - 8, height() - (14 + 28 + 6) - 10);
  // At most two lines, the second elided.
  QFontMetrics fm(f);
  // QTextLayout finds where the first line breaks, which plain elision could not do. The font must
  // be the one the painter draws with, or the measured break would not fit.
  QTextLayout layout(text(), f);
  layout.beginLayout();
  QStringList lines;
  int start = 0;
  while (lines.size() < 2) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(textRect.width());
    start = line.textStart();
    if (lines.size() == 1) {
      // The second line takes the whole rest of the text, not just what the layout put on it, so
      // that elision can mark anything left over with an ellipsis.
      lines << fm.elidedText(text().mid(start), Qt::ElideRight, textRect.width());
    } else {
      // Trimming drops the blank at the line break, which would push the centred text off the
      // middle.
      lines << text().mid(start, line.textLength()).trimmed();
    }
  }
  layout.endLayout();
  p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, lines.join(u'\n'));
}

// --- SignupScreen --------------------------------------------------------------

SignupScreen::SignupScreen(SignupNotifier& notifier, QWidget* parent)
    : QWidget(parent),
      notifier_(notifier),
      role_(defaultSignupRole(EditionProfile::current().flavor)),
      specialty_(QString::fromUtf16(kDefaultSpecialty)),
      country_(defaultDialCountry()) {
  setObjectName(u"signupScreen"_s);
  // A success left by a screen that closed before it could react would
  // otherwise hide the next one.
  if (notifier_.state().isSuccess) notifier_.reset();

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(captionStrip(this));
  auto* body = new QHBoxLayout();
  body->setSpacing(0);
  outer->addLayout(body, 1);
  buildBrandPanel();
  body->addWidget(brand_, 5);

  auto* area = new QScrollArea(this);
  area->setObjectName(u"formArea"_s);
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  auto* holder = new QWidget();
  // Neither holder nor form has a parent yet. The form is given to the holder below, and the
  // scroll area takes ownership of the holder in setWidget().
  holderRow_ = new QHBoxLayout(holder);
  form_ = buildForm();
  form_->setParent(holder);
  // With stretches of 1, 100 and 1 the form gets nearly the whole width. Once it reaches the
  // maximum set by applyLayout(), the outer stretches share the rest and keep it centred.
  holderRow_->addStretch(1);
  holderRow_->addWidget(form_, 100);
  holderRow_->addStretch(1);
  area->setWidget(holder);
  body->addWidget(area, 7);

  // Starts narrow until the first resize event brings the real width. This and the next two calls
  // need the widgets made by buildBrandPanel() and buildForm().
  applyLayout(false);
  selectRole(role_);
  setCountry(country_);
  followLanguage(this, [this] { retranslate(); });
  // The notifier outlives a single screen and may already be loading, so the button is set from
  // its present state; the connection below reports only later changes.
  submit_->setBusy(notifier_.state().isLoading);
  connect(&notifier_, &SignupNotifier::stateChanged, this,
          [this](const SignupState& state) { onStateChanged(state); });
}

void SignupScreen::buildBrandPanel() {
  brand_ = new BrandPanel(this);
  auto* column = brand_->column();
  // This stretch and the one at the end centre the content vertically while the panel has height
  // to spare.
  column->addStretch(1);
  auto* logo = new EditionLogo(88, brand_);
  logo->setBackgroundColor(QColor(255, 255, 255, 38));
  column->addWidget(logo, 0, Qt::AlignLeading);
  brandTitle_ = new QLabel(brand_);
  brandTitle_->setWordWrap(true);
  brand_->setTitle(brandTitle_, 38);
  setTextColor(brandTitle_, Qt::white);
  brandDescription_ = new QLabel(brand_);
  brandDescription_->setWordWrap(true);
  brandDescription_->setFont(pixelFont(16, false));
  setTextColor(brandDescription_, QColor(255, 255, 255, 217));
  column->addWidget(brandTitle_);
  column->addWidget(brandDescription_);
  column->addSpacing(12);
  // The three labels come back empty and are kept so that retranslate() can fill them.
  brandLines_[0] = brand_->addFeatureLine(u"star"_s);
  brandLines_[1] = brand_->addFeatureLine(u"shield"_s);
  brandLines_[2] = brand_->addFeatureLine(u"sync"_s);
  column->addStretch(1);
}

// Returns a form without a parent, which the caller must place in a widget tree. Visible texts are
// mostly left out here, since retranslate() and selectRole() set them.
QWidget* SignupScreen::buildForm() {
  const EditionProfile& edition = EditionProfile::current();
  auto* form = new QWidget();
  form->setObjectName(u"signupForm"_s);
  auto* column = new QVBoxLayout(form);
  column->setSpacing(14);

  // Header.
  auto* headerRow = new QHBoxLayout();
  back_ = new QToolButton(form);
  back_->setObjectName(u"backButton"_s);
  back_->setAutoRaise(true);
  back_->setIconSize(QSize(24, 24));
  back_->setCursor(Qt::PointingHandCursor);
  wideTitle_ = styledLabel(form, TextRole::headlineSmall);
  headerRow->addWidget(back_);
  headerRow->addWidget(wideTitle_, 1);
  column->addLayout(headerRow);
  connect(back_, &QToolButton::clicked, this, [this] { Q_EMIT backRequested(); });

  narrowHeader_ = new QWidget(form);
  auto* narrowColumn = new QVBoxLayout(narrowHeader_);
  narrowColumn->setContentsMargins(0, 0, 0, 0);
  auto* logo = new EditionLogo(64, narrowHeader_);
  QColor logoBack = QColor::fromRgb(edition.primaryColor);
  logoBack.setAlphaF(0.10);
  logo->setBackgroundColor(logoBack);
  narrowTitle_ = styledLabel(narrowHeader_, TextRole::headlineSmall);
  narrowTitle_->setAlignment(Qt::AlignHCenter);
  narrowSubtitle_ = styledLabel(narrowHeader_, TextRole::bodyMedium, ColorRole::subdued);
  narrowSubtitle_->setAlignment(Qt::AlignHCenter);
  narrowColumn->addWidget(logo, 0, Qt::AlignHCenter);
  narrowColumn->addWidget(narrowTitle_);
  narrowColumn->addWidget(narrowSubtitle_);
  column->addWidget(narrowHeader_);

  // 1. Roles.
  registeringAs_ = styledLabel(form, TextRole::titleMedium);
  column->addWidget(registeringAs_);
  const QStringList offered = signupRolesForEdition(edition.flavor);
  for (const SignupRoleCard& card : signupRoleCards()) {
    if (!offered.contains(card.role)) continue;
    // A group's header and container are made when its first offered role turns up, so a group
    // with no role in this edition leaves no empty heading. Groups appear in the order of the card
    // list.
    if (!groups_.count(card.group)) {
      auto* header = styledLabel(form, TextRole::labelLarge, ColorRole::subdued);
      header->setObjectName(u"roleGroup%1Header"_s.arg(card.group));
      groupHeaders_[card.group] = header;
      auto* group = new QWidget(form);
      group->setObjectName(u"roleGroup%1"_s.arg(card.group));
      // Constructing the layout with the group as parent installs it there, so the group owns it
      // and layout() finds it again below.
      new FlowLayout(group, 10);
      groups_[card.group] = group;
      column->addWidget(header);
      column->addWidget(group);
    }
    auto* chip = new SignupRoleChip(card.role, card.icon, groups_[card.group]);
    groups_[card.group]->layout()->addWidget(chip);
    chips_[card.role] = chip;
    // The role is captured by value because `card` is the loop's reference. A click on the
    // selected chip first unchecks it, and selectRole() checks it again, so one role stays chosen.
    connect(chip, &QAbstractButton::clicked, this, [this, role = card.role] { selectRole(role); });
  }

  // 2. Workspace.
  workspace_ = new QWidget(form);
  workspace_->setObjectName(u"workspaceSection"_s);
  auto* workspaceColumn = new QVBoxLayout(workspace_);
  workspaceColumn->setContentsMargins(0, 6, 0, 0);
  workspaceColumn->setSpacing(12);
  workspaceTitle_ = styledLabel(workspace_, TextRole::titleMedium);
  organisation_ = new FormField(u"organisation"_s, u"business"_s, workspace_);
  organisation_->setCheck(requiredCheck);
  specialtyRow_ = new QWidget(workspace_);
  auto* specialtyColumn = new QVBoxLayout(specialtyRow_);
  specialtyColumn->setContentsMargins(0, 0, 0, 0);
  specialtyLabel_ = styledLabel(specialtyRow_, TextRole::labelLarge, ColorRole::subdued);
  specialtyBox_ = new QComboBox(specialtyRow_);
  specialtyBox_->setObjectName(u"specialtyBox"_s);
  specialtyBox_->setMinimumHeight(48);
  specialtyBox_->setMaxVisibleItems(12);
  for (const MedicalSpecialty& s : medicalSpecialties()) specialtyBox_->addItem(s.label, s.key);
  specialtyBox_->setCurrentIndex(specialtyBox_->findData(specialty_));
  specialtyLabel_->setBuddy(specialtyBox_);
  // `activated` fires on a user's choice but not on setCurrentIndex(), so the preselection above
  // does not pass through here. The stored value is the item's key, not its label.
  connect(specialtyBox_, &QComboBox::activated, this,
          [this](int index) { specialty_ = specialtyBox_->itemData(index).toString(); });
  specialtyColumn->addWidget(specialtyLabel_);
  specialtyColumn->addWidget(specialtyBox_);
  workspaceColumn->addWidget(workspaceTitle_);
  workspaceColumn->addWidget(organisation_);
  workspaceColumn->addWidget(specialtyRow_);
  column->addWidget(workspace_);

  // Personal identity.
  identityTitle_ = styledLabel(form, TextRole::titleMedium);
  identityTitle_->setObjectName(u"identityTitle"_s);
  column->addWidget(identityTitle_);
  auto* names = new QHBoxLayout();
  names->setSpacing(12);
  firstName_ = new FormField(u"firstName"_s, u"person"_s, form);
  lastName_ = new FormField(u"lastName"_s, u"person_outline"_s, form);
  firstName_->setCheck(requiredCheck);
  lastName_->setCheck(requiredCheck);
  names->addWidget(firstName_, 1, Qt::AlignTop);
  names->addWidget(lastName_, 1, Qt::AlignTop);
  column->addLayout(names);
  email_ = new FormField(u"email"_s, u"email"_s, form);
  // No check is set on this field because the email is optional; the input hint merely suits
  // on-screen keyboards.
  email_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  column->addWidget(email_);

  auto* phoneRow = new QHBoxLayout();
  phoneRow->setSpacing(10);
  auto* dial = new QPushButton(form);
  dial->setObjectName(u"dialCodeButton"_s);
  dial->setFixedSize(110, 55);
  // Fixed to left to right so that flag, dial code and arrow keep their order in a right-to-left
  // language.
  dial->setLayoutDirection(Qt::LeftToRight);
  dial->setCursor(Qt::PointingHandCursor);
  dialButton_ = dial;
  connect(dial, &QPushButton::clicked, this, [this] {
    // The picker may answer after this screen has been destroyed; the guarded pointer is null then
    // and the choice is dropped.
    QPointer<SignupScreen> self(this);
    DialCodePicker::open(this, DialCodeVariant::full, [self](const DialCountry& country) {
      if (self) self->setCountry(country);
    });
  });
  phone_ = new FormField(u"phone"_s, u"phone"_s, form);
  phone_->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  phone_->setCheck(requiredCheck);
  auto* dialColumn = new QVBoxLayout();
  // Pushes the button down by the height of the phone field's label plus the 4-pixel spacing
  // inside FormField, so that it lines up with the edit and not with the label.
  dialColumn->addSpacing(phone_->label()->sizeHint().height() + 4);
  dialColumn->addWidget(dial);
  dialColumn->addStretch();
  phoneRow->addLayout(dialColumn);
  phoneRow->addWidget(phone_, 1);
  column->addLayout(phoneRow);

  password_ = new FormField(u"signupPassword"_s, u"lock"_s, form);
  password_->setCheck([](const QString& text) {
    // The length is taken untrimmed, so blanks count: five characters fail and six pass.
    return text.size() < 6 ? appText(texts::passwordTooShort) : QString();
  });
  // Has no check of its own; submit() compares it with the password once the other fields pass.
  confirm_ = new FormField(u"confirmPassword"_s, u"lock_reset"_s, form);
  passwordToggle_ = password_->edit()->addAction(QIcon(), QLineEdit::TrailingPosition);
  passwordToggle_->setObjectName(u"passwordVisibilityToggle"_s);
  confirmToggle_ = confirm_->edit()->addAction(QIcon(), QLineEdit::TrailingPosition);
  confirmToggle_->setObjectName(u"confirmVisibilityToggle"_s);
  connect(passwordToggle_, &QAction::triggered, this, [this] { togglePasswordsShown(); });
  connect(confirmToggle_, &QAction::triggered, this, [this] { togglePasswordsShown(); });
  column->addWidget(password_);
  column->addWidget(confirm_);
  // Gives both toggles their icon and both edits their echo mode, so it has to come after the two
  // actions exist.
  updatePasswordToggles();

  submit_ = new BusyButton(u"submitButton"_s, 54, form);
  submit_->setFillColor(QColor::fromRgb(edition.primaryColor));
  column->addSpacing(6);
  column->addWidget(submit_);
  connect(submit_, &QPushButton::clicked, this, [this] { submit(); });

  auto* signInRow = new QHBoxLayout();
  signInRow->addStretch();
  haveAccount_ = styledLabel(form, TextRole::bodyMedium, ColorRole::subdued);
  haveAccount_->setWordWrap(false);
  signInLink_ = new LinkLabel(u"signInLink"_s, form);
  signInLink_->setColor(QColor::fromRgb(edition.accentColor), true);
  signInRow->addWidget(haveAccount_);
  signInRow->addWidget(signInLink_);
  signInRow->addStretch();
  column->addLayout(signInRow);
  column->addStretch(1);
  connect(signInLink_, &QPushButton::clicked, this, [this] { Q_EMIT signInRequested(); });

  // Enter in any text field submits.
  for (FormField* f : {organisation_, firstName_, lastName_, email_, phone_, password_, confirm_}) {
    connect(f->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
  }
  return form;
}

// Does nothing while the mode stays the same, so resizing within one mode costs little.
// layoutApplied_ lets the very first call through even when wide_ already holds the same value.
void SignupScreen::applyLayout(bool wide) {
  if (layoutApplied_ && wide == wide_) return;
  layoutApplied_ = true;
  wide_ = wide;
  brand_->setVisible(wide);
  wideTitle_->setVisible(wide);
  narrowHeader_->setVisible(!wide);
  if (wide) {
    holderRow_->setContentsMargins(40, 40, 40, 40);
    form_->setMaximumWidth(650);
  } else {
    holderRow_->setContentsMargins(24, 12, 24, 12);
    // QWIDGETSIZE_MAX is Qt's value for no limit and undoes the 650-pixel cap of the wide mode.
    form_->setMaximumWidth(QWIDGETSIZE_MAX);
  }
}

void SignupScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The width limit is inclusive: a screen exactly kWideLayoutWidth wide already shows the brand
  // panel.
  applyLayout(event->size().width() >= kWideLayoutWidth);
}

// Walks the card list and not chips_, so the roles come in the order in which the form was built.
QStringList SignupScreen::shownRoles() const {
  QStringList roles;
  for (const SignupRoleCard& card : signupRoleCards()) {
    if (chips_.count(card.role)) roles << card.role;
  }
  return roles;
}

void SignupScreen::retranslate() {
  const EditionProfile& edition = EditionProfile::current();
  const QString code = currentLanguageCode();
  const bool ar = code == u"ar";
  brandTitle_->setText(ar ? edition.titleAr : edition.titleEn);
  const QString description = ar ? edition.descriptionAr : edition.descriptionEn;
  brandDescription_->setText(description);
  // The first feature line repeats the edition's description shown under the title.
  brandLines_[0]->setText(description);
  brandLines_[1]->setText(Bilingual{u"حماية بيانات مشفرة بالكامل ومعتمدة وفق المعايير السريرية"_s,
                                    u"End-to-End Encrypted Records and Compliance"_s}
                              .pick(code));
  brandLines_[2]->setText(Bilingual{u"مزامنة فورية ودعم كامل للعمل بدون إنترنت"_s,
                                    u"Instant Cloud Sync with Full Offline-First Continuity"_s}
                              .pick(code));
  // The icon is chosen by direction so that the arrow points to the leading edge: right in a
  // right-to-left layout, left otherwise.
  back_->setIcon(
      materialIcon(layoutDirection() == Qt::RightToLeft ? u"arrow_forward" : u"arrow_back",
                   currentTheme().colors.onSurface));
  wideTitle_->setText(appText(texts::joinNetwork));
  narrowTitle_->setText(appText(texts::joinNetwork));
  narrowSubtitle_->setText(ar ? editionTitleLine() : edition.nameEn);
  registeringAs_->setText(appText(texts::registeringAs));
  const bool hospital = isHospitalEdition();
  for (auto& [group, header] : groupHeaders_) {
    header->setText(signupGroupHeader(group, hospital).pick(code));
  }
  for (const SignupRoleCard& card : signupRoleCards()) {
    // The card list also holds roles this edition does not offer. The count test skips them, as
    // indexing chips_ directly would add a null entry.
    if (chips_.count(card.role)) chips_[card.role]->setText(card.label.pick(code));
  }
  workspaceTitle_->setText(appText(texts::workspaceConfiguration));
  specialtyLabel_->setText(appText(texts::specialization));
  firstName_->setLabel(appText(texts::firstName));
  lastName_->setLabel(appText(texts::lastName));
  email_->setLabel(appText(texts::optionalEmail));
  email_->setHelper(appText(texts::emailHelper));
  phone_->setLabel(appText(texts::mobilePhone));
  phone_->setHelper(appText(texts::phoneIsLogin), true);
  password_->setLabel(appText(texts::signupPassword));
  confirm_->setLabel(appText(texts::confirmPassword));
  submit_->setLabel(appText(texts::registerAndStart));
  haveAccount_->setText(appText(texts::haveAccount));
  signInLink_->setText(appText(texts::signInLink));
  // The organisation label and the identity heading depend on role and language together, so they
  // are composed in selectRole() and renewed by choosing the same role again.
  selectRole(role_);
  // Shown check messages follow the language too.
  for (FormField* f : {organisation_, firstName_, lastName_, phone_, password_}) {
    // isVisibleTo() asks whether the message was switched on within its field, even if the screen
    // itself is not showing. validate() judges the present text, so a message disappears here if
    // the field has been corrected meanwhile.
    if (f->errorLabel()->isVisibleTo(f)) f->validate();
  }
}

// Safe to repeat with the current role, as the constructor and retranslate() do. It leaves typed
// texts and the chosen specialty alone, so they are still there when the user switches back.
void SignupScreen::selectRole(const QString& role) {
  role_ = role;
  for (auto& [code, chip] : chips_) chip->setChecked(code == role);
  const bool workspace = needsWorkspaceDetails(role);
  workspace_->setVisible(workspace);
  organisation_->setLabel(organisationNameLabel(role).pick(currentLanguageCode()));
  // Drops the message together with the section, or an old error would be waiting when a role with
  // a workspace is picked again.
  if (!workspace) organisation_->clearError();
  specialtyRow_->setVisible(role == u"SURGEON");
  // Roles are step 1. With the workspace section shown as step 2 the identity heading becomes 3;
  // without it the number closes up to 2.
  identityTitle_->setText((workspace ? u"3"_s : u"2"_s) + appText(texts::personalIdentity));
}

void SignupScreen::setCountry(const DialCountry& country) {
  country_ = country;
  dialButton_->setText(country.flag + u' ' + country.code + u" ▾"_s);
  // The spoken name uses the country's name in place of the flag and the arrow, which a screen
  // reader cannot render usefully.
  dialButton_->setAccessibleName(country.name + u' ' + country.code);
}

void SignupScreen::togglePasswordsShown() {
  passwordsObscured_ = !passwordsObscured_;
  updatePasswordToggles();
}

// One flag drives both edits and both icons, so password and confirmation are always shown or
// hidden together, whichever toggle was pressed.
void SignupScreen::updatePasswordToggles() {
  const QLineEdit::EchoMode mode = passwordsObscured_ ? QLineEdit::Password : QLineEdit::Normal;
  password_->edit()->setEchoMode(mode);
  confirm_->edit()->setEchoMode(mode);
  const QIcon icon = materialIcon(passwordsObscured_ ? u"visibility_off" : u"visibility",
                                  currentTheme().colors.subdued);
  passwordToggle_->setIcon(icon);
  confirmToggle_->setIcon(icon);
}

void SignupScreen::submit() {
  // A busy button takes no clicks, but Enter in a text field still arrives here, so this test is
  // what stops a second registration.
  if (notifier_.state().isLoading) return;
  const bool workspace = needsWorkspaceDetails(role_);
  bool ok = true;
  FormField* firstInvalid = nullptr;
  // Runs every field without stopping at the first failure, so all messages appear at once. The
  // order of the calls below decides which field gets the focus.
  auto check = [&](FormField* f) {
    if (!f->validate()) {
      ok = false;
      if (!firstInvalid) firstInvalid = f;
    }
  };
  // A hidden organisation field is left out, since the user could not see or correct its error.
  if (workspace) check(organisation_);
  check(firstName_);
  check(lastName_);
  check(phone_);
  check(password_);
  if (!ok) {
    firstInvalid->edit()->setFocus();
    return;
  }
  // Compared exactly, without trimming, and only after the field checks have passed. The mismatch
  // is shown in the message bar because it belongs to two fields.
  if (password_->edit()->text() != confirm_->edit()->text()) {
    showMessage(this, AppMessage{appText(texts::passwordsDiffer), currentTheme().colors.error});
    return;
  }
  RegistrationRequest request{
      .email = email_->edit()->text().trimmed(),
      .firstName = firstName_->edit()->text().trimmed(),
      .lastName = lastName_->edit()->text().trimmed(),
      .organizationName =
          workspace ? std::optional(organisation_->edit()->text().trimmed()) : std::nullopt,
      .password = password_->edit()->text(),
      .phoneCode = country_.code,
      .phone = phone_->edit()->text().trimmed(),
      .role = role_,
      .specialization = role_ == u"SURGEON" ? std::optional(specialty_) : std::nullopt,
  };
  // Nothing is awaited here; progress and result come back through stateChanged.
  fireAndForget(notifier_.registerAccount(std::move(request)));
}

void SignupScreen::onStateChanged(const SignupState& state) {
  submit_->setBusy(state.isLoading);
  // The new state is stored before anything else runs, so if reset() below reports a change at
  // once, the nested call already compares against it.
  const std::optional<SignupState> previous = std::exchange(previous_, state);
  // A message is shown when it first appears or changes, not again for a following state that
  // still carries it. If a state without a message comes between, the same error is shown anew.
  if (state.errorMessage && (!previous || previous->errorMessage != state.errorMessage)) {
    showMessage(this, AppMessage{*state.errorMessage, currentTheme().colors.error});
  }
  if (state.isSuccess && (!previous || !previous->isSuccess)) {
    // Reset comes first so that the success does not remain in the notifier for the next screen.
    // The signal is last because its receiver may navigate away and close this one.
    notifier_.reset();
    Q_EMIT registered();
  }
}

}  // namespace hc
