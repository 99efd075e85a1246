/*
 * Builds the decision form for one claim as a plain widget that a CentredDialog hosts, and sends
 * the decision straight through the ApiClient, with no notifier in between. The constructor lays
 * the widgets out once and leaves their wording to retranslate. A press on the commit button runs
 * submitClaimStatusUpdate, which freezes the fields through adjudicationPayload and launches a
 * coroutine that may outlive the dialog. The flag committing_ and the button's enabled state
 * change together, so one dialog has at most one request under way.
 */
#include "features/finance/ui/tpa_adjudication_dialog.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/data/finance_api.h"
#include "features/finance/data/finance_records.h"
#include "features/finance/data/ledger_endpoints.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/ui/centred_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Each pair holds the Arabic wording first and the English second; a pair with the same text twice
// reads alike in both languages. retranslate fills %1 and %2, so both sides of a pair must keep
// the same places.
struct TpaAdjudicationTexts {
  Bilingual title{u"قرار التدقيق والتسوية الطبية (TPA Adjudication)"_s,
                  u"TPA Claim Adjudication Resolution"_s};
  Bilingual reference{u"Claim Ref: %1"_s, u"Claim Ref: %1"_s};
  Bilingual patient{u"Patient: %1 (%2)"_s, u"Patient: %1 (%2)"_s};
  Bilingual decision{u"Decision"_s, u"Decision"_s};
  Bilingual amount{u"المبلغ المعتمد (YER)"_s, u"Approved Amount (YER)"_s};
  Bilingual carc{u"رمز الرفض CARC Code"_s, u"CARC Denial Code (e.g. CO-16)"_s};
  Bilingual reason{u"سبب الرفض الطبي"_s, u"Explanation of Benefits / Denial Reason"_s};
  Bilingual cancel{u"إلغاء"_s, u"Cancel"_s};
  Bilingual commit{u"اعتماد القرار"_s, u"COMMIT ADJUDICATION"_s};
};

// The texts are built on the first call and kept for the rest of the run, so the reference handed
// out stays valid.
const TpaAdjudicationTexts& tpaAdjudicationTexts() {
  static const TpaAdjudicationTexts texts;
  return texts;
}

// The decisions as the drop-down names them, in both languages.
QString adjudicationDecisionLabel(ClaimStatus decision) {
  switch (decision) {
    case ClaimStatus::approved: return u"APPROVED (Full Payment)"_s;
    case ClaimStatus::partial: return u"PARTIAL (Partial Settlement)"_s;
    case ClaimStatus::denied: return u"DENIED (CARC Rejection)"_s;
    // Of the entries in kDecisions only appealed has no case of its own and lands here. A decision
    // added to that array would read as an appeal until it gets its own case.
    default: return u"UNDER APPEAL"_s;
  }
}

// The dialog paints its own dark ground with white text on it, whatever the theme's colours are,
// so a new ground must still carry white text.
const QColor kAdjudicationBackground(0x0F, 0x17, 0x2A);
const QColor kAdjudicationCyan(0x38, 0xBD, 0xF8);
const QColor kAdjudicationBlue(0x00, 0x88, 0xFE);
const QColor kAdjudicationRed(0xFF, 0x52, 0x52);
const QColor kAdjudicationGreen(0x16, 0xC6, 0x0C);

// The label comes back without text: the caller keeps it in a member for retranslate to fill, and
// the parent owns it.
QLabel* adjudicationFieldLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFont(interfaceFont(12, QFont::DemiBold));
  setTextColor(label, withOpacity(Qt::white, 0.7));
  return label;
}

}  // namespace

// The claim is taken by value, so the form keeps its own copy while the list behind it reloads. A
// null client is accepted, but then submitClaimStatusUpdate does nothing.
TpaAdjudicationDialog::TpaAdjudicationDialog(std::shared_ptr<ApiClient> client, TpaClaim claim,
                                             QWidget* parent)
    : QWidget(parent), client_(std::move(client)), claim_(std::move(claim)) {
  setObjectName(u"tpaAdjudicationDialog"_s);
  setMinimumWidth(460);
  // A subclass of QWidget does not paint a style sheet's background by itself; without this
  // attribute the dark ground would be missing.
  setAttribute(Qt::WA_StyledBackground, true);
  // These declarations go into the sheet below as %3, and the last semicolon lets the colour
  // follow them.
  const QString field =
      u"background: rgba(255, 255, 255, 0.06); border: 1px solid rgba(255, 255, 255, 0.18);"
      u" border-radius: 8px; padding: 6px 8px;"_s;
  // The name selector keeps the ground and the cyan border on the dialog itself and off its
  // children. The drop-down's list is a separate view, so it has its own rule.
  setStyleSheet(
      u"#tpaAdjudicationDialog { background: %1; border: 1px solid %2;"
      u" border-radius: 20px; }"
      u"QLineEdit, QPlainTextEdit, QComboBox { %3 color: white; }"
      u"QComboBox QAbstractItemView { background: %1; color: white; }"_s.arg(
          styleSheetColor(kAdjudicationBackground), styleSheetColor(kAdjudicationCyan), field));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 18);
  column->setSpacing(8);

  title_ = new QLabel(this);
  title_->setObjectName(u"tpaAdjudicationTitle"_s);
  title_->setWordWrap(true);
  title_->setFont(interfaceFont(16, QFont::Bold));
  setTextColor(title_, Qt::white);
  column->addWidget(title_);
  reference_ = new QLabel(this);
  reference_->setObjectName(u"tpaAdjudicationReference"_s);
  reference_->setFont(figuresFont(13, QFont::Bold));
  setTextColor(reference_, kAdjudicationCyan);
  column->addWidget(reference_);
  patient_ = new QLabel(this);
  patient_->setObjectName(u"tpaAdjudicationPatient"_s);
  patient_->setWordWrap(true);
  patient_->setFont(interfaceFont(13));
  setTextColor(patient_, withOpacity(Qt::white, 0.7));
  column->addWidget(patient_);
  column->addSpacing(6);

  decisionLabel_ = adjudicationFieldLabel(this);
  column->addWidget(decisionLabel_);
  decision_ = new QComboBox(this);
  decision_->setObjectName(u"tpaAdjudicationDecision"_s);
  decision_->setMinimumHeight(38);
  for (ClaimStatus decision : kDecisions) {
    // The enum value travels as the entry's data, so the payload depends on neither the label nor
    // the position. The first entry added becomes the current one, which makes the head of
    // kDecisions the opening choice.
    decision_->addItem(adjudicationDecisionLabel(decision), static_cast<int>(decision));
  }
  column->addWidget(decision_);

  amountLabel_ = adjudicationFieldLabel(this);
  column->addWidget(amountLabel_);
  // A claim billed at 1500 opens as "1500.00". Nothing ties this field to the drop-down: another
  // decision leaves the amount as it stands.
  amount_ = new QLineEdit(fromStd(claim_.totalBilledAmount.toFixed(2)), this);
  amount_->setObjectName(u"tpaAdjudicationAmount"_s);
  amount_->setMinimumHeight(38);
  // This only suggests a layout to an on-screen keyboard and does not validate; other characters
  // can still be typed, and amountFromText deals with them when the payload is built.
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  amount_->setFont(figuresFont(15, QFont::Bold));
  // The field's own sheet wins over the dialog's white for the text colour, while padding and
  // border still come from the dialog's sheet.
  amount_->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(kAdjudicationGreen)));
  column->addWidget(amount_);

  carcLabel_ = adjudicationFieldLabel(this);
  column->addWidget(carcLabel_);
  carc_ = new QLineEdit(u"CO-16"_s, this);
  carc_->setObjectName(u"tpaAdjudicationCarc"_s);
  carc_->setMinimumHeight(38);
  carc_->setFont(figuresFont(14, QFont::Bold));
  carc_->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(kAdjudicationRed)));
  column->addWidget(carc_);

  reasonLabel_ = adjudicationFieldLabel(this);
  column->addWidget(reasonLabel_);
  reason_ = new QPlainTextEdit(this);
  reason_->setObjectName(u"tpaAdjudicationReason"_s);
  // Without this, Tab would type a tab character into the reason instead of moving on to the next
  // field.
  reason_->setTabChangesFocus(true);
  // Two lines of text and 24 pixels around them: a line spacing of 17 gives 58. The sheet's
  // padding and border take 14 of the 24.
  reason_->setFixedHeight(reason_->fontMetrics().lineSpacing() * 2 + 24);
  column->addWidget(reason_);

  error_ = new QLabel(this);
  error_->setObjectName(u"tpaAdjudicationError"_s);
  error_->setWordWrap(true);
  error_->setFont(interfaceFont(13, QFont::DemiBold));
  setTextColor(error_, kAdjudicationRed);
  // A hidden widget takes no room in the layout, so the form has no gap here until a failure
  // shows.
  error_->hide();
  column->addWidget(error_);

  auto* actions = new QHBoxLayout();
  actions->setSpacing(10);
  actions->addStretch(1);
  cancel_ = new QPushButton(this);
  cancel_->setObjectName(u"tpaAdjudicationCancel"_s);
  cancel_->setFlat(true);
  cancel_->setCursor(Qt::PointingHandCursor);
  cancel_->setStyleSheet(u"QPushButton { color: %1; border: none; padding: 6px 12px; }"_s.arg(
      styleSheetColor(withOpacity(Qt::white, 0.54))));
  connect(cancel_, &QPushButton::clicked, this, [this] { CentredDialog::dismissOf(this); });
  actions->addWidget(cancel_);
  commit_ = new QPushButton(this);
  commit_->setObjectName(u"tpaAdjudicationCommit"_s);
  // Inside a QDialog a push button is auto-default, and Enter in a text field could press it; this
  // keeps a decision from being sent while someone is still typing.
  commit_->setAutoDefault(false);
  commit_->setCursor(Qt::PointingHandCursor);
  commit_->setMinimumHeight(40);
  commit_->setFont(interfaceFont(13, QFont::Bold));
  commit_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
      u" padding: 0 18px; }"
      u"QPushButton:disabled { background: %2; }"_s.arg(
          styleSheetColor(kAdjudicationBlue),
          styleSheetColor(withOpacity(kAdjudicationBlue, 0.4))));
  connect(commit_, &QPushButton::clicked, this, &TpaAdjudicationDialog::submitClaimStatusUpdate);
  actions->addWidget(commit_);
  column->addLayout(actions);

  // This stays after the last widget is made, because retranslate writes through the label and
  // button pointers, which hold no value before.
  followLanguage(this, [this] { retranslate(); });
}

void TpaAdjudicationDialog::retranslate() {
  const TpaAdjudicationTexts& t = tpaAdjudicationTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  reference_->setText(t.reference.pick(code).arg(claim_.claimReference));
  // Both values go into one call of arg, which fills the places in a single pass, so a "%2" inside
  // a patient's name is not taken for a place.
  patient_->setText(t.patient.pick(code).arg(claim_.patientName, claim_.companyName));
  decisionLabel_->setText(t.decision.pick(code));
  decision_->setAccessibleName(t.decision.pick(code));
  amountLabel_->setText(t.amount.pick(code));
  amount_->setAccessibleName(t.amount.pick(code));
  carcLabel_->setText(t.carc.pick(code));
  carc_->setAccessibleName(t.carc.pick(code));
  reasonLabel_->setText(t.reason.pick(code));
  reason_->setAccessibleName(t.reason.pick(code));
  cancel_->setText(t.cancel.pick(code));
  commit_->setText(t.commit.pick(code));
}

// Reads the live widgets, so it needs the dialog to exist; submitClaimStatusUpdate therefore calls
// it before the request starts and not inside the coroutine's body.
Json TpaAdjudicationDialog::adjudicationPayload() const {
  const auto decision = static_cast<ClaimStatus>(decision_->currentData().toInt());
  return Json{{"claim_id", claim_.id},
              {"status", toStd(serverCode(decision))},
              {"approved_amount", amountJson(amountFromText(amount_->text()))},
              {"denial_code", toStd(carc_->text().trimmed())},
              {"denial_reason", toStd(reason_->toPlainText().trimmed())}};
}

void TpaAdjudicationDialog::submitClaimStatusUpdate() {
  // The method is public, so the disabled button alone would not stop a second call; the flag
  // does.
  if (committing_ || !client_) return;
  playHaptic(HapticKind::mediumImpact);
  committing_ = true;
  commit_->setEnabled(false);
  error_->hide();
  QPointer<TpaAdjudicationDialog> self(this);
  // The payload is computed as the lambda is made, so typing during the request does not change
  // what is sent, and the copied shared_ptr keeps the client alive. Captures live in the lambda
  // and not in the coroutine's frame, so this relies on launch keeping the lambda until the task
  // ends.
  launch([self, client = client_, payload = adjudicationPayload()]() -> QCoro::Task<> {
    // The failure is set aside instead of handled in the catch block, so the check on self and the
    // release of the button are written once for both outcomes.
    std::exception_ptr failure;
    try {
      const ApiReply reply = co_await client->post(ledger_paths::tpaClaims, payload);
      // A reply that arrives can still refuse the decision in its body; checking it inside the try
      // sends a refusal down the same path as a network failure.
      checkLedgerReply(reply.body);
    } catch (...) {
      failure = std::current_exception();
    }
    // The dialog can be gone by now. The server may have taken the decision all the same, but no
    // widget is left to touch.
    if (!self) co_return;
    self->committing_ = false;
    self->commit_->setEnabled(true);
    if (failure) {
      self->error_->setText(netErrorMessage(failure, isArabicUi()));
      self->error_->show();
      co_return;
    }
    CentredDialog::closeWith(self, true);
  });
}

// The dialog copies the claim, so the caller's reference needs to last only for this call.
CentredDialog* openTpaAdjudicationDialog(QWidget* screen, std::shared_ptr<ApiClient> client,
                                         const TpaClaim& claim) {
  return CentredDialog::open(screen, new TpaAdjudicationDialog(std::move(client), claim));
}

}  // namespace hc
