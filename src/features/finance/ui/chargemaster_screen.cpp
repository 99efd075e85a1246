/*
 * Shows one catalog of priced items at a time in a filterable grid and passes what the user does
 * on to the notifier. The chips, the search box and the tariff editor call choose, setSearch and
 * editPrice, and none of these writes to the grid's rows. The notifier's stateChanged reaches
 * onState, which shows new messages and has render bring the chips, search text, rows and visible
 * page in line with the state. Items pass from the state through the table model and the column
 * filter proxy to the view.
 */
#include "features/finance/ui/chargemaster_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/number_format.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/state/chargemaster_notifier.h"
#include "features/finance/ui/bulk_tariff_adjust_sheet.h"
#include "features/finance/ui/charge_item_table_model.h"
#include "features/finance/ui/finance_ui_parts.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/column_filter_header.h"
#include "shell/widgets/ui/message_bar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// itemType is the key of a catalog: it ends the chip's object name, finds the chip in chips_ and
// is compared with the state's activeTab to decide which chip is checked.
struct ChargemasterCatalog {
  QString itemType;
  Bilingual label;
};

// Both languages of a message must carry the same placeholders, because editPrice fills them by
// number after the language has been picked.
struct ChargemasterTexts {
  Bilingual title{u"دليل التسعير والتعرفة الموحدة (Chargemaster)"_s,
                  u"Master Unified Chargemaster"_s};
  Bilingual exportCsv{u"تصدير CSV"_s, u"Export CSV"_s};
  Bilingual bulkAdjust{u"تعديل جماعي"_s, u"Bulk Adjust"_s};
  Bilingual search{u"ابحث عن خدمة أو صنف بالاسم أو الكود..."_s,
                   u"Filter item name or category..."_s};
  Bilingual columnFilter{u"تصفية"_s, u"Filter"_s};
  Bilingual id{u"ID"_s, u"ID"_s};
  Bilingual name{u"اسم الصنف / الخدمة"_s, u"Description (English)"_s};
  Bilingual nameAr{u"الاسم بالعربية"_s, u"Description (Arabic)"_s};
  Bilingual category{u"التصنيف"_s, u"Category"_s};
  Bilingual price{u"السعر والتعرفة (YER)"_s, u"Tariff (YER)"_s};
  // %1 the text typed, %2 the price kept.
  Bilingual notAPrice{u"«%1» ليس سعراً: يبقى السعر %2."_s,
                      u"\"%1\" is not a price: the tariff stays %2."_s};
  // %1 the price kept.
  Bilingual belowZero{u"لا يكون السعر أقل من صفر: يبقى السعر %1."_s,
                      u"A tariff cannot be below 0: it stays %1."_s};
};

// The texts are built at the first call and then shared by reference.
const ChargemasterTexts& chargemasterTexts() {
  static const ChargemasterTexts texts;
  return texts;
}

// The catalogs the chips offer, in their order ("package" has no chip).
const std::vector<ChargemasterCatalog>& chargemasterCatalogs() {
  static const std::vector<ChargemasterCatalog> catalogs{
      {charge_item_types::procedure, {u"الإجراءات والجراحات"_s, u"Procedures"_s}},
      {charge_item_types::lab, {u"التحاليل المخبرية"_s, u"Lab Tests"_s}},
      {charge_item_types::radiology, {u"الأشعة والتصوير"_s, u"Radiology"_s}},
      {charge_item_types::medication, {u"الأدوية والمستحضرات"_s, u"Medications"_s}},
      {charge_item_types::device, {u"الدعامات والأجهزة"_s, u"Assisted Devices"_s}},
      {charge_item_types::instrument, {u"الأدوات والمزروعات"_s, u"Implants"_s}},
  };
  return catalogs;
}

const QColor kChargemasterBlue(0x00, 0x88, 0xFE);
// Amber dark enough for the message bar's white text.
const QColor kChargemasterAmber(0xFF, 0x8F, 0x00);
// Pixels per column in the order of ChargeItemTableModel::Column, 850 in total. The constructor
// reads one entry for each column up to columnTotal, so a new column needs its width here.
constexpr int kChargemasterColumnWidths[] = {80, 260, 220, 140, 150};

// Enter edits the current cell; Enter in the editor commits (the delegate
// closes it with SubmitModelCache) and the current cell moves one row down.
class ChargemasterGrid : public QTableView {
 public:
  using QTableView::QTableView;

 protected:
  // The state test leaves Enter alone while an editor is open, and without a current cell the key
  // goes to the base class as usual.
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && state() != EditingState && currentIndex().isValid()) {
      edit(currentIndex());
      event->accept();
      return;
    }
    QTableView::keyPressEvent(event);
  }

  // The current cell moves down only after an editor closed with SubmitModelCache; closing by
  // Escape or by moving to another cell leaves it to the base class. The step is taken in the
  // view's own model, so with a filter on it goes to the next row shown. After a commit in the
  // last row there is no cell below and the current one stays.
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
    // Taken before the base class runs, since closing the editor may itself change the current
    // cell.
    const QModelIndex edited = currentIndex();
    QTableView::closeEditor(editor, hint);
    if (hint != QAbstractItemDelegate::SubmitModelCache || !edited.isValid()) return;
    const QModelIndex below = edited.sibling(edited.row() + 1, edited.column());
    if (below.isValid()) setCurrentIndex(below);
  }
};

// The button has an icon and no text; retranslate gives it its tooltip and accessible name.
QToolButton* chargemasterBarAction(const QString& objectName, const char16_t* icon, QWidget* bar) {
  auto* button = new QToolButton(bar);
  button->setObjectName(objectName);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(materialIcon(icon, Qt::white));
  button->setIconSize(QSize(24, 24));
  return button;
}

QPushButton* chargemasterChip(const QString& itemType, QWidget* parent) {
  auto* chip = new QPushButton(parent);
  chip->setObjectName(u"chargemasterChip_"_s + itemType);
  chip->setCheckable(true);
  chip->setAutoDefault(false);
  chip->setCursor(Qt::PointingHandCursor);
  chip->setFont(interfaceFont(13, QFont::Bold));
  const Theme& theme = currentTheme();
  // All four colours go into one arg call, which replaces both places of %4 with the same blue.
  chip->setStyleSheet(
      u"QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 16px;"
      u" padding: 5px 14px; }"
      u"QPushButton:checked { background: %4; color: white; border-color: %4; }"_s.arg(
          styleSheetColor(theme.colors.surface), styleSheetColor(theme.colors.onSurface),
          styleSheetColor(theme.colors.outline), styleSheetColor(kChargemasterBlue)));
  return chip;
}

}  // namespace

// A null notifier means the provider's, watched on behalf of this screen. The widgets are all
// built before stateChanged and the language are followed, because render and retranslate use the
// chips, search box, model, header and pages without testing them.
ChargemasterScreen::ChargemasterScreen(Router& router, ChargemasterNotifier* notifier,
                                       QWidget* parent)
    : QWidget(parent), notifier_(notifier ? notifier : &chargemasterProvider().watch(this)) {
  setObjectName(u"chargemasterScreen"_s);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  const FinanceAppBar bar =
      makeFinanceAppBar(this, router, u"chargemasterTitle"_s, u"chargemasterRefresh"_s);
  title_ = bar.title;
  bar.refresh->hide();  // the catalog loads again with its chip
  auto* barRow = qobject_cast<QBoxLayout*>(bar.bar->layout());
  export_ = chargemasterBarAction(u"chargemasterExport"_s, u"download", bar.bar);
  bulk_ = chargemasterBarAction(u"chargemasterBulkAdjust"_s, u"tune", bar.bar);
  if (barRow) {
    barRow->addWidget(export_);
    barRow->addWidget(bulk_);
  }
  connect(export_, &QToolButton::clicked, this, [this] {
    if (notifier_) notifier_->exportCsv();
  });
  connect(bulk_, &QToolButton::clicked, this, [this] { openBulkAdjust(); });
  root->addWidget(bar.bar);

  // The catalog chips, scrolling sideways when the window is narrow.
  auto* chipRow = new QWidget;
  chipRow->setObjectName(u"chargemasterChips"_s);
  auto* chips = new QHBoxLayout(chipRow);
  chips->setContentsMargins(16, 12, 16, 4);
  chips->setSpacing(8);
  for (const ChargemasterCatalog& catalog : chargemasterCatalogs()) {
    QPushButton* chip = chargemasterChip(catalog.itemType, chipRow);
    const QString itemType = catalog.itemType;
    connect(chip, &QPushButton::clicked, this, [this, itemType] { choose(itemType); });
    chips->addWidget(chip);
    chips_[itemType] = chip;
  }
  chips->addStretch(1);
  auto* chipScroll = new QScrollArea(this);
  chipScroll->setObjectName(u"chargemasterChipScroll"_s);
  chipScroll->setWidget(chipRow);
  chipScroll->setWidgetResizable(true);
  chipScroll->setFrameShape(QFrame::NoFrame);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  chipScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Read once the chips are in the row, as an empty row would give too small a height. Vertical
  // scrolling is off, so anything taller than this would be cut.
  chipScroll->setFixedHeight(chipRow->sizeHint().height() + 12);
  root->addWidget(chipScroll);

  search_ = new QLineEdit(this);
  search_->setObjectName(u"chargemasterSearch"_s);
  search_->setClearButtonEnabled(true);
  search_->setMinimumHeight(44);
  search_->addAction(materialIcon(u"search", currentTheme().colors.subdued),
                     QLineEdit::LeadingPosition);
  // This also fires when render sets the text. The notifier then receives the text its state
  // already holds.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (notifier_) notifier_->setSearch(text);
  });
  auto* searchRow = new QHBoxLayout();
  searchRow->setContentsMargins(16, 8, 16, 8);
  searchRow->addWidget(search_);
  root->addLayout(searchRow);

  body_ = new QStackedWidget(this);
  loading_ = makeFinanceBusyPage(u"chargemasterLoading"_s, body_);
  body_->addWidget(loading_);
  model_ = new ChargeItemTableModel(this);
  // The proxy stands between model and view, so the grid's row numbers are those of the filtered
  // list; priceEdited therefore reports an item id and not a row.
  filter_ = new ColumnFilterProxyModel(this);
  filter_->setSourceModel(model_);
  grid_ = new ChargemasterGrid(body_);
  grid_->setObjectName(u"chargemasterGrid"_s);
  grid_->setModel(filter_);
  header_ = new ColumnFilterHeader(grid_);
  grid_->setHorizontalHeader(header_);
  // The filter row comes once the grid has loaded.
  for (int column = 0; column < ChargeItemTableModel::columnTotal; ++column)
    header_->setFilterable(column, false);
  header_->setSectionResizeMode(QHeaderView::Interactive);
  header_->setStretchLastSection(false);
  header_->setFont(interfaceFont(13, QFont::Bold));
  // The widths are set after the model and the new header are in place: the header has no sections
  // to size before it has a model, and replacing it later would drop the widths.
  for (int column = 0; column < ChargeItemTableModel::columnTotal; ++column)
    grid_->setColumnWidth(column, kChargemasterColumnWidths[column]);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(44);
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Typing on a cell does not open the editor. A double click or the platform's edit key does, and
  // Enter does through ChargemasterGrid.
  grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  grid_->setWordWrap(false);
  grid_->setFont(interfaceFont(14));
  connect(header_, &ColumnFilterHeader::filterChanged, filter_,
          &ColumnFilterProxyModel::setColumnFilter);
  connect(model_, &ChargeItemTableModel::priceEdited, this, &ChargemasterScreen::editPrice);
  body_->addWidget(grid_);
  root->addWidget(body_, 1);

  connect(notifier_, &ChargemasterNotifier::stateChanged, this, &ChargemasterScreen::onState);
  followLanguage(this, [this] {
    retranslate();
    if (notifier_) render(notifier_->state());
  });
  // Messages already in the state when the screen opens count as seen, so the next unrelated
  // change does not show them.
  lastError_ = notifier_->state().error;
  lastSuccess_ = notifier_->state().success;
}

ChargemasterNotifier& ChargemasterScreen::notifier() const {
  return *notifier_;
}

bool ChargemasterScreen::showsProgress() const {
  return body_->currentWidget() == loading_;
}

// Gives null for an item type without a chip, such as "package".
QPushButton* ChargemasterScreen::chip(const QString& itemType) const {
  const auto it = chips_.find(itemType);
  return it == chips_.end() ? nullptr : it->second;
}

void ChargemasterScreen::retranslate() {
  const ChargemasterTexts& t = chargemasterTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  export_->setToolTip(t.exportCsv.pick(code));
  export_->setAccessibleName(t.exportCsv.pick(code));
  bulk_->setToolTip(t.bulkAdjust.pick(code));
  bulk_->setAccessibleName(t.bulkAdjust.pick(code));
  for (const ChargemasterCatalog& catalog : chargemasterCatalogs())
    chips_.at(catalog.itemType)->setText(catalog.label.pick(code));
  search_->setPlaceholderText(t.search.pick(code));
  search_->setAccessibleName(t.search.pick(code));
  // The order must follow ChargeItemTableModel::Column, since the model looks a title up by its
  // section number.
  model_->setTitles({t.id.pick(code), t.name.pick(code), t.nameAr.pick(code), t.category.pick(code),
                     t.price.pick(code)});
  header_->setPlaceholderText(t.columnFilter.pick(code));
}

// Shows a message once, when its text differs from the last one seen. With "A" in the state, the
// first change shows it and a later change that still carries "A" does not. Clearing brings a
// state without the text, which empties lastError_ or lastSuccess_, so the same "A" can be shown
// again after the next failure.
void ChargemasterScreen::onState(const ChargemasterState& state) {
  // Read before anything runs: clearing the texts changes the state again.
  const bool newError = state.error && state.error != lastError_;
  const bool newSuccess = state.success && state.success != lastSuccess_;
  const std::optional<QString> error = state.error;
  const std::optional<QString> success = state.success;
  // Stored before render and the messages, because clearMessages can re-enter this method and the
  // inner call must compare with the current texts.
  lastError_ = error;
  lastSuccess_ = success;
  render(state);
  QPointer<ChargemasterNotifier> notifier = notifier_;
  if (newError) {
    showErrorMessage(this, *error);
    if (notifier) notifier->clearMessages();
  }
  // Uses the copies taken above: after an error has been shown and cleared, the state may no
  // longer hold the success text.
  if (newSuccess) {
    showSuccessMessage(this, *success);
    if (notifier) notifier->clearMessages();
  }
}

// Can run at any time with the same state: setItems keeps matching rows, and the filter row is
// switched on once.
void ChargemasterScreen::render(const ChargemasterState& state) {
  sawLoading_ = sawLoading_ || state.isLoading;
  for (const auto& [itemType, chip] : chips_) chip->setChecked(itemType == state.activeTab);
  // Setting an equal text is skipped, which keeps the cursor in place while the user types and
  // ends the round trip from the box to the notifier and back.
  if (search_->text() != state.searchQuery) search_->setText(state.searchQuery);
  model_->setItems(filteredChargeItems(state));
  if (state.isLoading) {
    body_->setCurrentWidget(loading_);
    return;
  }
  body_->setCurrentWidget(grid_);
  // An empty, idle state before the first load leaves the filter row off. It comes on with the
  // first items, or after a load has been seen to end, even one that brought nothing. filterRowOn_
  // then keeps later renders from doing this again.
  if (!filterRowOn_ && (sawLoading_ || !state.items.empty())) {
    filterRowOn_ = true;
    for (int column = 0; column < ChargeItemTableModel::columnTotal; ++column)
      header_->setFilterable(column, true);
  }
}

// The click has already toggled the checkable button. For another catalog the checks are settled
// by render when activeTab changes; for the current one no state change follows, so the check is
// put back here.
void ChargemasterScreen::choose(const QString& itemType) {
  if (!notifier_) return;
  if (notifier_->state().activeTab == itemType) {
    // A chip stays chosen: a second press does nothing.
    chip(itemType)->setChecked(true);
    return;
  }
  // The task holds a guarded pointer and tests it when it starts, as the notifier may be gone by
  // then.
  QPointer<ChargemasterNotifier> notifier = notifier_;
  launch([notifier, itemType]() -> QCoro::Task<> {
    if (notifier) co_await notifier->selectTab(itemType);
  });
}

// Checks the typed text in order: unreadable, below zero, unchanged. Only a new price goes to the
// notifier, and the grid shows it once the state carries it. For an item at 1500.00, "abc" and
// "-5" each bring an amber message naming the kept price, "1500.00" does nothing, and "1600"
// starts an update.
void ChargemasterScreen::editPrice(qint64 itemId, const QString& text) {
  if (!notifier_) return;
  const ChargemasterState& state = notifier_->state();
  const auto item = std::find_if(state.items.begin(), state.items.end(),
                                 [itemId](const ChargeItem& i) { return i.id == itemId; });
  // The list may have changed since the editor opened; an item no longer in it is dropped without
  // a message.
  if (item == state.items.end()) return;
  const ChargemasterTexts& t = chargemasterTexts();
  const QString code = currentLanguageCode();
  const QString kept = formatGrouped(item->price.toDouble(), 2) + u' ' + item->currency;
  const std::optional<Money> price = readPriceText(text);
  if (!price) {
    showMessage(this,
                AppMessage{t.notAPrice.pick(code).arg(text.trimmed(), kept), kChargemasterAmber});
    return;
  }
  // The test is strict, so a tariff of exactly zero is accepted.
  if (*price < Money()) {
    showMessage(this, AppMessage{t.belowZero.pick(code).arg(kept), kChargemasterAmber});
    return;
  }
  if (*price == item->price) return;  // nothing changed
  QPointer<ChargemasterNotifier> notifier = notifier_;
  const Money newPrice = *price;
  launch([notifier, itemId, newPrice]() -> QCoro::Task<> {
    if (notifier) co_await notifier->updatePrice(itemId, newPrice);
  });
}

// Gives null when the notifier is gone, so a caller must test the result.
BottomSheet* ChargemasterScreen::openBulkAdjust() {
  if (!notifier_) return nullptr;
  return openBulkTariffAdjustSheet(this, *notifier_);
}

}  // namespace hc
