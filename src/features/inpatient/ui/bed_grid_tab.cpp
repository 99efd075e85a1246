/*
 * Draws the inpatient beds as painted square buttons grouped by ward, under a band of occupancy
 * figures and a colour legend. Board state enters through render(), which compares it with the
 * copies kept from the last call and hands over to rebuild() when something differs. rebuild()
 * throws away the column's content and builds it afresh, or switches the stack to a plain message
 * when there are no beds. Taps leave through bedTapped, while a pull reloads the board through the
 * notifier. The constructor makes just the empty frame, so nothing is listed until render() has
 * been called.
 */
#include "features/inpatient/ui/bed_grid_tab.h"

#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/data/ipd_board_records.h"
#include "features/inpatient/state/bed_board_figures.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "shell/widgets/ui/band_figure.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/pull_to_refresh.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kGridNoBeds{u"لم يتم تهيئة أسرة لهذه المنشأة."_s,
                            u"No beds configured for this facility."_s};
const Bilingual kGridTotal{u"إجمالي الأسرة"_s, u"Total Beds"_s};
const Bilingual kGridOccupied{u"مشغول"_s, u"Occupied"_s};
const Bilingual kGridAvailable{u"متاح"_s, u"Available"_s};
const Bilingual kGridOccupancy{u"نسبة الإشغال"_s, u"Occupancy"_s};
const Bilingual kGridCleaning{u"تنظيف"_s, u"Cleaning"_s};
const Bilingual kGridMaintenance{u"صيانة"_s, u"Maintenance"_s};
const QColor kGridBand(0x1E, 0x29, 0x3B);
const QColor kGridBandLabel(0xCB, 0xD5, 0xE1);
constexpr int kGridColumns = 4;

}  // namespace

// Chooses the pale fill and the strong colour used for icon, text and outline. Reserved and
// maintenance leave the switch and share the grey pair below it, as would a status value outside
// the enumeration. There is no default label, so a compiler that checks switches can point out a
// status added later.
BedTile::Colours BedTile::coloursOf(BedOccupancyStatus status) {
  switch (status) {
    case BedOccupancyStatus::available: return {QColor(0xD1, 0xFA, 0xE5), QColor(0x16, 0xC6, 0x0C)};
    case BedOccupancyStatus::occupied: return {QColor(0xFE, 0xE2, 0xE2), QColor(0xD6, 0x3B, 0x3B)};
    case BedOccupancyStatus::cleaning: return {QColor(0xFE, 0xF3, 0xC7), QColor(0xF4, 0x92, 0x0A)};
    case BedOccupancyStatus::reserved:
    case BedOccupancyStatus::maintenance: break;
  }
  return {QColor(0xF5, 0xF5, 0xF5), QColor(0x75, 0x75, 0x75)};
}

// The tile keeps its own copy of the bed, so it doesn't depend on the list it was built from. The
// button text isn't drawn by the base class, because paintEvent() is replaced; the number on
// screen comes from bed_.
BedTile::BedTile(Bed bed, QWidget* parent) : QAbstractButton(parent), bed_(std::move(bed)) {
  setObjectName(u"bedTile"_s);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setMinimumSize(64, 64);
  setText(bed_.bedNumber);
  setAccessibleName(bed_.bedNumber);
}

// The preferred size is square to agree with heightForWidth(), which returns the width it is
// given. In the grid the width is stretched and the height follows it.
QSize BedTile::sizeHint() const {
  return {96, 96};
}

void BedTile::paintEvent(QPaintEvent* /*event*/) {
  const Colours colours = coloursOf(bed_.status);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A pen is centred on the edge it draws, so the one pixel inset leaves room for the outer half
  // of the usual 1.5 wide outline. Keyboard focus is shown by the thicker 2.5 pen alone.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  painter.setPen(QPen(withOpacity(colours.foreground, 0.3), hasFocus() ? 2.5 : 1.5));
  painter.setBrush(colours.background);
  painter.drawRoundedRect(box, 10, 10);

  const QString name = bedTileName(bed_);
  // A quarter of the height, held between 18 and 44: a tile 96 high gets a 24 pixel icon, one 64
  // high gets 18 instead of 16, and one 200 high gets 44 instead of 50.
  const int iconSize = std::clamp(height() / 4, 18, 44);
  const QFont numberFont = interfaceFont(height() > 140 ? 17 : 14, QFont::Bold);
  const QFont nameFont = interfaceFont(height() > 140 ? 13 : 11, QFont::Normal);
  const int numberHeight = QFontMetrics(numberFont).height();
  const int nameHeight = name.isEmpty() ? 0 : QFontMetrics(nameFont).height();
  // Icon, number and name are centred as one block. With a height of 96, an icon of 24 and text
  // lines of 20 and 15, y starts at (96 - 59) / 2 = 18. Without a name its height counts as 0, so
  // the other two move down to stay centred.
  int y = (height() - iconSize - numberHeight - nameHeight) / 2;
  painter.drawPixmap(
      QRect((width() - iconSize) / 2, y, iconSize, iconSize),
      materialIconPixmap(u"single_bed", colours.foreground, iconSize, devicePixelRatioF()));
  y += iconSize;
  painter.setPen(colours.foreground);
  painter.setFont(numberFont);
  // Four pixels are kept free on either side, and a number wider than the rest is cut with an
  // ellipsis rather than running over the outline.
  const QRect line(4, y, width() - 8, numberHeight);
  painter.drawText(
      line, Qt::AlignCenter,
      QFontMetrics(numberFont).elidedText(bed_.bedNumber, Qt::ElideRight, line.width()));
  if (!name.isEmpty()) {
    painter.setFont(nameFont);
    const QRect nameLine(4, y + numberHeight, width() - 8, nameHeight);
    painter.drawText(nameLine, Qt::AlignCenter,
                     QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, nameLine.width()));
  }
}

// Page 0 of the stack is the message and page 1 the scrolling content; rebuild() selects them by
// these indexes, so the order of the two addWidget() calls on pages_ matters. The content widget
// and column_ live as long as the tab, and only what is inside the column is replaced.
BedGridTab::BedGridTab(IpdNotifier& board, QWidget* parent) : QWidget(parent), board_(board) {
  setObjectName(u"bedGridTab"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  empty_ = new QLabel(pages_);
  empty_->setObjectName(u"bedGridEmpty"_s);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  applyTextStyle(empty_, TextRole::titleMedium, ColorRole::subdued);
  pages_->addWidget(empty_);

  auto* content = new QWidget;
  content->setObjectName(u"bedGridContent"_s);
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(16, 16, 16, 16);
  column_->setSpacing(16);
  scroll_ = new QScrollArea;
  scroll_->setObjectName(u"bedGridScroll"_s);
  scroll_->setWidget(content);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The reload runs later and may find the board gone, so the lambda holds a guarded pointer
  // instead of reaching through board_. Nothing is drawn from here: new data has to come back
  // through render().
  auto* pull = new PullToRefresh(
      scroll_,
      [board = QPointer<IpdNotifier>(&board_)]() -> QCoro::Task<> {
        if (board) co_await board->loadHospitalStats();
      },
      pages_);
  pages_->addWidget(pull);
  column->addWidget(pages_);
}

// Goes through render() rather than straight to rebuild(), so an event that leaves the language
// code and the data as they were costs one comparison.
void BedGridTab::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
    render(board_.state());
}

// Tiles are direct children of the content widget and are made ward by ward, which gives the order
// of the result. isHidden() asks about the tile itself, so a tile isn't dropped merely because an
// ancestor is out of view.
std::vector<BedTile*> BedGridTab::tiles() const {
  std::vector<BedTile*> shown;
  for (BedTile* tile : scroll_->widget()->findChildren<BedTile*>())
    if (!tile->isHidden()) shown.push_back(tile);
  return shown;
}

void BedGridTab::render(const IpdBoardState& state) {
  const QString language = currentLanguageCode();
  // The count test forces the first call through, even if the state equals the members' starting
  // values. Otherwise neither the message text nor the page would be set.
  if (state.beds == beds_ && state.wards == wards_ && language == language_ && column_->count() > 0)
    return;
  // The copies must be stored before rebuild() runs, since it takes the language from language_.
  beds_ = state.beds;
  wards_ = state.wards;
  language_ = language;
  rebuild(state);
}

void BedGridTab::rebuild(const IpdBoardState& state) {
  const QString code = language_;
  const Theme& theme = currentTheme();
  // Set before the early return below, so the message is in the current language whenever its page
  // comes up.
  empty_->setText(kGridNoBeds.pick(code));
  clearLayout(column_);
  if (state.beds.empty()) {
    pages_->setCurrentIndex(0);
    return;
  }
  pages_->setCurrentIndex(1);
  QWidget* content = scroll_->widget();

  // Occupancy header.
  const BedBoardOccupancy figures = bedBoardOccupancy(state.wards);
  auto* band = new QWidget(content);
  band->setObjectName(u"bedBoardOccupancy"_s);
  band->setAttribute(Qt::WA_StyledBackground);
  // The selector names the band by its object name, which keeps the background and rounded corners
  // from being applied to the labels inside it.
  band->setStyleSheet(
      u"#bedBoardOccupancy { background: %1; border-radius: 14px; }"_s.arg(kGridBand.name()));
  auto* bandRow = new QHBoxLayout(band);
  bandRow->setContentsMargins(12, 14, 12, 14);
  // One row per figure, in display order. The labels are pointers to the constants above, and the
  // language is picked when the cell is filled.
  const struct {
    const char* name;
    const Bilingual* label;
    QString value;
    QColor colour;
  } cells[] = {
      {"bedBoardTotal", &kGridTotal, QString::number(figures.total), Qt::white},
      {"bedBoardOccupied", &kGridOccupied, QString::number(figures.occupied),
       QColor(0xFC, 0xA5, 0xA5)},
      {"bedBoardAvailable", &kGridAvailable, QString::number(figures.available),
       QColor(0x86, 0xEF, 0xAC)},
      {"bedBoardOccupancyRate", &kGridOccupancy, figures.occupancy, QColor(0xFE, 0xF0, 0x8A)},
  };
  // bandFigure() returns the cell and hands back its two labels through the pointer arguments, so
  // the texts can be set afterwards. The equal stretch of 1 shares the band's width among the
  // cells.
  for (const auto& cell : cells) {
    QLabel* value = nullptr;
    QLabel* label = nullptr;
    bandRow->addWidget(
        bandFigure({QString::fromLatin1(cell.name), cell.colour, kGridBandLabel, 22, 12}, &value,
                   &label, band),
        1);
    value->setText(cell.value);
    label->setText(cell.label->pick(code));
  }
  column_->addWidget(band);

  // Legend.
  auto* legend = new QHBoxLayout;
  legend->setSpacing(16);
  // These colours are a table of their own, separate from BedTile::coloursOf(). A change to the
  // tile colours doesn't reach the legend, so look at both.
  const struct {
    const Bilingual* label;
    QColor colour;
  } keys[] = {{&kGridAvailable, QColor(0x16, 0xC6, 0x0C)},
              {&kGridOccupied, QColor(0xEF, 0x44, 0x44)},
              {&kGridCleaning, QColor(0xF4, 0x92, 0x0A)},
              {&kGridMaintenance, QColor(0x9E, 0x9E, 0x9E)}};
  for (const auto& key : keys) {
    auto* square = new QLabel(content);
    square->setFixedSize(12, 12);
    square->setStyleSheet(u"background: %1; border-radius: 3px;"_s.arg(key.colour.name()));
    legend->addWidget(square);
    auto* label = new QLabel(key.label->pick(code), content);
    label->setObjectName(u"bedBoardLegend"_s);
    applyTextStyle(label, TextRole::bodySmall, ColorRole::subdued);
    legend->addWidget(label);
  }
  legend->addStretch(1);
  column_->addLayout(legend);

  // One section per ward summary.
  for (const Json& ward : state.wards) {
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* icon = new QLabel(content);
    icon->setPixmap(
        materialIconPixmap(u"local_hospital", theme.colors.primary, 20, devicePixelRatioF()));
    header->addWidget(icon);
    auto* title =
        new QLabel(wardSummaryName(ward) + u" — "_s + wardSummaryTypeDisplay(ward), content);
    title->setObjectName(u"bedBoardWardTitle"_s);
    title->setWordWrap(true);
    applyTextStyle(title, TextRole::titleSmall);
    header->addWidget(title, 1);
    auto* chip = new PillLabel(wardOccupancyChip(ward), content);
    chip->setObjectName(u"bedBoardWardChip"_s);
    chip->setFont(interfaceFont(12, QFont::DemiBold));
    chip->setColours(theme.colors.primary, withOpacity(theme.colors.primary, 0.1));
    header->addWidget(chip);
    column_->addLayout(header);

    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    // Beds are matched to the summary here, one ward at a time. A ward with no matching beds keeps
    // its header above an empty grid.
    const std::vector<Bed> beds = bedsOfWard(state.beds, ward);
    for (std::size_t i = 0; i < beds.size(); ++i) {
      auto* tile = new BedTile(beds[i], content);
      // The bed is read from the tile at the moment of the tap, so the lambda needs no second
      // copy. Having the tab as context ends the connection with the tab, and deleting the tile
      // ends it too.
      connect(tile, &QAbstractButton::clicked, this,
              [this, tile] { Q_EMIT bedTapped(tile->bed()); });
      // Fills row by row: the sixth bed, i = 5, goes to row 1, column 1.
      grid->addWidget(tile, static_cast<int>(i) / kGridColumns, static_cast<int>(i) % kGridColumns);
    }
    // All four columns get the same stretch even when a ward has fewer beds, so two beds take a
    // quarter of the width each instead of half.
    for (int c = 0; c < kGridColumns; ++c) grid->setColumnStretch(c, 1);
    column_->addLayout(grid);
  }
  column_->addSpacing(48);
  // Takes up the spare height, so that a short board stays at the top instead of being spread over
  // the page.
  column_->addStretch(1);
}

}  // namespace hc
