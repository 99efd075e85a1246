/*
 * Shows the laboratory's analytes as a searchable list of cards and opens the sheets that change
 * them. loadAnalyteDictionary fills analytes_; render() chooses the page from loading_, analytes_
 * and search_ and passes the matching analytes to rows_, from which the list has its cards built
 * by buildCard. A change of state is followed by render(), which alone switches pages. Edits are
 * not patched into the list: the editor, the interval dialog and the catalogue bridge have it
 * loaded again. The coroutines hold the screen by a QPointer and test it after waiting for the
 * repository.
 */
#include "features/lab_services/ui/test_dictionary_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab/data/specimen_tube.h"
#include "features/lab_services/data/analyte_dictionary.h"
#include "features/lab_services/data/lab_services_repository.h"
#include "features/lab_services/ui/analyte_editor_sheet.h"
#include "features/lab_services/ui/catalog_sync_sheet.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "features/lab_services/ui/reference_interval_dialog.h"
#include "shell/auth/ui/sign_in_widgets.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/run_after_first_frame.h"
#include "shell/widgets/ui/sheet_card.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace colours = lab_services_colours;

namespace {

const Bilingual kDictionaryTitle{u"القاموس الطبي والقيم المرجعية"_s,
                                 u"Medical Dictionary & Analytes"_s};
const Bilingual kSyncCatalogTip{u"استيراد ومزامنة الكتالوج"_s, u"Sync Catalog"_s};
const Bilingual kRefreshTip{u"تحديث"_s, u"Refresh"_s};
const Bilingual kNewAnalyte{u"إضافة فحص جديد"_s, u"New Analyte"_s};
const Bilingual kSearchHint{u"ابحث عن فحص (مثال: Glucose, CBC, Troponin)..."_s,
                            u"Search Analyte (e.g. Glucose)..."_s};
const Bilingual kNoMatches{u"لم نجد نتائج مطابقة للبحث."_s, u"No matches found."_s};
const Bilingual kEmptyTitle{u"القاموس الطبي للـ LIS فارغ حالياً"_s, u"LIS Dictionary is Empty"_s};
const Bilingual kEmptyText{
    u"يوجد آلاف الفحوصات المعرفة في قاعدة بيانات العيادات والمستشفى السابقة. يمكنك سحبها وترقيتها "
    u"لقاموس الـ LIS بنقرة واحدة الآن."_s,
    u"You have existing Lab Services in your database. Bridge and upgrade them all into LIS "
    u"Analytes with one click."_s};
const Bilingual kSyncAll{u"مزامنة وسحب كافة الفحوصات الآن"_s, u"SYNC ALL CLINIC LABS NOW"_s};
const Bilingual kNoIntervals{
    u"⚠️ لم يتم ضبط المعدلات الطبيعية والحرجة لهذا الفحص"_s,
    u"⚠️ No reference intervals configured"_s};
const Bilingual kSetRanges{u"ضبط المعدلات الطبيعية والحرجة"_s, u"Set Reference Ranges"_s};
const Bilingual kEditAnalyte{u"تعديل الفحص"_s, u"Edit analyte"_s};

// The texts of the dictionary's failures (Arabic in both languages) and of
// its bridge's success.
QString loadFailedText(const std::exception_ptr& failure) {
  return u"فشل تحميل القاموس الطبي: "_s + netErrorMessage(failure);
}
QString syncFailedText(const std::exception_ptr& failure) {
  return u"فشل سحب الفحوصات: "_s + netErrorMessage(failure);
}

QLabel* dictionaryLabel(const QString& objectName, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  return label;
}

}  // namespace

TestDictionaryScreen::TestDictionaryScreen(std::shared_ptr<LabServicesRepository> repository,
                                           QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)) {
  setObjectName(u"testDictionaryScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  bar_ = std::make_unique<LabServicesBar>(
      makeLabServicesBar(u"dictionary"_s, currentTheme().colors.primary, this));
  syncAction_ = addLabServicesBarAction(*bar_, u"syncCatalogAction"_s, u"cloud_sync"_s);
  connect(syncAction_, &QToolButton::clicked, this,
          [this] { openCatalogSyncSheet(this, isArabicUi()); });
  refreshAction_ = addLabServicesBarAction(*bar_, u"refreshAction"_s, u"refresh"_s);
  connect(refreshAction_, &QToolButton::clicked, this,
          [this] { fireAndForget(loadAnalyteDictionary()); });
  column->addWidget(bar_->bar);

  auto* searchRow = new QWidget(this);
  auto* searchLayout = new QHBoxLayout(searchRow);
  searchLayout->setContentsMargins(16, 12, 16, 4);
  searchField_ = new QLineEdit(searchRow);
  searchField_->setObjectName(u"analyteSearch"_s);
  searchField_->setMinimumHeight(44);
  searchField_->setClearButtonEnabled(true);
  searchField_->addAction(materialIcon(u"search", currentTheme().colors.subdued),
                          QLineEdit::LeadingPosition);
  // Filters the analytes already in memory; typing sends no request.
  connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) {
    search_ = text;
    render();
  });
  searchLayout->addWidget(searchField_);
  column->addWidget(searchRow);

  body_ = new QStackedWidget(this);
  loadingPage_ = makeLabServicesBusyPage(u"dictionaryLoading"_s, colours::blue, body_);
  body_->addWidget(loadingPage_);

  // The key is the identity of a row in the model, which is why render() takes care that no two
  // rows share one.
  rows_ = new RowListModel<Row>([](const Row& row) { return row.key; }, this);
  list_ = new LazyListView;
  list_->setObjectName(u"analyteList"_s);
  // The extra space at the bottom, the button's height plus 24, lets the last card scroll clear of
  // the floating "New Analyte" button.
  list_->setPadding(QMargins(16, 8, 16, 16 + kLabServicesFloatingHeight + 24));
  list_->setSpacing(10);
  list_->setModel(
      rows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const Row& row = rows_->at(index);
        // Stands for all that buildCard is passed: the analyte as compact JSON and the language.
        // The language is needed because the same analyte gives a different card in Arabic. An
        // argument added to buildCard belongs in here too, as this hash is what the slot gets to
        // identify its card.
        const QString print =
            QString::fromStdString(dumpCompact(row.analyte)) + (row.arabic ? u"|ar"_s : u"|en"_s);
        // `row` refers into the model, so the builder may be used only until the rows are next
        // replaced.
        static_cast<CardSlot*>(slot)->show(
            qHash(print), [this, &row] { return buildCard(row.analyte, row.arabic); });
      });
  listPage_ = lazyListPage(list_, u"analyteListPage"_s);
  body_->addWidget(listPage_);

  noMatches_ = new QLabel(body_);
  noMatches_->setObjectName(u"noMatches"_s);
  noMatches_->setAlignment(Qt::AlignCenter);
  applyTextStyle(noMatches_, TextRole::titleMedium, ColorRole::subdued);
  body_->addWidget(noMatches_);

  auto* empty = new EmptyStatePage(u"dictionaryEmpty"_s, u"dictionaryEmptyTitle"_s, 12, body_);
  empty->icon()->setPixmap(materialIconPixmap(u"storage", colours::blue, 72, devicePixelRatioF()));
  // This label belongs to the empty page; it is kept as a member so that retranslate() can set its
  // text.
  emptyTitle_ = empty->text();
  emptyTitle_->setFont(interfaceFont(18, QFont::Bold));
  emptyText_ = new QLabel(empty);
  emptyText_->setObjectName(u"dictionaryEmptyText"_s);
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyText_->setWordWrap(true);
  emptyText_->setMaximumWidth(560);
  applyTextStyle(emptyText_, TextRole::bodyMedium, ColorRole::subdued);
  // Starts without a label. retranslate() swaps in a labelled button and looks for this one's
  // position, so it has to be in the layout before that.
  syncAll_ = new SheetActionButton(u"cloud_download"_s, QString(), colours::blue, Qt::white, empty);
  syncAll_->setObjectName(u"syncAllClinicLabs"_s);
  syncAll_->setMaximumWidth(560);
  connect(syncAll_, &QPushButton::clicked, this, [this] { fireAndForget(syncAllClinicLabs()); });
  // The cast is unchecked and relies on EmptyStatePage using a QVBoxLayout.
  auto* emptyColumn = static_cast<QVBoxLayout*>(empty->layout());
  // Inserting at the stretch's index pushes the stretch down. With 4 items `end` is 3: the text
  // lands at 3, the gap at 4 and the button at 5, and the stretch moves to 6.
  const int end = emptyColumn->count() - 1;  // before the closing stretch
  emptyColumn->insertWidget(end, emptyText_, 0, Qt::AlignHCenter);
  emptyColumn->insertSpacing(end + 1, 16);
  emptyColumn->insertWidget(end + 2, syncAll_);
  emptyColumn->setContentsMargins(24, 24, 24, 24);
  emptyPage_ = empty;
  body_->addWidget(emptyPage_);
  column->addWidget(body_, 1);

  // Floats over the pages and is in no layout, so placeNewButton() has to size and place it.
  newAnalyte_ = makeLabServicesFloatingButton(u"newAnalyteButton"_s, u"add"_s,
                                              currentTheme().colors.primary, this);
  // A null analyte asks the editor for a new entry instead of a change to an existing one.
  connect(newAnalyte_, &QPushButton::clicked, this, [this] { openEditor(nullptr); });

  // Registered after the widgets are made, because the callback reaches into the bar, the search
  // field, the pages and the floating button. retranslate() goes first: it replaces syncAll_,
  // which render() then updates.
  followLanguage(this, [this] {
    retranslate();
    render();
  });
  runAfterFirstFrame(this, [this] {
    showDrawerButtonInShell(*bar_, this);
    fireAndForget(loadAnalyteDictionary());
  });
}

// Defaulted here, where the full type of LabServicesBar is known; the unique_ptr in bar_ needs it
// to delete the bar.
TestDictionaryScreen::~TestDictionaryScreen() = default;

// Sets the texts outside the cards. The cards get their language from the `arabic` flag that
// render() puts into each row, so a language change needs both calls.
void TestDictionaryScreen::retranslate() {
  const QString code = currentLanguageCode();
  bar_->title->setText(kDictionaryTitle.pick(code));
  syncAction_->setToolTip(kSyncCatalogTip.pick(code));
  syncAction_->setAccessibleName(kSyncCatalogTip.pick(code));
  refreshAction_->setToolTip(kRefreshTip.pick(code));
  refreshAction_->setAccessibleName(kRefreshTip.pick(code));
  searchField_->setPlaceholderText(kSearchHint.pick(code));
  noMatches_->setText(kNoMatches.pick(code));
  emptyTitle_->setText(kEmptyTitle.pick(code));
  emptyText_->setText(kEmptyText.pick(code));
  newAnalyte_->setText(kNewAnalyte.pick(code));
  // The button is as wide as its label asks for, so a new label means a new size and position.
  placeNewButton();
  // The bridge button's label is fixed when it is made: make it again.
  auto* emptyColumn = static_cast<QVBoxLayout*>(emptyPage_->layout());
  // The new button goes in at the old one's index, which moves the old one down by one until it is
  // deleted.
  const int at = emptyColumn->indexOf(syncAll_);
  auto* renamed = new SheetActionButton(u"cloud_download"_s, kSyncAll.pick(code), colours::blue,
                                        Qt::white, emptyPage_);
  renamed->setObjectName(u"syncAllClinicLabs"_s);
  renamed->setMaximumWidth(560);
  // The language can change while a sync is running; the new button has to show that too.
  renamed->setBusy(syncing_);
  // The old connection goes away with its sender, so the replacement needs its own.
  connect(renamed, &QPushButton::clicked, this, [this] { fireAndForget(syncAllClinicLabs()); });
  emptyColumn->insertWidget(at, renamed);
  syncAll_->hide();
  // The old button lives on until the event loop deletes it. Without its name, a lookup of
  // "syncAllClinicLabs" finds the new one only.
  syncAll_->setObjectName(QString());
  syncAll_->deleteLater();
  syncAll_ = renamed;
}

// Brings the pages in line with the state and can be called at any time. The order of the checks
// matters: loading hides even a list that is already there, an empty dictionary comes next, and
// the search is applied last.
void TestDictionaryScreen::render() {
  // Returns before the button and the rows are touched; they catch up in the render() that follows
  // the load.
  if (loading_) {
    body_->setCurrentWidget(loadingPage_);
    return;
  }
  syncAll_->setBusy(syncing_);
  // Tests the whole dictionary, not the filtered rows, so a search without a hit shows "No matches
  // found." and not the offer to sync.
  if (analytes_.empty()) {
    rows_->setRows({});
    body_->setCurrentWidget(emptyPage_);
    return;
  }
  const bool arabic = isArabicUi();
  std::vector<Row> rows;
  QHash<QString, int> seen;
  for (const Json& analyte : analytes_) {
    if (!analyteMatches(analyte, search_)) continue;
    // Keys stay unique even when the server repeats an id.
    const QString id = textFormQ(member(analyte, "id"));
    // seen[id] starts at 0 and is raised after it is read. Ids 7, 7 and 9 give the keys "7", "7#1"
    // and "9". Analytes left out by the search are not counted.
    const int repeat = seen[id]++;
    rows.push_back({analyte, repeat ? id + u'#' + QString::number(repeat) : id, arabic});
  }
  // Has to be read before the next line moves `rows` away.
  const bool none = rows.empty();
  rows_->setRows(std::move(rows));
  body_->setCurrentWidget(none ? static_cast<QWidget*>(noMatches_) : listPage_);
}

// Builds the card from its arguments and the current theme. The language comes in as an argument,
// not from isArabicUi(), so that the card agrees with the row it was made for.
QWidget* TestDictionaryScreen::buildCard(const Json& analyte, bool arabic) {
  const Theme& theme = currentTheme();
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 14, 16, 10);
  column->setSpacing(8);

  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  auto* cap = new QLabel(content);
  cap->setObjectName(u"tubeCap"_s);
  cap->setFixedSize(14, 14);
  // An analyte without a tube colour gets the colour of the "SST" tube.
  const QColor capColour = tubeCapColor(textOr(analyte, "primary_tube_color", u"SST"_s));
  // Also kept as a property, since from the style sheet the colour could only be read back as
  // text.
  cap->setProperty("capColor", capColour);
  // A radius of 7 is half of the 14 pixel side, which turns the square label into a round cap.
  cap->setStyleSheet(u"background: %1; border-radius: 7px;"_s.arg(styleSheetColor(capColour)));
  top->addWidget(cap);
  auto* code = new QLabel(textOr(analyte, "short_code"), content);
  code->setObjectName(u"analyteCode"_s);
  code->setFont(figuresFont(15, QFont::Black));
  code->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(colours::blue)));
  top->addWidget(code);
  top->addStretch(1);
  PillLabel* unit = makeLabServicesChip(textFormQ(member(analyte, "measurement_unit")),
                                        theme.colors.subdued, content);
  unit->setObjectName(u"analyteUnit"_s);
  top->addWidget(unit);
  column->addLayout(top);

  auto* name = dictionaryLabel(u"analyteName"_s, analyteDisplayName(analyte, arabic), content);
  name->setFont(interfaceFont(16, QFont::Bold));
  column->addWidget(name);

  const std::vector<Json> intervals = referenceIntervals(analyte);
  // An analyte without intervals gets a warning in place of the chips, so the gap is visible in
  // the list itself.
  if (intervals.empty()) {
    auto* warning = dictionaryLabel(u"noIntervals"_s, kNoIntervals.pick(arabic), content);
    warning->setFont(interfaceFont(13, QFont::Bold));
    warning->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(colours::amber)));
    column->addWidget(warning);
  } else {
    auto* chips = new QWidget(content);
    auto* flow = new FlowLayout(chips, 6);
    for (const Json& interval : intervals) {
      PillLabel* chip =
          makeLabServicesChip(intervalChipText(interval, analyte), colours::green, chips, true);
      chip->setObjectName(u"intervalChip"_s);
      // Figures and units read left to right in both languages.
      chip->setLayoutDirection(Qt::LeftToRight);
      flow->addWidget(chip);
    }
    column->addWidget(chips);
  }

  auto* rule = new QFrame(content);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(theme.colors.faintOutline)));
  column->addWidget(rule);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* ranges =
      new QPushButton(materialIcon(u"tune", colours::blue), kSetRanges.pick(arabic), content);
  ranges->setObjectName(u"setRangesButton"_s);
  ranges->setFlat(true);
  ranges->setCursor(Qt::PointingHandCursor);
  ranges->setStyleSheet(u"QPushButton { color: %1; border: none; padding: 6px 10px; }"_s.arg(
      styleSheetColor(colours::blue)));
  // The analyte is captured by value, here and for the edit button below: `analyte` refers to a
  // row that the next setRows replaces, while the card's buttons may still be pressed later.
  connect(ranges, &QPushButton::clicked, this, [this, analyte] { openIntervalDialog(analyte); });
  actions->addWidget(ranges);
  auto* edit = new QToolButton(content);
  edit->setObjectName(u"editAnalyteButton"_s);
  edit->setAutoRaise(true);
  edit->setCursor(Qt::PointingHandCursor);
  edit->setIcon(materialIcon(u"edit", theme.colors.subdued));
  edit->setIconSize(QSize(20, 20));
  edit->setToolTip(kEditAnalyte.pick(arabic));
  edit->setAccessibleName(kEditAnalyte.pick(arabic));
  connect(edit, &QToolButton::clicked, this, [this, analyte] { openEditor(analyte); });
  actions->addWidget(edit);
  column->addLayout(actions);

  auto* card = new AppCard(content);
  card->setObjectName(u"analyteCard"_s);
  card->setProperty("analyteId", QVariant::fromValue(labIdentifier(analyte, "id")));
  return card;
}

// Replaces the list with the server's and shows the busy page meanwhile. Failures are caught and
// shown here, so callers can drop the task without losing an error. The search text is kept and
// applied to the new list.
QCoro::Task<> TestDictionaryScreen::loadAnalyteDictionary() {
  // Both locals live in the coroutine's frame. The repository outlasts the screen that way, and
  // `self` tells after the wait whether `this` may still be used.
  QPointer<TestDictionaryScreen> self(this);
  std::shared_ptr<LabServicesRepository> repository = repository_;
  loading_ = true;
  render();
  std::vector<Json> loaded;
  std::exception_ptr failure;
  try {
    loaded = co_await repository->loadAnalytes();
  } catch (...) {
    failure = std::current_exception();
  }
  // Must come before any member is touched, since the screen may have been destroyed during the
  // request.
  if (!self) co_return;
  loading_ = false;
  // A failure leaves analytes_ as it was, so the render() below brings back the list loaded
  // earlier, if there was one.
  if (failure) {
    showErrorMessage(this, loadFailedText(failure));
  } else {
    analytes_ = std::move(loaded);
  }
  render();
}

// Runs the catalogue bridge, then loads the list to show what it brought in. syncing_ stands for
// the running request and keeps the button busy through render().
QCoro::Task<> TestDictionaryScreen::syncAllClinicLabs() {
  // Holds for the button that retranslate() puts in as well, because the flag belongs to the
  // screen and not to a button.
  if (syncing_) co_return;
  QPointer<TestDictionaryScreen> self(this);
  std::shared_ptr<LabServicesRepository> repository = repository_;
  syncing_ = true;
  render();
  Json reply;
  std::exception_ptr failure;
  try {
    reply = co_await repository->syncCatalog(clinicSyncBody());
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Reset before the outcome is looked at, so the button is released after a failure too and the
  // sync can be tried again.
  syncing_ = false;
  render();
  if (failure) {
    showErrorMessage(this, syncFailedText(failure));
    co_return;
  }
  showSuccessMessage(this,
                     u"✅ تمت مزامنة واستيراد %1 فحص مخبري بنجاح!"_s.arg(analytesSynced(reply)));
  // Awaited, so this task ends only when the new list is in or has failed. Nothing may use `this`
  // after it, because the screen can be destroyed during that second wait.
  co_await loadAnalyteDictionary();
}

// Serves both new and existing analytes; the null passed by the "New Analyte" button marks the
// former. The callback holds the screen by a QPointer, as the sheet may call it after the screen
// is gone.
void TestDictionaryScreen::openEditor(const Json& analyte) {
  const QPointer<TestDictionaryScreen> self(this);
  openAnalyteEditorSheet(this, repository_, analyte, isArabicUi(), [self] {
    if (self) fireAndForget(self->loadAnalyteDictionary());
  });
}

// Follows the same pattern as openEditor: saved intervals appear on the card only through the
// reload started by the callback.
void TestDictionaryScreen::openIntervalDialog(const Json& analyte) {
  const QPointer<TestDictionaryScreen> self(this);
  openReferenceIntervalDialog(this, repository_, analyte, isArabicUi(), [self] {
    if (self) fireAndForget(self->loadAnalyteDictionary());
  });
}

// Takes the width from the size hint, which depends on the translated label, and keeps the height
// that the list's bottom padding reckons with. To be called whenever the label, the screen's size
// or the layout direction changes.
void TestDictionaryScreen::placeNewButton() {
  placeFloatingButton(newAnalyte_,
                      QSize(newAnalyte_->sizeHint().width(), kLabServicesFloatingHeight));
}

void TestDictionaryScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout moves the floating button, so it has to be placed again for each new size.
  placeNewButton();
}

void TestDictionaryScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A change of direction does not by itself resize the screen, so resizeEvent cannot be relied on
  // to place the button again.
  if (event->type() == QEvent::LayoutDirectionChange) placeNewButton();
}

}  // namespace hc
