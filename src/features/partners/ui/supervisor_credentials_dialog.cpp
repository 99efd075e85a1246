/*
 * Shows a new account's login in a framed card and offers two ways on: closing it or sharing the
 * login as a message. The constructor keeps its own copy of the credentials and builds the labels
 * from it, and the share button reads the same copy, so the text on screen and the message agree.
 * Closing takes the dialog down first and runs the caller's callback afterwards. The opener wraps
 * the card in a centred dialog that can't be dismissed from outside.
 */
#include "features/partners/ui/supervisor_credentials_dialog.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/ui/partner_dashboard_parts.h"
#include "features/partners/ui/supervisor_matrix_texts.h"
#include "shell/widgets/ui/centred_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
namespace txt = supervisor_matrix_texts;

const QColor kCredentialsGreen(0x16, 0xC6, 0x0C);
const QColor kCredentialsRed(0xD6, 0x3B, 0x3B);

// Wrapping makes a long name or translated sentence grow downwards instead of widening the card.
// The parent owns the label.
QLabel* wrapped(const QString& objectName, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// The parts are joined with + rather than filled in through arg(), so a password or name
// containing text such as "%1" goes into the message unchanged.
QString supervisorCredentialsMessage(const ProvisionedCredentials& credentials) {
  return u"مرحباً "_s + credentials.name +
         u"، تم إنشاء بيئة العمل الرقمية الخاصة بك بنجاح على نظام Quenor.\n\nالمستخدم: "_s +
         credentials.username + u"\nالمرور: "_s + credentials.password +
         u"\n\nيرجى تغيير كلمة المرور بعد الدخول الأول."_s;
}

// The parameters are moved into the members before the body runs, so the body must read
// credentials_ and onClose_; the parameters of the same meaning are already emptied.
SupervisorCredentialsDialog::SupervisorCredentialsDialog(ProvisionedCredentials credentials,
                                                         const QString& roleTitle,
                                                         std::function<void()> onClose,
                                                         QWidget* parent)
    : QWidget(parent), credentials_(std::move(credentials)), onClose_(std::move(onClose)) {
  setObjectName(u"supervisorCredentialsDialog"_s);
  const bool arabic = isArabicUi();
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(380);
  // With side margins of 24, the widest card leaves 520 - 48 = 472 pixels for the labels before
  // they wrap.
  setMaximumWidth(520);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(12);

  QLabel* title = wrapped(u"credentialsTitle"_s, txt::credentialsTitle.pick(arabic), this);
  title->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(title, kCredentialsGreen);
  column->addWidget(title);
  QLabel* warning = wrapped(u"credentialsWarning"_s, txt::credentialsWarning.pick(arabic), this);
  applyTextStyle(warning, TextRole::bodyMedium, ColorRole::subdued);
  column->addWidget(warning);
  QLabel* name = wrapped(u"credentialsName"_s,
                         txt::credentialsName.pick(arabic) + u": "_s + credentials_.name, this);
  applyTextStyle(name, TextRole::bodyLarge, ColorRole::onSurface);
  column->addWidget(name);
  QLabel* role =
      wrapped(u"credentialsRole"_s, txt::credentialsRole.pick(arabic) + u": "_s + roleTitle, this);
  applyTextStyle(role, TextRole::bodyLarge, ColorRole::onSurface);
  column->addWidget(role);

  // The login box reads left to right in both languages.
  auto* box = new QWidget(this);
  box->setObjectName(u"credentialsBox"_s);
  box->setAttribute(Qt::WA_StyledBackground);
  box->setLayoutDirection(Qt::LeftToRight);
  // The #credentialsBox selector ties the fill and border to the box; a bare rule would be
  // inherited by the two labels inside and frame them as well.
  box->setStyleSheet(
      u"#credentialsBox { background: %1; border: 1px solid %2; border-radius: 10px; }"_s.arg(
          styleSheetColor(theme.components.fieldFill), styleSheetColor(theme.colors.faintOutline)));
  auto* lines = new QVBoxLayout(box);
  lines->setContentsMargins(14, 10, 14, 10);
  lines->setSpacing(6);
  QLabel* login = wrapped(u"credentialsLogin"_s,
                          txt::credentialsLogin.pick(arabic) + credentials_.username, box);
  // The login and password can be selected with the mouse, so they can be copied without using the
  // share button.
  login->setTextInteractionFlags(Qt::TextSelectableByMouse);
  applyTextStyle(login, TextRole::bodyLarge, ColorRole::onSurface);
  lines->addWidget(login);
  QLabel* password = wrapped(u"credentialsPassword"_s,
                             txt::credentialsPassword.pick(arabic) + credentials_.password, box);
  password->setTextInteractionFlags(Qt::TextSelectableByMouse);
  password->setFont(interfaceFont(20, QFont::Bold));
  setTextColor(password, kCredentialsRed);
  lines->addWidget(password);
  column->addWidget(box);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(10);
  actions->addStretch(1);
  auto* close = new QPushButton(txt::credentialsClose.pick(arabic), this);
  close->setObjectName(u"credentialsClose"_s);
  // Inside a QDialog an auto-default button is pressed by Enter; turning that off keeps a stray
  // Enter from closing a login that is shown once.
  close->setAutoDefault(false);
  close->setCursor(Qt::PointingHandCursor);
  close->setFont(interfaceFont(14, QFont::DemiBold));
  close->setStyleSheet(
      u"QPushButton { background: transparent; color: %1; border: none; padding: 8px 14px; }"_s.arg(
          styleSheetColor(theme.colors.subdued)));
  connect(close, &QPushButton::clicked, this, [this] {
    // Copied to a local because dismissing may destroy this dialog, and onClose_ with it. After
    // dismissOf nothing here may touch a member; only the local copy is used, and an empty
    // callback is skipped.
    const std::function<void()> after = onClose_;
    CentredDialog::dismissOf(this);
    if (after) after();
  });
  actions->addWidget(close);
  // The button is given a callable instead of finished texts: each call returns the username first
  // and the message second, read from credentials_ at that moment. It captures this, so it must
  // not be called after the dialog is gone.
  actions->addWidget(buildCredentialsShareButton(
      txt::credentialsShare.pick(arabic), u"credentialsShare"_s, kCredentialsGreen,
      [this] {
        return std::pair{credentials_.username, supervisorCredentialsMessage(credentials_)};
      },
      this));
  column->addLayout(actions);
}

void SupervisorCredentialsDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The outline is 2 pixels wide and centred on the path, so the path is drawn in by 1 on each
  // side to keep the stroke from being clipped. On a card 400 wide the path runs from 1 to 399 and
  // the stroke covers 0 to 400.
  path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
  // The fill comes before the outline, which would otherwise lose its inner half under the surface
  // colour. The corners outside the rounded path are left unpainted.
  painter.fillPath(path, currentTheme().colors.surface);
  painter.setPen(QPen(kCredentialsGreen, 2));
  painter.drawPath(path);
}

CentredDialog* openSupervisorCredentialsDialog(QWidget* context, ProvisionedCredentials credentials,
                                               const QString& roleTitle,
                                               std::function<void()> onClose) {
  // The card is created without a parent and handed to the centred dialog. Since it can't be
  // dismissed from outside, the Close button is the card's own way out, and the callback runs from
  // there.
  return CentredDialog::open(
      context,
      new SupervisorCredentialsDialog(std::move(credentials), roleTitle, std::move(onClose)),
      {.dismissible = false});
}

}  // namespace hc
