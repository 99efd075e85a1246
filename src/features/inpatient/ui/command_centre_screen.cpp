/*
 * Shows a hospital-wide dashboard: a title bar, a banner, three live figures and a grid of buttons
 * that lead to other screens. The constructor builds every widget once; later calls change just
 * texts, figures and grid positions. Data arrives by refresh(), which has the board load its
 * statistics and emergency triage, and the board's stateChanged signal then leads to render().
 * Language changes go through retranslate(), which also ends in render(). The first load waits
 * until the first frame has been shown.
 */
#include "features/inpatient/ui/command_centre_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/edition_profile.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/state/command_centre_figures.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kCentreTitle{u" — مركز القيادة والعمليات"_s, u" — Hospital Command Center"_s};
const Bilingual kCentreRefresh{u"تحديث القياسات"_s, u"Refresh Telemetry"_s};
const Bilingual kCentreMenu{u"القائمة"_s, u"Menu"_s};
const Bilingual kCentreLine{u"مؤشرات الإشغال السريري، أسرّة العناية وطوارئ الحوادث"_s,
                            u"Real-time telemetry across IPD Wards, ER, and Operating Theaters"_s};
const Bilingual kCentreHeading{u"المناطق والوحدات التشغيلية للمستشفى"_s,
                               u"HOSPITAL OPERATIONAL MODULES"_s};
// The labels, colours and icons of the three figures are parallel arrays. Index 0 is emergency
// cases, 1 occupancy and 2 total beds, and render() writes the values in the same order, so a
// change of order has to be made in all of them.
const Bilingual kCentreFigureLabels[] = {{u"حالات الطوارئ (ER)"_s, u"Active ER"_s},
                                         {u"نسبة إشغال الأسرّة"_s, u"Ward Occupancy"_s},
                                         {u"إجمالي الأسرّة"_s, u"Total Certified Beds"_s}};
const QColor kCentreFigureColours[] = {QColor(0xD6, 0x3B, 0x3B), QColor(0x00, 0x88, 0xFE),
                                       QColor(0x16, 0xC6, 0x0C)};
const char16_t* const kCentreFigureIcons[] = {u"emergency", u"bed", u"local_hotel"};
constexpr int kCentreWideScreen = 900;
constexpr double kCentreTileRatio = 2.2;

// A module tile: its icon over its label, at most two lines.
class CentreTile : public QPushButton {
 public:
  // Builds the look of the tile but leaves its label empty, as the text comes from retranslate().
  // Colours are read from the theme once, here.
  CentreTile(const CommandCentreModule& module, QWidget* parent)
      : QPushButton(parent), module_(module) {
    setObjectName(u"commandCentreTile"_s);
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    const Theme& theme = currentTheme();
    setStyleSheet(
        u"QPushButton { background: %1; border: 1px solid %2; border-radius: 14px; }"
        u"QPushButton:hover { border-color: %3; }"_s.arg(theme.colors.surface.name(),
                                                         theme.colors.faintOutline.name(),
                                                         theme.colors.primary.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(4);
    auto* icon = new QLabel(this);
    // Presses and hovering over the icon should count for the button beneath, so the child label
    // lets mouse events through. The text label below does the same.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(materialIconPixmap(module.icon, theme.colors.primary, 28, devicePixelRatioF()));
    column->addWidget(icon);
    label_ = new QLabel(this);
    label_->setObjectName(u"commandCentreTileLabel"_s);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    label_->setFont(interfaceFont(13, QFont::DemiBold));
    // Caps the label at two lines of its font plus two pixels, so a long module name can't push
    // the tile out of proportion.
    label_->setMaximumHeight(2 * QFontMetrics(label_->font()).lineSpacing() + 2);
    setTextColor(label_, theme.colors.onSurface);
    column->addWidget(label_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }

  const CommandCentreModule& module() const { return module_; }
  // Sets the visible text and the accessible name together, because the button itself has no text
  // a screen reader could use.
  void retranslate(const QString& code) {
    label_->setText(module_.label.pick(code));
    setAccessibleName(module_.label.pick(code));
  }
  bool hasHeightForWidth() const override { return true; }
  // Keeps tiles about 2.2 times as wide as high: a width of 330 gives a height of 150. The
  // fraction is cut off.
  int heightForWidth(int width) const override {
    return static_cast<int>(width / kCentreTileRatio);
  }

 private:
  CommandCentreModule module_;
  QLabel* label_;
};

}  // namespace

// The order of the steps at the end matters: the tiles are placed, then state and language changes
// are connected, and the first load is put off until after the first frame.
CommandCentreScreen::CommandCentreScreen(Router& router, IpdNotifier& board, QWidget* parent)
    : QWidget(parent), router_(&router), board_(board) {
  setObjectName(u"commandCentreScreen"_s);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(u"commandCentreBar"_s);
  styleAsAppBar(bar);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 6, 8, 6);
  // Makes one flat button in the bar; both bar buttons come from here so they share size and icon
  // colour. The theme is captured by reference, which is fine because the lambda is used only
  // inside the constructor.
  auto barButton = [bar, &theme](const QString& name, const QString& icon) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(materialIcon(icon, theme.components.appBarActionIcon));
    button->setIconSize(QSize(22, 22));
    return button;
  };
  menu_ = barButton(u"drawerButton"_s, u"menu"_s);
  // The enclosing shell is looked up at each click instead of being stored, so the button does
  // nothing when the screen isn't inside one.
  connect(menu_, &QToolButton::clicked, this, [this] {
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  // Hidden for now, since the screen may not have been placed in a shell yet. The callback after
  // the first frame decides whether it appears.
  menu_->setVisible(false);
  barRow->addWidget(menu_);
  title_ = new QLabel(bar);
  title_->setObjectName(u"commandCentreTitle"_s);
  // The title's own width is ignored in the layout, so a long hospital name can't force the window
  // wider or push the refresh button out.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  styleAsAppBarTitle(title_);
  barRow->addWidget(title_, 1);
  refresh_ = barButton(u"commandCentreRefresh"_s, u"refresh"_s);
  connect(refresh_, &QToolButton::clicked, this, [this] { fireAndForget(refresh()); });
  barRow->addWidget(refresh_);
  column->addWidget(bar);

  body_ = new QStackedWidget(this);
  loading_ = new QWidget(body_);
  loading_->setObjectName(u"commandCentreLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addWidget(new ProgressSpinner(theme.colors.primary, 40, loading_), 0,
                           Qt::AlignCenter);
  // The spinner has to be page 0 and the pull-to-refresh content page 1, because render() selects
  // them by number.
  body_->addWidget(loading_);

  // Created without a parent, because the scroll area takes ownership of it in setWidget() further
  // down.
  page_ = new QWidget;
  page_->setObjectName(u"commandCentrePage"_s);
  auto* pageColumn = new QVBoxLayout(page_);
  pageColumn->setContentsMargins(20, 20, 20, 20);
  pageColumn->setSpacing(16);
  auto* banner = new QWidget(page_);
  banner->setObjectName(u"commandCentreBanner"_s);
  banner->setAttribute(Qt::WA_StyledBackground);
  banner->setStyleSheet(u"#commandCentreBanner { background: %1; border-radius: 16px; }"_s.arg(
      theme.colors.primary.name()));
  auto* bannerRow = new QHBoxLayout(banner);
  bannerRow->setContentsMargins(18, 16, 18, 16);
  bannerRow->setSpacing(14);
  auto* bannerIcon = new QLabel(banner);
  bannerIcon->setPixmap(
      materialIconPixmap(u"local_hospital", theme.colors.onPrimary, 40, devicePixelRatioF()));
  bannerRow->addWidget(bannerIcon);
  auto* bannerTexts = new QVBoxLayout;
  bannerTitle_ = new QLabel(banner);
  bannerTitle_->setWordWrap(true);
  bannerTitle_->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(bannerTitle_, theme.colors.onPrimary);
  bannerTexts->addWidget(bannerTitle_);
  bannerLine_ = new QLabel(banner);
  bannerLine_->setWordWrap(true);
  bannerLine_->setFont(interfaceFont(13, QFont::Normal));
  setTextColor(bannerLine_, theme.colors.onPrimary);
  bannerTexts->addWidget(bannerLine_);
  bannerRow->addLayout(bannerTexts, 1);
  pageColumn->addWidget(banner);

  auto* figures = new QHBoxLayout;
  figures->setSpacing(12);
  // Builds one card per figure. The value and label widgets are kept in arrays under the same
  // index, and both stay empty until render() and retranslate() fill them.
  for (int i = 0; i < 3; ++i) {
    auto* card = new QWidget(page_);
    card->setObjectName(u"commandCentreFigure"_s);
    styleAsCard(card);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(14, 12, 14, 12);
    cardColumn->setSpacing(6);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(card);
    icon->setPixmap(materialIconPixmap(QString::fromUtf16(kCentreFigureIcons[i]),
                                       kCentreFigureColours[i], 24, devicePixelRatioF()));
    top->addWidget(icon);
    top->addStretch(1);
    auto* dot = new QLabel(card);
    dot->setFixedSize(8, 8);
    // A radius of 4 on an 8 by 8 label turns the square into a round dot.
    dot->setStyleSheet(
        u"background: %1; border-radius: 4px;"_s.arg(kCentreFigureColours[i].name()));
    top->addWidget(dot);
    cardColumn->addLayout(top);
    figureValues_[i] = new QLabel(card);
    figureValues_[i]->setObjectName(u"commandCentreFigure%1"_s.arg(i));
    figureValues_[i]->setFont(figuresFont(26, QFont::Black));
    setTextColor(figureValues_[i], theme.colors.onSurface);
    cardColumn->addWidget(figureValues_[i]);
    figureLabels_[i] = new QLabel(card);
    figureLabels_[i]->setWordWrap(true);
    applyTextStyle(figureLabels_[i], TextRole::bodySmall, ColorRole::subdued);
    // Allows two lines of text, so a long label in one language doesn't make the cards much
    // taller.
    figureLabels_[i]->setMaximumHeight(2 * figureLabels_[i]->fontMetrics().lineSpacing() + 2);
    cardColumn->addWidget(figureLabels_[i]);
    figures->addWidget(card, 1);
  }
  pageColumn->addLayout(figures);
  heading_ = new QLabel(page_);
  heading_->setObjectName(u"commandCentreHeading"_s);
  applyTextStyle(heading_, TextRole::titleSmall, ColorRole::subdued);
  pageColumn->addWidget(heading_);
  tiles_ = new QGridLayout;
  tiles_->setSpacing(12);
  // The tiles are created and remembered here but not yet put in the grid; placeTiles() does that,
  // as the number of columns depends on the width.
  for (const CommandCentreModule& module : commandCentreModules()) {
    auto* tile = new CentreTile(module, page_);
    // The route is copied into the lambda, so a click doesn't rely on the loop's module reference.
    // router_ is tested because the click can come long after construction.
    connect(tile, &QPushButton::clicked, this, [this, route = module.route] {
      if (router_) router_->push(route);
    });
    tileWidgets_.push_back(tile);
  }
  pageColumn->addLayout(tiles_);
  pageColumn->addStretch(1);

  auto* scroll = new QScrollArea;
  scroll->setObjectName(u"commandCentreScroll"_s);
  scroll->setWidget(page_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The pull runs the same refresh() as the bar button. The guarded pointer covers a pull that
  // starts when the screen is already gone.
  auto* pull = new PullToRefresh(
      scroll,
      [self = QPointer<CommandCentreScreen>(this)]() -> QCoro::Task<> {
        if (self) co_await self->refresh();
      },
      body_);
  pull->setShortcutScope(this);
  body_->addWidget(pull);
  column->addWidget(body_, 1);

  // Gives the tiles their first positions without waiting for a resize event.
  placeTiles();
  // Every state change of the board redraws the figures, whichever screen or action caused it.
  connect(&board_, &IpdNotifier::stateChanged, this, &CommandCentreScreen::render);
  followLanguage(this, [this] { retranslate(); });
  // By now the screen sits in its final parent, so the search for an enclosing shell gives a
  // meaningful answer. Starting the load here also lets the page appear before any data is
  // fetched.
  runAfterFirstFrame(this, [this] {
    menu_->setVisible(AppShell::enclosing(this) != nullptr);
    fireAndForget(refresh());
  });
}

QCoro::Task<> CommandCentreScreen::refresh() {
  // The board pointer and both tasks are locals, so nothing after the waits reads a member of the
  // screen. The results aren't handled here; they show up through stateChanged.
  QPointer<IpdNotifier> board(&board_);
  // Both start now; the refresh ends when both have.
  QCoro::Task<> stats = board->loadHospitalStats();
  QCoro::Task<> triage = board->loadErTriage();
  // Waiting for one after the other doesn't make the loads run in sequence, because both calls
  // were made above. The total wait is about that of the slower load.
  co_await stats;
  co_await triage;
}

void CommandCentreScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Runs on each size change, but placeTiles() returns at once unless the number of columns
  // differs.
  placeTiles();
}

void CommandCentreScreen::placeTiles() {
  // The limit itself still counts as narrow: 900 gives two columns and 901 gives four.
  const int columns = width() > kCentreWideScreen ? 4 : 2;
  if (columns == columns_) return;
  columns_ = columns;
  // All tiles leave the grid before any is put back, so none keeps its old cell. They aren't
  // deleted, and their connections stay.
  for (QWidget* tile : tileWidgets_) tiles_->removeWidget(tile);
  // The list order is kept and filled row by row. The tile with index 5 is in row 1, column 1 with
  // four columns, and in row 2, column 1 with two.
  for (std::size_t i = 0; i < tileWidgets_.size(); ++i)
    tiles_->addWidget(tileWidgets_[i], static_cast<int>(i) / columns,
                      static_cast<int>(i) % columns);
  // Runs over four columns even when two are used. Going from four to two, columns 2 and 3 must
  // drop back to a stretch of 0, or they would go on claiming half the width while empty.
  for (int c = 0; c < 4; ++c) tiles_->setColumnStretch(c, c < columns ? 1 : 0);
}

// Sets every text that depends on the language, and is the one place where the tiles and the fixed
// labels get theirs.
void CommandCentreScreen::retranslate() {
  const QString code = currentLanguageCode();
  const bool arabic = code == u"ar"_s;
  const EditionProfile& edition = EditionProfile::current();
  // The hospital's name comes from the edition profile, and the constant adds the separating dash
  // along with the rest of the title.
  title_->setText((arabic ? edition.nameAr : edition.nameEn) + kCentreTitle.pick(code));
  refresh_->setToolTip(kCentreRefresh.pick(code));
  refresh_->setAccessibleName(kCentreRefresh.pick(code));
  menu_->setToolTip(kCentreMenu.pick(code));
  bannerTitle_->setText(arabic ? edition.titleAr : edition.titleEn);
  bannerLine_->setText(kCentreLine.pick(code));
  heading_->setText(kCentreHeading.pick(code));
  for (int i = 0; i < 3; ++i) figureLabels_[i]->setText(kCentreFigureLabels[i].pick(code));
  // The cast holds because the constructor puts nothing but CentreTile objects into this list. A
  // different kind of widget added there would break it.
  for (QWidget* tile : tileWidgets_) static_cast<CentreTile*>(tile)->retranslate(code);
  render();
}

// Reads the whole state again each time and keeps nothing from earlier calls, so it can be called
// at any moment after construction.
void CommandCentreScreen::render() {
  const IpdBoardState& state = board_.state();
  // The spinner is for a load with nothing to show yet. When beds are already held, a reload
  // leaves the page and its old figures in view until new ones arrive; if loading ends without
  // beds, the page is shown as well.
  body_->setCurrentIndex(state.isLoading && state.beds.empty() ? 0 : 1);
  const CommandCentreFigures figures = commandCentreFigures(state);
  figureValues_[0]->setText(QString::number(figures.activeEr));
  // The occupancy is already a text, unlike the two counts beside it, so it is shown as it comes.
  figureValues_[1]->setText(figures.occupancy);
  figureValues_[2]->setText(QString::number(figures.totalBeds));
}

}  // namespace hc
