/*
 * Lets staff filter a loaded list of insurance claims by text and status and open the adjudication
 * dialog on one of them. The constructor builds the widgets once; after that a change of search
 * text, status, language or data ends in render(), which works the rows out again from claims_,
 * searchText_ and selectedStatus_ and picks the page to show. loadScrubberClaims() is the one
 * place that replaces claims_, and as a coroutine it can outlive the screen. A card keeps just its
 * claim's id and has the claim looked up again when its button is pressed.
 */
#include "features/finance/ui/tpa_claims_scrubber_screen.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/data/finance_api.h"
#include "features/finance/data/ledger_endpoints.h"
#include "features/finance/ui/finance_ui_parts.h"
#include "features/finance/ui/tpa_adjudication_dialog.h"
#include "shell/navigation/router.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Placeholders such as %1 are filled after pick() has chosen the language, so both texts of a pair
// must hold the same ones.
struct ScrubberTexts {
  Bilingual title{u"مطالبات التأمين الصحي وإدارة الرفض TPA"_s,
                  u"TPA Health Insurance Claims & Scrubber"_s};
  Bilingual search{u"بحث برقم المطالبة، اسم المريض، أو شركة التأمين..."_s,
                   u"Search Claim Ref, Patient, Payer..."_s};
  Bilingual all{u"الكل (%1)"_s, u"All (%1)"_s};
  Bilingual empty{u"لا توجد مطالبات تأمين مسجلة."_s, u"No insurance claims found."_s};
  // This and the next two pairs hold the same English text twice, so these card lines read alike
  // in both languages.
  Bilingual company{u"Company: %1 • Policy #%2"_s, u"Company: %1 • Policy #%2"_s};
  Bilingual billed{u"Billed: %1 YER"_s, u"Billed: %1 YER"_s};
  Bilingual approved{u"Approved: %1 YER"_s, u"Approved: %1 YER"_s};
  Bilingual adjudicate{u"تسوية"_s, u"Adjudicate"_s};
};

// Built on the first call and shared from then on, so no texts are made at program start.
const ScrubberTexts& scrubberTexts() {
  static const ScrubberTexts texts;
  return texts;
}

// The status chips after "All": English in both languages, as the payers
// name them.
struct ScrubberChip {
  ClaimStatus status;
  // Points to a string literal, which lives as long as the program; the chip's QString is made
  // from it when the chip is built.
  const char16_t* label;
};
// The order here is the order of the chips on the row. A status left out gets no chip, and chip()
// then answers null for it.
constexpr ScrubberChip kScrubberChips[] = {{ClaimStatus::submitted, u"Submitted"},
                                           {ClaimStatus::inReview, u"In Review"},
                                           {ClaimStatus::approved, u"Approved"},
                                           {ClaimStatus::denied, u"Denied / CARC"},
                                           {ClaimStatus::appealed, u"Appealed"}};

// A fixed dark palette: these colours do not follow the application's theme.
const QColor kScrubberPage(0x07, 0x0F, 0x1E);
const QColor kScrubberPanel(0x07, 0x1B, 0x36);
const QColor kScrubberCyan(0x38, 0xBD, 0xF8);
const QColor kScrubberChipFill(0x0A, 0x25, 0x4A);
const QColor kScrubberAmber(0xFF, 0xD7, 0x40);
const QColor kScrubberRed(0xFF, 0x52, 0x52);
const QColor kScrubberGreen(0x16, 0xC6, 0x0C);
const QColor kScrubberBlue(0x00, 0x88, 0xFE);

// The chips are checkable but stand in no button group, so Qt does not keep them exclusive.
// render() does that, setting the check marks from selectedStatus_.
QPushButton* scrubberChip(const QString& objectName, QWidget* parent) {
  auto* chip = new QPushButton(parent);
  chip->setObjectName(objectName);
  chip->setCheckable(true);
  chip->setAutoDefault(false);
  chip->setCursor(Qt::PointingHandCursor);
  // A fixed policy keeps the chip at its natural size, so a narrow window makes the row scroll
  // instead of squeezing the labels.
  chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The font in the sheet too: the application's button rule would size the
  // chip for one font and paint it in another.
  chip->setStyleSheet(
      u"QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
      u" padding: 5px 14px; font-size: 13px; font-weight: 600; min-width: 0; }"
      u"QPushButton:checked { background: %3; color: black; }"_s.arg(
          styleSheetColor(kScrubberChipFill), styleSheetColor(withOpacity(Qt::white, 0.7)),
          styleSheetColor(kScrubberCyan)));
  return chip;
}

QLabel* scrubberLabel(const QString& objectName, const QString& text, const QFont& font,
                      const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setFont(font);
  setTextColor(label, colour);
  return label;
}

}  // namespace

// One colour serves the whole card: at full strength for the badge text, at 0.15 opacity for the
// badge's fill and at 0.4 for the card's border.
QColor scrubberStatusColour(ClaimStatus status) {
  switch (status) {
    case ClaimStatus::inReview: return kScrubberAmber;
    case ClaimStatus::denied: return kScrubberRed;
    case ClaimStatus::approved: return kScrubberGreen;
    default: return kScrubberBlue;
  }
}

// The service locator is asked only when no client is given, so a caller that passes its own needs
// none registered. Most wording is left to retranslate() and render().
TpaClaimsScrubberScreen::TpaClaimsScrubberScreen(Router& router, std::shared_ptr<ApiClient> client,
                                                 QWidget* parent)
    : QWidget(parent), client_(client ? std::move(client) : serviceLocator().get<ApiClient>()) {
  setObjectName(u"tpaScrubberScreen"_s);
  // A QWidget subclass does not paint a style sheet background without this attribute. The object
  // name in the selector below keeps the colour off the child widgets.
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(u"#tpaScrubberScreen { background: %1; }"_s.arg(styleSheetColor(kScrubberPage)));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  const ColouredAppBar bar = makeColouredAppBar(u"tpaScrubberBar"_s, kScrubberPanel, this);
  bar.row->setContentsMargins(8, 0, 8, 0);
  bar.row->setSpacing(6);
  auto* back = new QToolButton(bar.bar);
  back->setObjectName(u"tpaScrubberBack"_s);
  back->setAutoRaise(true);
  back->setIconSize(QSize(22, 22));
  // The arrow points against the reading direction: right for right-to-left layouts, left
  // otherwise.
  back->setIcon(materialIcon(
      layoutDirection() == Qt::RightToLeft ? u"arrow_forward" : u"arrow_back", Qt::white));
  // Decided once, while the screen is built: with nothing to go back to, the button stays hidden.
  back->setVisible(router.canPop());
  QPointer<Router> target(&router);
  connect(back, &QToolButton::clicked, this, [target] {
    if (target) target->pop();
  });
  bar.row->addWidget(back);
  auto* icon = new QLabel(bar.bar);
  icon->setPixmap(materialIcon(u"health_and_safety", kScrubberCyan).pixmap(24, 24));
  bar.row->addWidget(icon);
  title_ = makeAppBarTitle(u"tpaScrubberTitle"_s, bar.bar);
  title_->setFont(interfaceFont(16, QFont::Bold));
  bar.row->addWidget(title_, 1);
  refresh_ = new QToolButton(bar.bar);
  refresh_->setObjectName(u"tpaScrubberRefresh"_s);
  refresh_->setAutoRaise(true);
  refresh_->setCursor(Qt::PointingHandCursor);
  refresh_->setIconSize(QSize(22, 22));
  refresh_->setIcon(materialIcon(u"refresh", kScrubberCyan));
  // A click handler cannot await, so the task is let go here; a failed request is caught and
  // logged inside loadScrubberClaims().
  connect(refresh_, &QToolButton::clicked, this, [this] { fireAndForget(loadScrubberClaims()); });
  bar.row->addWidget(refresh_);
  root->addWidget(bar.bar);

  auto* panel = new QWidget(this);
  panel->setObjectName(u"tpaScrubberPanel"_s);
  panel->setAttribute(Qt::WA_StyledBackground, true);
  panel->setStyleSheet(
      u"#tpaScrubberPanel { background: %1; }"
      u"QLineEdit { background: %2; color: white; border: none; border-radius: 12px;"
      u" padding: 8px 10px; }"_s.arg(styleSheetColor(kScrubberPanel),
                                     styleSheetColor(withOpacity(Qt::white, 0.08))));
  auto* panelColumn = new QVBoxLayout(panel);
  panelColumn->setContentsMargins(16, 8, 16, 12);
  panelColumn->setSpacing(10);
  search_ = new QLineEdit(panel);
  search_->setObjectName(u"tpaScrubberSearch"_s);
  search_->setMinimumHeight(44);
  search_->setClearButtonEnabled(true);
  search_->addAction(materialIcon(u"search", kScrubberCyan), QLineEdit::LeadingPosition);
  // Also fires for the clear button and for text set by code. The filter works on the loaded
  // claims, so typing sends no request.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    searchText_ = text;
    render();
  });
  panelColumn->addWidget(search_);

  // Made without a parent because the scroll area takes ownership of it in setWidget().
  auto* chipRow = new QWidget;
  chipRow->setObjectName(u"tpaScrubberChips"_s);
  chipRow->setAttribute(Qt::WA_StyledBackground, true);
  chipRow->setStyleSheet(
      u"#tpaScrubberChips { background: %1; }"_s.arg(styleSheetColor(kScrubberPanel)));
  auto* chips = new QHBoxLayout(chipRow);
  chips->setContentsMargins(0, 0, 0, 0);
  chips->setSpacing(8);
  allChip_ = scrubberChip(u"tpaScrubberChipAll"_s, chipRow);
  connect(allChip_, &QPushButton::clicked, this, [this] { chooseStatus(std::nullopt); });
  chips->addWidget(allChip_);
  for (const ScrubberChip& entry : kScrubberChips) {
    QPushButton* chip =
        scrubberChip(u"tpaScrubberChip_"_s + serverCode(entry.status).toLower(), chipRow);
    chip->setText(QString::fromUtf16(entry.label));
    const ClaimStatus status = entry.status;
    connect(chip, &QPushButton::clicked, this, [this, status] {
      // A second tap on the chosen chip clears the filter.
      chooseStatus(selectedStatus_ == status ? std::nullopt : std::optional(status));
    });
    chips->addWidget(chip);
    // Kept by status so that render() can set the check marks and chip() can find the button.
    chips_[status] = chip;
  }
  chips->addStretch(1);
  auto* chipScroll = new QScrollArea(panel);
  chipScroll->setFrameShape(QFrame::NoFrame);
  // Lets the row grow to the full width, which gives the closing stretch its room, while the
  // chips' fixed sizes still force sideways scrolling when space runs out.
  chipScroll->setWidgetResizable(true);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setWidget(chipRow);
  // Measured after the chips are in the row, since an empty row would give too small a height. A
  // row hint of 30 gives 44. With the vertical bar off, anything lower than the row would be cut
  // off.
  chipScroll->setFixedHeight(chipRow->sizeHint().height() + 14);
  chipScroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
  panelColumn->addWidget(chipScroll);
  root->addWidget(panel);

  // Holds three pages: spinner, list and empty text. The spinner is added first and is therefore
  // the current page until render() chooses.
  body_ = new QStackedWidget(this);
  loading_ = new QWidget(body_);
  loading_->setObjectName(u"tpaScrubberLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addStretch(1);
  loadingColumn->addWidget(new ProgressSpinner(kScrubberCyan, 36, loading_), 0, Qt::AlignCenter);
  loadingColumn->addStretch(1);
  body_->addWidget(loading_);
  // A row's key is the claim id alone, so a new status or language changes the row's content but
  // not its key.
  rows_ = new RowListModel<ScrubberRow>(
      [](const ScrubberRow& row) { return QString::number(row.claim.id); }, this);
  list_ = new LazyListView;
  list_->setObjectName(u"tpaScrubberList"_s);
  list_->setPadding(QMargins(16, 12, 16, 16));
  list_->setSpacing(12);
  // The first function makes empty slots and the second fills one for an index. The static_cast
  // below relies on the first making nothing but CardSlot.
  list_->setModel(
      rows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const ScrubberRow& shown = rows_->at(index);
        // The hash covers the claim's full JSON and the language, which is what buildCard() reads
        // from the row. Anything new that a card draws from the row must go into this hash too.
        static_cast<CardSlot*>(slot)->show(
            qHash(fromStd(dumpCompact(shown.claim.toJson())) + u'|' + shown.language),
            [this, &shown] { return buildCard(shown); });
      });
  QScrollArea* page = lazyListPage(list_, u"tpaScrubberPage"_s);
  // The second selector reaches the widget inside the viewport, which would otherwise paint its
  // own background over the page colour.
  page->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: %1; }"_s.arg(
      styleSheetColor(kScrubberPage)));
  // The callbacks below may run after the screen is gone, so they hold this weak pointer and test
  // it instead of capturing the bare screen.
  QPointer<TpaClaimsScrubberScreen> self(this);
  pull_ = new PullToRefresh(
      page,
      [self]() -> QCoro::Task<> {
        // Awaited, not let go, so the pull's own task ends when the load does.
        if (self) co_await self->loadScrubberClaims();
      },
      body_);
  pull_->setShortcutScope(this);
  pull_->setIndicatorColor(kScrubberCyan);
  body_->addWidget(pull_);
  empty_ = new QLabel(body_);
  empty_->setObjectName(u"tpaScrubberEmpty"_s);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  empty_->setFont(interfaceFont(14));
  setTextColor(empty_, withOpacity(Qt::white, 0.54));
  body_->addWidget(empty_);
  root->addWidget(body_, 1);

  // Both calls are needed: retranslate() sets the fixed texts, while render() writes the counted
  // "All" chip and hands the list rows in the new language.
  followLanguage(this, [this] {
    retranslate();
    render();
  });
  // isLoading_ starts as true, so the spinner page already fits the time before this first
  // request.
  runAfterFirstFrame(this, [self] {
    if (self) fireAndForget(self->loadScrubberClaims());
  });
}

QCoro::Task<> TpaClaimsScrubberScreen::loadScrubberClaims() {
  // Taken before the first suspension, because the screen may be closed while the request runs and
  // its members would be gone on return.
  QPointer<TpaClaimsScrubberScreen> self(this);
  isLoading_ = true;
  // Switches to the spinner at once; claims_ stays filled, so a failed load can go back to the old
  // list.
  render();
  QueryParams query;
  if (selectedStatus_) query.push_back({u"status"_s, serverCode(*selectedStatus_)});
  // A copy of its own keeps the client alive until the reply is in, even if the screen, and
  // client_ with it, is destroyed meanwhile.
  const std::shared_ptr<ApiClient> client = client_;
  // Tells a failed load from an empty one: no value keeps the old claims, while an empty list
  // replaces them.
  std::optional<std::vector<TpaClaim>> loaded;
  try {
    const ApiReply reply = co_await client->get(ledger_paths::tpaClaims, std::move(query));
    checkLedgerReply(reply.body);
    const Json& data = member(reply.body, "data");
    // Thrown so that a reply of the wrong shape takes the same way out as a network failure.
    if (!data.is_array()) throw FormatError("Expected a list of claims");
    loaded = readRowsWith<TpaClaim>(data, ledger_cache::tpaClaims, &TpaClaim::fromJson).records;
  } catch (...) {
    logWarning(u"[TpaClaimsScrubber] The claims did not load"_s, std::current_exception());
  }
  // Reached after success and failure alike. No member may be touched between the await and this
  // test.
  if (!self) co_return;
  if (loaded) claims_ = std::move(*loaded);
  // Cleared on both ways out; otherwise a failed request would leave the spinner standing.
  isLoading_ = false;
  render();
}

// Status and text must both fit, but the text may be in any one of three fields. With Denied
// chosen and "ab" typed, a denied claim passes if its patient, reference or company contains "ab".
// The text is used as typed, spaces included. The result holds copies in loaded order.
std::vector<TpaClaim> TpaClaimsScrubberScreen::scrubberVisibleClaims() const {
  const QString wanted = searchText_.toLower();
  std::vector<TpaClaim> shown;
  for (const TpaClaim& claim : claims_) {
    if (selectedStatus_ && claim.status != *selectedStatus_) continue;
    if (!wanted.isEmpty() && !claim.patientName.toLower().contains(wanted) &&
        !claim.claimReference.toLower().contains(wanted) &&
        !claim.companyName.toLower().contains(wanted)) {
      continue;
    }
    shown.push_back(claim);
  }
  return shown;
}

// Searches all loaded claims, not just the visible ones. An id that is not loaded opens nothing.
void TpaClaimsScrubberScreen::showAdjudicationDialog(qint64 claimId) {
  for (const TpaClaim& claim : claims_) {
    if (claim.id != claimId) continue;
    CentredDialog* dialog = openTpaAdjudicationDialog(this, client_, claim);
    // The decision was taken: the list loads again, under the chosen status.
    connect(dialog, &CentredDialog::accepted, this,
            [this] { fireAndForget(loadScrubberClaims()); });
    return;
  }
}

QPushButton* TpaClaimsScrubberScreen::chip(std::optional<ClaimStatus> status) const {
  if (!status) return allChip_;
  const auto found = chips_.find(*status);
  return found == chips_.end() ? nullptr : found->second;
}

std::vector<QWidget*> TpaClaimsScrubberScreen::claimCards() const {
  return slotCards(*list_);
}

// Sends no request. The render() is needed even when the choice stays the same: a tap on the
// checked "All" chip makes Qt uncheck it, and render() checks it again.
void TpaClaimsScrubberScreen::chooseStatus(std::optional<ClaimStatus> status) {
  selectedStatus_ = status;
  render();
}

// Leaves out the "All" chip, whose text holds a count, and the cards, whose rows carry their
// language; both are render()'s work.
void TpaClaimsScrubberScreen::retranslate() {
  const ScrubberTexts& t = scrubberTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  search_->setPlaceholderText(t.search.pick(code));
  search_->setAccessibleName(t.search.pick(code));
  empty_->setText(t.empty.pick(code));
}

// Can be repeated freely, since it derives everything from the members and changes none of the
// filter or claim data.
void TpaClaimsScrubberScreen::render() {
  const QString code = currentLanguageCode();
  // Counts the loaded claims before filtering: with 12 loaded and 3 matching the search, the chip
  // still shows 12.
  allChip_->setText(scrubberTexts().all.pick(code).arg(claims_.size()));
  allChip_->setChecked(!selectedStatus_);
  // An empty optional equals no status, so under "All" these chips are all unchecked.
  for (const auto& [status, chip] : chips_) chip->setChecked(selectedStatus_ == status);

  std::vector<ScrubberRow> rows;
  // The call returns copies, so moving claims out of its result leaves claims_ whole.
  for (TpaClaim& claim : scrubberVisibleClaims()) rows.push_back({std::move(claim), code});
  // Must be read before the rows are moved into the model on the next line.
  const bool none = rows.empty();
  // Equal rows are not set again, so a render() that changes just a check mark leaves the list
  // alone. Language is part of the comparison, so a switch does get through.
  if (rows != rows_->rows()) rows_->setRows(std::move(rows));
  // Loading comes before emptiness; otherwise the first load would claim that there are no claims.
  if (isLoading_) {
    body_->setCurrentWidget(loading_);
  } else {
    // The cast gives both branches a common type, as a QLabel pointer and a PullToRefresh pointer
    // do not convert to each other.
    body_->setCurrentWidget(none ? static_cast<QWidget*>(empty_) : pull_);
  }
}

QWidget* TpaClaimsScrubberScreen::buildCard(const ScrubberRow& row) {
  const ScrubberTexts& t = scrubberTexts();
  const TpaClaim& claim = row.claim;
  const QString& code = row.language;
  const QColor colour = scrubberStatusColour(claim.status);
  // Copied for the button's handler, because the row belongs to the model and may be replaced
  // while the card lives.
  const qint64 id = claim.id;

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(6);

  auto* first = new QHBoxLayout();
  first->addWidget(scrubberLabel(u"tpaScrubberReference"_s, claim.claimReference,
                                 figuresFont(14, QFont::Bold), kScrubberCyan, content),
                   1);
  // Shows the status's server code untranslated, in both languages.
  auto* badge = new PillLabel(serverCode(claim.status), content);
  badge->setObjectName(u"tpaScrubberBadge"_s);
  badge->setFont(interfaceFont(10, QFont::Bold));
  badge->setColours(colour, withOpacity(colour, 0.15));
  first->addWidget(badge, 0, Qt::AlignVCenter);
  column->addLayout(first);

  column->addWidget(scrubberLabel(u"tpaScrubberPatient"_s, claim.patientName,
                                  interfaceFont(15, QFont::Bold), Qt::white, content));
  // Both values go into a single arg() call, so a "%2" inside a company name is not taken for the
  // policy's placeholder.
  auto* company = scrubberLabel(
      u"tpaScrubberCompany"_s,
      t.company.pick(code).arg(claim.companyName, QString::number(claim.insurancePolicy)),
      interfaceFont(12), withOpacity(Qt::white, 0.54), content);
  company->setWordWrap(true);
  column->addWidget(company);
  auto* divider = new QFrame(content);
  divider->setFixedHeight(1);
  divider->setStyleSheet(
      u"background: %1; border: none;"_s.arg(styleSheetColor(withOpacity(Qt::white, 0.12))));
  column->addWidget(divider);

  auto* last = new QHBoxLayout();
  auto* amounts = new QVBoxLayout();
  amounts->setSpacing(2);
  amounts->addWidget(scrubberLabel(
      u"tpaScrubberBilled"_s, t.billed.pick(code).arg(fromStd(claim.totalBilledAmount.toFixed(2))),
      figuresFont(13), withOpacity(Qt::white, 0.7), content));
  amounts->addWidget(scrubberLabel(
      u"tpaScrubberApproved"_s, t.approved.pick(code).arg(fromStd(claim.approvedAmount.toFixed(2))),
      figuresFont(13, QFont::Bold), kScrubberGreen, content));
  last->addLayout(amounts, 1);
  auto* adjudicate =
      new QPushButton(materialIcon(u"gavel", Qt::white), t.adjudicate.pick(code), content);
  adjudicate->setObjectName(u"tpaScrubberAdjudicate"_s);
  adjudicate->setAutoDefault(false);
  adjudicate->setCursor(Qt::PointingHandCursor);
  adjudicate->setMinimumHeight(36);
  adjudicate->setFont(interfaceFont(13, QFont::Bold));
  adjudicate->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
      u" padding: 0 14px; }"_s.arg(styleSheetColor(kScrubberBlue)));
  // Passes the id, not the claim, so the dialog opens with the claim as it stands in claims_ at
  // the time of the click.
  connect(adjudicate, &QPushButton::clicked, this, [this, id] { showAdjudicationDialog(id); });
  last->addWidget(adjudicate, 0, Qt::AlignBottom);
  column->addLayout(last);

  auto* card = new AppCard(content);
  card->setObjectName(u"tpaScrubberCard"_s);
  card->setColor(kScrubberPanel);
  card->setBorderRadius(CornerRadii::all(16));
  card->setBorder(withOpacity(colour, 0.4), 1.5);
  // Lets code that gets the card from claimCards() tell which claim it belongs to.
  card->setProperty("claimId", id);
  return card;
}

}  // namespace hc
