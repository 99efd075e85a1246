/*
 * Builds four supplier tabs and two bottom sheets for the partner portal as Qt widgets. Three tabs
 * draw from PartnerPortalNotifier: they render its current state once in the constructor and again
 * on stateChanged, refilling a list that sits behind an empty page in a stack. The contracts tab
 * reads state.contracts, while the claims and products tabs share state.claimableCatalog. In the
 * other direction, the sheets, the registration form and the claim button launch a coroutine that
 * awaits the notifier's write, then check that their widget still exists before updating it.
 */
#include "features/partners/ui/supplier_catalogue_tabs.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/ui_language.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/data/partner_records.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "features/partners/ui/partner_dashboard_parts.h"
#include "features/partners/ui/partner_workspace_texts.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/tinted_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
namespace wt = partner_workspace_texts;

// Fixed accents that do not follow the theme. Blue and green mark actions, badges and prices; mint
// is the backdrop of the green contract badge and ice that of the blue product badge. Orange is
// used for the pending chip, both as its text and, thinned, as its fill.
const QColor kCatalogueBlue(0x00, 0x88, 0xFE);
const QColor kCatalogueGreen(0x16, 0xC6, 0x0C);
const QColor kCatalogueMint(0xEC, 0xFD, 0xF5);
const QColor kCatalogueIce(0xF0, 0xF9, 0xFF);
const QColor kCatalogueOrange(0xFF, 0x98, 0x00);

// Resolves the bilingual text once, at construction, so the label keeps the language that was
// active when its tab was built. The same holds for the other texts resolved by the helpers here.
QLabel* catalogueHeading(const QString& objectName, const Bilingual& text, QWidget* parent) {
  auto* heading = new QLabel(inUiLanguage(text), parent);
  heading->setObjectName(objectName);
  heading->setWordWrap(true);
  heading->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(heading, currentTheme().colors.onSurface);
  return heading;
}

// Callers pass a null parent because the page that will hold the button does not exist yet;
// catalogueTabColumn() adopts it.
TintedButton* catalogueHeaderButton(const QString& objectName, const QString& icon,
                                    const Bilingual& label, const QColor& fill, QWidget* parent) {
  auto* button = new TintedButton(fill, parent);
  button->setObjectName(objectName);
  button->setIcon(materialIcon(icon, Qt::white));
  button->setText(inUiLanguage(label));
  button->setRadius(10);
  return button;
}

// A frameless scroll area (no horizontal bar) around `page`.
QScrollArea* catalogueScroll(QWidget* page, const QString& objectName) {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(objectName);
  scroll->setFrameShape(QFrame::NoFrame);
  // The page takes the viewport's width, which lets the word-wrapped labels break into lines. With
  // the horizontal bar off, a wider page would be cut off with no way to scroll to the rest.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area takes ownership of the page, and the scroll area itself gets its parent when
  // the caller adds it to a layout.
  scroll->setWidget(page);
  return scroll;
}

// A tab's frame: a scrolling column (padding 16) with the header row on top.
QVBoxLayout* catalogueTabColumn(QWidget* tab, const QString& scrollName, QLabel* heading,
                                QWidget* action) {
  // Installs the tab's own layout, so this may run once per tab. The returned column belongs to
  // the inner page instead; whatever the caller adds to it scrolls together with the header.
  auto* outer = new QVBoxLayout(tab);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);
  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  // The heading arrives without a parent and is adopted here, as is the action below.
  heading->setParent(page);
  // Stretch 1 gives the heading the spare width, which pushes the action to the trailing edge.
  header->addWidget(heading, 1);
  // A null action leaves a header with just the heading, as the market demand tab uses it.
  if (action) {
    action->setParent(page);
    header->addWidget(action, 0, Qt::AlignVCenter);
  }
  column->addLayout(header);
  column->addSpacing(16);
  outer->addWidget(catalogueScroll(page, scrollName));
  return column;
}

// The list body of a tab: the empty state or the cards.
QStackedWidget* catalogueBody(QVBoxLayout* column, const QString& emptyIcon, const Bilingual& none,
                              const QString& emptyName, QVBoxLayout*& list, int spacing) {
  // The page order is a contract with the render() methods: index 0 is the empty state and index 1
  // the list. Adding a page in front of either would make them show the wrong one.
  auto* body = new QStackedWidget;
  EmptyStatePage* empty = buildPartnerEmptyState(emptyIcon, inUiLanguage(none), body);
  empty->setObjectName(emptyName);
  body->addWidget(empty);
  auto* holder = new QWidget(body);
  // Handed back through the reference parameter so that the tab can clear and refill the cards
  // later without rebuilding the stack around them.
  list = new QVBoxLayout(holder);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(spacing);
  body->addWidget(holder);
  column->addWidget(body);
  return body;
}

// Titles get a bold font and the theme's onSurface colour; other lines use the small body style in
// the subdued role. Wrapping is on for both, so long names grow the card downwards.
QLabel* catalogueLine(const QString& objectName, const QString& text, bool title, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  if (title) {
    label->setFont(interfaceFont(15, QFont::Bold));
    setTextColor(label, currentTheme().colors.onSurface);
  } else {
    applyTextStyle(label, TextRole::bodySmall, ColorRole::subdued);
  }
  return label;
}

// Appends a caption, a 6 pixel gap and the input to the column, then returns the input for the
// caller to keep. The parent is passed separately because the column may be a nested layout that
// is not yet attached to a widget, as with the paired fields of the contract sheet.
QLineEdit* catalogueField(QWidget* parent, QVBoxLayout* column, const QString& objectName,
                          const Bilingual& label, const QString& text = {}) {
  auto* caption = new QLabel(inUiLanguage(label), parent);
  // The caption's name is derived from the field's: "productPriceField" gives
  // "productPriceFieldLabel". Renaming a field therefore renames its caption too.
  caption->setObjectName(objectName + u"Label"_s);
  applyTextStyle(caption, TextRole::labelLarge);
  column->addWidget(caption);
  column->addSpacing(6);
  auto* field = new QLineEdit(text, parent);
  field->setObjectName(objectName);
  // The caption is a separate label, so the input repeats its text for assistive technology.
  field->setAccessibleName(inUiLanguage(label));
  field->setMinimumHeight(44);
  column->addWidget(field);
  return field;
}

// The bullet is written whatever the two values are: "500 mg" and "tablet" give "500 mg • tablet",
// and an empty form still leaves the bullet after the strength.
QString catalogueStrengthForm(const Json& row) {
  return textOr(row, "strength") + u" • "_s + textOr(row, "form");
}

// Pairs the code that is sent with the text that is shown. The label is a pointer to a bilingual
// text, so the language is picked when the combo box is filled and not when this table is set up.
struct ProductType {
  const char* code;
  const Bilingual* label;
};

// The order here is the order in the combo box, and its first entry is the initial choice. "drug"
// has to stay first, because the form starts with its strength field visible and does not call
// showStrengthFor() for the initial entry.
const ProductType kProductTypes[] = {
    {"drug", &wt::productDrug},
    {"device", &wt::productDevice},
    {"instrument", &wt::productInstrument},
};

}  // namespace

// Keeps the order of contractPaymentTerms(), which is also the order in which the contract sheet
// lists the terms.
QStringList contractPaymentTermCodes() {
  QStringList codes;
  for (const ContractPaymentTerm& term : contractPaymentTerms()) codes << term.code;
  return codes;
}

// --- ContractPricingTab ------------------------------------------------------------

ContractPricingTab::ContractPricingTab(PartnerPortalNotifier& notifier, QWidget* parent)
    : QWidget(parent), notifier_(&notifier) {
  setObjectName(u"contractPricingTab"_s);
  TintedButton* add = catalogueHeaderButton(u"addContractButton"_s, u"add"_s, wt::contractsAdd,
                                            kCatalogueBlue, nullptr);
  // The notifier is held in a QPointer that turns null when it is destroyed, so a press after that
  // does nothing. Passing this as the context drops the connection along with the tab.
  connect(add, &QPushButton::clicked, this, [this] {
    if (notifier_) openAddContractSheet(this, *notifier_);
  });
  QVBoxLayout* column =
      catalogueTabColumn(this, u"contractPricingScroll"_s,
                         catalogueHeading(u"contractsTitle"_s, wt::contractsTitle, nullptr), add);
  // Sets both body_ and, through the reference, list_. Neither has a value before this, so it has
  // to come before the first render().
  body_ =
      catalogueBody(column, u"description"_s, wt::contractsNone, u"contractsEmpty"_s, list_, 12);
  column->addStretch(1);
  // The signal reports later changes only; the direct render() below shows what the notifier
  // already holds when the tab is opened.
  connect(&notifier, &PartnerPortalNotifier::stateChanged, this, &ContractPricingTab::render);
  render(notifier.state());
}

void ContractPricingTab::render(const PartnerPortalState& state) {
  // Cards are rebuilt from scratch on each state change. Without the clearing, the new cards would
  // be appended to the old ones; no widget state inside a card should be relied on to last.
  clearLayout(list_);
  for (const B2bContract& c : state.contracts) {
    list_->addWidget(buildContractCard(c.id, c.medicationName, c.buyerName, c.minimumOrderQuantity,
                                       c.paymentTermsLabel, c.price, c.isActive));
  }
  body_->setCurrentIndex(state.contracts.empty() ? 0 : 1);
}

// Lays out one row: badge, three text lines that take the spare width, then price above switch.
// The values are those of a single render, so the card is replaced and not updated when the
// contract changes.
QWidget* ContractPricingTab::buildContractCard(long long id, const QString& medication,
                                               const QString& buyer, long long minimum,
                                               const QString& terms, double price, bool active) {
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(12);
  row->addWidget(
      new RoundIconBadge(u"description"_s, kCatalogueGreen, kCatalogueMint, 40, 22, content), 0,
      Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(catalogueLine(u"contractMedication"_s, medication, true, content));
  texts->addWidget(catalogueLine(u"contractBuyer"_s, inUiLanguage(wt::contractBuyer) + u' ' + buyer,
                                 false, content));
  // With a minimum of 5, the line reads as the quantity label, then "5 | ", then the terms label.
  texts->addWidget(catalogueLine(
      u"contractTerms"_s,
      inUiLanguage(wt::contractMoq) + QString::number(minimum) + u" | "_s + terms, false, content));
  row->addLayout(texts, 1);
  auto* trailing = new QVBoxLayout;
  trailing->setSpacing(4);
  // The double is wrapped in Json so that it goes through the same textFormQ() formatting as the
  // prices of the products tab.
  auto* amount = new QLabel(textFormQ(Json(price)) + inUiLanguage(wt::contractCurrency), content);
  amount->setObjectName(u"contractPrice"_s);
  amount->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
  amount->setFont(interfaceFont(16, QFont::Bold));
  setTextColor(amount, kCatalogueGreen);
  trailing->addWidget(amount, 0, Qt::AlignTrailing);
  auto* toggle = new QCheckBox(content);
  toggle->setObjectName(u"contractActiveSwitch"_s);
  toggle->setChecked(active);
  toggle->setAccessibleName(inUiLanguage(wt::contractActive));
  toggle->setCursor(Qt::PointingHandCursor);
  // Connected to clicked and not toggled, because clicked is not emitted by setChecked(), so
  // resetting the box inside the handler does not call it again. For an active contract, a press
  // first unchecks the box, the handler checks it again, and then the toggle is requested.
  connect(toggle, &QCheckBox::clicked, this, [this, toggle, active, id] {
    // The switch shows the flag of the reloaded list.
    toggle->setChecked(active);
    if (notifier_) fireAndForget(notifier_->toggleContract(id));
  });
  trailing->addWidget(toggle, 0, Qt::AlignTrailing);
  row->addLayout(trailing);
  auto* card = new AppCard(content);
  card->setObjectName(u"contractCard"_s);
  return card;
}

// --- AddContractSheet --------------------------------------------------------------

AddContractSheet::AddContractSheet(PartnerPortalNotifier& notifier, QWidget* parent)
    : SheetCard(isArabicUi(), parent), notifier_(&notifier) {
  setObjectName(u"addContractSheet"_s);
  QVBoxLayout* column =
      buildCard({u"description"_s, kCatalogueGreen, inUiLanguage(wt::contractSheetTitle), {}});
  medication_ = catalogueField(this, column, u"contractMedicationField"_s, wt::contractMedication);
  // Input hints steer on-screen keyboards but do not validate: other characters can still be typed
  // or pasted. Whether the text is usable is decided by ContractPriceRequest::fromForm() in
  // seal().
  medication_->setInputMethodHints(Qt::ImhDigitsOnly);
  column->addSpacing(12);
  price_ = catalogueField(this, column, u"contractPriceField"_s, wt::contractPrice);
  price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  column->addSpacing(12);
  // Minimum and discount share one line. Each needs its own vertical column, since
  // catalogueField() stacks a caption above its input; the equal stretch of 1 splits the width in
  // halves.
  auto* pair = new QHBoxLayout;
  pair->setSpacing(12);
  auto* left = new QVBoxLayout;
  left->setSpacing(0);
  minimum_ = catalogueField(this, left, u"contractMinimumField"_s, wt::contractMinimum, u"1"_s);
  pair->addLayout(left, 1);
  auto* right = new QVBoxLayout;
  right->setSpacing(0);
  discount_ =
      catalogueField(this, right, u"contractDiscountField"_s, wt::contractDiscount, u"0.00"_s);
  pair->addLayout(right, 1);
  column->addLayout(pair);
  column->addSpacing(12);
  auto* termsCaption = new QLabel(inUiLanguage(wt::contractTerms), this);
  applyTextStyle(termsCaption, TextRole::labelLarge);
  column->addWidget(termsCaption);
  column->addSpacing(6);
  terms_ = new QComboBox(this);
  terms_->setObjectName(u"contractTermsField"_s);
  terms_->setAccessibleName(inUiLanguage(wt::contractTerms));
  terms_->setMinimumHeight(44);
  // The label is for display and the code travels as item data. seal() reads the data, so the
  // request does not depend on the interface language.
  for (const ContractPaymentTerm& term : contractPaymentTerms())
    terms_->addItem(term.label, term.code);
  column->addWidget(terms_);
  column->addSpacing(24);
  seal_ = new SheetActionButton(u"lock"_s, inUiLanguage(wt::contractSeal), kCatalogueGreen,
                                Qt::white, this);
  seal_->setObjectName(u"contractSealButton"_s);
  connect(seal_, &QPushButton::clicked, this, &AddContractSheet::seal);
  column->addWidget(seal_);
  column->addSpacing(20);
}

// Turns the form into a request, sends it and closes the sheet on success. Being public, it can be
// called without the button, so it checks the busy state itself.
void AddContractSheet::seal() {
  if (!notifier_ || seal_->isBusy()) return;
  std::optional<ContractPriceRequest> request =
      ContractPriceRequest::fromForm(medication_->text(), price_->text(), minimum_->text(),
                                     discount_->text(), terms_->currentData().toString());
  if (!request) return;
  // Set before the launch, so a second press while the write is under way stops at the check at
  // the top.
  seal_->setBusy(true);
  // The coroutine can outlive the sheet, so it captures guarded pointers and its own request in
  // place of this. Closing the sheet does not take the request away from a write that has begun.
  launch([self = QPointer<AddContractSheet>(this), notifier = notifier_,
          request = std::move(*request)]() -> QCoro::Task<> {
    if (!notifier) co_return;
    const WriteOutcome outcome = co_await notifier->addContract(request);
    // Anything may have been destroyed during the wait; self must be tested again before a member
    // is touched.
    if (!self) co_return;
    // Cleared for kept and refused writes alike, so a refused form can be corrected and sent
    // again.
    self->seal_->setBusy(false);
    // stillShown() keeps a late answer from closing a sheet that is no longer on display. The true
    // is the result passed to closeWith().
    if (!outcome.isRefused() && self->stillShown()) BottomSheet::closeWith(self, true);
  });
}

// --- CatalogClaimsTab --------------------------------------------------------------

CatalogClaimsTab::CatalogClaimsTab(Router& router, PartnerPortalNotifier& notifier, QWidget* parent)
    : QWidget(parent), router_(&router), notifier_(&notifier) {
  setObjectName(u"catalogClaimsTab"_s);
  TintedButton* browse = catalogueHeaderButton(u"browseCatalogButton"_s, u"search"_s,
                                               wt::claimsBrowse, kCatalogueBlue, nullptr);
  connect(browse, &QPushButton::clicked, this, [this] {
    if (router_) router_->push(u"/public/medications"_s);
  });
  QVBoxLayout* column =
      catalogueTabColumn(this, u"catalogClaimsScroll"_s,
                         catalogueHeading(u"claimsTitle"_s, wt::claimsTitle, nullptr), browse);
  body_ = catalogueBody(column, u"bookmark"_s, wt::claimsNone, u"claimsEmpty"_s, list_, 8);
  column->addStretch(1);
  connect(&notifier, &PartnerPortalNotifier::stateChanged, this, &CatalogClaimsTab::render);
  render(notifier.state());
}

// Builds a card per catalogue row, with either a claim button or a pending chip at its end. It
// reads claiming_ as well as the state, which is why the claim handler calls it directly when only
// claiming_ has changed.
void CatalogClaimsTab::render(const PartnerPortalState& state) {
  clearLayout(list_);
  for (const Json& row : state.claimableCatalog) {
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(catalogueLine(u"claimName"_s, textOr(row, "name"), true, content));
    texts->addWidget(catalogueLine(u"claimDetail"_s, catalogueStrengthForm(row), false, content));
    line->addLayout(texts, 1);
    const QString status = textOr(row, "claim_status");
    // An empty status counts as unclaimed, so such a row can be claimed too.
    if (status.isEmpty() || status == u"unclaimed") {
      auto* claim = new QPushButton(inUiLanguage(wt::claimAction), content);
      claim->setObjectName(u"claimButton"_s);
      claim->setFlat(true);
      claim->setCursor(Qt::PointingHandCursor);
      claim->setFont(interfaceFont(13, QFont::Bold));
      setTextColor(claim, kCatalogueBlue);
      // Copied, not referenced, because the click handler uses it after this render's state may
      // have been replaced.
      const Json id = member(row, "id");
      // The JSON text keeps types apart: the number 7 gives 7, while the string "7" keeps its
      // quotes. The claim itself is sent with the untouched id.
      const QString key = QString::fromStdString(id.dump());
      claim->setEnabled(!claiming_.contains(key));
      connect(claim, &QPushButton::clicked, this, [this, id, key] {
        // Tested at press time as well, since the enabled flag reflects only the moment the button
        // was built.
        if (!notifier_ || claiming_.contains(key)) return;
        // One press, one claim: the row's button waits for its answer.
        claiming_ << key;
        // Redraws at once: the key is now in claiming_, so the row's button comes back disabled
        // without waiting for a state change.
        render(notifier_->state());
        launch([self = QPointer<CatalogClaimsTab>(this), notifier = notifier_, id,
                key]() -> QCoro::Task<> {
          // The outcome is not examined here. Kept or refused, the key is released below, and the
          // row's next look follows from the claim_status in the notifier's state.
          if (notifier) co_await notifier->claimCatalogProduct(id);
          if (!self) co_return;
          // Has to precede the render, which would otherwise find the key and build the button
          // disabled again.
          self->claiming_.removeAll(key);
          if (self->notifier_) self->render(self->notifier_->state());
        });
      });
      line->addWidget(claim, 0, Qt::AlignVCenter);
    } else {
      auto* chip = new PillLabel(inUiLanguage(wt::claimPending), content);
      chip->setObjectName(u"claimPending"_s);
      chip->setFont(interfaceFont(10, QFont::Bold));
      chip->setContentsMargins(10, 4, 10, 4);
      chip->setRadius(12);
      chip->setColours(kCatalogueOrange, withOpacity(kCatalogueOrange, 0.12));
      line->addWidget(chip, 0, Qt::AlignVCenter);
    }
    auto* card = new AppCard(content);
    card->setObjectName(u"claimCard"_s);
    list_->addWidget(card);
  }
  body_->setCurrentIndex(state.claimableCatalog.empty() ? 0 : 1);
}

// --- Market demand -----------------------------------------------------------------

QWidget* buildMarketDemandTab(QWidget* parent) {
  // Takes no notifier and connects to nothing, so this tab stays as built. It reuses the common
  // frame without an action and puts the empty state straight into the column, with no stack to
  // switch.
  auto* tab = new QWidget(parent);
  tab->setObjectName(u"marketDemandTab"_s);
  QVBoxLayout* column =
      catalogueTabColumn(tab, u"marketDemandScroll"_s,
                         catalogueHeading(u"demandTitle"_s, wt::demandTitle, nullptr), nullptr);
  EmptyStatePage* empty = buildPartnerEmptyState(u"insert_chart"_s, inUiLanguage(wt::demandNone));
  empty->setObjectName(u"demandEmpty"_s);
  column->addWidget(empty);
  column->addStretch(1);
  return tab;
}

// --- ProductRegistrationForm -------------------------------------------------------

ProductRegistrationForm::ProductRegistrationForm(PartnerPortalNotifier& notifier, QWidget* parent)
    : QWidget(parent), notifier_(&notifier) {
  setObjectName(u"productRegistrationForm"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* typeCaption = new QLabel(inUiLanguage(wt::productClassification), this);
  applyTextStyle(typeCaption, TextRole::labelLarge);
  column->addWidget(typeCaption);
  column->addSpacing(6);
  type_ = new QComboBox(this);
  type_->setObjectName(u"productTypeField"_s);
  type_->setAccessibleName(inUiLanguage(wt::productClassification));
  type_->setMinimumHeight(44);
  // The code is stored as item data; submit() and the strength field's visibility depend on it and
  // not on the translated label.
  for (const ProductType& type : kProductTypes)
    type_->addItem(inUiLanguage(*type.label), QString::fromLatin1(type.code));
  column->addWidget(type_);
  column->addSpacing(16);
  englishName_ = catalogueField(this, column, u"productEnglishNameField"_s, wt::productNameEnglish);
  column->addSpacing(12);
  arabicName_ = catalogueField(this, column, u"productArabicNameField"_s, wt::productNameArabic);
  column->addSpacing(12);
  // The box holds the strength caption, its input and, as a bottom margin of 12, the gap to the
  // next field. Hiding it therefore closes up the space as well.
  strengthBox_ = new QWidget(this);
  auto* strengthColumn = new QVBoxLayout(strengthBox_);
  strengthColumn->setContentsMargins(0, 0, 0, 12);
  strengthColumn->setSpacing(0);
  strength_ =
      catalogueField(strengthBox_, strengthColumn, u"productStrengthField"_s, wt::productStrength);
  column->addWidget(strengthBox_);
  price_ = catalogueField(this, column, u"productPriceField"_s, wt::productPrice);
  price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  column->addSpacing(24);
  submit_ = new TintedButton(kCatalogueBlue, this);
  submit_->setObjectName(u"productSubmitButton"_s);
  submit_->setText(inUiLanguage(wt::productSubmit));
  submit_->setRadius(12);
  submit_->setMinimumHeight(54);
  submit_->setFont(interfaceFont(16, QFont::Bold));
  connect(submit_, &QPushButton::clicked, this, &ProductRegistrationForm::submit);
  column->addWidget(submit_);
  // Connected last on purpose: filling an empty combo box already changes its index, and at that
  // point strengthBox_ and the items' consumers do not exist yet.
  connect(type_, &QComboBox::currentIndexChanged, this,
          [this] { showStrengthFor(type_->currentData().toString()); });
}

void ProductRegistrationForm::showStrengthFor(const QString& type) {
  // Hidden, not emptied: a drug chosen again shows what was typed.
  strengthBox_->setVisible(type == u"drug");
}

// Sends the form as a catalogue product of the chosen type. The button's enabled flag doubles as
// the busy mark, and it is tested here because a direct call would bypass a disabled button.
void ProductRegistrationForm::submit() {
  if (!notifier_ || !submit_->isEnabled()) return;
  // These two are the required texts. The Arabic name may be empty and is then sent as an empty
  // string.
  if (englishName_->text().isEmpty() || price_->text().isEmpty()) return;
  const QString type = type_->currentData().toString();
  Json product{{"name", toStd(englishName_->text())}, {"name_ar", toStd(arabicName_->text())}};
  // Goes by the type and not by the field's content: a strength typed for a drug stays in the
  // hidden field after switching to "device", but the key is left out of the product.
  if (type == u"drug") product["strength"] = toStd(strength_->text());
  // Sent as a string, so "12.50" keeps its trailing zero.
  product["price"] = toStd(price_->text());
  submit_->setEnabled(false);
  // The type and product are captured by value, so changing the form during the wait does not
  // alter what is being sent.
  launch([self = QPointer<ProductRegistrationForm>(this), notifier = notifier_, type,
          product = std::move(product)]() -> QCoro::Task<> {
    if (!notifier) co_return;
    const WriteOutcome outcome = co_await notifier->submitCatalogProduct(type, product);
    if (!self) co_return;
    // Comes before the refusal check; in the other order a refused product would leave the button
    // disabled.
    self->submit_->setEnabled(true);
    if (outcome.isRefused()) co_return;
    // Reached only for a write that was not refused, so a refusal leaves the texts ready for
    // another attempt.
    self->englishName_->clear();
    self->arabicName_->clear();
    self->strength_->clear();
    self->price_->clear();
  });
}

// --- AddProductSheet ---------------------------------------------------------------

AddProductSheet::AddProductSheet(PartnerPortalNotifier& notifier, QWidget* parent)
    : SheetCard(isArabicUi(), parent), notifier_(&notifier) {
  setObjectName(u"addProductSheet"_s);
  QVBoxLayout* column =
      buildCard({u"add_box"_s, kCatalogueBlue, inUiLanguage(wt::productSheetTitle), {}});
  name_ = catalogueField(this, column, u"productSheetNameField"_s, wt::productSheetName);
  column->addSpacing(12);
  strength_ =
      catalogueField(this, column, u"productSheetStrengthField"_s, wt::productSheetStrength);
  column->addSpacing(12);
  price_ = catalogueField(this, column, u"productSheetPriceField"_s, wt::productSheetPrice);
  price_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  column->addSpacing(24);
  save_ = new SheetActionButton(u"save"_s, inUiLanguage(wt::productSave), kCatalogueBlue, Qt::white,
                                this);
  save_->setObjectName(u"productSaveButton"_s);
  connect(save_, &QPushButton::clicked, this, &AddProductSheet::save);
  column->addWidget(save_);
  column->addSpacing(20);
}

// Follows the same course as AddContractSheet::seal(), but checks for empty texts itself. The
// sheet offers no type choice; "drug" is fixed in the call below.
void AddProductSheet::save() {
  if (!notifier_ || save_->isBusy()) return;
  if (name_->text().isEmpty() || price_->text().isEmpty()) return;
  Json product{{"name", toStd(name_->text())},
               {"strength", toStd(strength_->text())},
               {"price", toStd(price_->text())}};
  save_->setBusy(true);
  // The sheet may be closed before the answer arrives, hence the guarded pointer and the product
  // owned by the coroutine.
  launch([self = QPointer<AddProductSheet>(this), notifier = notifier_,
          product = std::move(product)]() -> QCoro::Task<> {
    if (!notifier) co_return;
    const WriteOutcome outcome = co_await notifier->submitCatalogProduct(u"drug"_s, product);
    if (!self) co_return;
    self->save_->setBusy(false);
    if (!outcome.isRefused() && self->stillShown()) BottomSheet::closeWith(self, true);
  });
}

// --- CatalogProductsTab ------------------------------------------------------------

CatalogProductsTab::CatalogProductsTab(PartnerPortalNotifier& notifier, QWidget* parent)
    : QWidget(parent), notifier_(&notifier) {
  setObjectName(u"catalogProductsTab"_s);
  TintedButton* add = catalogueHeaderButton(u"addProductButton"_s, u"add_box"_s, wt::productsAdd,
                                            kCatalogueGreen, nullptr);
  connect(add, &QPushButton::clicked, this, [this] {
    if (notifier_) openAddProductSheet(this, *notifier_);
  });
  QVBoxLayout* column =
      catalogueTabColumn(this, u"catalogProductsScroll"_s,
                         catalogueHeading(u"productsTitle"_s, wt::productsTitle, nullptr), add);
  body_ = catalogueBody(column, u"inventory_2"_s, wt::productsNone, u"productsEmpty"_s, list_, 12);
  column->addSpacing(32);
  column->addWidget(catalogueHeading(u"productsRegisterHeading"_s, wt::productsRegister, this));
  column->addSpacing(16);
  // The form sits beside the list, outside the layout that render() clears, so half-typed texts
  // survive a reload of the catalogue.
  column->addWidget(new ProductRegistrationForm(notifier, this));
  column->addStretch(1);
  connect(&notifier, &PartnerPortalNotifier::stateChanged, this, &CatalogProductsTab::render);
  render(notifier.state());
}

// Shows the rows of the claims tab in another form: claim_status is not consulted, so claimed and
// unclaimed products both appear.
void CatalogProductsTab::render(const PartnerPortalState& state) {
  clearLayout(list_);
  for (const Json& row : state.claimableCatalog) {
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(12);
    line->addWidget(
        new RoundIconBadge(u"medication"_s, kCatalogueBlue, kCatalogueIce, 40, 22, content), 0,
        Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(catalogueLine(u"productName"_s, textOr(row, "name"), true, content));
    texts->addWidget(catalogueLine(u"productDetail"_s, catalogueStrengthForm(row), false, content));
    line->addLayout(texts, 1);
    // A null price is shown as "0.0" followed by the currency; other values go through
    // textFormQ().
    const Json& price = member(row, "price");
    auto* amount = new QLabel(
        (price.is_null() ? u"0.0"_s : textFormQ(price)) + inUiLanguage(wt::contractCurrency),
        content);
    amount->setObjectName(u"productPrice"_s);
    amount->setFont(interfaceFont(14, QFont::Bold));
    setTextColor(amount, kCatalogueGreen);
    line->addWidget(amount, 0, Qt::AlignVCenter);
    auto* card = new AppCard(content);
    card->setObjectName(u"productCard"_s);
    list_->addWidget(card);
  }
  body_->setCurrentIndex(state.claimableCatalog.empty() ? 0 : 1);
}

// The sheet is created without a parent and handed to BottomSheet::open(), with the context widget
// telling it where to open. The sheet keeps the notifier in a QPointer, so the reference is needed
// just for construction.
void openAddContractSheet(QWidget* context, PartnerPortalNotifier& notifier) {
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(context, new AddContractSheet(notifier), options);
}

// Uses the same options as the contract sheet, so the two open alike.
void openAddProductSheet(QWidget* context, PartnerPortalNotifier& notifier) {
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(context, new AddProductSheet(notifier), options);
}

}  // namespace hc
