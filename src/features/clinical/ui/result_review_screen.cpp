/*
 * Builds the screen both result reviews share and keeps it in step with a ResultReviewsNotifier.
 * Controls never change what is shown by themselves: they call setFilter() or load() on the
 * notifier, whose stateChanged signal leads back to render(), which refills the tiles, combo boxes
 * and rows. The rows go through a RowListModel, and bindRow() has cards built by the Design's
 * buildCard. Texts are set apart from the widgets, in retranslate(), so the constructor creates
 * many of them empty. A language or theme change raises cardEpoch_ and rebinds the list, which
 * replaces the cards already built.
 */
#include "features/clinical/ui/result_review_screen.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/path_segment.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/app_bar_button.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/clinical/state/result_reviews_notifier.h"
#include "features/clinical/ui/review_card_parts.h"
#include "features/clinical/ui/review_kpi_card.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/debounced_search_field.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// In these pairs the Arabic text comes first and the English second.
const Bilingual kReviewRefresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual kReviewOffline{u"أوفلاين"_s, u"Offline SSOT"_s};
const Bilingual kReviewMenu{u"القائمة"_s, u"Menu"_s};

// Declared here because the constructor needs it; the definition stands at the end of the file.
const std::vector<ResultReviewScreen::FilterChoice>& reviewTimeframeChoices();

QToolButton* reviewBarButton(const QString& objectName, QWidget* parent) {
  return makeAppBarButton(objectName, 22, parent);
}

}  // namespace

ResultReviewScreen::ResultReviewScreen(Design design, Router& router,
                                       ResultReviewsNotifier* notifier, QWidget* parent)
    : QWidget(parent), design_(std::move(design)), router_(&router) {
  // `design` has been moved from by now, so everything below reads design_. Notifier and router
  // are held in QPointers, which turn null when the object is destroyed; hence the checks before
  // each use in the handlers.
  notifier_ = notifier ? notifier : &resultReviewNotifiers().watch(design_.kind, this);
  const QColor accent = design_.barColor;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Title bar.
  const auto [bar, barRow] = makeColouredAppBar(u"reviewTitleBar"_s, accent, this);
  barRow->setSpacing(6);
  menu_ = reviewBarButton(u"drawerButton"_s, bar);
  menu_->setIcon(materialIcon(u"menu", Qt::white));
  // The enclosing shell is looked up at each click, not stored, since the screen may not yet sit
  // inside one while it is being constructed.
  connect(menu_, &QToolButton::clicked, this, [this] {
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  barRow->addWidget(menu_);
  title_ = makeAppBarTitle(u"reviewTitle"_s, bar);
  barRow->addWidget(title_);
  offlineBadge_ = new QLabel(bar);
  offlineBadge_->setObjectName(u"offlineBadge"_s);
  offlineBadge_->setFont(interfaceFont(11, QFont::Bold));
  offlineBadge_->setStyleSheet(
      u"QLabel { color: #3E2723; background: %1; border-radius: 6px;"
      u" padding: 2px 8px; }"_s.arg(review_colors::offlineAmber.name()));
  // Stays hidden until render() finds offline data with no load running.
  offlineBadge_->hide();
  barRow->addWidget(offlineBadge_, 0, Qt::AlignVCenter);
  barRow->addStretch(1);
  refresh_ = reviewBarButton(u"refreshButton"_s, bar);
  refresh_->setIcon(materialIcon(u"refresh", Qt::white));
  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (notifier_) fireAndForget(notifier_->load());
  });
  barRow->addWidget(refresh_);
  column->addWidget(bar);

  // Filter panel.
  auto* panel = new QWidget(this);
  panel->setObjectName(u"reviewFilterPanel"_s);
  // A plain QWidget needs this attribute to paint the background and border of its style sheet.
  panel->setAttribute(Qt::WA_StyledBackground);
  panel->setStyleSheet(u"#reviewFilterPanel { border-bottom: 1px solid %1; }"_s.arg(
      currentTheme().colors.faintOutline.name()));
  auto* panelColumn = new QVBoxLayout(panel);
  panelColumn->setContentsMargins(16, 12, 16, 12);
  panelColumn->setSpacing(10);
  auto* tilesRow = new QHBoxLayout;
  tilesRow->setSpacing(12);
  // tiles_ keeps the order of design_.tiles: retranslate() and render() pair the two by index, so
  // a tile skipped here would shift every later title and value.
  for (const CounterTile& tile : design_.tiles) {
    auto* card = new ReviewKpiCard(tile.color, tile.icon, panel);
    card->setObjectName(u"kpi_"_s + QLatin1String(tile.key));
    tiles_.push_back(card);
    tilesRow->addWidget(card, 1);
  }
  panelColumn->addLayout(tilesRow);
  auto* searchRow = new QHBoxLayout;
  searchRow->setSpacing(10);
  search_ = new DebouncedSearchField({}, accent, panel);
  search_->setObjectName(u"reviewSearch"_s);
  connect(search_, &DebouncedSearchField::searchChanged, this, [this](const QString& text) {
    if (notifier_) notifier_->setFilter(review_filters::query, text);
  });
  searchRow->addWidget(search_, 6);
  timeframe_ = addFilter(u"timeframeFilter"_s, review_filters::timeframe, reviewTimeframeChoices());
  searchRow->addWidget(timeframe_, 4);
  panelColumn->addLayout(searchRow);
  auto* choicesRow = new QHBoxLayout;
  choicesRow->setSpacing(10);
  status_ = addFilter(u"statusFilter"_s, review_filters::status, design_.statusChoices);
  choicesRow->addWidget(status_, 1);
  // Without abnormal choices abnormal_ stays null, and retranslate() and render() check for that.
  if (!design_.abnormalChoices.empty()) {
    abnormal_ = addFilter(u"abnormalFilter"_s, review_filters::abnormal, design_.abnormalChoices);
    choicesRow->addWidget(abnormal_, 1);
  }
  panelColumn->addLayout(choicesRow);
  column->addWidget(panel);

  // Result area: progress, empty message, list.
  body_ = new QStackedWidget(this);
  loading_ = new QWidget(body_);
  loading_->setObjectName(u"reviewLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addWidget(reviewProgress(accent, 40, loading_), 0, Qt::AlignCenter);
  body_->addWidget(loading_);

  auto* empty = new EmptyStatePage(u"reviewEmpty"_s, u"reviewEmptyText"_s, 12, body_);
  emptyIcon_ = empty->icon();
  emptyText_ = empty->text();
  emptyText_->setFont(interfaceFont(16, QFont::Bold));
  empty_ = empty;
  body_->addWidget(empty_);

  // The key tells the model which row is which: a result by its "id", the progress row by a fixed
  // text. That text starts with a control character to keep it apart from ordinary identifiers.
  rows_ = new RowListModel<ListRow>(
      [](const ListRow& row) {
        return row.loadingMore ? u"\u001fmore"_s : textFormQ(member(row.result, "id"));
      },
      this);
  list_ = new LazyListView();
  list_->setPadding({16, 16, 16, 16});
  list_->setModel(
      rows_, [] { return new CardSlot; }, [this](QWidget* row, int index) { bindRow(row, index); });
  page_ = lazyListPage(list_, u"reviewList"_s);
  // The closure copies the QPointer, not a raw pointer, so a pull after the notifier's end does
  // nothing.
  pull_ = new PullToRefresh(
      page_,
      [notifier = notifier_]() -> QCoro::Task<> {
        if (notifier) co_await notifier->load();
      },
      body_);
  pull_->setShortcutScope(this);
  pull_->setIndicatorColor(accent);
  body_->addWidget(pull_);
  column->addWidget(body_, 1);
  connect(page_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &ResultReviewScreen::askForNextPageNearEnd);

  // Connected only after all widgets exist, because render() touches the tiles, the filters, the
  // list and the stacked pages without checking them, abnormal_ excepted.
  connect(notifier_, &ResultReviewsNotifier::stateChanged, this,
          [this](const ResultReviewsState& state) { render(state); });
  // The epoch must rise before the rebind, otherwise the cards would come with their old stamps
  // and keep the old colours. The render() afterwards recolours the empty message and its icon.
  connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] {
    ++cardEpoch_;
    list_->rebindAll();
    if (notifier_) render(notifier_->state());
  });
  followLanguage(this, [this] { retranslate(); });
  // By the first frame the screen has its place in the window, so only now can it tell whether a
  // shell with a drawer surrounds it. Until then the menu button is hidden by the line below.
  runAfterFirstFrame(this, [this] {
    menu_->setVisible(AppShell::enclosing(this) != nullptr);
    if (notifier_) notifier_->start();
  });
  menu_->setVisible(false);
}

// Creates a combo box whose entries carry the filter value as item data and no text yet;
// retranslate() fills in the labels by index. The box starts as a child of the screen and moves to
// the filter panel when its row joins the panel's layout.
QComboBox* ResultReviewScreen::addFilter(const QString& objectName, const QString& filter,
                                         const std::vector<FilterChoice>& choices) {
  auto* box = new QComboBox(this);
  box->setObjectName(objectName);
  box->setFont(interfaceFont(13));
  for (const FilterChoice& choice : choices) {
    box->addItem(QString(), choice.value);
    if (choice.color.isValid()) {
      box->setItemData(box->count() - 1, choice.color, Qt::ForegroundRole);
    }
  }
  // `activated` fires only when the user picks an entry, not on setCurrentIndex(). With
  // currentIndexChanged, the selection render() makes would call setFilter() again.
  connect(box, &QComboBox::activated, this, [this, box, filter](int index) {
    if (notifier_ && index >= 0) notifier_->setFilter(filter, box->itemData(index).toString());
  });
  return box;
}

void ResultReviewScreen::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(design_.title.pick(code));
  offlineBadge_->setText(kReviewOffline.pick(code));
  refresh_->setToolTip(kReviewRefresh.pick(code));
  menu_->setToolTip(kReviewMenu.pick(code));
  for (std::size_t i = 0; i < tiles_.size(); ++i)
    tiles_[i]->setTitle(design_.tiles[i].title.pick(code));
  search_->setHint(design_.searchHint.pick(code));
  // Item i of a box must be choice i of the list it was filled from, so both calls have to use the
  // same list.
  const auto label = [&code](QComboBox* box, const std::vector<FilterChoice>& choices) {
    for (std::size_t i = 0; i < choices.size(); ++i) {
      box->setItemText(static_cast<int>(i), choices[i].label.pick(code));
    }
  };
  label(timeframe_, reviewTimeframeChoices());
  label(status_, design_.statusChoices);
  if (abnormal_) label(abnormal_, design_.abnormalChoices);
  emptyText_->setText(design_.emptyText.pick(code));
  ++cardEpoch_;  // the cards' texts are in the language they were built in
  list_->rebindAll();
  if (notifier_) render(notifier_->state());
}

// Brings every state-dependent widget in line with `state`. It can run at any time and repeatedly,
// as language and theme changes call it too with the notifier's current state.
void ResultReviewScreen::render(const ResultReviewsState& state) {
  const Theme& theme = currentTheme();
  // Rows from the cache while the server's are still on their way are no
  // sign of being offline: the badge waits for the load's outcome.
  offlineBadge_->setVisible(state.isOfflineData && !state.isLoading &&
                            !(notifier_ && notifier_->isReloading()));
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    // A counter that is null shows as "0", for instance before any counters have arrived.
    const Json& value = member(state.kpis, design_.tiles[i].key);
    tiles_[i]->setValue(value.is_null() ? u"0"_s : textFormQ(value));
  }
  // The entry is found by its value, so the interface language plays no part. A value that is not
  // among the choices gives index -1, which leaves the box with nothing selected.
  const auto select = [&state](QComboBox* box, const QString& filter) {
    if (box) box->setCurrentIndex(box->findData(state.filter(filter)));
  };
  select(timeframe_, review_filters::timeframe);
  select(status_, review_filters::status);
  select(abnormal_, review_filters::abnormal);
  // Drawn anew on each render, so the icon takes the current theme's colour and the screen's pixel
  // ratio.
  emptyIcon_->setPixmap(
      materialIconPixmap(design_.emptyIcon, theme.colors.subdued, 72, devicePixelRatioF()));
  setTextColor(emptyText_, theme.colors.subdued);

  // Without rows the choice is between progress and the empty message. Once there are rows the
  // list stays in view even during a reload.
  if (state.results.empty()) {
    rows_->setRows({});
    body_->setCurrentWidget(state.isLoading ? loading_ : empty_);
    return;
  }
  renderList(state);
  body_->setCurrentWidget(pull_);
}

void ResultReviewScreen::renderList(const ResultReviewsState& state) {
  // Cards whose row stays keep their widgets (a next page only adds cards
  // below them); only the cards in view are built.
  std::vector<ListRow> rows;
  rows.reserve(state.results.size() + 1);
  for (const Json& result : state.results) rows.push_back({result, false});
  // The progress row comes last and has a null result: 20 results with a next page on its way make
  // 21 rows.
  if (state.isLoadingMore) rows.push_back({Json(), true});
  rows_->setRows(std::move(rows));
}

void ResultReviewScreen::bindRow(QWidget* row, int index) {
  const ListRow& shown = rows_->at(index);
  // The stamp hashes the whole result, not just its id, so a changed field gives a new stamp for
  // the same row. The epoch is mixed in: at epoch 3 the progress row has stamp 3, and a result its
  // hash XOR 6.
  const std::size_t stamp =
      shown.loadingMore ? cardEpoch_ : std::hash<Json>{}(shown.result) ^ (cardEpoch_ << 1);
  // The builder captures `shown` by reference, so it must not be kept for use after this call.
  static_cast<CardSlot*>(row)->show(stamp, [this, &shown]() -> QWidget* {
    if (shown.loadingMore) {
      auto* holder = new QWidget;
      holder->setObjectName(u"reviewLoadingMore"_s);
      auto* line = new QHBoxLayout(holder);
      line->setContentsMargins(0, 8, 0, 8);
      line->addWidget(reviewProgress(design_.barColor, 28, holder), 0, Qt::AlignCenter);
      return holder;
    }
    return design_.buildCard(shown.result, *this);
  });
}

// Runs on each change of the scroll position. With a maximum of 1000, position 800 asks for the
// next page and 799 does not. Further scrolling within that range calls load(true) again; nothing
// here remembers an earlier request.
void ResultReviewScreen::askForNextPageNearEnd() {
  if (!notifier_) return;
  const QScrollBar* bar = page_->verticalScrollBar();
  if (bar->value() >= bar->maximum() - kNextPageDistance) fireAndForget(notifier_->load(true));
}

void ResultReviewScreen::callPatient(const QString& phone) {
  // The dialler logs its own failures.
  launch([phone]() -> QCoro::Task<> { co_await openPhoneDialer(phone); });
}

void ResultReviewScreen::openReport(const QString& address) {
  // The address travels as push()'s second argument, not in the path, so it needs no path
  // encoding.
  if (router_) router_->push(u"/lab/viewer"_s, address);
}

// The identifier becomes part of the path. If pathSegment() throws because it cannot be one, the
// failure is logged and the user stays on this screen.
void ResultReviewScreen::openImages(const QString& orderId) {
  if (!router_) return;
  try {
    router_->push(u"/radiology/viewer/"_s + pathSegment(orderId));
  } catch (const std::exception& e) {
    logWarning(u"An order identifier that cannot name a path: "_s + orderId,
               QString::fromUtf8(e.what()));
  }
}

namespace {

const std::vector<ResultReviewScreen::FilterChoice>& reviewTimeframeChoices() {
  // Built on first use and shared by all screens. The empty colours are invalid QColors, so
  // addFilter() leaves these entries in the usual text colour.
  static const std::vector<ResultReviewScreen::FilterChoice> choices{
      {{u"اليوم"_s, u"Today"_s}, u"today"_s, {}},
      {{u"أسبوع"_s, u"Week"_s}, u"week"_s, {}},
      {{u"شهر"_s, u"Month"_s}, u"month"_s, {}},
      {{u"الكل"_s, u"All"_s}, u"all"_s, {}},
  };
  return choices;
}

}  // namespace

}  // namespace hc
