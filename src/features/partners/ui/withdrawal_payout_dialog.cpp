/*
 * Builds two cards that CentredDialog can close: a payout form and a read-only display of
 * registration credentials. The form checks the typed amount against the balance it was given,
 * then starts a coroutine that asks the notifier for the payout and closes with true only if the
 * request was kept. Meanwhile the notifier's state drives the submit button, so it is disabled
 * during a submission. Both cards share the button and painting helpers.
 */
#include "features/partners/ui/withdrawal_payout_dialog.h"

#include "core/async.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/number_format.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/distributor_forms.h"
#include "features/partners/state/distributor_notifier.h"
#include "features/partners/state/distributor_texts.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/message_bar.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kPayoutGreen(0x16, 0xC6, 0x0C);
const QColor kRegistrationNavy(0x0F, 0x17, 0x2A);

QPushButton* payoutButton(const QString& objectName, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(objectName);
  // In a QDialog, Enter pressed in a line edit would click an auto-default button; with this off,
  // typing Enter in the form neither sends nor cancels.
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  button->setFont(interfaceFont(14, QFont::DemiBold));
  return button;
}

QLabel* payoutFieldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  applyTextStyle(label, TextRole::labelLarge, ColorRole::subdued);
  return label;
}

void paintDialogCard(QWidget* widget, const QColor& fill, const QColor& border) {
  QPainter painter(widget);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(widget->rect()).adjusted(1, 1, -1, -1), 16, 16);
  painter.fillPath(path, fill);
  painter.setPen(QPen(border, 1.5));
  painter.drawPath(path);
}

}  // namespace

// The balance is fixed here for the life of the dialog: both the line shown and the check in
// submit() use this value, even if the notifier's state changes later.
WithdrawalPayoutDialog::WithdrawalPayoutDialog(DistributorNotifier& notifier, double balance,
                                               QWidget* parent)
    : QWidget(parent), notifier_(&notifier), balance_(balance) {
  setObjectName(u"withdrawalPayoutDialog"_s);
  const bool arabic = isArabicUi();
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(380);
  setMaximumWidth(480);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(8);

  auto* title = new QLabel(distributor_texts::payoutTitle.pick(arabic), this);
  title->setObjectName(u"payoutTitle"_s);
  title->setWordWrap(true);
  title->setFont(interfaceFont(18, QFont::Bold));
  column->addWidget(title);
  auto* line = new QLabel(this);
  line->setObjectName(u"payoutBalanceLine"_s);
  // The isolate keeps the number's digits and separators in order inside a right-to-left sentence.
  line->setText(distributor_texts::payoutBalance.pick(arabic) +
                leftToRightIsolated(formatGrouped(balance_, 0)) +
                distributor_texts::payoutBalanceCurrency.pick(arabic));
  line->setFont(interfaceFont(14, QFont::Bold));
  setTextColor(line, kPayoutGreen);
  column->addWidget(line);
  column->addSpacing(8);

  column->addWidget(payoutFieldLabel(distributor_texts::payoutAmountField.pick(arabic), this));
  amount_ = new QLineEdit(this);
  amount_->setObjectName(u"payoutAmountField"_s);
  // This is only a hint to on-screen keyboards; any text can still be typed, so the amount is
  // judged in submit().
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  amount_->setLayoutDirection(Qt::LeftToRight);
  column->addWidget(amount_);
  column->addWidget(payoutFieldLabel(distributor_texts::payoutNotesField.pick(arabic), this));
  notes_ = new QLineEdit(this);
  notes_->setObjectName(u"payoutNotesField"_s);
  column->addWidget(notes_);
  column->addSpacing(12);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(10);
  // The leading stretch pushes both buttons to the trailing edge, which is the left one in Arabic.
  actions->addStretch(1);
  QPushButton* cancel =
      payoutButton(u"payoutCancel"_s, distributor_texts::cancel.pick(arabic), this);
  cancel->setStyleSheet(
      u"QPushButton { background: transparent; color: %1; border: none; padding: 8px 14px; }"_s.arg(
          currentTheme().colors.subdued.name()));
  // Dismissing doesn't call off a request that send() has already started.
  connect(cancel, &QPushButton::clicked, this, [this] { CentredDialog::dismissOf(this); });
  actions->addWidget(cancel);
  submit_ = payoutButton(u"payoutSubmit"_s, distributor_texts::submitClaim.pick(arabic), this);
  submit_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
      u" padding: 8px 16px; } QPushButton:disabled { background: #9E9E9E; }"_s.arg(
          kPayoutGreen.name()));
  connect(submit_, &QPushButton::clicked, this, &WithdrawalPayoutDialog::submit);
  actions->addWidget(submit_);
  column->addLayout(actions);

  // Connected last because follow() uses submit_. The direct call covers the state before the
  // first signal: a dialog opened during a submission starts with its button disabled.
  connect(notifier_, &DistributorNotifier::stateChanged, this, &WithdrawalPayoutDialog::follow);
  follow(notifier_->state());
}

void WithdrawalPayoutDialog::follow(const DistributorState& state) {
  submit_->setEnabled(!state.isSubmitting);
}

void WithdrawalPayoutDialog::submit() {
  // Checks the state itself instead of relying on the disabled button, so a second request isn't
  // started while one is running.
  if (!notifier_ || notifier_->state().isSubmitting) return;
  // An empty result means the text was refused. The message is shown and the dialog stays open
  // with both fields untouched.
  const std::optional<Money> amount = acceptedPayoutAmount(amount_->text(), balance_);
  if (!amount) {
    showErrorMessage(this, distributor_texts::invalidAmount.pick(isArabicUi()));
    return;
  }
  // The fields are read now, so edits made while the request runs don't change what is sent.
  fireAndForget(send(notes_->text(), amount->toDouble()));
}

// Takes its arguments by value because they must outlive the caller's stack while the coroutine is
// suspended. The dialog may be destroyed during the wait, so after co_await only the local guarded
// pointer is used, never a member.
QCoro::Task<> WithdrawalPayoutDialog::send(QString notes, double amount) {
  QPointer<WithdrawalPayoutDialog> self(this);
  QPointer<DistributorNotifier> notifier = notifier_;
  if (!notifier) co_return;
  const bool kept = co_await notifier->requestPayout(std::move(notes), amount);
  // A request that wasn't kept leaves the dialog open with its entries, ready for another try.
  if (kept && self) CentredDialog::closeWith(self.data(), true);
}

// The surface colour is read at each paint, so a repaint after a theme change uses the new one.
void WithdrawalPayoutDialog::paintEvent(QPaintEvent*) {
  paintDialogCard(this, currentTheme().colors.surface, withOpacity(kPayoutGreen, 0.5));
}

// The argument is moved into text_, so the body must read the member; the parameter no longer
// holds the text.
RegistrationCredentialsDialog::RegistrationCredentialsDialog(QString text, QWidget* parent)
    : QWidget(parent), text_(std::move(text)) {
  setObjectName(u"registrationCredentialsDialog"_s);
  const bool arabic = isArabicUi();
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(380);
  setMaximumWidth(560);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(14);
  auto* title = new QLabel(distributor_texts::credentialsTitle.pick(arabic), this);
  title->setObjectName(u"credentialsTitle"_s);
  title->setWordWrap(true);
  title->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(title, kPayoutGreen);
  column->addWidget(title);
  auto* content = new QLabel(this);
  content->setObjectName(u"credentialsText"_s);
  // Rich text is needed for the line height, so the text has to be escaped first: "a<b" becomes
  // "a&lt;b" and is shown as typed instead of being read as a tag. The pre-wrap style keeps line
  // breaks and repeated spaces.
  content->setTextFormat(Qt::RichText);
  content->setWordWrap(true);
  // The server's text as sent, line by line, with room between the lines.
  content->setText(u"<div style=\"line-height: 160%; white-space: pre-wrap;\">"_s +
                   text_.toHtmlEscaped() + u"</div>"_s);
  // Lets the credentials be selected and copied by mouse or keyboard.
  content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  content->setFont(interfaceFont(14));
  // White is fixed because the card behind it is navy in every theme.
  setTextColor(content, Qt::white);
  column->addWidget(content);
  auto* close =
      payoutButton(u"credentialsClose"_s, distributor_texts::credentialsClose.pick(arabic), this);
  close->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
      u" padding: 8px 16px; }"_s.arg(kPayoutGreen.name()));
  connect(close, &QPushButton::clicked, this, [this] { CentredDialog::closeWith(this, true); });
  // Trailing alignment keeps the button at its natural width and mirrors with the layout: right in
  // English, left in Arabic.
  column->addWidget(close, 0, Qt::AlignTrailing);
}

void RegistrationCredentialsDialog::paintEvent(QPaintEvent*) {
  paintDialogCard(this, kRegistrationNavy, withOpacity(kPayoutGreen, 0.6));
}

}  // namespace hc
