/*
 * Shows a new facility's login as three rows with copy buttons, and composes the Arabic text that
 * the share button sends. The credentials are held by value, while brand name and subdomain are
 * held as functions, so message() reads them afresh on each call and hands all of it to the two
 * free functions above the class code. Close follows a fixed order: the notifier's credentials are
 * cleared, the dialog is dismissed, and only then does the caller's onClosed run. The widget
 * paints its own rounded panel and border.
 */
#include "features/partners/ui/deployment_credentials_dialog.h"

#include "core/async.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/texts/turnkey_texts.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/turnkey_notifier.h"
#include "features/partners/ui/partner_dashboard_parts.h"
#include "shell/widgets/clipboard.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/message_bar.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QColor kDeployedGreen(0x16, 0xC6, 0x0C);

QString deployedText(const AppText& text) {
  return appLocalizations().text(text);
}

}  // namespace

// Both parts are only trimmed and joined with a dot: " alpha " and the domain "d.e" give the host
// "alpha.d.e". Other characters in the subdomain pass through unchecked.
QString deployedFacilityLink(const QString& subdomain, const AppSettings& settings) {
  const QString sub = subdomain.trimmed();
  if (!sub.isEmpty()) return u"https://"_s + sub + u'.' + settings.deployedSitesDomain.trimmed();
  // Every trailing slash is removed, so the path appended below is separated by exactly one,
  // whether the setting was written as "a.b" or "a.b//".
  QString central = settings.centralWebUrl.trimmed();
  while (central.endsWith(u'/')) central.chop(1);
  return central + u"/accounts/login/"_s;
}

// Each list item becomes one line, and the empty strings become the blank lines between the
// paragraphs. The asterisks around the name are the chat's marks for bold. Values are joined with
// + and not with arg(), so a password that happens to contain "%1" arrives unchanged. The brand
// name is trimmed; the credentials go in exactly as they were received.
QString deploymentCredentialsMessage(const ProvisionedCredentials& credentials,
                                     const QString& brandName, const QString& subdomain,
                                     const AppSettings& settings) {
  return QStringList{
      u"مرحباً *"_s + credentials.name + u"* 🏥"_s,
      u"تم إنشاء منصتك الطبية وإعداد بيئة العمل السحابية بنجاح على نظام (Quenor)."_s,
      QString(),
      u"🏥 المنشأة: "_s + brandName.trimmed(),
      u"🔗 رابط المنظومة: "_s + deployedFacilityLink(subdomain, settings),
      u"📱 اسم المستخدم: "_s + credentials.username,
      u"🔑 كلمة المرور: "_s + credentials.password,
      QString(),
      u"يمكنكم الآن تسجيل الدخول مباشرة لمباشرة معاينة المرضى وإدارة المنشأة."_s,
  }
      .join(u'\n');
}

// The arguments are moved into the members, so the body has to read credentials_ and not the
// emptied parameter. The notifier is not owned and may disappear while the dialog is open, which
// the QPointer makes visible.
DeploymentCredentialsDialog::DeploymentCredentialsDialog(ProvisionedCredentials credentials,
                                                         std::function<QString()> brandName,
                                                         std::function<QString()> subdomain,
                                                         TurnkeyNotifier* notifier,
                                                         std::function<void()> onClosed,
                                                         QWidget* parent)
    : QWidget(parent),
      credentials_(std::move(credentials)),
      brandName_(std::move(brandName)),
      subdomain_(std::move(subdomain)),
      notifier_(notifier),
      onClosed_(std::move(onClosed)) {
  setObjectName(u"deploymentCredentialsDialog"_s);
  // Set explicitly from the interface language, so the rows and buttons below are mirrored in
  // Arabic whatever direction the parent has.
  setLayoutDirection(isArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(400);
  setMaximumWidth(540);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(0);

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(10);
  auto* check = new QLabel(this);
  check->setPixmap(materialIconPixmap(u"check_circle", kDeployedGreen, 28, devicePixelRatioF()));
  titleRow->addWidget(check, 0, Qt::AlignTop);
  auto* title = new QLabel(deployedText(texts::deployCredentialsTitle), this);
  title->setObjectName(u"deployCredentialsTitle"_s);
  title->setWordWrap(true);
  title->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(title, kDeployedGreen);
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);
  column->addSpacing(14);

  auto* instruction = new QLabel(deployedText(texts::deployCredentialsInstruction), this);
  instruction->setObjectName(u"deployCredentialsInstruction"_s);
  instruction->setWordWrap(true);
  applyTextStyle(instruction, TextRole::bodyMedium, ColorRole::subdued);
  column->addWidget(instruction);
  column->addSpacing(16);

  column->addWidget(credentialRow(u"credentialOwner"_s, deployedText(texts::deployCredentialsOwner),
                                  credentials_.name));
  column->addSpacing(10);
  column->addWidget(credentialRow(u"credentialUsername"_s,
                                  deployedText(texts::deployCredentialsUsername),
                                  credentials_.username));
  column->addSpacing(10);
  column->addWidget(credentialRow(u"credentialPassword"_s,
                                  deployedText(texts::deployCredentialsPassword),
                                  credentials_.password));
  column->addSpacing(20);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(10);
  actions->addStretch(1);
  auto* close = new QPushButton(deployedText(texts::deployCredentialsClose), this);
  close->setObjectName(u"deployCredentialsClose"_s);
  close->setAutoDefault(false);
  close->setCursor(Qt::PointingHandCursor);
  close->setFont(interfaceFont(14, QFont::DemiBold));
  close->setStyleSheet(
      u"QPushButton { background: transparent; color: %1; border: none;"
      u" padding: 8px 14px; }"_s.arg(styleSheetColor(theme.colors.subdued)));
  // The order matters. Dismissing may destroy this dialog together with onClosed_, so the function
  // is copied to a local first and nothing after dismissOf touches a member. The notifier is
  // cleared while the members can still be used. An empty onClosed is allowed and skipped.
  connect(close, &QPushButton::clicked, this, [this] {
    if (notifier_) notifier_->clearCredentials();
    const std::function<void()> leave = onClosed_;
    CentredDialog::dismissOf(this);
    if (leave) leave();
  });
  actions->addWidget(close);
  // The number and the text are put together inside the lambda, not here, so the message carries
  // the brand name and subdomain as they stand when the lambda runs. Neither the notifier nor the
  // dialog is touched by it.
  actions->addWidget(buildCredentialsShareButton(
      deployedText(texts::deployCredentialsShare), u"deployCredentialsShare"_s, kDeployedGreen,
      [this] {
        return std::pair{credentials_.username, message()};
      },
      this));
  column->addLayout(actions);
}

// A missing function counts as empty text: the facility line then holds its label alone, and
// without a subdomain the link falls back to the central sign-in page.
QString DeploymentCredentialsDialog::message() const {
  return deploymentCredentialsMessage(credentials_, brandName_ ? brandName_() : QString(),
                                      subdomain_ ? subdomain_() : QString(), appSettings());
}

// The object name also serves as the selector in the box's style sheet, so it has to be valid as a
// style sheet id. The selector keeps the border and background on the box; without it the labels
// inside would take them too.
QWidget* DeploymentCredentialsDialog::credentialRow(const QString& objectName, const QString& label,
                                                    const QString& value) {
  const Theme& theme = currentTheme();
  auto* box = new QWidget(this);
  box->setObjectName(objectName);
  // Needed for a plain QWidget to paint the background and border that its style sheet asks for.
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(u"#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }"_s.arg(
      objectName, styleSheetColor(theme.components.fieldFill),
      styleSheetColor(theme.colors.faintOutline)));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 8, 6, 8);
  row->setSpacing(8);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* caption = new QLabel(label, box);
  caption->setObjectName(u"credentialLabel"_s);
  applyTextStyle(caption, TextRole::labelMedium, ColorRole::subdued);
  texts->addWidget(caption);
  auto* shown = new QLabel(value, box);
  shown->setObjectName(u"credentialValue"_s);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(16);
  mono.setWeight(QFont::Bold);
  shown->setFont(mono);
  shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Logins read left to right whatever the language.
  shown->setText(u"\u2066"_s + value + u"\u2069"_s);
  shown->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  setTextColor(shown, theme.colors.onSurface);
  texts->addWidget(shown);
  row->addLayout(texts, 1);
  auto* copy = new QToolButton(box);
  copy->setObjectName(u"copyButton"_s);
  copy->setAutoRaise(true);
  copy->setCursor(Qt::PointingHandCursor);
  copy->setIcon(materialIcon(u"content_copy", theme.colors.primary));
  copy->setIconSize(QSize(20, 20));
  copy->setToolTip(deployedText(texts::deployCredentialsCopy));
  // The three rows have the same copy button, so the row's label is added to let a screen reader
  // tell them apart.
  copy->setAccessibleName(deployedText(texts::deployCredentialsCopy) + u' ' + label);
  // Copies the captured value and not the label's text, which is wrapped in invisible direction
  // marks that would make a pasted password wrong. The capture is a copy, so it outlives the
  // reference parameter.
  connect(copy, &QToolButton::clicked, this, [this, value] {
    copyToClipboard(value);
    showSuccessMessage(this, deployedText(texts::deployCredentialsCopied), 1000ms);
  });
  row->addWidget(copy, 0, Qt::AlignVCenter);
  return box;
}

void DeploymentCredentialsDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // The 2 px pen is centred on the path and reaches 1 px to either side. Insetting the rectangle
  // by 1 px keeps the outer half of the border from being cut off at the widget's edge.
  path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
  painter.fillPath(path, currentTheme().colors.surface);
  painter.setPen(QPen(kDeployedGreen, 2));
  painter.drawPath(path);
}

}  // namespace hc
