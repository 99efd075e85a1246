/*
 * Builds the sign-in page and its two popups: a sheet that asks support for a password reset and a
 * dialog that finishes a Google sign-up. Clicks and Enter start tasks on the AuthNotifier without
 * waiting for them; the page reacts in onStateChanged(), which sets the busy look, shows a new
 * error or opens the dialog. The build methods create the page's widgets without their translated
 * texts, and retranslate() fills these in, so it may run only after both build methods. The popups
 * pick their texts once, when they are built. applyLayout() switches between the wide and the
 * narrow arrangement as the width changes.
 */
#include "shell/auth/ui/login_screen.h"

#include "core/app_settings.h"
#include "core/async.h"
#include "core/bilingual.h"
#include "core/edition_profile.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/texts/sign_in_texts.h"
#include "core/session_manager.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/language_switch.h"
#include "shell/auth/auth_notifier.h"
#include "shell/auth/ui/sign_in_widgets.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/edition_logo.h"
#include "shell/widgets/ui/message_bar.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Picks by the language current at the call, so the result does not follow a later switch.
// retranslate() therefore calls it again, while the sheet and the dialog keep the language they
// were opened in.
QString byCode(const char16_t* ar, const char16_t* en) {
  return Bilingual{QString::fromUtf16(ar), QString::fromUtf16(en)}.pick(currentLanguageCode());
}

using sign_in_ui::appText;
using sign_in_ui::pixelFont;
using sign_in_ui::styledLabel;

// The recovery sheet: a phone or username field and the button that asks
// support through the messaging service.
class RecoverySheet : public QWidget {
 public:
  // `screen` shows the message when the request cannot be sent.
  RecoverySheet(const QString& loginName, QWidget* screen) : screen_(screen) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 12, 24, 24);
    column->setSpacing(12);
    auto* handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(u"background: #BDBDBD; border-radius: 2px;"_s);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto* title = styledLabel(this, TextRole::titleLarge);
    title->setText(byCode(u"استعادة كلمة المرور والحساب", u"Account & Password Recovery"));
    auto* text = styledLabel(this, TextRole::bodyMedium, ColorRole::subdued);
    text->setText(
        byCode(u"أدخل رقم الهاتف المسجل أو اسم المستخدم لطلب رمز إعادة تعيين كلمة المرور.",
               u"Enter your registered phone number or username to dispatch a reset key."));
    field_ = new FormField(u"recovery"_s, u"phone"_s, this);
    field_->setLabel(byCode(u"رقم الهاتف المسجل / اسم المستخدم", u"Registered Phone / Username"));
    // A phone number reads from left to right on the Arabic page too; otherwise a leading "+"
    // could be drawn at the wrong end.
    field_->edit()->setLayoutDirection(Qt::LeftToRight);
    field_->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Starts from what the user already typed on the page, so a login name need not be entered
    // twice.
    field_->edit()->setText(loginName.trimmed());
    auto* button = new QPushButton(this);
    button->setObjectName(u"recoveryButton"_s);
    button->setMinimumHeight(50);
    button->setIcon(materialIcon(u"chat", Qt::white));
    button->setText(byCode(u"طلب رمز الاستعادة عبر الواتساب", u"Request Reset via WhatsApp"));
    button->setStyleSheet(
        u"QPushButton { background: #16C60C; color: white; border-radius: 12px; "
        u"font-weight: 700; } QPushButton:focus { border: 2px solid #0B6B06; }"_s);
    column->addWidget(title);
    column->addWidget(text);
    column->addWidget(field_);
    column->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this] { request(); });
    connect(field_->edit(), &QLineEdit::returnPressed, this, [this] { request(); });
  }

 private:
  // Everything needed later is copied into locals before the sheet is dismissed, and no member is
  // used after that, so it does not matter how soon the sheet is deleted.
  void request() {
    const QString text = field_->edit()->text().trimmed();
    // Blank input sends nothing and leaves the sheet open for another try.
    if (text.isEmpty()) return;
    const QString message =
        byCode(u"مرحباً بعناية العملاء، أرغب في استعادة كلمة المرور لحسابي المسجل برقم/اسم: ",
               u"Hello Support, I need assistance resetting the password for my account "
               u"registered with: ") +
        text;
    const QString phone = appSettings().supportPhone.trimmed();
    const QPointer<QWidget> screen = screen_;
    BottomSheet::dismissOf(this);
    // The sheet is already dismissed here, so the message goes to the page behind it.
    if (phone.isEmpty()) {
      if (screen)
        showErrorMessage(screen, LoginScreen::noSupportPhoneText().pick(currentLanguageCode()));
      return;
    }
    // The task can outlast both the sheet and the page. It holds copies of the texts and a
    // QPointer, which is null once the page is destroyed; hence the check of `screen` after the
    // await.
    launch([screen, phone, message]() -> QCoro::Task<> {
      const bool opened = co_await openWhatsAppChat(phone, message);
      if (!opened && screen)
        showErrorMessage(screen, LoginScreen::couldNotOpenChatText().pick(currentLanguageCode()));
    });
  }

  FormField* field_;
  QPointer<QWidget> screen_;
};

// The dialog that finishes a Google sign-up: account type and phone.
class CompletionDialog : public QDialog {
 public:
  // Keeps a reference to `auth`, which must outlive the dialog and also the tasks that reject()
  // and complete() start on it.
  CompletionDialog(AuthNotifier& auth, QWidget* parent) : QDialog(parent), auth_(auth) {
    setObjectName(u"completionDialog"_s);
    setModal(true);
    setWindowTitle(byCode(u"إكمال بيانات التسجيل", u"Complete Registration"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    auto* title = styledLabel(this, TextRole::titleLarge);
    title->setText(windowTitle());
    auto* text = styledLabel(this, TextRole::bodyMedium, ColorRole::subdued);
    text->setText(
        byCode(u"تم التحقق من حساب Google بنجاح. يرجى إدخال رقم هاتفك وتحديد صفتك "
               u"لاستكمال إنشاء الحساب.",
               u"Google Account verified. Please enter your phone number and role to "
               u"complete registration."));
    auto* roleLabel = styledLabel(this, TextRole::labelLarge, ColorRole::subdued);
    roleLabel->setText(byCode(u"نوع الحساب", u"Account Type"));
    role_ = new QComboBox(this);
    role_->setObjectName(u"completionRole"_s);
    role_->addItem(byCode(u"مريض / مستخدم", u"Patient"), u"PATIENT"_s);
    role_->addItem(byCode(u"طبيب / عيادة مستقلة", u"Doctor / Clinic"), u"SURGEON"_s);
    role_->addItem(byCode(u"إدارة مستشفى / مجمع", u"Hospital Admin"), u"HOSPITAL_ADMIN"_s);
    // Looks the role up by its data, not its shown text, so the preselection works in both
    // languages: index 2 (HOSPITAL_ADMIN) in a hospital edition, index 1 (SURGEON) in the others.
    role_->setCurrentIndex(
        role_->findData(isHospitalEdition() ? u"HOSPITAL_ADMIN"_s : u"SURGEON"_s));
    roleLabel->setBuddy(role_);
    auto* phoneLabel = styledLabel(this, TextRole::labelLarge, ColorRole::subdued);
    phoneLabel->setText(byCode(u"رقم الهاتف", u"Phone Number"));
    auto* phoneRow = new QWidget(this);
    // Keeps the prefix to the left of the number in Arabic too. The prefix is a label of its own,
    // so complete() reads only what was typed: " 777123456 " is handed on as "777123456".
    phoneRow->setLayoutDirection(Qt::LeftToRight);
    auto* phoneLayout = new QHBoxLayout(phoneRow);
    phoneLayout->setContentsMargins(0, 0, 0, 0);
    auto* prefix = new QLabel(u"+967 "_s, phoneRow);
    phone_ = new QLineEdit(phoneRow);
    phone_->setObjectName(u"completionPhone"_s);
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phoneLayout->addWidget(prefix);
    phoneLayout->addWidget(phone_, 1);
    phoneLabel->setBuddy(phone_);
    auto* buttons = new QHBoxLayout();
    auto* cancel = new QPushButton(byCode(u"إلغاء", u"Cancel"), this);
    cancel->setObjectName(u"completionCancel"_s);
    // Buttons in a dialog are auto-default unless told otherwise, and Cancel would then become the
    // default button while it has the focus. This way Enter stays with the submit button.
    cancel->setAutoDefault(false);
    auto* submit = new QPushButton(byCode(u"إنشاء الحساب", u"Complete Sign Up"), this);
    submit->setObjectName(u"completionSubmit"_s);
    submit->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(submit);
    column->addWidget(title);
    column->addWidget(text);
    column->addWidget(roleLabel);
    column->addWidget(role_);
    column->addWidget(phoneLabel);
    column->addWidget(phoneRow);
    column->addLayout(buttons);
    setMinimumWidth(420);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(submit, &QPushButton::clicked, this, [this] { complete(); });
  }

  // Escape and the window's close button cancel like "Cancel": the Google
  // session is dropped.
  void reject() override {
    // `done_` lets the dialog end only once: a second Escape, or one that arrives between
    // complete() and the deferred deletion, must not log the user out.
    if (done_) return;
    done_ = true;
    QDialog::reject();
    // Deletion waits for the event loop, because this method may be running inside a signal of one
    // of the dialog's own buttons.
    deleteLater();
    // The task captures the notifier's address and not `this`, since the dialog may be deleted
    // while logout() is still waiting.
    AuthNotifier* auth = &auth_;
    launch([auth]() -> QCoro::Task<> {
      try {
        co_await auth->logout();
      } catch (...) {
        // The state returns to signed out through the session event either
        // way; a failed Google sign-out changes nothing the user can act on.
      }
    });
  }

 private:
  // An empty number keeps the dialog open. Otherwise the dialog closes at once and does not wait
  // for the registration to end.
  void complete() {
    const QString phone = phone_->text().trimmed();
    if (phone.isEmpty()) {
      showErrorMessage(this, u"Phone number is required."_s);
      return;
    }
    // The role is the item's data, such as "SURGEON", and so does not depend on the language
    // shown.
    const QString role = role_->currentData().toString();
    // Set before closing, so that a late reject() returns early and does not drop the Google
    // session the registration still needs.
    done_ = true;
    accept();
    deleteLater();
    fireAndForget(auth_.completeGoogleRegistration(phone, role));
  }

  AuthNotifier& auth_;
  QComboBox* role_;
  QLineEdit* phone_;
  bool done_ = false;
};

}  // namespace

// The order matters: both build methods must come before applyLayout(), retranslate() and
// render(), which use the widgets without checking them for null.
LoginScreen::LoginScreen(AuthNotifier& auth, QWidget* parent) : QWidget(parent), auth_(auth) {
  setObjectName(u"loginScreen"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(captionStrip(this));
  auto* body = new QHBoxLayout();
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  outer->addLayout(body, 1);

  buildBrandPanel();
  // The stretch factors 5 and 7 share the width while the panel is visible: 1200 pixels give about
  // 500 to the panel and 700 to the form area. When the panel is hidden, the form area takes the
  // whole row.
  body->addWidget(brand_, 5);

  formArea_ = new QScrollArea(this);
  formArea_->setObjectName(u"formArea"_s);
  formArea_->setWidgetResizable(true);
  formArea_->setFrameShape(QFrame::NoFrame);
  formHolder_ = new QWidget();
  holderRow_ = new QHBoxLayout(formHolder_);
  form_ = new QWidget(formHolder_);
  form_->setObjectName(u"loginForm"_s);
  // The stretches of 1 : 100 : 1 give the form nearly all the width until it reaches its maximum,
  // and then centre it. In a 700 pixel area with 40 pixel margins 620 remain; the form stops at
  // 550 and about 35 are left on each side.
  holderRow_->addStretch(1);
  holderRow_->addWidget(form_, 100);
  holderRow_->addStretch(1);
  buildForm(form_);
  formArea_->setWidget(formHolder_);
  body->addWidget(formArea_, 7);

  // Starts narrow, since the real width is not known yet; resizeEvent() corrects this once the
  // page gets its size.
  applyLayout(false);
  followLanguage(this, [this] { retranslate(); });
  // instance() is asked for only when the manager is initialized; without one the page still works
  // and the notice stays hidden.
  if (SessionManager::isInitialized()) {
    connect(&SessionManager::instance(), &SessionManager::sessionEvent, this,
            &LoginScreen::showSessionEnd);
  }
  // Takes over just the busy look of the present state. Messages and the completion dialog answer
  // to changes and belong to onStateChanged().
  render(auth_.state());
  connect(&auth_, &AuthNotifier::stateChanged, this,
          [this](const AuthState& state) { onStateChanged(state); });
}

// Creates the panel's labels and icons; the texts come from retranslate(), which relies on the
// same order of the three feature lines.
void LoginScreen::buildBrandPanel() {
  brand_ = new BrandPanel(this);
  auto* column = brand_->column();
  column->addStretch(1);
  auto* top = new QHBoxLayout();
  auto* logo = new EditionLogo(80, brand_);
  // White at 38 of 255, about 15 percent, so the panel shows through behind the logo.
  logo->setBackgroundColor(QColor(255, 255, 255, 38));
  logo->setBorderRadius(20);
  top->addWidget(logo);
  top->addStretch();
  auto* brandSwitch = new LanguageSwitch(brand_);
  brandSwitch->setObjectName(u"brandLanguageSwitch"_s);
  brandSwitch->setTextColor(QColor(Qt::white));
  top->addWidget(brandSwitch, 0, Qt::AlignTop);
  column->addLayout(top);
  brandTitle_ = new QLabel(brand_);
  brandTitle_->setObjectName(u"brandTitle"_s);
  brandTitle_->setWordWrap(true);
  brand_->setTitle(brandTitle_, 36);
  setTextColor(brandTitle_, Qt::white);
  brandTagline_ = new QLabel(brand_);
  brandTagline_->setWordWrap(true);
  brandTagline_->setFont(pixelFont(15, false));
  setTextColor(brandTagline_, QColor(255, 255, 255, 217));
  column->addWidget(brandTitle_);
  column->addWidget(brandTagline_);
  column->addSpacing(12);
  brandFeatures_[0] = brand_->addFeatureLine(u"verified_user"_s);
  brandFeatures_[1] = brand_->addFeatureLine(u"sync"_s);
  // This choice of icon must match the third text in retranslate(), which makes the same test of
  // the edition.
  brandFeatures_[2] = brand_->addFeatureLine(isHospitalEdition() ? u"hotel"_s : u"receipt"_s);
  column->addStretch(1);
}

// Lays the form out from top to bottom and connects its controls. The theme and edition colours
// used here are read once, when the form is built.
void LoginScreen::buildForm(QWidget* form) {
  const Theme& theme = currentTheme();
  const EditionProfile& edition = EditionProfile::current();
  auto* column = new QVBoxLayout(form);
  column->setSpacing(14);

  auto* switchRow = new QHBoxLayout();
  switchRow->addStretch();
  formSwitch_ = new LanguageSwitch(form);
  formSwitch_->setObjectName(u"languageSwitch"_s);
  // On the page's light background the switch's own English colour (white)
  // would not show.
  formSwitch_->setTextColor(theme.colors.primary);
  switchRow->addWidget(formSwitch_);
  column->addLayout(switchRow);

  formLogo_ = new EditionLogo(72, form);
  QColor logoBack = QColor::fromRgb(edition.primaryColor);
  logoBack.setAlphaF(0.10);
  formLogo_->setBackgroundColor(logoBack);
  formLogo_->setBorderRadius(18);
  column->addWidget(formLogo_, 0, Qt::AlignHCenter);

  editionName_ = styledLabel(form, TextRole::headlineSmall);
  editionName_->setObjectName(u"editionName"_s);
  QFont nameFont = editionName_->font();
  nameFont.setBold(true);
  editionName_->setFont(nameFont);
  subtitle_ = styledLabel(form, TextRole::bodyMedium, ColorRole::subdued);
  subtitle_->setObjectName(u"loginSubtitle"_s);
  column->addWidget(editionName_);
  column->addWidget(subtitle_);
  column->addSpacing(10);

  sessionEnded_ = new QLabel(form);
  sessionEnded_->setObjectName(u"sessionEndedNotice"_s);
  sessionEnded_->setWordWrap(true);
  sessionEnded_->setAttribute(Qt::WA_StyledBackground);
  // "%2" stands for one colour in two places, the text and the border; "%1" is a faint orange
  // behind them.
  sessionEnded_->setStyleSheet(
      u"QLabel { background: %1; color: %2; border: 1px solid %2; border-radius: 10px;"
      u" padding: 10px 12px; font-weight: 600; }"_s.arg(styleSheetRgba(QColor(0xEF6C00), 0.10),
                                                        styleSheetColor(QColor(0xE65100))));
  // Stays hidden until showSessionEnd() finds that the server ended the session.
  sessionEnded_->hide();
  column->addWidget(sessionEnded_);

  loginName_ = new FormField(u"loginName"_s, u"person"_s, form);
  loginName_->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  // An empty result means the text passes. The message is looked up at each check, so validating
  // again after a language change gives it in the new language.
  loginName_->setCheck([](const QString& text) {
    return text.trimmed().isEmpty() ? appText(texts::identifierRequired) : QString();
  });
  password_ = new FormField(u"password"_s, u"lock"_s, form);
  password_->edit()->setEchoMode(QLineEdit::Password);
  // Trims only for the test: a password of nothing but spaces is refused, while " ab " passes and
  // submit() sends it with its spaces.
  password_->setCheck([](const QString& text) {
    return text.trimmed().isEmpty() ? appText(texts::passwordRequired) : QString();
  });
  // Created without an icon, which updatePasswordToggle() sets to fit the current echo mode.
  passwordToggle_ = password_->edit()->addAction(QIcon(), QLineEdit::TrailingPosition);
  passwordToggle_->setObjectName(u"passwordVisibilityToggle"_s);
  connect(passwordToggle_, &QAction::triggered, this, [this] { togglePasswordShown(); });
  column->addWidget(loginName_);
  column->addWidget(password_);

  auto* forgotRow = new QHBoxLayout();
  forgotRow->addStretch();
  auto* forgot = new LinkLabel(u"forgotPasswordButton"_s, form);
  forgot->setColor(theme.colors.primary, false);
  forgotButton_ = forgot;
  forgotRow->addWidget(forgot);
  column->addLayout(forgotRow);
  connect(forgot, &QPushButton::clicked, this, [this] { openRecoverySheet(); });

  signInButton_ = new BusyButton(u"signInButton"_s, 54, form);
  signInButton_->setFillColor(QColor::fromRgb(edition.primaryColor));
  column->addWidget(signInButton_);
  connect(signInButton_, &QPushButton::clicked, this, [this] { submit(); });

  auto* divider = new QHBoxLayout();
  // Makes a new line at each call, because the divider needs two and a widget can stand in a
  // layout only once.
  auto line = [form] {
    auto* l = new QFrame(form);
    l->setFrameShape(QFrame::HLine);
    l->setStyleSheet(u"color: %1;"_s.arg(currentTheme().colors.faintOutline.name()));
    return l;
  };
  orLabel_ = styledLabel(form, TextRole::labelMedium, ColorRole::subdued);
  orLabel_->setWordWrap(false);
  divider->addWidget(line(), 1);
  divider->addWidget(orLabel_);
  divider->addWidget(line(), 1);
  column->addLayout(divider);

  auto* google = new QPushButton(form);
  google->setObjectName(u"googleButton"_s);
  google->setFixedHeight(52);
  google->setCursor(Qt::PointingHandCursor);
  google->setIcon(materialIcon(U'G', theme.colors.primary));
  google->setStyleSheet(
      u"QPushButton { background: transparent; color: %1; border: 1px solid %2; "
      u"border-radius: 12px; font-weight: 600; } QPushButton:focus { border: 2px solid %3; }"
      u"QPushButton:disabled { color: %4; }"_s.arg(
          theme.colors.onSurface.name(), theme.colors.outline.name(), theme.colors.primary.name(),
          theme.colors.subdued.name()));
  googleButton_ = google;
  column->addWidget(google);
  connect(google, &QPushButton::clicked, this, [this] {
    // Asks the notifier itself, so a second sign-in is not started while one is loading, whatever
    // the button looks like at that moment.
    if (auth_.state().isLoading) return;
    fireAndForget(auth_.signInWithGoogle());
  });

  auto* registerRow = new QHBoxLayout();
  registerRow->addStretch();
  noAccount_ = styledLabel(form, TextRole::bodyMedium, ColorRole::subdued);
  noAccount_->setWordWrap(false);
  registerLink_ = new LinkLabel(u"registerLink"_s, form);
  registerLink_->setColor(QColor::fromRgb(edition.accentColor), true);
  registerRow->addWidget(noAccount_);
  registerRow->addWidget(registerLink_);
  registerRow->addStretch();
  column->addLayout(registerRow);
  column->addStretch(1);
  connect(registerLink_, &QPushButton::clicked, this, [this] { Q_EMIT signUpRequested(); });

  // Enter in either field signs in; Tab follows the form from top to bottom.
  connect(loginName_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
  connect(password_->edit(), &QLineEdit::returnPressed, this, [this] { submit(); });
  // Each call puts its second widget right after its first, so the pairs must form a chain and be
  // set in this order. A new control has to be linked into both of its neighbours' pairs.
  setTabOrder(loginName_->edit(), password_->edit());
  setTabOrder(password_->edit(), forgotButton_);
  setTabOrder(forgotButton_, signInButton_);
  setTabOrder(signInButton_, googleButton_);
  setTabOrder(googleButton_, registerLink_);
  // The language switch is reached last, although it stands at the top of the form.
  setTabOrder(registerLink_, formSwitch_);
}

// Does its work only when the arrangement changes, so resizing from 1000 to 1100 pixels returns at
// once. `layoutApplied_` lets the constructor's first call through, where `wide` already equals
// `wide_`.
void LoginScreen::applyLayout(bool wide) {
  if (layoutApplied_ && wide == wide_) return;
  layoutApplied_ = true;
  wide_ = wide;
  brand_->setVisible(wide);
  // The brand panel has a logo of its own, so the form shows its logo only when the panel is
  // hidden.
  formLogo_->setVisible(!wide);
  if (wide) {
    holderRow_->setContentsMargins(40, 24, 40, 24);
    form_->setMaximumWidth(550);
  } else {
    holderRow_->setContentsMargins(28, 24, 28, 24);
    // Lifts the 550 pixel limit that the wide arrangement may have set before.
    form_->setMaximumWidth(QWIDGETSIZE_MAX);
  }
  // AlignLeading follows the reading direction: left in English, right in a right-to-left layout.
  const Qt::Alignment align = wide ? Qt::AlignLeading : Qt::AlignHCenter;
  editionName_->setAlignment(align);
  subtitle_->setAlignment(align);
}

void LoginScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Measures the whole page and not the form area, which shrinks when the panel appears; otherwise
  // showing the panel could undo the choice. 899 pixels are narrow, 900 are wide.
  applyLayout(event->size().width() >= kWideLayoutWidth);
}

// Sets the page's texts for the current language and can run any number of times. A new label with
// translated text must be set here too, or it keeps its old language.
void LoginScreen::retranslate() {
  const EditionProfile& edition = EditionProfile::current();
  // For the edition's own texts, a language code other than "ar" gives English.
  const bool ar = currentLanguageCode() == u"ar";
  const bool hospital = isHospitalEdition();
  brandTitle_->setText(ar ? edition.titleAr : edition.titleEn);
  brandTagline_->setText(ar ? edition.descriptionAr : edition.descriptionEn);
  brandFeatures_[0]->setText(byCode(u"حماية بيانات مشفرة بالكامل ومعتمدة وفق معايير HIPAA",
                                    u"Fully Encrypted Medical Records & Audit Security"));
  brandFeatures_[1]->setText(byCode(u"محرك مزامنة بدون إنترنت مع شبكة محلية Zero-Config",
                                    u"Offline-First Synchronization & LAN Mesh Capabilities"));
  brandFeatures_[2]->setText(
      hospital ? byCode(u"إدارة متكاملة للعنابر، الأسرة، الطوارئ وغرف العمليات",
                        u"Comprehensive IPD Bed Board, ER Triage & Operating Theater")
               : byCode(u"وصفات إلكترونية ذكية مربوطة مباشرة بشبكة الصيدليات",
                        u"Smart Digital Prescriptions Linked to Pharmacy Network"));
  editionName_->setText(ar ? edition.nameAr : edition.nameEn);
  subtitle_->setText(hospital ? byCode(u"منظومة إدارة المستشفيات والعمليات السريرية",
                                       u"Hospital Information & Command System")
                              : byCode(u"المنظومة السحابية المتقدمة للعيادات",
                                       u"Advanced Clinical OS for Private Practice"));
  loginName_->setLabel(appText(texts::loginIdentifier));
  password_->setLabel(appText(texts::loginPassword));
  forgotButton_->setText(appText(texts::forgotPassword));
  signInButton_->setLabel(appText(texts::secureLogin));
  orLabel_->setText(appText(texts::orDivider));
  googleButton_->setText(appText(texts::signInWithGoogle));
  noAccount_->setText(appText(texts::noAccount));
  registerLink_->setText(appText(texts::registerHere));
  // Sets the notice's text again and decides afresh whether it is shown.
  showSessionEnd();
  // Shown check messages follow the language too.
  if (loginName_->errorLabel()->isVisibleTo(loginName_)) loginName_->validate();
  // Validates only where an error is already shown; otherwise a mere language switch would mark
  // untouched fields as wrong. isVisibleTo() looks no further than the field, so this works while
  // the page itself is hidden.
  if (password_->errorLabel()->isVisibleTo(password_)) password_->validate();
  updatePasswordToggle();
}

// The text is built at the first call and lives until the program ends, so callers may keep the
// reference. It holds both languages and the caller picks one.
const Bilingual& LoginScreen::sessionEndedText() {
  static const Bilingual text{
      u"انتهت جلستك: لم يعد الخادم يقبلها. سجّل الدخول من جديد للمتابعة."_s,
      u"Your session has ended: the server no longer accepts it. Sign in again to go on."_s};
  return text;
}

// Runs on session events and from retranslate(). It reads the manager's flag anew each time, so
// the notice disappears again once the flag is no longer set.
void LoginScreen::showSessionEnd() {
  const bool ended = SessionManager::isInitialized() && SessionManager::instance().endedByServer();
  sessionEnded_->setText(sessionEndedText().pick(currentLanguageCode()));
  sessionEnded_->setVisible(ended);
}

void LoginScreen::togglePasswordShown() {
  passwordObscured_ = !passwordObscured_;
  updatePasswordToggle();
}

// Applies `passwordObscured_` to the echo mode and the icon together, so the two cannot disagree.
// The icon shows the present state: "visibility_off" while the password is masked.
void LoginScreen::updatePasswordToggle() {
  password_->edit()->setEchoMode(passwordObscured_ ? QLineEdit::Password : QLineEdit::Normal);
  passwordToggle_->setIcon(materialIcon(passwordObscured_ ? u"visibility_off" : u"visibility",
                                        currentTheme().colors.subdued));
}

// Changes only the two sign-in buttons. The text fields stay usable during loading, which is why
// submit() checks for loading itself.
void LoginScreen::render(const AuthState& state) {
  signInButton_->setBusy(state.isLoading);
  googleButton_->setEnabled(!state.isLoading);
}

void LoginScreen::onStateChanged(const AuthState& state) {
  render(state);
  // The new state is stored before anything is shown, so a change that arrives during the steps
  // below is compared with this state and not with an older one.
  const std::optional<AuthState> previous = std::exchange(previous_, state);
  // Shows an error when it is new. Going from no error to "A" shows it, a further state that still
  // carries "A" does not, and "A" shows again after a state without it.
  if (state.errorMessage && (!previous || previous->errorMessage != state.errorMessage)) {
    showMessage(this, AppMessage{*state.errorMessage, currentTheme().colors.error});
  }
  // Reacts to the flag being raised, not to its being set; otherwise each later state that still
  // has it would open another dialog.
  if (state.needsRegistrationCompletion && (!previous || !previous->needsRegistrationCompletion)) {
    openCompletionDialog();
  }
}

void LoginScreen::submit() {
  // Enter in a field gets here even while the button is busy, so a second login is stopped at this
  // point.
  if (auth_.state().isLoading) return;
  // Both fields are validated before either result is used, so that both errors appear at once. A
  // short-circuit "&&" would leave the second one unchecked.
  const bool nameOk = loginName_->validate();
  const bool passwordOk = password_->validate();
  // The focus goes to the first field that failed: to the login name if both are empty, to the
  // password only if the name is fine.
  if (!nameOk || !passwordOk) {
    (nameOk ? password_ : loginName_)->edit()->setFocus();
    return;
  }
  // The login name loses outer spaces, while the password is sent exactly as typed, since a space
  // may be part of it.
  fireAndForget(auth_.login(loginName_->edit()->text().trimmed(), password_->edit()->text()));
}

void LoginScreen::openRecoverySheet() {
  SheetOptions options;
  options.scrollControlled = true;
  // The page is passed twice: to open() for the sheet to appear on, and to the sheet as the place
  // for messages that come after it has closed.
  BottomSheet::open(this, new RecoverySheet(loginName_->edit()->text(), this), options);
}

const Bilingual& LoginScreen::noSupportPhoneText() {
  static const Bilingual text{
      u"لا يمكن طلب الاستعادة: لم يُضبط رقم هاتف الدعم الفني في إعدادات التطبيق."_s,
      u"The reset request cannot be sent: no support phone number is configured."_s};
  return text;
}

const Bilingual& LoginScreen::couldNotOpenChatText() {
  static const Bilingual text{
      u"تعذر فتح الواتساب أو متصفح الويب على هذا الجهاز لإرسال طلب الاستعادة."_s,
      u"Neither WhatsApp nor a web browser could be opened on this computer to send the "
      u"reset request."_s};
  return text;
}

void LoginScreen::openCompletionDialog() {
  // The page is the parent, so the dialog is destroyed with it at the latest; normally the dialog
  // deletes itself when it ends.
  auto* dialog = new CompletionDialog(auth_, this);
  // Returns at once; the outcome is handled in the dialog's reject() and complete().
  dialog->open();
}

}  // namespace hc
