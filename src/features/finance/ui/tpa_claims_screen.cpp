/*
 * Draws the claims notifier's state as three totals, a row of filter chips and a list of claim
 * cards. Clicks change nothing on the screen directly: they call the notifier, whose stateChanged
 * signal leads back to render. render turns the visible claims into ClaimRow values that carry the
 * claim, the language and the busy flag, and the list builds its cards from those through
 * buildCard. Fixed captions are set apart from this in retranslate, and a denied claim's button
 * leads through openAppeal to the appeal dialog.
 */
#include "features/finance/ui/tpa_claims_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/state/tpa_claims_notifier.h"
#include "features/finance/ui/finance_ui_parts.h"
#include "features/finance/ui/tpa_appeal_dialog.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/pull_to_refresh.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Arabic stands first in each pair. The chips' labels are matched to the filter keys by position
// alone, so a key added, removed or moved needs the same change here.
struct TpaClaimsTexts {
  Bilingual title{u"مطالبات التأمين الطبي الإلكترونية (TPA)"_s, u"TPA Health Insurance Claims"_s};
  Bilingual billed{u"إجمالي المطالبات"_s, u"Total Billed"_s};
  Bilingual approved{u"المبالغ المعتمدة"_s, u"Approved"_s};
  Bilingual denied{u"المطالبات المرفوضة"_s, u"Denied (CARC)"_s};
  Bilingual empty{u"لا توجد مطالبات في هذه القائمة"_s, u"No claims found in this category."_s};
  Bilingual claimBilled{u"المطالبة: %1 YER"_s, u"Billed: %1 YER"_s};
  Bilingual appeal{u"تقديم استئناف"_s, u"Submit Appeal"_s};
  // The chips, in the order of tpaClaimFilterKeys().
  std::vector<Bilingual> chips{{u"الكل"_s, u"All"_s},
                               {u"المرفوعة"_s, u"Submitted"_s},
                               {u"قيد التدقيق"_s, u"In Review"_s},
                               {u"معتمدة"_s, u"Approved"_s},
                               {u"مرفوضة"_s, u"Denied"_s},
                               {u"قيد الاستئناف"_s, u"Appealed"_s}};
};

const TpaClaimsTexts& tpaClaimsTexts() {
  static const TpaClaimsTexts texts;
  return texts;
}

// The purple serves both the pill of an appealed claim and the button that starts an appeal.
const QColor kTpaBlue(0x00, 0x88, 0xFE);
const QColor kTpaOrange(0xF4, 0x92, 0x0A);
const QColor kTpaPurple(0x9C, 0x27, 0xB0);

// "600 YER": the summary cards show whole rials.
QString tpaWholeAmount(Money amount) {
  return fromStd(amount.toFixed(0)) + u" YER"_s;
}

// The theme's colours are read once, when the chip is made, and written into its sheet.
QPushButton* tpaFilterChip(const QString& key, QWidget* parent) {
  auto* chip = new QPushButton(parent);
  chip->setObjectName(u"tpaChip_"_s + key);
  // A checkable button flips itself on a click, before any handler runs; render then sets the
  // check mark from the notifier's filter.
  chip->setCheckable(true);
  chip->setAutoDefault(false);
  chip->setCursor(Qt::PointingHandCursor);
  chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  const Theme& theme = currentTheme();
  // The font in the sheet too: the application's button rule would size the
  // chip for one font and paint it in another.
  chip->setStyleSheet(
      u"QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 16px;"
      u" padding: 4px 14px; font-size: 13px; font-weight: 600; min-width: 0; }"
      u"QPushButton:checked { background: %4; color: %5; border-color: %5; }"_s.arg(
          styleSheetColor(theme.colors.surface), styleSheetColor(theme.colors.onSurface),
          styleSheetColor(theme.colors.outline),
          styleSheetColor(withOpacity(theme.colors.primary, 0.15)),
          styleSheetColor(theme.colors.primary)));
  return chip;
}

// A summary card: the caption (bold 11) over the amount (bold 14), on the
// colour at 12 % with a border of it at 30 %.
QFrame* tpaSummaryCard(const QString& objectName, const QColor& colour, QLabel** caption,
                       QLabel** total, QWidget* parent) {
  // The two labels go back through the pointer arguments because their texts come later: the
  // caption from retranslate, the amount from render.
  auto* card = new QFrame(parent);
  card->setObjectName(objectName);
  // A QLabel is itself a QFrame, so a rule for QFrame would draw the border round both labels too;
  // naming the card keeps it on the card.
  card->setStyleSheet(u"#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }"_s.arg(
      objectName, styleSheetColor(withOpacity(colour, 0.12)),
      styleSheetColor(withOpacity(colour, 0.30))));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(4);
  *caption = new QLabel(card);
  (*caption)->setWordWrap(true);
  (*caption)->setFont(interfaceFont(11, QFont::Bold));
  setTextColor(*caption, colour);
  column->addWidget(*caption);
  *total = new QLabel(card);
  (*total)->setObjectName(objectName + u"Total"_s);
  (*total)->setFont(interfaceFont(14, QFont::Bold));
  setTextColor(*total, colour);
  column->addWidget(*total);
  return card;
}

}  // namespace

// The switch has no default, so a compiler can warn when a new status lacks a label.
QString claimStatusLabel(ClaimStatus status, bool arabic) {
  switch (status) {
    case ClaimStatus::draft: return arabic ? u"مسودة مطالبة"_s : u"Draft"_s;
    case ClaimStatus::submitted: return arabic ? u"تم الرفع للشركة TPA"_s : u"Submitted"_s;
    case ClaimStatus::inReview: return arabic ? u"قيد التدقيق الطبي"_s : u"In Adjudication"_s;
    case ClaimStatus::approved: return arabic ? u"موافقة وسداد معتمد"_s : u"Approved"_s;
    case ClaimStatus::partial: return arabic ? u"موافقة جزئية"_s : u"Partially Paid"_s;
    case ClaimStatus::denied: return arabic ? u"مطالبة مرفوضة"_s : u"Denied / CARC"_s;
    case ClaimStatus::appealed: return arabic ? u"قيد الاستئناف والاعتراض"_s : u"Under Appeal"_s;
  }
  // Reached only by a value that matches none of the cases; the pill would then be empty.
  return {};
}

QColor claimStatusListColour(ClaimStatus status) {
  switch (status) {
    case ClaimStatus::submitted:
    case ClaimStatus::inReview: return kTpaOrange;
    case ClaimStatus::approved: return finance_colours::green;
    case ClaimStatus::denied: return finance_colours::red;
    case ClaimStatus::appealed: return kTpaPurple;
    // Drafts and partly paid claims share the grey below. They are listed so that a missing status
    // still stands out in the switch.
    case ClaimStatus::draft:
    case ClaimStatus::partial: break;
  }
  return finance_colours::grey;
}

// A null notifier means the shared one from tpaClaimsProvider; passing one in replaces it for this
// screen. The constructor starts no load itself and draws whatever the state holds.
TpaClaimsScreen::TpaClaimsScreen(Router& router, TpaClaimsNotifier* notifier, QWidget* parent)
    : QWidget(parent), notifier_(notifier ? notifier : &tpaClaimsProvider().get()) {
  setObjectName(u"tpaClaimsScreen"_s);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  const FinanceAppBar bar = makeFinanceAppBar(this, router, u"tpaClaimsTitle"_s, u"tpaRefresh"_s);
  title_ = bar.title;
  // The click does not wait for the load; its progress and result come back through stateChanged.
  connect(bar.refresh, &QToolButton::clicked, this, [this] {
    if (notifier_) fireAndForget(notifier_->loadClaims());
  });
  root->addWidget(bar.bar);

  auto* head = new QWidget(this);
  auto* headColumn = new QVBoxLayout(head);
  headColumn->setContentsMargins(16, 14, 16, 4);
  headColumn->setSpacing(12);
  auto* summaries = new QHBoxLayout();
  summaries->setSpacing(10);
  // The equal stretch of 1 gives the three cards the same share of the width, however long their
  // amounts are.
  summaries->addWidget(
      tpaSummaryCard(u"tpaBilled"_s, kTpaBlue, &billedCaption_, &billedTotal_, head), 1);
  summaries->addWidget(tpaSummaryCard(u"tpaApproved"_s, finance_colours::green, &approvedCaption_,
                                      &approvedTotal_, head),
                       1);
  summaries->addWidget(
      tpaSummaryCard(u"tpaDenied"_s, finance_colours::red, &deniedCaption_, &deniedTotal_, head),
      1);
  headColumn->addLayout(summaries);

  // Made without a parent, because setWidget below hands the row to the scroll area, which then
  // owns it.
  auto* chipRow = new QWidget;
  auto* chips = new QHBoxLayout(chipRow);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(8);
  for (const QString& key : tpaClaimFilterKeys()) {
    QPushButton* chip = tpaFilterChip(key, chipRow);
    // The key is captured by value, so each chip keeps its own after the loop has moved on.
    connect(chip, &QPushButton::clicked, this, [this, key] {
      if (notifier_) notifier_->setStatusFilter(key);
      render();  // a chip clicked on its own filter stays checked
    });
    chips->addWidget(chip);
    chips_[key] = chip;
  }
  chips->addStretch(1);
  auto* chipScroll = new QScrollArea(head);
  chipScroll->setObjectName(u"tpaChipRow"_s);
  chipScroll->setFrameShape(QFrame::NoFrame);
  // The row grows with the screen when there is room, and scrolls sideways once the chips need
  // more width than there is.
  chipScroll->setWidgetResizable(true);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  chipScroll->setWidget(chipRow);
  // With the vertical bar off, anything taller would be cut, so the height holds the chips and
  // leaves space for the horizontal bar: a row 30 pixels high gets 44.
  chipScroll->setFixedHeight(chipRow->sizeHint().height() + 14);
  chipScroll->viewport()->setAutoFillBackground(false);
  // setWidget switches this property on for the widget it takes, so it has to be cleared after
  // that call; earlier it would have no effect.
  chipRow->setAutoFillBackground(false);
  headColumn->addWidget(chipScroll);
  root->addWidget(head);

  // One of three pages shows at a time: the busy page, the list inside its pull-to-refresh, or the
  // empty text. render chooses between them.
  body_ = new QStackedWidget(this);
  loading_ = makeFinanceBusyPage(u"tpaLoading"_s, body_);
  body_->addWidget(loading_);
  // A row is identified by its claim id, which stays the same when the claim's status or amounts
  // change.
  rows_ = new RowListModel<ClaimRow>(
      [](const ClaimRow& row) { return QString::number(row.claim.id); }, this);
  list_ = new LazyListView;
  list_->setObjectName(u"tpaClaimList"_s);
  list_->setPadding(QMargins(16, 8, 16, 16));
  list_->setSpacing(10);
  // The first function makes an empty slot, and the second fills a slot with the row at an index,
  // so filling must not assume that the slot is new.
  list_->setModel(
      rows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const ClaimRow& shown = rows_->at(index);
        // The hash stands for what the row holds: the claim as JSON, the language and the busy
        // flag, for example "...|en" and "...|en|busy". It lets the slot tell whether its card is
        // out of date, so a field added to ClaimRow and drawn by buildCard belongs in this key
        // too.
        static_cast<CardSlot*>(slot)->show(
            qHash(fromStd(dumpCompact(shown.claim.toJson())) + u'|' + shown.language +
                  (shown.submitting ? u"|busy"_s : QString())),
            [this, &shown] { return buildCard(shown); });
      });
  QScrollArea* page = lazyListPage(list_, u"tpaClaimPage"_s);
  // The reload captures the notifier's pointer and not the screen, so it needs nothing of the
  // screen while it waits.
  pull_ = new PullToRefresh(
      page,
      [notifier = notifier_]() -> QCoro::Task<> {
        if (notifier) co_await notifier->loadClaims();
      },
      body_);
  pull_->setShortcutScope(this);
  body_->addWidget(pull_);
  empty_ = makeFinanceEmptyText(u"tpaEmpty"_s, body_);
  body_->addWidget(empty_);
  root->addWidget(body_, 1);

  // Passing this as the context ends the connection with the screen, so a notifier that lives
  // longer does not call into a destroyed one.
  connect(notifier_, &TpaClaimsNotifier::stateChanged, this, [this] { render(); });
  // A new language needs both calls: retranslate covers the fixed captions, while the cards change
  // only when render makes rows with the new code. It comes last because both write to widgets
  // made above.
  followLanguage(this, [this] {
    retranslate();
    render();
  });
}

// The pointer is not checked here, so a caller must know that the notifier still exists.
TpaClaimsNotifier& TpaClaimsScreen::notifier() const {
  return *notifier_;
}

// Answers from the page on top, so it tells what the last render chose and not what the notifier
// says now.
bool TpaClaimsScreen::showsProgress() const {
  return body_->currentWidget() == loading_;
}

std::vector<QWidget*> TpaClaimsScreen::claimCards() const {
  return slotCards(*list_);
}

// Looks up with find because the index operator would add an empty entry for an unknown key, and
// render would then call through a null chip.
QPushButton* TpaClaimsScreen::chip(const QString& key) const {
  const auto found = chips_.find(key);
  return found == chips_.end() ? nullptr : found->second;
}

void TpaClaimsScreen::retranslate() {
  const TpaClaimsTexts& t = tpaClaimsTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  billedCaption_->setText(t.billed.pick(code));
  approvedCaption_->setText(t.approved.pick(code));
  deniedCaption_->setText(t.denied.pick(code));
  const std::vector<QString>& keys = tpaClaimFilterKeys();
  // The index joins two lists: the fifth key, at index 4, gets the label "Denied". The label list
  // must therefore be at least as long as the key list. Each chip exists because the constructor
  // made one for every key.
  for (std::size_t i = 0; i < keys.size(); ++i) chips_[keys[i]]->setText(t.chips[i].pick(code));
  empty_->setText(t.empty.pick(code));
}

// Draws the whole state anew each time, so it can run at any moment after construction and as
// often as needed.
void TpaClaimsScreen::render() {
  if (!notifier_) return;
  const TpaClaimsState& state = notifier_->state();
  // setChecked does not emit clicked, so setting the chips here does not call the filter again.
  for (const auto& [key, chip] : chips_) chip->setChecked(key == state.statusFilter);
  // The totals are taken from the state as they stand and are not added up from the rows shown
  // below.
  billedTotal_->setText(tpaWholeAmount(state.totalBilled));
  approvedTotal_->setText(tpaWholeAmount(state.totalApproved));
  deniedTotal_->setText(tpaWholeAmount(state.totalDenied));

  const QString code = currentLanguageCode();
  std::vector<ClaimRow> rows;
  // The loop runs over the call's own result, which lives until the loop ends, so claims can be
  // moved out of it without emptying the notifier's list.
  for (TpaClaim& claim : tpaVisibleClaims(state)) {
    rows.push_back({std::move(claim), code, state.isSubmitting});
  }
  // This is asked before the rows are moved into the model, since a moved-from vector no longer
  // tells whether there were any.
  const bool none = rows.empty();
  // Equal rows leave the model alone, so a state change that touches only the totals or the
  // loading flag does not disturb the list. Language and busy flag are part of each row, so a
  // change in either counts as a difference.
  if (rows != rows_->rows()) rows_->setRows(std::move(rows));
  // Loading goes before the empty text; otherwise a first load would claim that there are no
  // claims while they are still on their way.
  if (state.isLoading) {
    body_->setCurrentWidget(loading_);
  } else {
    // The two pages have different pointer types, and the cast gives the conditional one common
    // type.
    body_->setCurrentWidget(none ? static_cast<QWidget*>(empty_) : pull_);
  }
}

// Takes an id and looks the claim up in the current state, because the card that was clicked may
// show older data. An unknown id opens nothing.
void TpaClaimsScreen::openAppeal(qint64 claimId) {
  if (!notifier_ || notifier_->state().isSubmitting) return;
  for (const TpaClaim& claim : notifier_->state().claims) {
    // The status is checked again: a claim denied when its card was built may have become appealed
    // since, and then no dialog opens.
    if (claim.id == claimId && claim.status == ClaimStatus::denied) {
      openTpaAppealDialog(this, *notifier_, claim);
      return;
    }
  }
}

// Builds one card from its row, with the theme's colours as they are now. Text is set once and not
// updated in place; a changed row gets a new card. The card is returned without a parent, for the
// slot to take over.
QWidget* TpaClaimsScreen::buildCard(const ClaimRow& row) {
  const TpaClaimsTexts& t = tpaClaimsTexts();
  const TpaClaim& claim = row.claim;
  const QString& code = row.language;
  const bool arabic = isArabicCode(code);
  // The click handler keeps this copy, since the row may have been replaced by the time the button
  // is pressed.
  const qint64 id = claim.id;

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(6);

  // Follows the row's own language: the lines start at the right for Arabic and at the left for
  // English.
  const Qt::Alignment start = lineStartAlignment(arabic) | Qt::AlignVCenter;
  auto* first = new QHBoxLayout();
  auto* name = new QLabel(content);
  name->setObjectName(u"tpaPatient"_s);
  name->setAlignment(start);
  name->setFont(interfaceFont(15, QFont::Bold));
  name->setMinimumWidth(80);
  // Ignoring the size hint keeps a long name from pushing the status pill out of the card; the
  // label takes what is left, but no less than 80 pixels.
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The name is cut at a fixed 520 pixels and not at the label's real width, and the tooltip
  // carries it in full. The font must be set before this, because its metrics decide where the cut
  // falls.
  name->setText(name->fontMetrics().elidedText(claim.patientName, Qt::ElideRight, 520));
  name->setToolTip(claim.patientName);
  setTextColor(name, currentTheme().colors.onSurface);
  first->addWidget(name, 1);
  // One colour serves the pill twice, in full for the text and at 15 % for the ground.
  const QColor colour = claimStatusListColour(claim.status);
  auto* status = new PillLabel(claimStatusLabel(claim.status, arabic), content);
  status->setObjectName(u"tpaStatus"_s);
  status->setFont(interfaceFont(11, QFont::Bold));
  status->setColours(colour, withOpacity(colour, 0.15));
  first->addWidget(status, 0, Qt::AlignVCenter);
  column->addLayout(first);

  auto* insurer = new QLabel(claim.companyName + u" • Ref: "_s + claim.claimReference, content);
  insurer->setObjectName(u"tpaInsurer"_s);
  insurer->setAlignment(start);
  insurer->setWordWrap(true);
  insurer->setFont(interfaceFont(12));
  setTextColor(insurer, finance_colours::grey);
  column->addWidget(insurer);

  auto* last = new QHBoxLayout();
  // A card shows two decimals where the summaries show none: 600 reads "Billed: 600.00 YER" here
  // and "600 YER" above.
  auto* billed = new QLabel(
      t.claimBilled.pick(code).arg(fromStd(claim.totalBilledAmount.toFixed(2))), content);
  billed->setObjectName(u"tpaBilledAmount"_s);
  billed->setAlignment(start);
  billed->setFont(interfaceFont(13, QFont::Bold));
  setTextColor(billed, currentTheme().colors.onSurface);
  last->addWidget(billed, 1);
  // Only a denied claim gets the button, the same condition that openAppeal tests again on the
  // click.
  if (claim.status == ClaimStatus::denied) {
    auto* appeal = new QPushButton(t.appeal.pick(code), content);
    appeal->setObjectName(u"tpaAppeal"_s);
    appeal->setAutoDefault(false);
    appeal->setCursor(Qt::PointingHandCursor);
    appeal->setMinimumHeight(34);
    appeal->setFont(interfaceFont(12, QFont::Bold));
    // The busy flag comes from the notifier's state and is the same for all rows, so one running
    // appeal disables the button on each denied claim.
    appeal->setEnabled(!row.submitting);
    appeal->setStyleSheet(
        u"QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
        u" padding: 0 14px; }"
        u"QPushButton:disabled { background: %2; }"_s.arg(
            styleSheetColor(kTpaPurple), styleSheetColor(withOpacity(kTpaPurple, 0.4))));
    connect(appeal, &QPushButton::clicked, this, [this, id] { openAppeal(id); });
    last->addWidget(appeal);
  }
  column->addLayout(last);

  auto* card = new AppCard(content);
  card->setObjectName(u"tpaClaimCard"_s);
  // The id is attached to the card so that code holding only the widget can tell which claim it
  // shows.
  card->setProperty("claimId", id);
  return card;
}

}  // namespace hc
