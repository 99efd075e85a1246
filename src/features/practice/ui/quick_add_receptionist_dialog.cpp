/*
 * Builds the sheet through which a practice adds a receptionist, and the dialog that then shows
 * the new login. The sheet checks its fields, passes them to the team notifier in a coroutine and
 * shows a spinner while the notifier or its own request is busy. On success the credentials in the
 * notifier's state go to the second dialog, where they can be copied or sent as a WhatsApp
 * message; on failure the sheet stays open with its input. Closing the second dialog also
 * dismisses the sheet behind it. The sheet may vanish during the request, so pointers are checked
 * again after the wait.
 */
#include "features/practice/ui/quick_add_receptionist_dialog.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/typed_entry.h"
#include "features/practice/state/my_team_notifier.h"
#include "shell/widgets/clipboard.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kQuickAddAccent{0x00, 0x88, 0xFE};
// How long the "copied" message is asked to stay: 1000 ms, handed to showSuccessMessage by both
// copy buttons.
constexpr std::chrono::milliseconds kCopiedFor{1000};

namespace quick_text {
const Bilingual title{u"إضافة موظف استقبال سريع"_s, u"Quick Add Receptionist"_s};
const Bilingual subtitle{u"سيتم ربط الموظف بعيادتك تلقائياً"_s,
                         u"Auto-linked to your clinic workspace"_s};
const Bilingual close{u"إغلاق"_s, u"Close"_s};
const Bilingual firstName{u"الاسم الأول *"_s, u"First Name *"_s};
const Bilingual lastName{u"اللقب / العائلة"_s, u"Last Name"_s};
const Bilingual phone{u"رقم الهاتف (اسم الدخول) *"_s, u"Phone Number (Login ID) *"_s};
const Bilingual password{u"كلمة المرور *"_s, u"Password *"_s};
const Bilingual showHide{u"إظهار / إخفاء"_s, u"Show / hide"_s};
const Bilingual generate{u"توليد"_s, u"Generate"_s};
const Bilingual activate{u"حفظ وتفعيل حساب الموظف"_s, u"ACTIVATE RECEPTIONIST ACCOUNT"_s};
const Bilingual activated{u"تم تفعيل حساب الاستقبال!"_s, u"Receptionist Activated!"_s};
const Bilingual bound{u"تم ربط الموظف بعيادتك بنجاح. أرسل بيانات الدخول للموظف الآن:"_s,
                      u"Account bound to your practice. Share credentials securely:"_s};
const Bilingual nameLabel{u"الاسم"_s, u"Name"_s};
const Bilingual share{u"إرسال عبر الواتساب"_s, u"Share via WhatsApp"_s};
// This and minSix are plain strings, not Bilingual pairs, so they appear as written whichever
// language the sheet was opened in.
const QString required = u"Required"_s;
const QString minSix = u"Min 6 characters"_s;
}  // namespace quick_text

// Starts hidden, so the layout gives it no room until validate() sets a text and shows it. The
// object name is what tells the error labels apart.
QLabel* quickFieldError(QWidget* parent, const QString& name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  setTextColor(label, currentTheme().colors.error);
  applyTextStyle(label, TextRole::bodySmall, ColorRole::error);
  label->hide();
  return label;
}

// The layout returned has no owner yet: the caller must add it to another layout, which then takes
// it over. `parent` owns only the caption made here. `error` may be null for a field that is never
// refused, as with the last name and the dial code.
QVBoxLayout* quickLabelled(const QString& label, QWidget* field, QLabel* error, QWidget* parent) {
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  auto* caption = new QLabel(label, parent);
  applyTextStyle(caption, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(caption);
  column->addWidget(field);
  if (error) column->addWidget(error);
  return column;
}

QLineEdit* quickField(const QString& name, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setMinimumHeight(38);
  return field;
}

}  // namespace

const std::vector<ReceptionistDialCode>& receptionistDialCodes() {
  // Built once on the first call and kept for the life of the program, so the returned reference
  // stays valid. The order is that of the combo box, and the first entry is the one preselected
  // there.
  static const std::vector<ReceptionistDialCode> codes{
      {u"Yemen"_s, u"+967"_s, u"🇾🇪"_s},
      {u"Saudi Arabia"_s, u"+966"_s, u"🇸🇦"_s},
      {u"United Arab Emirates"_s, u"+971"_s, u"🇦🇪"_s},
      {u"Egypt"_s, u"+20"_s, u"🇪🇬"_s},
      {u"Jordan"_s, u"+962"_s, u"🇯🇴"_s},
      {u"Oman"_s, u"+968"_s, u"🇴🇲"_s},
  };
  return codes;
}

QString receptionistWelcomeMessage(const QString& name, const QString& login,
                                   const QString& password) {
  // The message is in Arabic whatever the interface language. The asterisks are WhatsApp's mark
  // for bold text, and each empty QString becomes a blank line once the lines are joined. The
  // emoji after the name is two symbols bound by the zero-width joiner U+200D; without the joiner
  // they would be drawn as two separate pictures.
  const QStringList lines{
      u"مرحباً *"_s + name + u"* "_s + u"\U0001F469\u200D\U0001F4BC"_s,
      u"تم إنشاء حسابك وتعيينك كموظف استقبال في المنظومة الطبية بنجاح."_s,
      QString(),
      u"\U0001F464 *اسم المستخدم:* "_s + login,
      u"\U0001F511 *كلمة المرور:* "_s + password,
      QString(),
      u"يمكنك الآن تسجيل الدخول مباشرة لإدارة طابور الانتظار وحجوزات المرضى."_s,
  };
  return lines.join(u'\n');
}

QuickAddReceptionistDialog::QuickAddReceptionistDialog(bool arabic, MyTeamNotifier* notifier,
                                                       RandomBytesSource random, QWidget* parent)
    : QWidget(parent), arabic_(arabic), random_(std::move(random)) {
  setObjectName(u"quickAddReceptionistDialog"_s);
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(440);
  styleAsCard(this);
  // A notifier handed in by the caller takes precedence; otherwise the one from the provider is
  // used.
  notifier_ = notifier ? notifier : &myTeamProvider().watch(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 24);
  column->setSpacing(14);

  auto* heading = new QHBoxLayout;
  heading->setSpacing(12);
  auto* icon = new QLabel(this);
  icon->setPixmap(materialIconPixmap(u"person_add", kQuickAddAccent, 30, devicePixelRatioF()));
  heading->addWidget(icon, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* title = new QLabel(pick(quick_text::title), this);
  title->setObjectName(u"quickAddTitle"_s);
  applyTextStyle(title, TextRole::titleLarge);
  titles->addWidget(title);
  auto* subtitle = new QLabel(pick(quick_text::subtitle), this);
  applyTextStyle(subtitle, TextRole::bodySmall, ColorRole::subdued);
  titles->addWidget(subtitle);
  heading->addLayout(titles, 1);
  auto* close = new QToolButton(this);
  close->setObjectName(u"quickAddCloseButton"_s);
  close->setAutoRaise(true);
  close->setToolTip(pick(quick_text::close));
  close->setIcon(materialIcon(u"close", currentTheme().colors.subdued));
  connect(close, &QToolButton::clicked, this, [this] { BottomSheet::dismissOf(this); });
  heading->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(heading);

  auto* names = new QHBoxLayout;
  names->setSpacing(10);
  firstName_ = quickField(u"quickFirstName"_s, this);
  firstNameError_ = quickFieldError(this, u"quickFirstNameError"_s);
  names->addLayout(quickLabelled(pick(quick_text::firstName), firstName_, firstNameError_, this),
                   1);
  lastName_ = quickField(u"quickLastName"_s, this);
  names->addLayout(quickLabelled(pick(quick_text::lastName), lastName_, nullptr, this), 1);
  column->addLayout(names);

  auto* phoneRow = new QHBoxLayout;
  phoneRow->setSpacing(10);
  dialCode_ = new QComboBox(this);
  dialCode_->setObjectName(u"quickDialCode"_s);
  dialCode_->setMinimumHeight(38);
  dialCode_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  dialCode_->setMinimumWidth(116);
  // The visible text is flag and code, while the item data holds the bare code: "+967" for the
  // first entry. submit() reads the data, so the label can change without altering what is sent.
  for (const ReceptionistDialCode& code : receptionistDialCodes())
    dialCode_->addItem(code.flag + u' ' + code.code, code.code);
  dialCode_->setCurrentIndex(0);
  // The empty caption gives this column the same caption-over-field shape as the phone column
  // beside it.
  phoneRow->addLayout(quickLabelled(QString(), dialCode_, nullptr, this));
  phone_ = quickField(u"quickPhone"_s, this);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  phoneError_ = quickFieldError(this, u"quickPhoneError"_s);
  phoneRow->addLayout(quickLabelled(pick(quick_text::phone), phone_, phoneError_, this), 1);
  column->addLayout(phoneRow);

  auto* passwordRow = new QHBoxLayout;
  passwordRow->setSpacing(6);
  password_ = quickField(u"quickPassword"_s, this);
  password_->addAction(materialIcon(u"lock", currentTheme().colors.subdued),
                       QLineEdit::LeadingPosition);
  passwordRow->addWidget(password_, 1);
  showPassword_ = new QToolButton(this);
  showPassword_->setObjectName(u"quickShowPassword"_s);
  showPassword_->setAutoRaise(true);
  showPassword_->setToolTip(pick(quick_text::showHide));
  // The field starts in clear text, as a QLineEdit does by default, so the first icon is the one
  // for a visible password.
  showPassword_->setIcon(materialIcon(u"visibility_off", currentTheme().colors.subdued));
  connect(showPassword_, &QToolButton::clicked, this, [this] {
    // Read before the switch, so `hidden` is the state being left: a hidden password turns visible
    // and gets "visibility_off", a visible one turns hidden and gets "visibility". The icon
    // therefore names what the next click will do.
    const bool hidden = password_->echoMode() == QLineEdit::Password;
    password_->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    showPassword_->setIcon(
        materialIcon(hidden ? u"visibility_off" : u"visibility", currentTheme().colors.subdued));
  });
  passwordRow->addWidget(showPassword_);
  generate_ = new QPushButton(pick(quick_text::generate), this);
  generate_->setObjectName(u"quickGenerateButton"_s);
  generate_->setFlat(true);
  generate_->setCursor(Qt::PointingHandCursor);
  connect(generate_, &QPushButton::clicked, this,
          &QuickAddReceptionistDialog::generateReceptionistPassword);
  passwordRow->addWidget(generate_);
  // quickLabelled() takes a widget, not a layout, so the password row is wrapped in one. Its
  // margins are set to zero to keep the field in line with the others.
  auto* passwordHost = new QWidget(this);
  passwordHost->setLayout(passwordRow);
  passwordRow->setContentsMargins(0, 0, 0, 0);
  passwordError_ = quickFieldError(this, u"quickPasswordError"_s);
  column->addLayout(quickLabelled(pick(quick_text::password), passwordHost, passwordError_, this));

  // Page 0 is the button and page 1 the spinner; render() selects them by index, so the order of
  // the two addWidget calls matters. The fixed height keeps the sheet from jumping when they swap.
  submitHost_ = new QStackedWidget(this);
  submitHost_->setFixedHeight(46);
  submit_ = new QPushButton(pick(quick_text::activate), submitHost_);
  submit_->setObjectName(u"quickActivateButton"_s);
  submit_->setCursor(Qt::PointingHandCursor);
  submit_->setDefault(true);
  connect(submit_, &QPushButton::clicked, this, &QuickAddReceptionistDialog::submit);
  submitHost_->addWidget(submit_);
  auto* busy = new QWidget(submitHost_);
  busy->setObjectName(u"quickActivateBusy"_s);
  auto* busyRow = new QHBoxLayout(busy);
  busyRow->addWidget(new ProgressSpinner(kQuickAddAccent, 22, busy), 0, Qt::AlignCenter);
  submitHost_->addWidget(busy);
  column->addWidget(submitHost_);
  // Return in any of the four fields submits too. This path does not go through the button, so
  // disabling the button does not stop it; the guard at the top of submit() does.
  for (QLineEdit* field : {firstName_, lastName_, phone_, password_})
    connect(field, &QLineEdit::returnPressed, this, &QuickAddReceptionistDialog::submit);

  // The sheet opens with a password already filled in. This must come after password_ has been
  // created.
  generateReceptionistPassword();
  connect(notifier_, &MyTeamNotifier::stateChanged, this,
          [this](const MyTeamState& state) { render(state); });
  // The signal reports later changes only, so the current state is drawn once by hand. A notifier
  // that is already loading thus shows the spinner from the start.
  render(notifier_->state());
  firstName_->setFocus();
}

void QuickAddReceptionistDialog::generateReceptionistPassword() {
  // The `hc::` is needed: inside the class the bare name finds this method, which takes no
  // argument, and not the free function. Whatever was in the field is replaced, a typed password
  // included.
  password_->setText(hc::generateReceptionistPassword(random_));
}

void QuickAddReceptionistDialog::render(const MyTeamState& state) {
  // Two sources of busy: isLoading covers any work the notifier reports, submitting_ covers this
  // sheet's own request from its start to its answer. The button returns only when both are false.
  const bool busy = state.isLoading || submitting_;
  submitHost_->setCurrentIndex(busy ? 1 : 0);
  submit_->setEnabled(!busy);
}

bool QuickAddReceptionistDialog::validate() {
  // Sets or clears one error line and returns true when there is nothing to refuse. An empty text
  // hides the label, so an error from an earlier attempt goes away once its field is right.
  auto mark = [](QLabel* error, const QString& text) {
    error->setText(text);
    error->setVisible(!text.isEmpty());
    return text.isEmpty();
  };
  bool valid = mark(firstNameError_,
                    firstName_->text().trimmed().isEmpty() ? quick_text::required : QString());
  // The phone is the login: digits and blanks (dashes are taken out as
  // separators), no letters.
  const QString phone = QString(phone_->text()).remove(u'-');
  const QString phoneRefusal = isBlankEntry(phone)    ? quick_text::required
                               : !isPhoneEntry(phone) ? entry_texts::phoneInvalid.pick(isArabicUi())
                                                      : QString();
  // mark() stands to the left of `&&` on purpose: with `valid` first, an earlier refusal would
  // short-circuit the call and this field's error would not be updated. The same holds for the
  // password, so one attempt marks every faulty field.
  valid = mark(phoneError_, phoneRefusal) && valid;
  valid =
      mark(passwordError_, password_->text().size() < 6 ? quick_text::minSix : QString()) && valid;
  return valid;
}

void QuickAddReceptionistDialog::submit() {
  // Keeps a second Return or click from starting another request while one is running, and makes
  // sure the notifier exists before create() uses it.
  if (submitting_ || !notifier_ || notifier_->state().isLoading) return;
  if (!validate()) return;
  fireAndForget(create(firstName_->text().trimmed(), lastName_->text().trimmed(), password_->text(),
                       dialCode_->currentData().toString(), phone_->text().trimmed()));
}

// The strings are taken by value because the coroutine goes on after submit() has returned and its
// temporaries are gone. References would dangle after the first suspension.
QCoro::Task<> QuickAddReceptionistDialog::create(QString firstName, QString lastName,
                                                 QString password, QString dialCode,
                                                 QString phone) {
  QPointer<QuickAddReceptionistDialog> self(this);
  QPointer<MyTeamNotifier> notifier = notifier_;
  // Set before the wait, so the spinner shows and submit() refuses further calls even if the
  // notifier has not yet reported itself as loading.
  submitting_ = true;
  render(notifier->state());
  const bool kept = co_await notifier->quickCreateReceptionist(
      std::move(firstName), std::move(lastName), std::move(password), std::move(dialCode),
      std::move(phone));
  // The sheet may have been destroyed during the wait. No member may be touched before this check,
  // not even to reset submitting_.
  if (!self) co_return;
  submitting_ = false;
  // Drawn again here because clearing submitting_ changes no notifier state, so no signal would
  // bring the button back. If the notifier is still loading, the spinner stays.
  if (notifier) render(notifier->state());
  // Emitted for success and failure alike, before the error message or the credentials dialog
  // appears.
  Q_EMIT submissionFinished(kept);
  // A refusal leaves the sheet open with the fields as they were, so the user can correct them and
  // submit again. Without an error text in the state no message is shown.
  if (!kept) {
    if (notifier && notifier->state().errorText)
      showErrorMessage(this, *notifier->state().errorText);
    co_return;
  }
  const std::optional<Json> credentials =
      notifier ? notifier->state().lastCredentials : std::nullopt;
  // The account was created but there is nothing to show, either because the state holds no
  // credentials or because the notifier is gone, so the sheet just closes.
  if (!credentials) {
    BottomSheet::dismissOf(this);
    co_return;
  }
  showCredentials(*credentials);
}

void QuickAddReceptionistDialog::showCredentials(const Json& credentials) {
  // The values in the credentials come first, and an empty one is replaced by what the form holds.
  // For the name, "Sara" with no last name gives "Sara " and the outer trim removes the blank. The
  // phone fallback is the field's text alone, without the dial code.
  QString name = textOr(credentials, "name");
  if (name.isEmpty())
    name = (firstName_->text().trimmed() + u' ' + lastName_->text().trimmed()).trimmed();
  QString login = textOr(credentials, "username");
  if (login.isEmpty()) login = phone_->text();
  QString password = textOr(credentials, "password");
  if (password.isEmpty()) password = password_->text();
  // The sheet passes itself along so that the dialog can dismiss it on closing; until then it
  // stays open behind. With `dismissible` off, the dialog's own Close button is the way out.
  CentredDialog::open(this, new ReceptionistCredentialsDialog(arabic_, name, login, password, this),
                      {.dismissible = false});
}

// --- the credentials dialog ----------------------------------------------------

ReceptionistCredentialsDialog::ReceptionistCredentialsDialog(bool arabic, QString name,
                                                             QString login, QString password,
                                                             QWidget* sheet, QWidget* parent)
    : QWidget(parent),
      name_(std::move(name)),
      login_(std::move(login)),
      password_(std::move(password)),
      sheet_(sheet) {
  setObjectName(u"receptionistCredentialsDialog"_s);
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(420);
  styleAsCard(this);
  const QString code = arabic ? u"ar"_s : u"en"_s;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);

  auto* heading = new QHBoxLayout;
  auto* check = new QLabel(this);
  check->setPixmap(
      materialIconPixmap(u"check_circle", QColor(0x16, 0xC6, 0x0C), 28, devicePixelRatioF()));
  heading->addWidget(check);
  auto* title = new QLabel(quick_text::activated.pick(code), this);
  title->setObjectName(u"credentialsTitle"_s);
  applyTextStyle(title, TextRole::titleLarge);
  heading->addWidget(title, 1);
  column->addLayout(heading);
  auto* text = new QLabel(quick_text::bound.pick(code), this);
  text->setWordWrap(true);
  applyTextStyle(text, TextRole::bodyMedium, ColorRole::subdued);
  column->addWidget(text);

  auto* box = new QFrame(this);
  box->setObjectName(u"credentialsBox"_s);
  box->setAttribute(Qt::WA_StyledBackground, true);
  // The selector names the box by its object name because QLabel is itself a QFrame: a plain
  // QFrame rule would also give the labels inside a background and round corners. Renaming the box
  // means changing the selector too.
  box->setStyleSheet(u"QFrame#credentialsBox { background: %1; border-radius: 10px; }"_s.arg(
      currentTheme().colors.raisedSurface.name()));
  auto* lines = new QVBoxLayout(box);
  lines->setContentsMargins(14, 10, 14, 10);
  lines->setSpacing(6);
  auto* nameLine = new QLabel(quick_text::nameLabel.pick(code) + u": "_s + name_, box);
  nameLine->setObjectName(u"credentialsName"_s);
  nameLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lines->addWidget(nameLine);
  // Builds one line with its copy button. The button is named after the line, as in
  // "credentialsLogin" and "credentialsLoginCopy".
  auto copyLine = [this, box, lines](const QString& objectName, const QString& label,
                                     const QString& value, const QString& copied) {
    auto* row = new QHBoxLayout;
    auto* line = new QLabel(label + value, box);
    line->setObjectName(objectName);
    line->setFont(interfaceFont(14, QFont::DemiBold));
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(line, 1);
    auto* copy = new QToolButton(box);
    copy->setObjectName(objectName + u"Copy"_s);
    copy->setAutoRaise(true);
    copy->setCursor(Qt::PointingHandCursor);
    copy->setIcon(materialIcon(u"content_copy", currentTheme().colors.primary));
    // `value` and `copied` are captured by value, since the references passed to copyLine end with
    // the call while the click comes later. Only the value reaches the clipboard, without the
    // "Login: " or "Password: " before it.
    connect(copy, &QToolButton::clicked, this, [this, value, copied] {
      copyToClipboard(value);
      showSuccessMessage(this, copied, kCopiedFor);
    });
    row->addWidget(copy);
    lines->addLayout(row);
  };
  copyLine(u"credentialsLogin"_s, u"Login: "_s, login_, u"Username copied!"_s);
  copyLine(u"credentialsPassword"_s, u"Password: "_s, password_, u"Password copied!"_s);
  column->addWidget(box);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* close = new QPushButton(quick_text::close.pick(code), this);
  close->setObjectName(u"credentialsCloseButton"_s);
  close->setFlat(true);
  close->setCursor(Qt::PointingHandCursor);
  connect(close, &QPushButton::clicked, this, [this] {
    // Copied to a local first, because closing may destroy this dialog and sheet_ with it. The
    // QPointer turns null if the sheet goes too, and then there is nothing left to dismiss.
    QPointer<QWidget> behind = sheet_;
    CentredDialog::closeWith(this, true);
    if (behind) BottomSheet::dismissOf(behind);
  });
  actions->addWidget(close);
  auto* share = new QPushButton(quick_text::share.pick(code), this);
  share->setObjectName(u"credentialsShareButton"_s);
  share->setCursor(Qt::PointingHandCursor);
  share->setIcon(materialIcon(u"chat", Qt::white));
  share->setStyleSheet(
      u"QPushButton { background: #25D366; color: white; border: none;"
      u" border-radius: 8px; padding: 8px 16px; font-weight: 600; }"_s);
  connect(share, &QPushButton::clicked, this, [this] {
    // The login doubles as the phone number of the chat. Number and message are copied into the
    // inner lambda instead of capturing `this`, so opening the chat does not read the dialog's
    // members and the dialog may be closed meanwhile.
    launch([phone = login_,
            message = receptionistWelcomeMessage(name_, login_, password_)]() -> QCoro::Task<> {
      co_await openWhatsAppChat(phone, message);
    });
  });
  actions->addWidget(share);
  column->addLayout(actions);
}

}  // namespace hc
