/*
 * Builds the ward map screen: an app bar, a statistics strip, floor and ward chips, a search row
 * and a stack that shows a spinner, an empty notice, the bed matrix or the blueprint. The board's
 * state, the filters, the view mode and the selected bed are the only sources of what is drawn;
 * setters change one of them and call render(), which redraws from all of them. Board changes
 * arrive through stateChanged, first updating the selected bed and then rendering. Requests run as
 * coroutines that check after each wait that the screen still exists, and selection_ marks
 * telemetry replies that have gone stale.
 */
#include "features/inpatient/ui/ward_map_screen.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/bilingual.h"
#include "core/edition_profile.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/network/path_segment.h"
#include "core/print/a4_document_printer.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/app_bar_button.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/data/bed_actions_repository.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "features/inpatient/ui/bed_detail_panel.h"
#include "features/inpatient/ui/ipd_busy_button.h"
#include "features/inpatient/ui/ward_blueprint_view.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/print/print_document_action.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/launchers.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// A fixed dark palette, used for the style sheets, icons and text colours below. mapStatusColor
// gives the colours of the bed states; kMapSky marks the active view and kMapGrey the secondary
// texts.
const QColor kMapBackground(0x09, 0x0D, 0x16);
const QColor kMapBar(0x07, 0x1B, 0x36);
const QColor kMapStrip(0x0F, 0x17, 0x2A);
const QColor kMapCard(0x0A, 0x11, 0x1F);
const QColor kMapSky(0x38, 0xBD, 0xF8);
const QColor kMapBlue(0x00, 0x88, 0xFE);
const QColor kMapGreen(0x16, 0xC6, 0x0C);
const QColor kMapAmber(0xF4, 0x92, 0x0A);
const QColor kMapYellow(0xFF, 0xD7, 0x40);
const QColor kMapMagenta(0xE0, 0x40, 0xFB);
const QColor kMapLightGreen(0x86, 0xEF, 0xAC);
const QColor kMapGrey(0x94, 0xA3, 0xB8);
const QColor kMapAlarm(0xFF, 0x52, 0x52);
// Strictly wider than this counts as wide: a screen of 900 px still gets two matrix columns and a
// full-width panel, one of 901 px gets four columns and the narrow panel.
constexpr int kMapWideScreen = 900;
constexpr int kMapPanelWidth = 460;
// The gap between matrix cells, both across a band and between bands. matrixCellHeight subtracts
// it too, so spacing the cells by another number would make the computed cell width wrong.
constexpr int kMapGap = 14;
constexpr int kMapPadding = 16;

// A suffix, not a whole title: retranslate puts the edition's name in front, which is why both
// texts begin with a space and a dash.
const Bilingual kMapTitle{u" — الخريطة التفاعلية للأجنحة والأسرة"_s,
                          u" — Interactive Ward & Bed Map"_s};
const Bilingual kMapBlueprint{u"مخطط معماري 2D"_s, u"Architectural Floor Blueprint"_s};
const Bilingual kMapMatrix{u"مصفوفة الأسرة السريعة"_s, u"Tactical Bed Matrix"_s};
const Bilingual kMapQuickAdmit{u"تنويم فوري"_s, u"Quick Admit"_s};
const Bilingual kMapCodeBlue{u"إنذار كود بلو إنعاش"_s, u"STAT Code Blue Alarm"_s};
const Bilingual kMapPrint{u"طباعة كشف الإشغال A4"_s, u"Print Ward Census A4"_s};
const Bilingual kMapMenu{u"القائمة"_s, u"Menu"_s};
const Bilingual kMapBedGone{u"لم يعد السرير المعروض على اللوحة، فأُغلقت لوحته."_s,
                            u"The bed shown is no longer on the board; its panel closed."_s};
// The order is shared with statColours in the constructor and with values in renderStatistics. An
// entry moved or added here has to move or be added there, and the loops over 5 have to follow.
const Bilingual kMapStatLabels[] = {{u"إجمالي الأسرة"_s, u"Total Beds"_s},
                                    {u"شاغر ومتاح"_s, u"Available"_s},
                                    {u"مشغول بالمرضى"_s, u"Occupied"_s},
                                    {u"قيد التعقيم"_s, u"Sanitizing"_s},
                                    {u"نسبة الإشغال"_s, u"Occupancy"_s}};
const Bilingual kMapAllFloors{u"جميع الطوابق"_s, u"All Floors"_s};
const Bilingual kMapAllWards{u"كل الأجنحة"_s, u"All Wards"_s};
const Bilingual kMapSearch{u"بحث برقم السرير، اسم المريض، أو الجناح..."_s,
                           u"Search Bed #, Patient Name, or Ward..."_s};
const Bilingual kMapAllStatuses{u"كل الحالات"_s, u"All Statuses"_s};
const Bilingual kMapEmpty{u"لا توجد أسرة مطابقة للشروط المحددة."_s,
                          u"No hospital beds match the filter criteria."_s};
const Bilingual kMapAwaiting{u"السرير بانتظار التعقيم"_s, u"Awaiting Sanitation"_s};
const Bilingual kMapMarkSanitized{u"تم التعقيم"_s, u"Mark Sanitized"_s};
const Bilingual kMapVacant{u"شاغر ومتاح"_s, u"Vacant"_s};
const Bilingual kMapReservedLine{u"محجوز لمريض قادم"_s, u"Reserved for an arrival"_s};
const Bilingual kMapMaintenanceLine{u"خارج الخدمة للصيانة"_s, u"Out of service for maintenance"_s};
// The %1 is filled with the bed's daily rate. On an occupied bed's card the result goes in turn
// into the %1 of kMapRate, so the rate is wrapped twice there; the other cards show it without the
// prefix.
const Bilingual kMapPerDay{u"%1 / يوم"_s, u"%1 / day"_s};
const Bilingual kMapRate{u"السعر: %1"_s, u"Rate: %1"_s};
const Bilingual kMapAdmittedPatient{u"مريض منوَّم"_s, u"Admitted patient"_s};
const Bilingual kMapStatusUpdated{u"تم تحديث حالة السرير"_s, u"Status Updated"_s};
const Bilingual kMapSanitized{u"✅ تم تعقيم السرير وتأكيده كشاغر جاهز للتنويم!"_s,
                              u"✅ Bed sanitized and restored to available pool!"_s};
const Bilingual kMapNotChanged{u"لم يتم تغيير حالة السرير."_s,
                               u"The bed's status was not changed."_s};

// The switch has no default, so a compiler that checks enum switches can point out a status added
// later. The return after it serves a value that matches none of the cases.
QColor mapStatusColor(BedOccupancyStatus status) {
  switch (status) {
    case BedOccupancyStatus::reserved: return kMapMagenta;
    case BedOccupancyStatus::cleaning: return kMapAmber;
    case BedOccupancyStatus::occupied: return kMapBlue;
    case BedOccupancyStatus::maintenance: return kMapGrey;
    case BedOccupancyStatus::available: return kMapGreen;
  }
  return kMapGreen;
}

// "150 YER / day" in the language of `arabic`.
QString mapRatePerDay(const Bed& bed, bool arabic) {
  return kMapPerDay.pick(arabic).arg(dailyRateText(bed));
}

// The colour is drawn into the icon itself, so a button that changes its look needs a new icon:
// render() does this for the two view buttons.
QToolButton* mapBarButton(const QString& objectName, const QString& icon, const QColor& colour,
                          QWidget* parent) {
  auto* button = makeAppBarButton(objectName, 22, parent);
  button->setIcon(materialIcon(icon, colour));
  return button;
}

// Makes one horizontally scrolling line of chips and hands its layout back through `row`, for
// renderChips to fill. The strip has no parent at first; setWidget gives it to the scroll area.
// Its layout is installed before that call because QScrollArea does not show a widget whose layout
// is added afterwards.
QScrollArea* mapChipScroll(QWidget* parent, QHBoxLayout** row, const QString& objectName) {
  auto* strip = new QWidget;
  strip->setObjectName(objectName);
  *row = new QHBoxLayout(strip);
  (*row)->setContentsMargins(12, 6, 12, 6);
  (*row)->setSpacing(8);
  auto* scroll = new QScrollArea(parent);
  scroll->setWidget(strip);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setFixedHeight(48);
  scroll->setStyleSheet(
      u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
  return scroll;
}

// takeAt only detaches an item, so the widget and the item are deleted separately, the widget
// first because it is reached through the item. The trailing stretch has no widget, and deleting
// the null pointer does nothing.
void clearMapLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
}

// `colour` is used only for a selected chip; the others are grey. The checked state is set from
// the caller's filter at creation and does not drive anything itself, since renderChips replaces
// the chips with new ones after every filter change.
QPushButton* mapChip(QWidget* parent, const QString& text, bool selected, const QColor& colour,
                     const QString& objectName) {
  auto* chip = new QPushButton(text, parent);
  chip->setObjectName(objectName);
  chip->setCheckable(true);
  chip->setChecked(selected);
  chip->setAutoDefault(false);
  chip->setCursor(Qt::PointingHandCursor);
  chip->setFont(interfaceFont(13, QFont::DemiBold));
  chip->setStyleSheet(selected
                          ? u"QPushButton { background: %1; color: white; border: 1px solid %1;"
                            u" border-radius: 15px; padding: 5px 14px; }"_s.arg(colour.name())
                          : u"QPushButton { background: rgba(255,255,255,12); color: %1;"
                            u" border: 1px solid rgba(255,255,255,30); border-radius: 15px;"
                            u" padding: 5px 14px; }"_s.arg(kMapGrey.name()));
  return chip;
}

}  // namespace

// Creates the widgets once and leaves their texts to retranslate(), which needs each of them to
// exist. For the same reason the board, timer and language hooks come last: their handlers call
// render(), which touches the bar, the strips, the stack and the panel.
WardMapScreen::WardMapScreen(Router& router, Dependencies deps, QWidget* parent)
    : QWidget(parent), router_(&router), deps_(std::move(deps)) {
  setObjectName(u"wardMapScreen"_s);
  // A QWidget subclass does not paint a style sheet background without this attribute; the plain
  // strips below set it as well.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#wardMapScreen { background: %1; }"_s.arg(kMapBackground.name()));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // App bar.
  auto* bar = new QWidget(this);
  bar->setObjectName(u"wardMapBar"_s);
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setStyleSheet(u"#wardMapBar { background: %1; }"_s.arg(kMapBar.name()));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 6, 8, 6);
  barRow->setSpacing(6);
  menu_ = mapBarButton(u"drawerButton"_s, u"menu"_s, Qt::white, bar);
  // The shell is looked up at each click rather than stored, so the button does nothing when the
  // screen is not inside one.
  connect(menu_, &QToolButton::clicked, this, [this] {
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  // Hidden until the first frame, when the callback at the end of the constructor can tell whether
  // an AppShell encloses the screen.
  menu_->setVisible(false);
  barRow->addWidget(menu_);
  auto* mapIcon = new QLabel(bar);
  mapIcon->setPixmap(materialIconPixmap(u"map", kMapSky, 24, devicePixelRatioF()));
  barRow->addWidget(mapIcon);
  title_ = new QLabel(bar);
  title_->setObjectName(u"wardMapTitle"_s);
  title_->setFont(interfaceFont(16, QFont::Bold));
  title_->setMinimumWidth(40);
  // With the Ignored policy a long title asks for no width of its own. It takes what the buttons
  // leave, through the stretch of 1, and may shrink to 40 px instead of widening the whole screen.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setTextColor(title_, Qt::white);
  barRow->addWidget(title_, 1);
  auto* switchBox = new QWidget(bar);
  switchBox->setObjectName(u"wardMapViewSwitch"_s);
  switchBox->setAttribute(Qt::WA_StyledBackground);
  switchBox->setStyleSheet(
      u"#wardMapViewSwitch { border: 1px solid rgba(255,255,255,40); border-radius: 8px; }"_s);
  auto* switchRow = new QHBoxLayout(switchBox);
  switchRow->setContentsMargins(2, 2, 2, 2);
  switchRow->setSpacing(0);
  blueprintButton_ = mapBarButton(u"wardMapBlueprint"_s, u"architecture"_s, kMapGrey, switchBox);
  matrixButton_ = mapBarButton(u"wardMapMatrix"_s, u"grid_view"_s, kMapGrey, switchBox);
  connect(blueprintButton_, &QToolButton::clicked, this,
          [this] { setViewMode(WardMapViewMode::architecturalBlueprint); });
  connect(matrixButton_, &QToolButton::clicked, this,
          [this] { setViewMode(WardMapViewMode::tacticalMatrix); });
  switchRow->addWidget(blueprintButton_);
  switchRow->addWidget(matrixButton_);
  barRow->addWidget(switchBox);
  quickAdmit_ = new QPushButton(bar);
  quickAdmit_->setObjectName(u"wardMapQuickAdmit"_s);
  quickAdmit_->setAutoDefault(false);
  quickAdmit_->setCursor(Qt::PointingHandCursor);
  quickAdmit_->setIcon(materialIcon(u"person_add", Qt::white));
  quickAdmit_->setFont(interfaceFont(13, QFont::Bold));
  quickAdmit_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
      u" padding: 6px 12px; }"_s.arg(kMapBlue.name()));
  connect(quickAdmit_, &QPushButton::clicked, this,
          [this] { presentFeatureSheet(this, u"QuickAdmissionDialog"_s); });
  barRow->addWidget(quickAdmit_);
  codeBlue_ = mapBarButton(u"wardMapCodeBlue"_s, u"campaign"_s, kMapAlarm, bar);
  connect(codeBlue_, &QToolButton::clicked, this, [this] { openCodeBlueDialog(this); });
  barRow->addWidget(codeBlue_);
  print_ = mapBarButton(u"wardMapPrint"_s, u"print"_s, Qt::white, bar);
  // The coroutine holds the screen through a QPointer because printing can take longer than the
  // screen lives; a raw `this` could dangle by then.
  connect(print_, &QToolButton::clicked, this, [this] {
    launch([self = QPointer<WardMapScreen>(this)]() -> QCoro::Task<> {
      const QString address = printPageAddress(u"inpatient-census"_s);
      co_await printDocumentFromScreen(self, address);
    });
  });
  barRow->addWidget(print_);
  column->addWidget(bar);

  // Statistics strip.
  auto* stats = new QWidget(this);
  stats->setObjectName(u"wardMapStats"_s);
  stats->setAttribute(Qt::WA_StyledBackground);
  stats->setStyleSheet(
      u"#wardMapStats { background: %1; border-bottom: 1px solid rgba(255,255,255,20); }"_s.arg(
          kMapStrip.name()));
  auto* statsRow = new QHBoxLayout(stats);
  statsRow->setContentsMargins(16, 8, 16, 8);
  statsRow->setSpacing(18);
  // One colour for each statistic, in the order of kMapStatLabels; it paints both the dot and the
  // figure.
  const QColor statColours[] = {Qt::white, kMapGreen, kMapSky, kMapYellow, kMapGreen};
  for (int i = 0; i < 5; ++i) {
    auto* item = new QHBoxLayout;
    item->setSpacing(6);
    auto* dot = new QLabel(stats);
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(u"background: %1; border-radius: 4px;"_s.arg(statColours[i].name()));
    item->addWidget(dot);
    statisticLabels_[i] = new QLabel(stats);
    statisticLabels_[i]->setFont(interfaceFont(12, QFont::Normal));
    setTextColor(statisticLabels_[i], kMapGrey);
    item->addWidget(statisticLabels_[i]);
    statistics_[i] = new QLabel(stats);
    statistics_[i]->setObjectName(u"wardMapStat%1"_s.arg(i));
    statistics_[i]->setFont(figuresFont(14, QFont::Bold));
    setTextColor(statistics_[i], statColours[i]);
    item->addWidget(statistics_[i]);
    statsRow->addLayout(item);
  }
  statsRow->addStretch(1);
  column->addWidget(stats);

  // Filter strip: floors, then wards.
  auto* filters = new QWidget(this);
  filters->setObjectName(u"wardMapFilters"_s);
  filters->setAttribute(Qt::WA_StyledBackground);
  filters->setStyleSheet(u"#wardMapFilters { background: %1; }"_s.arg(kMapBar.name()));
  auto* filterColumn = new QVBoxLayout(filters);
  filterColumn->setContentsMargins(0, 2, 0, 2);
  filterColumn->setSpacing(0);
  // The two layouts are still empty here. renderChips fills them, and finds the strip to parent
  // the chips to through the layout's parentWidget().
  filterColumn->addWidget(mapChipScroll(filters, &floorRow_, u"wardMapFloors"_s));
  filterColumn->addWidget(mapChipScroll(filters, &wardRow_, u"wardMapWards"_s));
  column->addWidget(filters);

  // Search row.
  auto* searchBar = new QWidget(this);
  searchBar->setObjectName(u"wardMapSearchRow"_s);
  searchBar->setAttribute(Qt::WA_StyledBackground);
  searchBar->setStyleSheet(u"#wardMapSearchRow { background: %1; }"_s.arg(kMapStrip.name()));
  auto* searchRow = new QHBoxLayout(searchBar);
  searchRow->setContentsMargins(16, 8, 16, 8);
  searchRow->setSpacing(10);
  search_ = new QLineEdit(searchBar);
  search_->setObjectName(u"wardMapSearch"_s);
  search_->addAction(materialIcon(u"search", kMapGrey), QLineEdit::LeadingPosition);
  search_->setStyleSheet(
      u"QLineEdit { background: rgba(255,255,255,12); color: white; border: 1px solid"
      u" rgba(255,255,255,30); border-radius: 8px; padding: 6px; }"_s);
  // Each edit filters at once, without a delay or a request: the search runs over the beds the
  // board already holds.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    filters_.search = text;
    render();
  });
  searchRow->addWidget(search_, 1);
  status_ = new QComboBox(searchBar);
  status_->setObjectName(u"wardMapStatus"_s);
  status_->setStyleSheet(
      u"QComboBox { background: rgba(255,255,255,12); color: white; border: 1px solid"
      u" rgba(255,255,255,30); border-radius: 8px; padding: 6px 10px; }"
      u"QComboBox QAbstractItemView { background: %1; color: white; }"_s.arg(kMapStrip.name()));
  // Each entry carries its status as data: -1 for all statuses, then 0 to 4 for the enum values,
  // so a status sits at its value plus one. The entry at index 3, for example, holds 2. The labels
  // stay blank until retranslate() sets them by the same rule.
  status_->addItem(QString(), -1);
  for (int i = 0; i < 5; ++i) status_->addItem(QString(), i);
  // activated is emitted for a user's choice only. render() can therefore set the current index
  // without coming back here, which currentIndexChanged would not allow.
  connect(status_, &QComboBox::activated, this, [this](int index) {
    const int value = status_->itemData(index).toInt();
    setStatusFilter(value < 0 ? std::nullopt
                              : std::optional(static_cast<BedOccupancyStatus>(value)));
  });
  searchRow->addWidget(status_);
  column->addWidget(searchBar);

  // Content area.
  content_ = new QStackedWidget(this);
  loading_ = new QWidget(content_);
  loading_->setObjectName(u"wardMapLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addWidget(new ProgressSpinner(kMapSky, 40, loading_), 0, Qt::AlignCenter);
  content_->addWidget(loading_);
  auto* empty = new EmptyStatePage(u"wardMapEmpty"_s, u"wardMapEmptyText"_s, 0, content_);
  empty->icon()->setPixmap(materialIconPixmap(u"bed", kMapGrey, 72, devicePixelRatioF()));
  emptyText_ = empty->text();
  emptyText_->setFont(interfaceFont(15, QFont::DemiBold));
  setTextColor(emptyText_, kMapGrey);
  empty_ = empty;
  content_->addWidget(empty_);
  matrixScroll_ = new QScrollArea;
  matrixScroll_->setObjectName(u"wardMapMatrixScroll"_s);
  matrixScroll_->setFrameShape(QFrame::NoFrame);
  matrixScroll_->setWidgetResizable(true);
  matrixScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  matrixScroll_->setStyleSheet(
      u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
  // The key of a band is the list of its bed ids: beds 4 and 7 give "4,7,". It says which beds are
  // in the row but nothing about their state, so bindBand mixes in matrixEpoch_ to notice a bed
  // whose status or patient changed.
  bands_ = new RowListModel<BedBand>(
      [](const BedBand& band) {
        QString key;
        for (const Bed& bed : band.beds) key += QString::number(bed.id) + u',';
        return key;
      },
      this);
  matrix_ = new LazyListView;
  matrix_->setObjectName(u"wardMapMatrix"_s);
  matrix_->setPadding({kMapPadding, kMapPadding, kMapPadding, kMapPadding});
  matrix_->setSpacing(kMapGap);
  // The list makes rows with the first function and fills them with the second. The rows are
  // CardSlot objects, which the cast in bindBand relies on.
  matrix_->setModel(
      bands_, [] { return new CardSlot; },
      [this](QWidget* row, int index) { bindBand(row, index); });
  matrixScroll_->setWidget(matrix_);
  pull_ = new PullToRefresh(
      matrixScroll_, [this]() -> QCoro::Task<> { return reloadBoard(); }, content_);
  pull_->setShortcutScope(this);
  pull_->setIndicatorColor(kMapSky);
  content_->addWidget(pull_);
  blueprint_ = new WardBlueprintView(deps_.board, content_);
  // The blueprint's cells and the matrix's cards both end in selectBed, so a bed opens the same
  // way from either view.
  connect(blueprint_, &WardBlueprintView::bedTapped, this, &WardMapScreen::selectBed);
  content_->addWidget(blueprint_);
  column->addWidget(content_, 1);

  // The bed panel over everything below the app bar.
  panel_ = new BedDetailPanel(this);
  panel_->hide();
  connect(panel_, &BedDetailPanel::closeRequested, this, &WardMapScreen::closeBedPanel);
  // Retry runs the loud form of the fetch, which shows the loading state again; the periodic
  // refresh uses the silent one.
  connect(panel_, &BedDetailPanel::retryRequested, this, [this] {
    if (selectedBed_) fireAndForget(fetchBedTelemetry(selectedBed_->id));
  });
  // The panel is closed before the admission dialog is presented, which also drops the selection
  // and makes any telemetry reply still on its way stale.
  connect(panel_, &BedDetailPanel::admitRequested, this, [this] {
    closeBedPanel();
    presentFeatureSheet(this, u"QuickAdmissionDialog"_s);
  });
  connect(panel_, &BedDetailPanel::sanitizeRequested, this,
          [this](qint64 id) { fireAndForget(sanitizeBed(id)); });
  connect(panel_, &BedDetailPanel::toggleRequested, this,
          [this](qint64 id, const QString& word) { fireAndForget(toggleBedStatus(id, word)); });
  connect(panel_, &BedDetailPanel::chartRequested, this, [this](qint64 admission) {
    if (router_) router_->push(u"/hospital/inpatient/"_s + pathSegment(QString::number(admission)));
  });
  connect(panel_, &BedDetailPanel::emarRequested, this,
          [this](qint64 admission, const QString& name) {
            if (router_) {
              router_->push(u"/hospital/nursing-terminal/"_s +
                            pathSegment(QString::number(admission)) + u'/' + pathSegment(name));
            }
          });
  // Discharge needs an admission, so a bed without one is ignored. The patient's id and name may
  // be missing even then; they fall back to an empty text and to "Patient".
  connect(panel_, &BedDetailPanel::dischargeRequested, this, [this] {
    if (!selectedBed_ || !selectedBed_->activeAdmissionId) return;
    const Bed& bed = *selectedBed_;
    openDischargeBillingSheet(this, *bed.activeAdmissionId, bed.bedNumber,
                              bed.activePatientId.value_or(QString()),
                              bed.activePatientName.value_or(u"Patient"_s));
  });
  connect(panel_, &BedDetailPanel::codeBlueRequested, this, [this](qint64 bedId) {
    runAreaOpener(this, u"dispatchBedCodeBlue"_s, u"CodeBlueDialog"_s,
                  {{{u"bedId"_s, bedId}, {u"arabic"_s, isArabicUi()}}});
  });
  connect(panel_, &BedDetailPanel::chatRequested, this, [](const QString& phone) {
    launch([phone]() -> QCoro::Task<> { co_await openWhatsAppChat(phone); });
  });

  // The order matters: followSelectedBed first brings the selected bed in line with the new board,
  // or closes the panel, and render() then draws from that. The other way round the panel would
  // show the old record until the next render.
  connect(&deps_.board, &IpdNotifier::stateChanged, this, [this] {
    followSelectedBed();
    render();
  });
  // A clock passed in the dependencies replaces the application's, so the refresh can be driven by
  // a clock of the caller's choosing.
  refreshTimer_ =
      new ClockTimer(deps_.clock ? *deps_.clock : appClock(), deps_.refreshInterval, true, this);
  connect(refreshTimer_, &ClockTimer::timeout, this, &WardMapScreen::refreshTick);
  followLanguage(this, [this] { retranslate(); });
  // The first load waits for the first frame, so the screen appears before the request starts. The
  // timer is stopped and started next to it, so that the periodic refresh is counted from this
  // load and not from the construction.
  runAfterFirstFrame(this, [this] {
    menu_->setVisible(AppShell::enclosing(this) != nullptr);
    fireAndForget(reloadBoard());
    refreshTimer_->stop();
    refreshTimer_->start();
  });
}

WardMapScreen::~WardMapScreen() = default;

// Sets the texts of the lasting widgets, then calls render() for those built anew from data, such
// as chips and cards. Each matrix band carries the language code, so a new language makes the
// bands differ and the cards are rebuilt. placePanel follows because the panel's side depends on
// the direction.
void WardMapScreen::retranslate() {
  const QString code = currentLanguageCode();
  const bool arabic = isArabicCode(code);
  const EditionProfile& edition = EditionProfile::current();
  title_->setText((arabic ? edition.nameAr : edition.nameEn) + kMapTitle.pick(code));
  blueprintButton_->setToolTip(kMapBlueprint.pick(code));
  matrixButton_->setToolTip(kMapMatrix.pick(code));
  quickAdmit_->setText(kMapQuickAdmit.pick(code));
  codeBlue_->setToolTip(kMapCodeBlue.pick(code));
  print_->setToolTip(kMapPrint.pick(code));
  menu_->setToolTip(kMapMenu.pick(code));
  for (int i = 0; i < 5; ++i) statisticLabels_[i]->setText(kMapStatLabels[i].pick(code) + u": "_s);
  search_->setPlaceholderText(kMapSearch.pick(code));
  status_->setItemText(0, kMapAllStatuses.pick(code));
  // Entry 0 is "All Statuses", so entry i shows the status with value i - 1: entry 1 is value 0
  // and entry 5 is value 4.
  for (int i = 1; i < 6; ++i) {
    status_->setItemText(i, bedStatusLabel(static_cast<BedOccupancyStatus>(i - 1), code));
  }
  emptyText_->setText(kMapEmpty.pick(code));
  render();
  placePanel();
}

// --- state operations ---------------------------------------------------------------

void WardMapScreen::setViewMode(WardMapViewMode mode) {
  // Only the mode changes. The filters and the selected bed are kept, so switching views shows the
  // same beds with the same panel.
  viewMode_ = mode;
  render();
}

void WardMapScreen::setFloorFilter(const QString& floor) {
  // The text "all" stands for no floor filter, whereas the ward filter below uses an empty
  // optional for the same purpose. The chip for all floors passes exactly this word, and
  // renderChips compares with it.
  filters_.floorFilter = floor;
  render();
}

void WardMapScreen::setWardFilter(const std::optional<QString>& ward) {
  filters_.wardFilter = ward;
  render();
}

void WardMapScreen::setStatusFilter(std::optional<BedOccupancyStatus> status) {
  filters_.statusFilter = status;
  render();
}

QCoro::Task<> WardMapScreen::reloadBoard() {
  // The board outlives the screen; nothing here touches the screen after the wait.
  IpdNotifier& board = deps_.board;
  // Nothing is returned to the caller: the new beds reach the screen through the board's
  // stateChanged signal.
  co_await board.loadHospitalStats();
}

// The board is reloaded first and the telemetry second, so the request goes to the bed that is
// selected after the reload. The selection is read again after the wait because followSelectedBed
// or the user may have closed the panel meanwhile. The fetch is silent, so a periodic refresh
// shows no loading state.
void WardMapScreen::refreshTick() {
  launch([self = QPointer<WardMapScreen>(this)]() -> QCoro::Task<> {
    if (!self) co_return;
    co_await self->reloadBoard();
    if (!self || !self->selectedBed_) co_return;
    co_await self->fetchBedTelemetry(self->selectedBed_->id, true);
  });
}

// --- the bed panel ------------------------------------------------------------------

void WardMapScreen::selectBed(const Bed& bed) {
  playHaptic(HapticKind::selectionClick);
  // The counter rises on every tap, even on the bed already open. fetchBedTelemetry compares it
  // after its wait, so a reply to an earlier selection cannot land in this one, even where the bed
  // id is the same.
  ++selection_;
  selectedBed_ = bed;
  bedTelemetry_.reset();
  patientLeft_ = false;
  // Draws the bed's own record at once, without telemetry; the fetch below then sets the loading
  // state and draws again.
  renderPanel();
  fireAndForget(fetchBedTelemetry(bed.id));
}

void WardMapScreen::closeBedPanel() {
  // Raised on closing too, so a reply that arrives after the panel was closed and the same bed
  // reopened is still recognised as old.
  ++selection_;
  selectedBed_.reset();
  bedTelemetry_.reset();
  patientLeft_ = false;
  renderPanel();
}

// Runs at each board change and compares the stored copy of the selected bed with the board's
// record. It has three outcomes: the bed is gone and the panel closes with a message, the record
// is unchanged and nothing happens, or the new record replaces the copy and a change of patient
// clears the telemetry.
void WardMapScreen::followSelectedBed() {
  if (!selectedBed_) return;
  const std::vector<Bed>& beds = deps_.board.state().beds;
  const auto found = std::find_if(beds.begin(), beds.end(),
                                  [this](const Bed& bed) { return bed.id == selectedBed_->id; });
  if (found == beds.end()) {
    // A board read from a cache that lacks the bed closes nothing: only a
    // board that has beds and not this one does.
    if (beds.empty()) return;
    closeBedPanel();
    showErrorMessage(this, kMapBedGone.pick(currentLanguageCode()));
    return;
  }
  // An unchanged record leaves the telemetry and the patientLeft_ notice as they are.
  if (*found == *selectedBed_) return;
  // The panel takes the bed's new record; a patient who left it (discharged
  // or moved) takes their telemetry with them, and the panel says so.
  const std::optional<QString>& before = selectedBed_->activePatientId;
  // `before` is a reference into selectedBed_, so both flags must be worked out before the
  // assignment below; afterwards it would read the new patient. The same patient under another
  // admission counts as a change. A bed going from admission 10 to none gives hadPatient true and
  // samePatient false; a vacant bed that receives someone has hadPatient false and skips the
  // reset.
  const bool hadPatient = before || selectedBed_->activeAdmissionId;
  const bool samePatient = before == found->activePatientId &&
                           selectedBed_->activeAdmissionId == found->activeAdmissionId;
  selectedBed_ = *found;
  if (hadPatient && !samePatient) {
    ++selection_;  // a telemetry reply on its way is the old patient's
    bedTelemetry_.reset();
    // The reply made stale by the line above returns before it clears this flag, so it has to be
    // cleared here or the panel would stay in its loading state.
    isTelemetryLoading_ = false;
    patientLeft_ = true;
    // Only a bed that is occupied again has a new patient to ask about; for a freed bed the panel
    // stays without telemetry.
    if (found->status == BedOccupancyStatus::occupied) fireAndForget(fetchBedTelemetry(found->id));
  }
}

// Asks for one bed's telemetry and stores it only if the same selection is still open. The
// selection number and the repository pointer are copied before the wait, so nothing is read from
// the screen until `self` has been checked. A failed fetch leaves earlier telemetry in place;
// `silent` only decides whether the loading state is shown and then cleared on failure.
QCoro::Task<> WardMapScreen::fetchBedTelemetry(qint64 bedId, bool silent) {
  QPointer<WardMapScreen> self(this);
  const quint64 selection = selection_;
  const std::shared_ptr<BedActionsRepository> actions = deps_.actions;
  if (!silent) {
    isTelemetryLoading_ = true;
    renderPanel();
  }
  std::optional<Json> data;
  try {
    const ApiResponse<Json> reply = co_await actions->fetchBedTelemetry(bedId);
    // A reply without success leaves `data` empty and is handled below like an exception.
    if (reply.isSuccess()) data = reply.data;
  } catch (const std::exception& e) {
    logWarning(u"Bed telemetry failed: "_s + QString::fromUtf8(e.what()));
  }
  // Only for the bed it was asked for: a reply for a bed closed or replaced since is dropped.
  if (!self || selection != selection_ || !selectedBed_ || selectedBed_->id != bedId) co_return;
  // A successful silent fetch clears the loading flag as well, since its data is what a loud fetch
  // for the same selection would be waiting for. A silent failure leaves the flag alone, because a
  // loud fetch may still be running.
  if (data) {
    bedTelemetry_ = std::move(data);
    isTelemetryLoading_ = false;
  } else if (!silent) {
    isTelemetryLoading_ = false;
  }
  renderPanel();
}

// A plain function that hands on the task of runBedChange; the status word is taken by value and
// moved, so the coroutine owns its copy across the wait.
QCoro::Task<> WardMapScreen::toggleBedStatus(qint64 bedId, QString status) {
  return runBedChange(bedId, false, std::move(status));
}

QCoro::Task<> WardMapScreen::sanitizeBed(qint64 bedId) {
  return runBedChange(bedId, true, QString());
}

// The shared course of both bed actions: mark the bed busy, send the request, then report the
// outcome and redraw. Each action has its own set of running ids, so a second tap on the same
// action for the same bed is ignored, while another bed or the other action can go ahead.
QCoro::Task<> WardMapScreen::runBedChange(qint64 bedId, bool sanitize, QString status) {
  std::set<qint64>& running = sanitize ? sanitizing_ : toggling_;
  if (running.count(bedId)) co_return;
  if (sanitize) playHaptic(HapticKind::mediumImpact);
  running.insert(bedId);
  // Draws the busy state before the request is sent: the set just changed feeds the sanitizing
  // flag of the bands and both flags of the panel.
  render();
  QPointer<WardMapScreen> self(this);
  const std::shared_ptr<BedActionsRepository> actions = deps_.actions;
  // After the try block exactly one of `reply` and `failure` is set, so `reply` may be
  // dereferenced once `failure` is ruled out. The error is only stored in the catch, because
  // showing it needs the screen, which is checked for first.
  std::optional<ApiResponse<Json>> reply;
  std::exception_ptr failure;
  try {
    if (sanitize) {
      reply = co_await actions->sanitizeBed(bedId);
    } else {
      reply = co_await actions->toggleBedStatus(bedId, status);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // `running` refers to a member of the screen, so it must not be used before this check.
  if (!self) co_return;
  (sanitize ? sanitizing_ : toggling_).erase(bedId);
  const bool arabic = isArabicUi();
  if (failure) {
    showErrorMessage(this, netErrorMessage(failure, arabic));
  } else if (reply->isSuccess()) {
    // The new status is not written into the local beds; it comes with the board's reload. The
    // telemetry is fetched again only if the panel still shows this bed.
    fireAndForget(reloadBoard());
    if (selectedBed_ && selectedBed_->id == bedId) fireAndForget(fetchBedTelemetry(bedId));
    const QString fallback = (sanitize ? kMapSanitized : kMapStatusUpdated).pick(arabic);
    // The server's own words only where they are in the user's language.
    const bool ownWords = sanitize || arabic || reply->message.isEmpty();
    showSuccessMessage(this, ownWords ? fallback : reply->message, kMessageDuration);
  } else {
    // The server's text is shown only when there is one and the interface is not Arabic; otherwise
    // the fixed sentence is used.
    showErrorMessage(
        this, reply->message.isEmpty() || arabic ? kMapNotChanged.pick(arabic) : reply->message);
  }
  // The id has left its set by now, so this render takes the busy look off the button after a
  // success and after a failure alike.
  render();
}

// --- drawing ----------------------------------------------------------------------

int WardMapScreen::matrixColumns() const {
  return width() > kMapWideScreen ? 4 : 2;
}

// Draws the whole screen from the current state and may be called after any change. The chips are
// rebuilt each time, while the matrix compares its bands first and leaves the list alone if
// nothing differs.
void WardMapScreen::render() {
  const bool blueprint = viewMode_ == WardMapViewMode::architecturalBlueprint;
  blueprintButton_->setIcon(materialIcon(u"architecture"_s, blueprint ? kMapSky : kMapGrey));
  matrixButton_->setIcon(materialIcon(u"grid_view"_s, blueprint ? kMapGrey : kMapSky));
  // The reverse of the entry's data: no filter gives 0, and a status gives its value plus one, so
  // value 2 selects entry 3.
  const int statusIndex = filters_.statusFilter ? static_cast<int>(*filters_.statusFilter) + 1 : 0;
  if (status_->currentIndex() != statusIndex) status_->setCurrentIndex(statusIndex);
  renderStatistics();
  renderChips();
  renderContent();
  renderPanel();
}

void WardMapScreen::renderStatistics() {
  // Counted over all beds of the board, not the filtered ones, so the figures stay the same while
  // the user searches or picks a chip.
  const WardMapStatistics stats = wardMapStatistics(deps_.board.state().beds);
  const QString values[] = {QString::number(stats.total), QString::number(stats.available),
                            QString::number(stats.occupied), QString::number(stats.sanitizing),
                            stats.occupancy};
  for (int i = 0; i < 5; ++i) statistics_[i]->setText(values[i]);
}

void WardMapScreen::renderChips() {
  const QString code = currentLanguageCode();
  const IpdBoardState& state = deps_.board.state();
  // Chips are cleared and made again because the floors come from the beds and the wards from the
  // board, and either list can change with a reload. A pointer to a chip must therefore not be
  // kept beyond a render.
  clearMapLayout(floorRow_);
  QWidget* floorStrip = floorRow_->parentWidget();
  auto* allFloors = mapChip(floorStrip, kMapAllFloors.pick(code), filters_.floorFilter == u"all"_s,
                            kMapBlue, u"floorChipAll"_s);
  connect(allFloors, &QPushButton::clicked, this, [this] { setFloorFilter(u"all"_s); });
  floorRow_->addWidget(allFloors);
  for (const QString& floor : wardMapFloors(state.beds)) {
    auto* chip =
        mapChip(floorStrip, floor, filters_.floorFilter == floor, kMapBlue, u"floorChip"_s);
    connect(chip, &QPushButton::clicked, this, [this, floor] { setFloorFilter(floor); });
    floorRow_->addWidget(chip);
  }
  // The stretch takes up the spare width, so a few chips stay together at the start of the line.
  floorRow_->addStretch(1);

  clearMapLayout(wardRow_);
  QWidget* wardStrip = wardRow_->parentWidget();
  auto* allWards = mapChip(wardStrip, kMapAllWards.pick(code), !filters_.wardFilter, kMapGreen,
                           u"wardChipAll"_s);
  connect(allWards, &QPushButton::clicked, this, [this] { setWardFilter(std::nullopt); });
  wardRow_->addWidget(allWards);
  for (const Json& ward : state.wards) {
    // The chip shows the label but filters by the name. The two come from separate functions, so
    // the comparison for the selected chip must use the name as well.
    const QString name = wardChipName(ward);
    auto* chip = mapChip(wardStrip, wardChipLabel(ward), filters_.wardFilter == name, kMapGreen,
                         u"wardChip"_s);
    connect(chip, &QPushButton::clicked, this, [this, name] { setWardFilter(name); });
    wardRow_->addWidget(chip);
  }
  wardRow_->addStretch(1);
}

void WardMapScreen::renderContent() {
  const IpdBoardState& state = deps_.board.state();
  // The spinner is shown only while there are no beds at all. A reload with beds on the board
  // keeps the current page, so the periodic refresh does not make the map flicker.
  if (state.isLoading && state.beds.empty()) {
    content_->setCurrentWidget(loading_);
    return;
  }
  std::vector<Bed> beds = filteredBeds(state.beds, filters_);
  // Covers both an empty board that is no longer loading and filters that match nothing.
  if (beds.empty()) {
    content_->setCurrentWidget(empty_);
    return;
  }
  if (viewMode_ == WardMapViewMode::architecturalBlueprint) {
    const std::optional<qint64> selected =
        selectedBed_ ? std::optional<qint64>(selectedBed_->id) : std::nullopt;
    blueprint_->setBeds(std::move(beds), selected);
    content_->setCurrentWidget(blueprint_);
    return;
  }
  content_->setCurrentWidget(pull_);
  renderMatrix(beds);
}

// Cuts the filtered beds into bands of one row each: 10 beds in 4 columns give bands of 4, 4 and
// 2. A band holds what its cards are drawn from, namely the beds, their busy flags, the language
// and the sizes, so comparing bands is enough to detect a change. Anything new that a card shows
// has to be added to the band, or the card would not be refreshed.
void WardMapScreen::renderMatrix(const std::vector<Bed>& beds) {
  const QString code = currentLanguageCode();
  const int columns = matrixColumns();
  const int cellHeight = matrixCellHeight(columns);
  std::vector<BedBand> bands;
  // Whole division plus one leaves room for a short last band: 10 beds in 4 columns reserve 2 + 1
  // = 3.
  bands.reserve(beds.size() / static_cast<std::size_t>(columns) + 1);
  for (std::size_t first = 0; first < beds.size(); first += static_cast<std::size_t>(columns)) {
    BedBand band{.beds = {},
                 .sanitizing = {},
                 .language = code,
                 .columns = columns,
                 .cellHeight = cellHeight};
    const std::size_t end = std::min(beds.size(), first + static_cast<std::size_t>(columns));
    for (std::size_t i = first; i < end; ++i) {
      band.beds.push_back(beds[i]);
      band.sanitizing.push_back(sanitizing_.count(beds[i].id) > 0);
    }
    bands.push_back(std::move(band));
  }
  if (bands == bands_->rows()) return;
  // Raised before the rows are replaced, because bindBand reads it while the list fills its rows
  // with the new bands.
  ++matrixEpoch_;
  bands_->setRows(std::move(bands));
}

int WardMapScreen::matrixCellHeight(int columns) const {
  const int available = width() - 2 * kMapPadding - (columns - 1) * kMapGap;
  const int cellWidth = std::max(80, available / columns);
  return static_cast<int>(cellWidth / 1.35);
}

void WardMapScreen::bindBand(QWidget* row, int index) {
  const BedBand& band = bands_->at(index);
  // The stamp identifies the content of a row: the hash of its bed ids combined with the epoch. A
  // bed that only changes its status keeps the same key, so without the epoch the stamp would stay
  // the same too.
  const std::size_t stamp = qHash(bands_->rowKey(index)) ^ (matrixEpoch_ * 0x9E3779B97F4A7C15ULL);
  // The builder refers to the model's band without copying it, so it may only run while the model
  // still holds these rows.
  static_cast<CardSlot*>(row)->show(stamp, [this, &band]() -> QWidget* {
    auto* strip = new QWidget;
    auto* line = new QHBoxLayout(strip);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kMapGap);
    const bool arabic = isArabicCode(band.language);
    for (const Bed& bed : band.beds) {
      QWidget* card = bedCard(bed, arabic);
      card->setFixedHeight(band.cellHeight);
      // Cards and gaps share the same stretch of 1, so the columns come out equally wide.
      line->addWidget(card, 1);
    }
    // A short last band keeps the columns of the others.
    for (auto i = static_cast<int>(band.beds.size()); i < band.columns; ++i) {
      auto* gap = new QWidget(strip);
      gap->setFixedHeight(band.cellHeight);
      line->addWidget(gap, 1);
    }
    return strip;
  });
}

// Builds one matrix card: ward, bed number and status badge on top, then a body that depends on
// the status. An occupied bed shows its patient and rate, one being cleaned a button to mark it
// sanitized, a reserved or out-of-service one a line saying so, and the rest the vacant line with
// the rate.
QWidget* WardMapScreen::bedCard(const Bed& bed, bool arabic) {
  const QColor colour = mapStatusColor(bed.status);
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(8);
  auto* top = new QHBoxLayout;
  top->setSpacing(6);
  auto* heading = new QLabel(isolated(bed.wardName) + u" • "_s + isolated(bed.bedNumber), inner);
  heading->setObjectName(u"bedCardTitle"_s);
  heading->setFont(interfaceFont(14, QFont::Bold));
  // As with the screen's title, a long ward name gives way to the badge instead of widening the
  // card.
  heading->setMinimumWidth(20);
  heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setTextColor(heading, colour);
  top->addWidget(heading, 1);
  auto* badge = new QLabel(bedStatusLabel(bed.status, arabic ? u"ar" : u"en"), inner);
  badge->setObjectName(u"bedCardBadge"_s);
  badge->setFont(figuresFont(10, QFont::Bold));
  badge->setStyleSheet(
      u"QLabel { color: %1; background: %2; border-radius: 6px; padding: 2px 6px; }"_s.arg(
          colour.name(), styleSheetRgba(colour, 0.15)));
  top->addWidget(badge);
  column->addLayout(top);
  const QString rate = mapRatePerDay(bed, arabic);
  if (bed.status == BedOccupancyStatus::occupied) {
    // A missing name and one made of spaces both end up empty here and are replaced by the general
    // "Admitted patient".
    const QString patient = bed.activePatientName.value_or(QString()).trimmed();
    auto* name = new QLabel(patient.isEmpty() ? kMapAdmittedPatient.pick(arabic)
                                              : lineText(patient, arabic ? u"ar" : u"en"),
                            inner);
    name->setObjectName(u"bedCardPatient"_s);
    name->setWordWrap(true);
    name->setMaximumHeight(2 * name->fontMetrics().lineSpacing() + 8);
    name->setFont(interfaceFont(15, QFont::Bold));
    setTextColor(name, Qt::white);
    column->addWidget(name);
    auto* rateLabel = new QLabel(kMapRate.pick(arabic).arg(rate), inner);
    setTextColor(rateLabel, kMapGrey);
    column->addWidget(rateLabel);
  } else if (bed.status == BedOccupancyStatus::cleaning) {
    auto* awaiting = new QLabel(kMapAwaiting.pick(arabic), inner);
    awaiting->setFont(interfaceFont(14, QFont::DemiBold));
    setTextColor(awaiting, kMapAmber);
    column->addWidget(awaiting);
    auto* sanitize = new IpdBusyButton(kMapAmber, true, inner);
    sanitize->setObjectName(u"bedCardSanitize"_s);
    sanitize->setLabel(kMapMarkSanitized.pick(arabic));
    sanitize->setMinimumHeight(32);
    // Read when the card is built. The band's sanitizing flag changes together with this set,
    // which is what gets the card rebuilt when the request starts and ends.
    sanitize->setBusy(sanitizing_.count(bed.id) > 0);
    // Only the id goes into the handler, since `bed` is a reference that need not last until the
    // click.
    const qint64 id = bed.id;
    connect(sanitize, &QPushButton::clicked, this, [this, id] { fireAndForget(sanitizeBed(id)); });
    column->addWidget(sanitize, 0, Qt::AlignLeading);
  } else if (bed.status == BedOccupancyStatus::reserved ||
             bed.status == BedOccupancyStatus::maintenance) {
    // Not free: neither offered as vacant nor for an admission.
    const bool reserved = bed.status == BedOccupancyStatus::reserved;
    auto* state =
        new QLabel((reserved ? kMapReservedLine : kMapMaintenanceLine).pick(arabic), inner);
    state->setObjectName(u"bedCardState"_s);
    state->setWordWrap(true);
    state->setFont(interfaceFont(14, QFont::DemiBold));
    setTextColor(state, colour);
    column->addWidget(state);
    auto* rateLabel = new QLabel(rate, inner);
    setTextColor(rateLabel, kMapGrey);
    column->addWidget(rateLabel);
  } else {
    auto* vacant = new QLabel(kMapVacant.pick(arabic), inner);
    vacant->setObjectName(u"bedCardVacant"_s);
    vacant->setFont(interfaceFont(15, QFont::Bold));
    setTextColor(vacant, kMapLightGreen);
    column->addWidget(vacant);
    auto* rateLabel = new QLabel(rate, inner);
    setTextColor(rateLabel, kMapGrey);
    column->addWidget(rateLabel);
  }
  // Pushes the content to the top, as the card has a fixed height whatever its status shows.
  column->addStretch(1);
  auto* card = new AppCard(inner);
  card->setObjectName(u"bedCard"_s);
  card->setProperty("bedId", bed.id);
  card->setColor(kMapCard);
  // An alpha of 102 out of 255 is 40 %, so the border repeats the status colour more faintly than
  // the heading.
  card->setBorder(QColor(colour.red(), colour.green(), colour.blue(), 102), 1.0);
  // The handler keeps its own copy of the bed, taken when the card was built; selectBed stores
  // that record, and followSelectedBed replaces it when the board brings a newer one.
  card->setOnTap([this, bed] { selectBed(bed); });
  return card;
}

// Brings the panel and the blueprint's highlighted cell in line with selectedBed_. It is called on
// its own when only the selection or the telemetry changed, which spares the chips and the matrix
// a redraw.
void WardMapScreen::renderPanel() {
  blueprint_->setSelectedBedId(selectedBed_ ? std::optional<qint64>(selectedBed_->id)
                                            : std::nullopt);
  if (!selectedBed_) {
    panel_->hide();
    return;
  }
  // The panel receives a finished picture of the state and reports back through signals only; the
  // busy flags are looked up for this bed in the sets of running actions.
  BedPanelView view{.bed = *selectedBed_,
                    .telemetry = bedTelemetry_,
                    .loading = isTelemetryLoading_,
                    .toggling = toggling_.count(selectedBed_->id) > 0,
                    .sanitizing = sanitizing_.count(selectedBed_->id) > 0,
                    .patientLeft = patientLeft_};
  panel_->showBed(view);
  // Positioned before it is shown, so it does not appear for a moment at an old place, and raised
  // afterwards to lie above the strips and the content.
  placePanel();
  panel_->show();
  panel_->raise();
}

// Puts the panel at the end edge of the screen, over its full height. At a width of 1200 it is 460
// px wide and starts at x = 740, or at 0 when the layout runs from right to left. At 900 or less
// it covers the full width, and x is 0 in both directions.
void WardMapScreen::placePanel() {
  const int panelWidth = width() > kMapWideScreen ? kMapPanelWidth : width();
  const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - panelWidth;
  panel_->setGeometry(x, 0, panelWidth, height());
}

void WardMapScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placePanel();
  // The number of columns and the cell height depend on the width, so the bands are worked out
  // again. This is needed only while the matrix is on show; a later switch to it goes through
  // render(), which uses the width of that moment.
  if (content_->currentWidget() == pull_) renderContent();
}

void WardMapScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The direction can change without a resize, and the panel then has to move to the opposite
  // edge.
  if (event->type() == QEvent::LayoutDirectionChange) placePanel();
}

}  // namespace hc
