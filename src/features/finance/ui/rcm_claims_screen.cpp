/*
 * Shows the notifier's insurance claims as a scrolling list of cards. Loads are started here after
 * the first frame, by the refresh button or by a pull, and their results come back through
 * stateChanged, which runs render(). render() copies each claim with the current language into a
 * ClaimRow, hands the rows to the list model when they differ, and picks the loading, list or
 * empty page. The lazy list gets its cards from buildCard(), which takes the content from the row
 * and not from the notifier.
 */
#include "features/finance/ui/rcm_claims_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/state/hospital_operations_notifier.h"
#include "features/finance/ui/finance_ui_parts.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Each pair holds the Arabic text first and the English second. In amount and codes, %1 takes a
// value from the claim, so a new wording must keep it.
struct RcmClaimsTexts {
  Bilingual title{u"المطالبات التأمينية RCM"_s, u"RCM & Insurance Claims"_s};
  Bilingual refresh{u"تحديث"_s, u"Refresh"_s};
  Bilingual empty{u"لا توجد مطالبات تأمينية."_s, u"No insurance claims found."_s};
  Bilingual unknownPatient{u"Unknown Patient"_s, u"Unknown Patient"_s};
  Bilingual amount{u"المبلغ: %1 ريال"_s, u"Amount: %1 YER"_s};
  Bilingual codes{u"ICD-10: %1"_s, u"ICD-10: %1"_s};
};

// Built on the first call and kept until the program ends, so callers may hold the reference.
const RcmClaimsTexts& rcmClaimsTexts() {
  static const RcmClaimsTexts texts;
  return texts;
}

}  // namespace

QColor claimStatusColour(const Json& claim) {
  const Json& status = member(claim, "status");
  if (status == "submitted") return finance_colours::orange;
  if (status == "denied") return finance_colours::alarm;
  if (status == "approved") return finance_colours::green;
  return finance_colours::grey;
}

RcmClaimsScreen::RcmClaimsScreen(Router& router, HospitalOperationsNotifier* notifier,
                                 QWidget* parent)
    : QWidget(parent), notifier_(notifier ? notifier : &hospitalOperationsProvider().get()) {
  setObjectName(u"rcmClaimsScreen"_s);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  const FinanceAppBar bar = makeFinanceAppBar(this, router, u"rcmTitle"_s, u"rcmRefresh"_s);
  title_ = bar.title;
  refresh_ = bar.refresh;
  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (notifier_) fireAndForget(notifier_->loadRcmClaims());
  });
  root->addWidget(bar.bar);

  body_ = new QStackedWidget(this);
  loading_ = makeFinanceBusyPage(u"rcmLoading"_s, body_);
  body_->addWidget(loading_);
  rows_ = new RowListModel<ClaimRow>(
      [](const ClaimRow& row) {
        // Claims are told apart by their id; rows without one by their content.
        const Json& id = member(row.claim, "id");
        return id.is_null() ? fromStd(dumpCompact(row.claim)) : textFormQ(id);
      },
      this);
  list_ = new LazyListView;
  list_->setObjectName(u"rcmClaimList"_s);
  list_->setPadding(QMargins(16, 12, 16, 16));
  list_->setSpacing(10);
  list_->setModel(
      rows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const ClaimRow& shown = rows_->at(index);
        // The hash covers all that buildCard() reads from the row, the claim's content and the
        // language, so a new status or a language switch gives the slot a different key. The
        // builder refers to `shown` by reference and must not outlive that row.
        static_cast<CardSlot*>(slot)->show(
            qHash(fromStd(dumpCompact(shown.claim)) + u'|' + shown.language),
            [this, &shown] { return buildCard(shown); });
      });
  QScrollArea* page = lazyListPage(list_, u"rcmClaimPage"_s);
  // The lambda holds its own guarded pointer to the notifier instead of `this`. The load is
  // awaited, so the refresh task ends when the load does.
  pull_ = new PullToRefresh(
      page,
      [notifier = notifier_]() -> QCoro::Task<> {
        if (notifier) co_await notifier->loadRcmClaims();
      },
      body_);
  // pull_ is one page of the stack and is hidden while the loading or empty page shows, so the
  // shortcut is scoped to the whole screen.
  pull_->setShortcutScope(this);
  body_->addWidget(pull_);
  empty_ = makeFinanceEmptyText(u"rcmEmpty"_s, body_);
  body_->addWidget(empty_);
  root->addWidget(body_, 1);

  // Connected after the widgets are built, because render() and retranslate() use the labels, the
  // pages and rows_.
  connect(notifier_, &HospitalOperationsNotifier::stateChanged, this, [this] { render(); });
  followLanguage(this, [this] {
    retranslate();
    render();
  });
  runAfterFirstFrame(this, [this] {
    if (notifier_) fireAndForget(notifier_->loadRcmClaims());
  });
}

// Precondition: the notifier still exists. Unlike render() and the load handlers, this does not
// check the pointer.
HospitalOperationsNotifier& RcmClaimsScreen::notifier() const {
  return *notifier_;
}

bool RcmClaimsScreen::showsProgress() const {
  return body_->currentWidget() == loading_;
}

std::vector<QWidget*> RcmClaimsScreen::claimCards() const {
  return slotCards(*list_);
}

// Covers the fixed texts. The cards change language through render(), whose rows carry the new
// code.
void RcmClaimsScreen::retranslate() {
  const RcmClaimsTexts& t = rcmClaimsTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  refresh_->setToolTip(t.refresh.pick(code));
  empty_->setText(t.empty.pick(code));
}

void RcmClaimsScreen::render() {
  if (!notifier_) return;
  const HospitalOperationsState& state = notifier_->state();
  const QString code = currentLanguageCode();
  std::vector<ClaimRow> rows;
  rows.reserve(state.rcmClaims.size());
  for (const Json& claim : state.rcmClaims) rows.push_back({claim, code});
  // A state change that leaves the claims as they were, such as isLoading going on and off, does
  // not reset the model. A language switch does, since the code is part of each row's comparison.
  // `rows` may be moved from here, as the page choice below reads state.rcmClaims.
  if (rows != rows_->rows()) rows_->setRows(std::move(rows));
  // Loading wins over claims already held; their rows are in the model by now, behind the busy
  // page.
  if (state.isLoading) {
    body_->setCurrentWidget(loading_);
  } else {
    // The two pages have different pointer types, so one is cast to their common base for the
    // conditional to compile.
    body_->setCurrentWidget(state.rcmClaims.empty() ? static_cast<QWidget*>(empty_) : pull_);
  }
}

// Uses the row's language, not the current one, so the card matches the key it was requested
// under. The card is created without a parent, so the caller has to take it over.
QWidget* RcmClaimsScreen::buildCard(const ClaimRow& row) const {
  const RcmClaimsTexts& t = rcmClaimsTexts();
  const Json& claim = row.claim;
  const QString& code = row.language;
  const bool arabic = isArabicCode(code);
  const QColor colour = claimStatusColour(claim);

  auto* content = new QWidget;
  auto* line = new QHBoxLayout(content);
  line->setContentsMargins(16, 12, 16, 12);
  line->setSpacing(14);
  line->addWidget(
      makeTintedIconBadge(u"rcmClaimIcon"_s, u"health_and_safety", colour, 44, content));

  const Qt::Alignment start = lineStartAlignment(arabic) | Qt::AlignVCenter;
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  const Json& patient = member(claim, "patient_name");
  auto* name =
      new QLabel(patient.is_null() ? t.unknownPatient.pick(code) : textFormQ(patient), content);
  name->setObjectName(u"rcmClaimPatient"_s);
  name->setWordWrap(true);
  name->setAlignment(start);
  name->setFont(interfaceFont(15, QFont::Bold));
  setTextColor(name, currentTheme().colors.onSurface);
  texts->addWidget(name);
  // Each line fills its own %1 before the two are joined, so neither value can land in the other's
  // place. An amount whose text is 1500 gives "Amount: 1500 YER" above the ICD-10 line.
  auto* details =
      new QLabel(t.amount.pick(code).arg(textFormQ(member(claim, "claimed_amount"))) + u'\n' +
                     t.codes.pick(code).arg(textFormQ(member(claim, "icd10_codes"))),
                 content);
  details->setObjectName(u"rcmClaimDetails"_s);
  details->setAlignment(start);
  details->setFont(interfaceFont(12));
  setTextColor(details, currentTheme().colors.subdued);
  texts->addWidget(details);
  line->addLayout(texts, 1);

  const Json& status = member(claim, "status");
  // Upper case is for display; the colour was chosen from the raw value. "denied" gives a red
  // DENIED, while "Denied" gives the same word on grey.
  auto* tag = new QLabel(status.is_null() ? QString() : textFormQ(status).toUpper(), content);
  tag->setObjectName(u"rcmClaimStatus"_s);
  tag->setFont(interfaceFont(11, QFont::Bold));
  tag->setProperty("tagColour", colour);
  tag->setStyleSheet(
      u"QLabel { color: white; background: %1; border-radius: 8px;"
      u" padding: 4px 10px; }"_s.arg(styleSheetColor(colour)));
  // Without text the padding would still paint a small coloured box, so the tag is hidden.
  tag->setVisible(!tag->text().isEmpty());
  line->addWidget(tag, 0, Qt::AlignVCenter);

  auto* card = new AppCard(content);
  card->setObjectName(u"rcmClaimCard"_s);
  return card;
}

}  // namespace hc
