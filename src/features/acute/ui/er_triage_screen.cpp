#include "features/acute/ui/er_triage_screen.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/app_bar_button.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/acute/state/er_triage_notifier.h"
#include "features/acute/ui/triage_case_card.h"
#include "features/acute/ui/triage_intake_dialog.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/band_figure.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/debounced_search_field.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kBoardBlue(0x00, 0x47, 0xAB);
const QColor kBoardRed(0xD6, 0x3B, 0x3B);
const QColor kBoardAlarm(0xFF, 0x52, 0x52);
const QColor kBoardYellow(0xFF, 0xD7, 0x40);
const QColor kBoardAllBlue(0x00, 0x88, 0xFE);
constexpr int kIntakeButtonHeight = 52;

const Bilingual kBoardTitle{u"مركز طوارئ الحوادث والفرز السريري (CDS)"_s,
                            u"Emergency Triage & Resuscitation Center"_s};
const Bilingual kBoardRefresh{u"تحديث الحالات"_s, u"Refresh Telemetry"_s};
const Bilingual kBoardAlarmTip{u"إطلاق إنذار الإنعاش"_s, u"Broadcast Code Blue"_s};
const Bilingual kBoardMenu{u"القائمة"_s, u"Menu"_s};
const Bilingual kBoardPanic{u"حالات إنعاش (P1/P2)"_s, u"Panic Alerts (P1/P2)"_s};
const Bilingual kBoardActive{u"طوارئ نشطة"_s, u"Active Triaged"_s};
const Bilingual kBoardSync{u"آخر مزامنة"_s, u"Last Sync"_s};
const Bilingual kBoardWaiting{u"الانتظار ("_s, u"Waiting ("_s};
const Bilingual kBoardAdmitted{u"تم تنويمهم ("_s, u"Admitted ("_s};
const Bilingual kBoardAllTab{u"الكل ("_s, u"All ("_s};
const Bilingual kBoardSearch{u"بحث: اسم المريض، الهاتف، الشكوى، أو التشخيص..."_s,
                             u"Search Patient Name, Phone, Trauma..."_s};
const Bilingual kBoardAllChip{u"الكل"_s, u"All"_s};
const Bilingual kBoardChips[] = {{u"P1 إنعاش ("_s, u"P1 Red ("_s},
                                 {u"P2 حرج ("_s, u"P2 Orange ("_s},
                                 {u"P3 عاجل ("_s, u"P3 Yellow ("_s},
                                 {u"P4 اعتيادي ("_s, u"P4 Green ("_s}};
const Bilingual kBoardEmpty{u"لا توجد حالات طوارئ في هذا القسم حالياً."_s,
                            u"No emergency triage cases found in this view."_s};
const Bilingual kBoardIntake{u"تسجيل وفرز حالة طارئة"_s, u"Triage Intake CDS"_s};

QToolButton* boardBarButton(const QString& objectName, const QString& icon, const QColor& colour,
                            QWidget* parent) {
  auto* button = makeAppBarButton(objectName, 24, parent);
  button->setIcon(materialIcon(icon, colour));
  return button;
}

// A figure of the header band: a value over a label.
QWidget* boardFigure(const QString& objectName, const QColor& valueColour, QLabel** value,
                     QLabel** label, QWidget* parent) {
  return bandFigure({objectName, valueColour, QColor(255, 255, 255, 200), 24, 12}, value, label,
                    parent);
}

void styleChip(QPushButton* chip, const QColor& colour, bool chosen) {
  chip->setStyleSheet(
      chosen ? u"QPushButton { background: %1; color: white; border: 1px solid %1;"
               u" border-radius: 16px; padding: 5px 14px; }"_s.arg(colour.name())
             : u"QPushButton { background: %1; color: %2; border: 1px solid %3;"
               u" border-radius: 16px; padding: 5px 14px; }"_s.arg(
                   styleSheetRgba(colour, 0.12), colour.name(), styleSheetRgba(colour, 0.4)));
}

void styleSegment(QPushButton* segment, bool chosen) {
  const QColor accent = kBoardBlue;
  segment->setStyleSheet(
      chosen ? u"QPushButton { background: %1; color: white; border: 1px solid %1;"
               u" border-radius: 10px; padding: 7px 12px; }"_s.arg(accent.name())
             : u"QPushButton { background: transparent; color: %1; border: 1px solid %2;"
               u" border-radius: 10px; padding: 7px 12px; }"_s.arg(accent.name(),
                                                                   styleSheetRgba(accent, 0.4)));
}

}  // namespace

ErTriageScreen::ErTriageScreen(Router& router, ErTriageNotifier* notifier, QWidget* parent)
    : QWidget(parent), router_(&router), notifier_(notifier ? notifier : &erTriageProvider()) {
  setObjectName(u"erTriageScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // App bar and header band, one blue block.
  auto* top = new QWidget(this);
  top->setObjectName(u"erBoardTop"_s);
  top->setAttribute(Qt::WA_StyledBackground);
  top->setStyleSheet(u"#erBoardTop { background: %1; }"_s.arg(kBoardBlue.name()));
  auto* topColumn = new QVBoxLayout(top);
  topColumn->setContentsMargins(8, 6, 8, 14);
  topColumn->setSpacing(8);
  auto* bar = new QHBoxLayout;
  bar->setSpacing(6);
  menu_ = boardBarButton(u"drawerButton"_s, u"menu"_s, Qt::white, top);
  connect(menu_, &QToolButton::clicked, this, [this] {
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  bar->addWidget(menu_);
  auto* emergency = new QLabel(top);
  emergency->setPixmap(materialIconPixmap(u"emergency", kBoardAlarm, 26, devicePixelRatioF()));
  bar->addWidget(emergency);
  title_ = makeAppBarTitle(u"erBoardTitle"_s, top);
  bar->addWidget(title_, 1);
  refresh_ = boardBarButton(u"erRefresh"_s, u"refresh"_s, Qt::white, top);
  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (notifier_) fireAndForget(notifier_->loadTriageCases());
  });
  bar->addWidget(refresh_);
  alarm_ = boardBarButton(u"erCodeBlue"_s, u"campaign"_s, kBoardAlarm, top);
  connect(alarm_, &QToolButton::clicked, this, [this] { openCodeBlueDialog(this); });
  bar->addWidget(alarm_);
  topColumn->addLayout(bar);
  auto* figures = new QHBoxLayout;
  figures->setSpacing(12);
  figures->addWidget(boardFigure(u"erPanicCount"_s, kBoardRed, &panicValue_, &panicLabel_, top), 1);
  figures->addWidget(
      boardFigure(u"erActiveCount"_s, kBoardYellow, &activeValue_, &activeLabel_, top), 1);
  figures->addWidget(
      boardFigure(u"erLastSync"_s, QColor(255, 255, 255, 178), &syncValue_, &syncLabel_, top), 1);
  topColumn->addLayout(figures);
  column->addWidget(top);

  // Filter panel: tabs, search, level chips.
  auto* panel = new QWidget(this);
  panel->setObjectName(u"erFilterPanel"_s);
  panel->setAttribute(Qt::WA_StyledBackground);
  panel->setStyleSheet(u"#erFilterPanel { border-bottom: 1px solid %1; }"_s.arg(
      currentTheme().colors.faintOutline.name()));
  auto* panelColumn = new QVBoxLayout(panel);
  panelColumn->setContentsMargins(16, 12, 16, 10);
  panelColumn->setSpacing(10);
  auto* tabsRow = new QHBoxLayout;
  tabsRow->setSpacing(8);
  tabs_ = new QButtonGroup(this);
  tabs_->setExclusive(true);
  const ERFilterTab tabOrder[] = {ERFilterTab::activeWaiting, ERFilterTab::admittedToIpd,
                                  ERFilterTab::all};
  for (const ERFilterTab tab : tabOrder) {
    auto* segment = new QPushButton(panel);
    segment->setObjectName(u"erTab%1"_s.arg(static_cast<int>(tab)));
    segment->setCheckable(true);
    segment->setAutoDefault(false);
    segment->setCursor(Qt::PointingHandCursor);
    segment->setFont(interfaceFont(13, QFont::DemiBold));
    tabs_->addButton(segment, static_cast<int>(tab));
    tabButtons_.push_back(segment);
    tabsRow->addWidget(segment, 1);
  }
  connect(tabs_, &QButtonGroup::idClicked, this, [this](int id) {
    if (notifier_) notifier_->setTab(static_cast<ERFilterTab>(id));
  });
  panelColumn->addLayout(tabsRow);
  search_ = new DebouncedSearchField({}, kBoardBlue, panel);
  search_->setObjectName(u"erSearch"_s);
  search_->setText(notifier_->state().searchQuery);
  connect(search_->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
    if (notifier_) notifier_->setSearchQuery(text);
  });
  panelColumn->addWidget(search_);
  auto* chipStrip = new QWidget;
  auto* chipRow = new QHBoxLayout(chipStrip);
  chipRow->setContentsMargins(0, 0, 0, 0);
  chipRow->setSpacing(8);
  for (int i = 0; i < 5; ++i) {
    auto* chip = new QPushButton(chipStrip);
    chip->setObjectName(i == 0 ? u"erChipAll"_s : u"erChipP%1"_s.arg(i));
    chip->setAutoDefault(false);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFont(interfaceFont(13, QFont::DemiBold));
    connect(chip, &QPushButton::clicked, this, [this, i] {
      if (!notifier_) return;
      if (i == 0) {
        notifier_->setLevelFilter(std::nullopt);
        return;
      }
      const auto level = static_cast<TriageAcuityLevel>(i - 1);
      const bool chosen = notifier_->state().levelFilter == level;
      notifier_->setLevelFilter(chosen ? std::nullopt : std::optional(level));
    });
    chips_.push_back(chip);
    chipRow->addWidget(chip);
  }
  chipRow->addStretch(1);
  auto* chipScroll = new QScrollArea(panel);
  chipScroll->setObjectName(u"erChips"_s);
  chipScroll->setWidget(chipStrip);
  chipScroll->setWidgetResizable(true);
  chipScroll->setFrameShape(QFrame::NoFrame);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  chipScroll->setFixedHeight(chipStrip->sizeHint().height() + 14);
  panelColumn->addWidget(chipScroll);
  column->addWidget(panel);

  // Case area.
  body_ = new QStackedWidget(this);
  loading_ = new QWidget(body_);
  loading_->setObjectName(u"erLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addWidget(new ProgressSpinner(kBoardBlue, 40, loading_), 0, Qt::AlignCenter);
  body_->addWidget(loading_);
  auto* empty = new EmptyStatePage(u"erEmpty"_s, u"erEmptyText"_s, 0, body_);
  empty->icon()->setPixmap(materialIconPixmap(u"health_and_safety", currentTheme().colors.subdued,
                                              72, devicePixelRatioF()));
  emptyText_ = empty->text();
  applyTextStyle(emptyText_, TextRole::titleMedium, ColorRole::subdued);
  empty_ = empty;
  body_->addWidget(empty_);
  rows_ =
      new RowListModel<TriageCase>([](const TriageCase& c) { return QString::number(c.id); }, this);
  list_ = new LazyListView;
  list_->setObjectName(u"erCaseList"_s);
  list_->setPadding(QMargins(16, 16, 16, 88));
  list_->setModel(
      rows_, [this] { return makeCard(); },
      [this](QWidget* card, int index) {
        const TriageCase& c = rows_->at(index);
        static_cast<TriageCaseCard*>(card)->bind(c, isArabicCode(listedLanguage_),
                                                 expanded_.count(c.id) > 0);
      });
  pull_ = new PullToRefresh(
      lazyListPage(list_, u"erCaseScroll"_s),
      [notifier = notifier_]() -> QCoro::Task<> {
        if (notifier) co_await notifier->loadTriageCases();
      },
      body_);
  pull_->setShortcutScope(this);
  pull_->setIndicatorColor(kBoardBlue);
  body_->addWidget(pull_);
  column->addWidget(body_, 1);

  // The floating button over the case area.
  intake_ = new QPushButton(this);
  intake_->setObjectName(u"erIntakeButton"_s);
  intake_->setAutoDefault(false);
  intake_->setCursor(Qt::PointingHandCursor);
  intake_->setIcon(materialIcon(u"add_moderator", Qt::white));
  intake_->setIconSize(QSize(22, 22));
  intake_->setFont(interfaceFont(15, QFont::Bold));
  intake_->setFixedHeight(kIntakeButtonHeight);
  intake_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none;"
      u" border-radius: 16px; padding: 0 22px; min-height: 52px; }"
      u"QPushButton:hover { background: %2; }"_s.arg(kBoardRed.name(),
                                                     kBoardRed.darker(110).name()));
  connect(intake_, &QPushButton::clicked, this, &ErTriageScreen::openTriageIntake);
  intake_->raise();

  shown_ = notifier_->state();
  connect(notifier_, &ErTriageNotifier::stateChanged, this,
          [this](const ErBoardState& state) { render(state); });
  followLanguage(this, [this] { retranslate(); });
  runAfterFirstFrame(this, [this] { menu_->setVisible(AppShell::enclosing(this) != nullptr); });
  menu_->setVisible(false);
}

void ErTriageScreen::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(kBoardTitle.pick(code));
  refresh_->setToolTip(kBoardRefresh.pick(code));
  alarm_->setToolTip(kBoardAlarmTip.pick(code));
  menu_->setToolTip(kBoardMenu.pick(code));
  panicLabel_->setText(kBoardPanic.pick(code));
  activeLabel_->setText(kBoardActive.pick(code));
  syncLabel_->setText(kBoardSync.pick(code));
  search_->setHint(kBoardSearch.pick(code));
  emptyText_->setText(kBoardEmpty.pick(code));
  intake_->setText(kBoardIntake.pick(code));
  intake_->adjustSize();
  placeFloatingButton();
  if (notifier_) render(notifier_->state());
}

void ErTriageScreen::render(const ErBoardState& state) {
  const QString code = currentLanguageCode();
  int panic = 0;
  int waiting = 0;
  int admitted = 0;
  int perLevel[5] = {0, 0, 0, 0, 0};
  for (const TriageCase& c : state.cases) {
    ++perLevel[static_cast<int>(c.level)];
    if (c.isAdmitted()) {
      ++admitted;
      continue;
    }
    ++waiting;
    if (c.level == TriageAcuityLevel::red || c.level == TriageAcuityLevel::orange) ++panic;
  }
  panicValue_->setText(QString::number(panic));
  activeValue_->setText(QString::number(waiting));
  syncValue_->setText(state.lastSyncedAt ? state.lastSyncedAt->toString(u"HH:mm:ss"_s)
                                         : u"--:--"_s);

  const int counts[] = {waiting, admitted, static_cast<int>(state.cases.size())};
  const Bilingual* tabTexts[] = {&kBoardWaiting, &kBoardAdmitted, &kBoardAllTab};
  for (std::size_t i = 0; i < tabButtons_.size(); ++i) {
    tabButtons_[i]->setText(tabTexts[i]->pick(code) + QString::number(counts[i]) + u")"_s);
    const bool chosen = static_cast<int>(state.tab) == static_cast<int>(i);
    tabButtons_[i]->setChecked(chosen);
    styleSegment(tabButtons_[i], chosen);
  }

  chips_[0]->setText(kBoardAllChip.pick(code));
  styleChip(chips_[0], kBoardAllBlue, !state.levelFilter.has_value());
  for (int i = 1; i < 5; ++i) {
    const auto level = static_cast<TriageAcuityLevel>(i - 1);
    chips_[static_cast<std::size_t>(i)]->setText(kBoardChips[i - 1].pick(code) +
                                                 QString::number(perLevel[i - 1]) + u")"_s);
    styleChip(chips_[static_cast<std::size_t>(i)], triageLevelColor(level),
              state.levelFilter == level);
  }

  renderList(state);
  showMessages(state);
}

void ErTriageScreen::renderList(const ErBoardState& state) {
  std::vector<TriageCase> visible = state.visibleCases();
  if (state.isLoading && state.cases.empty()) {
    body_->setCurrentWidget(loading_);
  } else if (visible.empty()) {
    body_->setCurrentWidget(empty_);
  } else {
    body_->setCurrentWidget(pull_);
  }
  const QString code = currentLanguageCode();
  const bool relabel = code != listedLanguage_;
  listedLanguage_ = code;
  rows_->setRows(std::move(visible));
  if (relabel) list_->rebindAll();
}

TriageCaseCard* ErTriageScreen::makeCard() {
  auto* card = new TriageCaseCard;
  // The handlers read the case the card shows when they run.
  connect(card, &TriageCaseCard::expandedChanged, this, [this, card](qint64 id, bool open) {
    if (open) {
      expanded_.insert(id);
    } else {
      expanded_.erase(id);
    }
    list_->rebindRow(list_->rowOf(card));
  });
  connect(card, &TriageCaseCard::admitRequested, this, [this, card] {
    const int index = list_->rowOf(card);
    if (index < 0) return;
    const TriageCase& c = rows_->at(index);
    openErToIpdAdmissionSheet(this, c.chiefComplaint, c.patientName, c.id);
  });
  connect(card, &TriageCaseCard::wardMapRequested, this, [this] {
    if (router_) router_->push(u"/hospital/interactive-map"_s);
  });
  return card;
}

void ErTriageScreen::showMessages(const ErBoardState& state) {
  const ErBoardState previous = shown_;
  shown_ = state;
  bool shown = false;
  if (state.errorMessage && state.errorMessage != previous.errorMessage) {
    showErrorMessage(this, *state.errorMessage);
    shown = true;
  }
  if (state.successMessage && state.successMessage != previous.successMessage) {
    showSuccessMessage(this, *state.successMessage);
    shown = true;
  }
  if (shown && notifier_) notifier_->clearMessages();
}

void ErTriageScreen::openTriageIntake() {
  if (!notifier_) return;
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(this, new TriageIntakeDialog(*notifier_), options);
}

void ErTriageScreen::placeFloatingButton() {
  hc::placeFloatingButton(intake_, QSize(intake_->sizeHint().width(), kIntakeButtonHeight));
}

void ErTriageScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeFloatingButton();
}

void ErTriageScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) placeFloatingButton();
}

}  // namespace hc
