/*
 * Keeps the loaded cases, the selection, the loading and error state and the width flag, and draws
 * the page from them. render() filters the cases into the two tabs and picks the visible page;
 * showDetail() rebuilds the panel beside the list. Code that changes this state has to call
 * render() afterwards, and showDetail() as well when the selected case, the language or the width
 * flag changed. Loads start after the first frame, from the refresh action and from the retry
 * button. A finished sign-out comes back through signedOut(), which updates the local copy without
 * a new load.
 */
#include "features/lab_services/ui/pathology_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/lab_services/data/pathology_repository.h"
#include "features/lab_services/ui/lab_services_widgets.h"
#include "features/lab_services/ui/pathology_case_detail_panel.h"
#include "features/lab_services/ui/pathology_sign_out_sheet.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/lazy_list_view.h"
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
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;
namespace colours = lab_services_colours;

namespace {

const QColor kPathologyBar(0x00, 0x47, 0xAB);
const QColor kPathologySky(0x38, 0xBD, 0xF8);
// The pending chip uses a deep orange for its text over a faint wash of the lighter amber below.
const QColor kPendingText(0xFF, 0x6F, 0x00);
const QColor kPendingFill(0xFF, 0xC1, 0x07);

// Arabic first, English second. The screen's own texts are picked by language code, those of cards
// and sheets by the arabic flag handed to them.
const Bilingual kPathologyTitle{u"التشخيص النسيجي والأورام AP"_s,
                                u"Anatomic Pathology & WSI Sign-Out"_s};
const Bilingual kPathologyRefresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual kPathologyPendingTab{u"قيد التشخيص"_s, u"Pending"_s};
const Bilingual kPathologySignedTab{u"معتمدة وموقعة"_s, u"Signed Out"_s};
const Bilingual kPathologyRetry{u"إعادة المحاولة"_s, u"Retry"_s};
const Bilingual kPathologySearch{u"البحث برقم الحالة أو العينة..."_s,
                                 u"Search Case #, Pre-Op Diagnosis..."_s};
const Bilingual kSelectCase{u"اختر حالة لعرض التفاصيل وفحص الشرائح"_s,
                            u"Select a pathology case to inspect"_s};
const Bilingual kNoCases{u"لا توجد حالات مسجلة في هذا القسم."_s,
                         u"No pathology cases in this view."_s};
const Bilingual kPendingChip{u"معلقة"_s, u"PENDING"_s};
const Bilingual kSignedChip{u"معتمدة"_s, u"SIGNED OUT"_s};
const Bilingual kPreopPrefix{u"قبل الجراحة: "_s, u"Pre-Op: "_s};
// Stands in on a card when the case has no pre-operative diagnosis.
const Bilingual kTissueBiopsy{u"خزعة نسيجية"_s, u"Tissue Biopsy"_s};
const Bilingual kPathologistPrefix{u"استشاري الأنسجة: "_s, u"Pathologist: "_s};
const Bilingual kSheetSignOut{u"توقيع واعتماد الحالة"_s, u"SIGN OUT CASE"_s};

// The details of one case in a sheet of its own (narrow pages).
class PathologyDetailsSheet : public SheetCard {
 public:
  // Takes two callbacks because a pending case has two sign-out buttons here. The one in the
  // panel's header runs signOutOver with this sheet still open; the one at the bottom closes this
  // sheet and then runs signOutInstead.
  PathologyDetailsSheet(const PathologyCase& c, bool arabic, std::function<void()> signOutOver,
                        std::function<void()> signOutInstead)
      : SheetCard(arabic, nullptr) {
    setObjectName(u"pathologyDetailsSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 16);
    column->addWidget(new PathologyCaseDetailPanel(c, arabic, std::move(signOutOver), this), 1);
    // A signed-out case gets no bottom button, in step with the panel, which shows its badge
    // instead.
    if (!c.isSignedOut()) {
      auto* button = new SheetActionButton(u"draw"_s, kSheetSignOut.pick(arabic), colours::blue,
                                           Qt::white, this);
      button->setObjectName(u"sheetSignOutButton"_s);
      auto* row = new QHBoxLayout;
      row->setContentsMargins(20, 0, 20, 0);
      row->addWidget(button);
      column->addLayout(row);
      connect(button, &QPushButton::clicked, this, [this, signOutInstead] {
        // The dismissal comes first, so that the sign-out sheet takes the place of this one rather
        // than opening on top of it.
        BottomSheet::dismissOf(this);
        if (signOutInstead) signOutInstead();
      });
    }
  }
};

}  // namespace

// Builds the widgets without most of their texts, which retranslate() and render() fill in. The
// order matters: the handlers and the language callback reach for members that have to exist by
// the time they run.
PathologyScreen::PathologyScreen(std::shared_ptr<PathologyRepository> repository, QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)) {
  setObjectName(u"pathologyScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = std::make_unique<LabServicesBar>(makeLabServicesBar(u"pathology"_s, kPathologyBar, this));
  QToolButton* refresh = addLabServicesBarAction(*bar_, u"refreshAction"_s, u"refresh"_s);
  // A slot cannot await the coroutine, so the load is started and left to finish by itself; it
  // reports through the state of the screen.
  connect(refresh, &QToolButton::clicked, this, [this] { fireAndForget(loadPathologyCases()); });
  column->addWidget(bar_->bar);

  tabs_ = new QTabBar(this);
  tabs_->setObjectName(u"pathologyTabs"_s);
  tabs_->setExpanding(true);
  tabs_->setDrawBase(false);
  tabs_->setFont(interfaceFont(14, QFont::DemiBold));
  // The tabs start unnamed; render() writes their labels together with the counts. Index 0 is
  // pending and 1 is signed out, and render() relies on that order.
  tabs_->addTab(QString());
  tabs_->addTab(QString());
  tabs_->setAutoFillBackground(true);
  tabs_->setStyleSheet(
      u"QTabBar { background: %1; }"
      u"QTabBar::tab { color: rgba(255,255,255,170); padding: 12px 8px; border: none;"
      u" border-bottom: 3px solid transparent; }"
      u"QTabBar::tab:selected { color: white; border-bottom: 3px solid %2; }"_s.arg(
          styleSheetColor(kPathologyBar), styleSheetColor(kPathologySky)));
  // Connected after both tabs are added: adding the first one makes it current and emits
  // currentChanged, and render() would then use widgets that are not built yet.
  connect(tabs_, &QTabBar::currentChanged, this, [this] { render(); });
  column->addWidget(tabs_);

  body_ = new QStackedWidget(this);
  loadingPage_ = makeLabServicesBusyPage(u"pathologyLoading"_s, kPathologyBar, body_);
  body_->addWidget(loadingPage_);

  errorPage_ = new QWidget(body_);
  errorPage_->setObjectName(u"pathologyError"_s);
  auto* errorColumn = new QVBoxLayout(errorPage_);
  errorColumn->addStretch(1);
  auto* errorIcon = new QLabel(errorPage_);
  errorIcon->setAlignment(Qt::AlignCenter);
  errorIcon->setPixmap(materialIconPixmap(u"error", colours::red, 56, devicePixelRatioF()));
  errorColumn->addWidget(errorIcon);
  errorText_ = new QLabel(errorPage_);
  errorText_->setObjectName(u"pathologyErrorText"_s);
  errorText_->setAlignment(Qt::AlignCenter);
  errorText_->setWordWrap(true);
  errorText_->setFont(interfaceFont(15, QFont::Bold));
  errorColumn->addWidget(errorText_);
  retry_ = new QPushButton(errorPage_);
  retry_->setObjectName(u"pathologyRetry"_s);
  retry_->setAutoDefault(false);
  retry_->setCursor(Qt::PointingHandCursor);
  connect(retry_, &QPushButton::clicked, this, [this] { fireAndForget(loadPathologyCases()); });
  errorColumn->addWidget(retry_, 0, Qt::AlignHCenter);
  errorColumn->addStretch(1);
  body_->addWidget(errorPage_);

  contentPage_ = new QWidget(body_);
  contentPage_->setObjectName(u"pathologyContent"_s);
  // The width is watched on this page, not on the window, since the split between list and detail
  // has to fit inside it.
  contentPage_->installEventFilter(this);
  auto* split = new QHBoxLayout(contentPage_);
  split->setContentsMargins(0, 0, 0, 0);
  split->setSpacing(0);
  auto* left = new QWidget(contentPage_);
  auto* leftColumn = new QVBoxLayout(left);
  leftColumn->setContentsMargins(0, 0, 0, 0);
  leftColumn->setSpacing(0);
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(16, 12, 16, 4);
  search_ = new QLineEdit(left);
  search_->setObjectName(u"pathologySearch"_s);
  search_->setMinimumHeight(44);
  search_->setClearButtonEnabled(true);
  search_->addAction(materialIcon(u"search", currentTheme().colors.subdued),
                     QLineEdit::LeadingPosition);
  // Filtering is local: each keystroke runs render() over the cases already loaded and sends no
  // request.
  connect(search_, &QLineEdit::textChanged, this, [this] { render(); });
  searchRow->addWidget(search_);
  leftColumn->addLayout(searchRow);
  lists_ = new QStackedWidget(left);
  // The key identifies a row across updates, so it must be unique within a list; render() takes
  // care of repeated ids.
  rows_ = new RowListModel<Row>([](const Row& row) { return row.key; }, this);
  list_ = new LazyListView;
  list_->setObjectName(u"pathologyList"_s);
  list_->setPadding(QMargins(16, 8, 16, 16));
  list_->setSpacing(8);
  // The first callable makes a slot, the second fills it with the card for a row index.
  list_->setModel(
      rows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const Row& row = rows_->at(index);
        const PathologyCase& c = row.pathologyCase;
        // A fingerprint of what the card draws. A field newly shown in buildCard() has to be added
        // here too, or a change to it would leave the fingerprint as it was. The \x1f separator
        // keeps neighbouring fields apart, so "12" and "3" differ from "1" and "23". The \x1e
        // marks a missing pathologist, which differs from an empty name: that one still gets a
        // line on the card.
        const QString print = QStringList{QString::number(c.id),
                                          c.caseNumber,
                                          c.preopDiagnosis,
                                          c.pathologistName.value_or(u"\x1e"_s),
                                          QString::number(c.isSignedOut()),
                                          QString::number(row.selected),
                                          QString::number(row.wide),
                                          QString::number(row.arabic)}
                                  .join(u'\x1f');
        // The row is captured by reference, so the builder may be used only during this call,
        // while the model still holds that row.
        static_cast<CardSlot*>(slot)->show(qHash(print), [this, &row] { return buildCard(row); });
      });
  listPage_ = lazyListPage(list_, u"pathologyListPage"_s);
  lists_->addWidget(listPage_);
  auto* empty = new EmptyStatePage(u"pathologyEmpty"_s, u"pathologyEmptyText"_s, 12, lists_);
  empty->icon()->setPixmap(
      materialIconPixmap(u"science", currentTheme().colors.subdued, 72, devicePixelRatioF()));
  emptyText_ = empty->text();
  applyTextStyle(emptyText_, TextRole::titleMedium, ColorRole::subdued);
  emptyPage_ = empty;
  lists_->addWidget(emptyPage_);
  leftColumn->addWidget(lists_, 1);
  // The list takes 5 parts of the width and the detail 7: about 500 and 700 on a page 1200 wide.
  // On a narrow page the detail is hidden and the list has it all.
  split->addWidget(left, 5);
  divider_ = new QFrame(contentPage_);
  // The member is declared as a plain QWidget, hence the cast to reach the frame shape.
  static_cast<QFrame*>(divider_)->setFrameShape(QFrame::VLine);
  divider_->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
  split->addWidget(divider_);
  detail_ = new QStackedWidget(contentPage_);
  detail_->setObjectName(u"pathologyDetail"_s);
  detailHint_ = new QLabel(detail_);
  detailHint_->setObjectName(u"pathologySelectHint"_s);
  detailHint_->setAlignment(Qt::AlignCenter);
  detailHint_->setWordWrap(true);
  applyTextStyle(detailHint_, TextRole::titleMedium, ColorRole::subdued);
  detail_->addWidget(detailHint_);
  split->addWidget(detail_, 7);
  body_->addWidget(contentPage_);
  column->addWidget(body_, 1);

  // The tab labels and cards get their language in render(), and the detail panel takes its own
  // when it is built, so a language change needs all three calls, not just retranslate().
  followLanguage(this, [this, refresh] {
    const QString code = currentLanguageCode();
    refresh->setToolTip(kPathologyRefresh.pick(code));
    refresh->setAccessibleName(kPathologyRefresh.pick(code));
    retranslate();
    render();
    showDetail();
  });
  // The load waits until the page has been drawn once. Until then loading_ is true from its
  // initial value, so the busy page is what render() shows.
  runAfterFirstFrame(this, [this] {
    showDrawerButtonInShell(*bar_, this);
    fireAndForget(loadPathologyCases());
  });
}

PathologyScreen::~PathologyScreen() = default;

// Covers the texts that depend on the language alone. The tab labels also carry counts and are
// written by render().
void PathologyScreen::retranslate() {
  const QString code = currentLanguageCode();
  bar_->title->setText(kPathologyTitle.pick(code));
  retry_->setText(kPathologyRetry.pick(code));
  search_->setPlaceholderText(kPathologySearch.pick(code));
  detailHint_->setText(kSelectCase.pick(code));
  emptyText_->setText(kNoCases.pick(code));
}

// Reacts only when the width crosses the limit, not on each resize: 899 is narrow, 900 is wide.
// The event is then passed on, so the page still lays itself out.
bool PathologyScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == contentPage_ && event->type() == QEvent::Resize) {
    const bool wide = contentPage_->width() >= kWideWidth;
    if (wide != wide_) {
      wide_ = wide;
      render();
      showDetail();
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Redraws the tabs, the visible page and the list from the current state. It does not touch the
// detail panel, which keeps typing in the search from rebuilding it.
void PathologyScreen::render() {
  const QString code = currentLanguageCode();
  const bool arabic = isArabicUi();
  std::vector<Row> pending;
  std::vector<Row> signedOut;
  QHash<QString, int> seen;
  const QString query = search_->text();
  for (const PathologyCase& c : cases_) {
    if (!pathologyCaseMatches(c, query)) continue;
    const QString id = QString::number(c.id);
    // Counts how often an id has come up in this pass, so repeats still get keys of their own: two
    // cases with id 7 become "7" and "7#1".
    const int repeat = seen[id]++;
    // A row counts as selected only on a wide page; on a narrow one the details open in a sheet
    // and no card is highlighted.
    Row row{c, repeat ? id + u'#' + QString::number(repeat) : id,
            wide_ && selected_ && selected_->id == c.id, wide_, arabic};
    (c.isSignedOut() ? signedOut : pending).push_back(std::move(row));
  }
  // The counts are those of the cases matching the search, not of all that are loaded. They are
  // written before the early returns, so the labels are right while loading or after a failure
  // too.
  tabs_->setTabText(0, u"%1 (%2)"_s.arg(kPathologyPendingTab.pick(code)).arg(pending.size()));
  tabs_->setTabText(1, u"%1 (%2)"_s.arg(kPathologySignedTab.pick(code)).arg(signedOut.size()));
  divider_->setVisible(wide_);
  detail_->setVisible(wide_);
  // Loading comes before the error, and the error before the content; one page of the stack shows
  // at a time.
  if (loading_) {
    body_->setCurrentWidget(loadingPage_);
    return;
  }
  if (!error_.isEmpty()) {
    errorText_->setText(error_);
    body_->setCurrentWidget(errorPage_);
    return;
  }
  body_->setCurrentWidget(contentPage_);
  std::vector<Row>& shown = tabs_->currentIndex() == 1 ? signedOut : pending;
  // Read before the rows are moved into the model, because afterwards the vector no longer tells
  // whether there were any.
  const bool none = shown.empty();
  rows_->setRows(std::move(shown));
  lists_->setCurrentWidget(none ? emptyPage_ : listPage_);
}

// Replaces the detail panel with a new one for the selected case, or shows the hint when there is
// none. On a narrow page it does nothing; the event filter calls it again once the page becomes
// wide.
void PathologyScreen::showDetail() {
  if (!wide_) return;
  if (detailPanel_) {
    detail_->removeWidget(detailPanel_);
    // Deletion waits for the event loop, so a handler of the old panel that is still running does
    // not lose its object. The pointer is cleared at once to keep the next call off it.
    detailPanel_->deleteLater();
    detailPanel_ = nullptr;
  }
  if (!selected_) {
    detail_->setCurrentWidget(detailHint_);
    return;
  }
  // A copy, because the callback keeps the case for as long as the panel lives, while selected_
  // may be replaced in the meantime.
  const PathologyCase c = *selected_;
  detailPanel_ = new PathologyCaseDetailPanel(
      c, isArabicUi(), [this, c] { openSignOut(c); }, detail_);
  detail_->addWidget(detailPanel_);
  detail_->setCurrentWidget(detailPanel_);
}

// Takes the language and the selection from the row, not from the screen, so that the card agrees
// with the fingerprint made from the same row.
QWidget* PathologyScreen::buildCard(const Row& row) {
  const PathologyCase& c = row.pathologyCase;
  const bool arabic = row.arabic;
  const QColor accent = c.isSignedOut() ? colours::green : colours::amber;
  auto* content = new QWidget;
  auto* line = new QHBoxLayout(content);
  line->setContentsMargins(14, 12, 14, 12);
  line->setSpacing(12);
  auto* badge = new QLabel(content);
  badge->setFixedSize(40, 40);
  badge->setAlignment(Qt::AlignCenter);
  badge->setPixmap(materialIconPixmap(c.isSignedOut() ? u"check"_s : u"pending_actions"_s, accent,
                                      22, devicePixelRatioF()));
  badge->setStyleSheet(
      u"background: %1; border-radius: 20px;"_s.arg(styleSheetColor(withOpacity(accent, 0.15))));
  line->addWidget(badge, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto* top = new QHBoxLayout;
  auto* number = new QLabel(c.caseNumber, content);
  number->setObjectName(u"caseNumber"_s);
  number->setFont(figuresFont(15, QFont::Bold));
  top->addWidget(number, 1);
  PillLabel* chip = c.isSignedOut()
                        ? makeLabServicesChip(kSignedChip.pick(arabic), colours::green, content)
                        : makeLabServicesChip(kPendingChip.pick(arabic), kPendingText, content);
  // The chip was made with one colour; a pending one then gets its lighter amber fill.
  if (!c.isSignedOut()) chip->setColours(kPendingText, withOpacity(kPendingFill, 0.12));
  chip->setObjectName(u"caseStatus"_s);
  top->addWidget(chip);
  texts->addLayout(top);
  auto* preop = new QLabel(content);
  preop->setObjectName(u"casePreop"_s);
  const QString preopText =
      kPreopPrefix.pick(arabic) +
      (c.preopDiagnosis.isEmpty() ? kTissueBiopsy.pick(arabic) : c.preopDiagnosis);
  // The line is cut with an ellipsis at 420 pixels, measured in the label's own font, so a long
  // diagnosis cannot stretch the card. The tooltip keeps the full text.
  preop->setText(preop->fontMetrics().elidedText(preopText, Qt::ElideRight, 420));
  preop->setToolTip(preopText);
  texts->addWidget(preop);
  // A case without a pathologist has no such line at all, which makes its card shorter.
  if (c.pathologistName) {
    auto* pathologist = new QLabel(kPathologistPrefix.pick(arabic) + *c.pathologistName, content);
    pathologist->setObjectName(u"casePathologist"_s);
    pathologist->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(colours::blue)));
    texts->addWidget(pathologist);
  }
  line->addLayout(texts, 1);
  auto* card = new AppCard(content);
  card->setObjectName(u"pathologyCard"_s);
  card->setProperty("caseId", c.id);
  if (row.selected) {
    card->setColor(withOpacity(colours::blue, 0.10));
    card->setBorder(colours::blue, 1.8);
  } else {
    card->setBorder(currentTheme().colors.faintOutline, 1.0);
  }
  // The handler holds its own copy of the case, since the row belongs to the model and may be
  // replaced while the card is still there.
  card->setOnTap([this, c] { select(c); });
  return card;
}

// Stores the case first, as render() and showDetail() both read selected_. The width then decides
// where the details go: the panel beside the list or a sheet.
void PathologyScreen::select(const PathologyCase& pathologyCase) {
  selected_ = pathologyCase;
  render();
  if (wide_) {
    showDetail();
  } else {
    openDetailsSheet(pathologyCase);
  }
}

// Both callbacks lead to openSignOut(); what differs is whether the sheet has been closed by then.
// They go through a QPointer, so they do nothing if the screen is gone when a button is pressed.
void PathologyScreen::openDetailsSheet(const PathologyCase& c) {
  const QPointer<PathologyScreen> self(this);
  auto* sheet = new PathologyDetailsSheet(
      c, isArabicUi(),
      [self, c] {
        if (self) self->openSignOut(c);
      },
      [self, c] {
        if (self) self->openSignOut(c);
      });
  SheetOptions options;
  options.transparent = true;
  // The sheet takes 85 percent of the height.
  options.heightFactor = 0.85;
  BottomSheet::open(this, sheet, options);
}

// The sheet gets the repository and does the signing; the screen hears of it through the callback,
// which does nothing if the screen has been destroyed by then.
void PathologyScreen::openSignOut(const PathologyCase& pathologyCase) {
  const QPointer<PathologyScreen> self(this);
  openPathologySignOutSheet(this, repository_, pathologyCase, isArabicUi(),
                            [self](const PathologyCase& signedCase) {
                              if (self) self->signedOut(signedCase);
                            });
}

// Puts the signed case in place of the first loaded one with the same id, so that render() sorts
// it into the signed-out tab and both counts follow. The current tab does not change, so a user on
// the pending tab sees the case leave the list. It also becomes the selection, and a wide page
// shows it with its badge.
void PathologyScreen::signedOut(const PathologyCase& signedCase) {
  for (PathologyCase& c : cases_) {
    if (c.id == signedCase.id) {
      c = signedCase;
      break;
    }
  }
  selected_ = signedCase;
  render();
  showDetail();
}

// Sets the loading state, waits for the repository, then stores either the cases or the error
// text. A failure leaves the earlier cases and the selection in memory while the error page covers
// them.
QCoro::Task<> PathologyScreen::loadPathologyCases() {
  QPointer<PathologyScreen> self(this);
  // The coroutine holds its own share of the repository, which keeps it alive across the wait even
  // if the screen is destroyed.
  std::shared_ptr<PathologyRepository> repository = repository_;
  loading_ = true;
  error_.clear();
  render();
  std::vector<PathologyCase> loaded;
  std::exception_ptr failure;
  try {
    loaded = co_await repository->fetchPathologyCases();
  } catch (...) {
    // The failure is kept for later, so success and failure pass through the same check below
    // before a member is touched.
    failure = std::current_exception();
  }
  // The screen may have been closed during the wait; from here on the code uses its members, so
  // this test has to come first.
  if (!self) co_return;
  loading_ = false;
  if (failure) {
    error_ = netErrorMessage(failure, isArabicUi());
  } else {
    cases_ = std::move(loaded);
    // When the new list lacks the selected id, the loop finds nothing and the earlier copy stays
    // selected.
    if (selected_) {
      // The selection stays; it shows the case as the server has it now.
      for (const PathologyCase& c : cases_) {
        if (c.id == selected_->id) {
          selected_ = c;
          break;
        }
      }
    } else if (!cases_.empty()) {
      // Takes the first case in the repository's order, whatever the tab or search shows. On a
      // narrow page no sheet opens for it, but the panel has a case ready should the page become
      // wide.
      selected_ = cases_.front();
    }
  }
  render();
  showDetail();
}

}  // namespace hc
