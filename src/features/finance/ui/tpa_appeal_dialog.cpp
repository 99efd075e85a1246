/*
 * Shows why a claim was denied, collects a justification and hands it to the claims notifier,
 * which makes the appeal. The notifier's isSubmitting flag governs both the button, through
 * retranslate, and the guard in submitClaimAppeal. The dialog closes before the appeal starts, so
 * the coroutine works on copies and guarded pointers and reports on the screen, never on the
 * dialog.
 */
#include "features/finance/ui/tpa_appeal_dialog.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/state/tpa_claims_notifier.h"
#include "features/finance/ui/finance_ui_parts.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/message_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Arabic comes first in each pair and English second. The places in the code and reason lines take
// the claim's own values, as stored and untranslated.
struct TpaAppealTexts {
  Bilingual title{u"استئناف المطالبة المرفوضة"_s, u"Appeal Denied Claim"_s};
  Bilingual denialCode{u"كود الرفض (CARC): %1"_s, u"Denial Code: %1"_s};
  Bilingual reason{u"السبب: %1"_s, u"Reason: %1"_s};
  Bilingual justification{u"المبرر الطبي للاستئناف:"_s, u"Clinical Justification for Appeal:"_s};
  Bilingual hint{u"أدخل التبرير الطبي والمراجع..."_s, u"Enter clinical narrative..."_s};
  Bilingual cancel{u"إلغاء"_s, u"Cancel"_s};
  Bilingual submit{u"إرسال الاستئناف"_s, u"Submit Appeal"_s};
};

const TpaAppealTexts& tpaAppealTexts() {
  static const TpaAppealTexts texts;
  return texts;
}

const QColor kAppealPurple(0x9C, 0x27, 0xB0);

}  // namespace

// The screen is kept apart from the parent because it has another task: it carries the message
// after this dialog has closed. Notifier and screen are both held as QPointer, since either may be
// destroyed first.
TpaAppealDialog::TpaAppealDialog(TpaClaimsNotifier& notifier, TpaClaim claim, QWidget* screen,
                                 QWidget* parent)
    : QWidget(parent), notifier_(&notifier), claim_(std::move(claim)), screen_(screen) {
  setObjectName(u"tpaAppealDialog"_s);
  setMinimumWidth(440);
  styleAsCard(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(10);
  title_ = new QLabel(this);
  title_->setObjectName(u"tpaAppealTitle"_s);
  applyTextStyle(title_, TextRole::titleLarge);
  column->addWidget(title_);

  denialCode_ = new QLabel(this);
  denialCode_->setObjectName(u"tpaAppealDenialCode"_s);
  denialCode_->setWordWrap(true);
  denialCode_->setFont(interfaceFont(14, QFont::Bold));
  setTextColor(denialCode_, finance_colours::red);
  column->addWidget(denialCode_);
  denialReason_ = new QLabel(this);
  denialReason_->setObjectName(u"tpaAppealReason"_s);
  denialReason_->setWordWrap(true);
  denialReason_->setFont(interfaceFont(12));
  column->addWidget(denialReason_);

  column->addSpacing(6);
  justificationLabel_ = new QLabel(this);
  applyTextStyle(justificationLabel_, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(justificationLabel_);
  justification_ = new QPlainTextEdit(this);
  justification_->setObjectName(u"tpaAppealJustification"_s);
  justification_->setTabChangesFocus(true);
  // Three lines of text.
  justification_->setFixedHeight(justification_->fontMetrics().lineSpacing() * 3 + 24);
  column->addWidget(justification_);

  auto* actions = new QHBoxLayout();
  actions->addStretch(1);
  cancel_ = new QPushButton(this);
  cancel_->setObjectName(u"tpaAppealCancel"_s);
  cancel_->setFlat(true);
  connect(cancel_, &QPushButton::clicked, this, [this] { CentredDialog::dismissOf(this); });
  actions->addWidget(cancel_);
  submit_ = new QPushButton(this);
  submit_->setObjectName(u"tpaAppealSubmit"_s);
  submit_->setAutoDefault(false);
  submit_->setCursor(Qt::PointingHandCursor);
  submit_->setMinimumHeight(40);
  submit_->setFont(interfaceFont(13, QFont::Bold));
  // While disabled, the button shows the same purple at 40 %, so it fades but keeps its hue.
  submit_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
      u" padding: 0 18px; }"
      u"QPushButton:disabled { background: %2; }"_s.arg(
          styleSheetColor(kAppealPurple), styleSheetColor(withOpacity(kAppealPurple, 0.4))));
  connect(submit_, &QPushButton::clicked, this, &TpaAppealDialog::submitClaimAppeal);
  actions->addWidget(submit_);
  column->addLayout(actions);

  // A state change reruns the whole of retranslate because that is also where the submit button is
  // switched on or off.
  connect(&notifier, &TpaClaimsNotifier::stateChanged, this, [this] { retranslate(); });
  // The widgets must all exist by this point, as retranslate writes to each of them.
  followLanguage(this, [this] { retranslate(); });
  justification_->setFocus();
}

void TpaAppealDialog::retranslate() {
  const TpaAppealTexts& t = tpaAppealTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  // With the code CO-16 the English line reads "Denial Code: CO-16".
  denialCode_->setText(t.denialCode.pick(code).arg(claim_.denialCode));
  denialReason_->setText(t.reason.pick(code).arg(claim_.denialReason));
  justificationLabel_->setText(t.justification.pick(code));
  // The hint is only a placeholder, so a change of language or state leaves a justification that
  // is being typed untouched.
  justification_->setPlaceholderText(t.hint.pick(code));
  justification_->setAccessibleName(t.justification.pick(code));
  cancel_->setText(t.cancel.pick(code));
  submit_->setText(t.submit.pick(code));
  // With the notifier gone the button is disabled as well, matching the guard in
  // submitClaimAppeal.
  submit_->setEnabled(notifier_ && !notifier_->state().isSubmitting);
}

// The justification is read and checked before the dialog closes, because afterwards nobody could
// correct it.
void TpaAppealDialog::submitClaimAppeal() {
  const QString justification = justification_->toPlainText().trimmed();
  // Trimming turns a text of spaces and line breaks into an empty one, which stops here. The state
  // is asked again because this method can be called without the button.
  if (justification.isEmpty() || !notifier_ || notifier_->state().isSubmitting) return;
  CentredDialog::closeWith(this, true);
  // The coroutine gets copies and does not capture the dialog, which is closing and may be
  // destroyed long before the appeal ends.
  QPointer<TpaClaimsNotifier> notifier = notifier_;
  QPointer<QWidget> screen = screen_;
  const qint64 claimId = claim_.id;
  launch([notifier, screen, claimId, justification]() -> QCoro::Task<> {
    if (!notifier) co_return;
    const FinanceOutcome outcome = co_await notifier->appealClaim(claimId, justification);
    // When the screen has gone the appeal has still run its course; only the message is dropped.
    if (!screen) co_return;
    // The success text lives in the notifier's state, so the notifier must still exist and the
    // optional must be filled. If either fails after a good outcome, nothing is shown.
    if (outcome && notifier && notifier->state().success) {
      showSuccessMessage(screen, *notifier->state().success);
    } else if (!outcome) {
      // The refusal's text comes from the outcome itself, so it can be shown even when the
      // notifier is gone.
      showErrorMessage(screen, outcome.message(isArabicUi()));
    }
  });
}

CentredDialog* openTpaAppealDialog(QWidget* screen, TpaClaimsNotifier& notifier,
                                   const TpaClaim& claim) {
  // The screen goes in twice: to open, as the place for the dialog, and to the dialog, as the
  // place for the later message.
  return CentredDialog::open(screen, new TpaAppealDialog(notifier, claim, screen));
}

}  // namespace hc
