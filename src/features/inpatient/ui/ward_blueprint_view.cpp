/*
 * Draws a ward plan of bed cells grouped in blocks, and lets the user pan, zoom, tap a bed or drag
 * a patient onto another bed. Setting the beds or switching the language rebuilds the header,
 * blocks and cells in canvas coordinates; painting and hit testing then share one transform from
 * canvas to view. The pointer handlers turn a press into a tap, a pan or a drag, and the end of a
 * gesture clears their common state. An accepted drop opens a confirmation dialog, and a yes sends
 * the transfer through the board notifier, shows its message and reports the outcome.
 */
#include "features/inpatient/ui/ward_blueprint_view.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/screen_painters.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The plan uses these fixed colours, so it looks the same whatever the application's theme.
const QColor kPlanCanvas(0x06, 0x09, 0x11);
const QColor kPlanHeader(0x0C, 0x19, 0x2E);
const QColor kPlanBlock(0x0A, 0x11, 0x1F);
const QColor kPlanDialog(0x0F, 0x17, 0x2A);
const QColor kPlanSky(0x38, 0xBD, 0xF8);
const QColor kPlanBlue(0x00, 0x88, 0xFE);
const QColor kPlanGreen(0x16, 0xC6, 0x0C);
const QColor kPlanHoverBorder(0x69, 0xF0, 0xAE);
const QColor kPlanLightGreen(0x86, 0xEF, 0xAC);
const QColor kPlanAmber(0xF4, 0x92, 0x0A);
const QColor kPlanMagenta(0xE0, 0x40, 0xFB);
const QColor kPlanGrey(0x9E, 0x9E, 0x9E);
const QColor kPlanSubdued(0x94, 0xA3, 0xB8);

// Sizes are in canvas units, before zoom. The width is fixed, while the height is a minimum that
// layoutCanvas() raises when the blocks need more room.
constexpr double kPlanWidth = 1400;
constexpr double kPlanHeight = 1000;
constexpr double kPlanMargin = 40;
constexpr double kPlanHeaderWidth = 420;
constexpr double kPlanHeaderHeight = 92;
constexpr double kPlanHeaderGap = 36;
// A block leaves 440 - 2 * 18 = 404 units inside its padding, enough for two cells and their gap:
// 2 * 190 + 14 = 394. Changing one of these widths can change the number of cells in a row.
constexpr double kPlanBlockWidth = 440;
constexpr double kPlanBlockGap = 28;
constexpr double kPlanBlockPadding = 18;
constexpr double kPlanBlockHead = 26;
constexpr double kPlanDivider = 14;
constexpr double kPlanCellWidth = 190;
constexpr double kPlanCellHeight = 92;
constexpr double kPlanCellGap = 14;
// The drag card is drawn without the zoom, so its size is in view pixels, unlike the sizes above.
constexpr double kPlanDragWidth = 200;
constexpr double kPlanDragHeight = 44;

const Bilingual kPlanStation{u"محطة التمريض المركزية"_s, u"CENTRAL NURSE STATION"_s};
const Bilingual kPlanIntercom{u"اتصال داخلي • بروتوكول الإنعاش المباشر"_s,
                              u"Intercom Active • Emergency Crash Bay Link"_s};
const Bilingual kPlanOnline{u"متصل"_s, u"ONLINE"_s};
const Bilingual kPlanInpatientStay{u"إقامة داخلية"_s, u"Inpatient Stay"_s};
const Bilingual kPlanSanitization{u"بانتظار التعقيم والتجهيز"_s, u"Sanitization Required"_s};
const Bilingual kPlanVacant{u"شاغر ومتاح للتنويم"_s, u"Vacant — Ready"_s};
// The name or bed number is appended directly, so the trailing space is part of the text.
const Bilingual kPlanTransfer{u"نقل: "_s, u"Transfer: "_s};
// %1 takes the group's occupied count and %2 its number of beds, as in "3/8 Occupied".
const Bilingual kPlanOccupied{u"%1/%2 مشغول"_s, u"%1/%2 Occupied"_s};
const Bilingual kPlanUnavailable{u"السرير المستهدف (%1) غير متاح حالياً."_s,
                                 u"Target Bed (%1) is not available."_s};
const Bilingual kPlanConfirmTitle{u"تأكيد نقل المريض السريري"_s, u"Confirm Bed Transfer"_s};
const Bilingual kPlanCancel{u"إلغاء"_s, u"Cancel"_s};
const Bilingual kPlanExecute{u"تأكيد النقل الآن"_s, u"EXECUTE TRANSFER"_s};
const Bilingual kPlanUnnamed{u"مريض دون اسم"_s, u"unnamed patient"_s};
const Bilingual kPlanZoomIn{u"تكبير"_s, u"Zoom in"_s};
const Bilingual kPlanZoomOut{u"تصغير"_s, u"Zoom out"_s};
const Bilingual kPlanZoomReset{u"إعادة الضبط"_s, u"Reset zoom"_s};

// The switch has no default, so a compiler can warn when a new status lacks a colour. A value
// outside the listed ones falls through to green.
QColor planStatusColor(BedOccupancyStatus status) {
  switch (status) {
    case BedOccupancyStatus::available: return kPlanGreen;
    case BedOccupancyStatus::occupied: return kPlanBlue;
    case BedOccupancyStatus::cleaning: return kPlanAmber;
    case BedOccupancyStatus::reserved: return kPlanMagenta;
    case BedOccupancyStatus::maintenance: return kPlanGrey;
  }
  return kPlanGreen;
}

// The colour comes by value, so the shared constants keep their own alpha.
QColor planAlpha(QColor colour, double alpha) {
  colour.setAlphaF(alpha);
  return colour;
}

// A soft glow: rounded outlines widening and fading around `rect`.
void planGlow(QPainter& painter, const QRectF& rect, double radius, const QColor& colour,
              double spread) {
  // Without a brush only the outlines are drawn; a fill would pile up inside the rectangle at
  // every step.
  painter.setBrush(Qt::NoBrush);
  const int steps = 4;
  for (int i = steps; i >= 1; --i) {
    // The widest and faintest outline comes first. With a spread of 12 the outlines grow by 12, 9,
    // 6 and 3 units, each 3 wide, and their alpha is the colour's divided by 5, 4, 3 and 2.
    const double grow = spread * i / steps;
    painter.setPen(QPen(planAlpha(colour, colour.alphaF() / (i + 1)), spread / steps));
    painter.drawRoundedRect(rect.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
  }
}

// The width is in the painter's units. For text on the plan these are canvas units, so zooming
// does not change where a name is cut.
QString planElided(const QFont& font, const QString& text, double width) {
  return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

// A name that is absent or only spaces becomes the "unnamed patient" text, so the question never
// shows empty brackets.
QString planPatientName(const Bed& bed, bool arabic) {
  const QString name = bed.activePatientName.value_or(QString()).trimmed();
  return name.isEmpty() ? kPlanUnnamed.pick(arabic) : name;
}

}  // namespace

// --- the confirmation ---------------------------------------------------------------

QString BedTransferConfirmDialog::questionText(const Bed& source, const Bed& target, bool arabic) {
  // The name is taken from the source bed, since the target is expected to be vacant. The Arabic
  // text also names both wards; the English one gives only the bed numbers.
  const QString name = planPatientName(source, arabic);
  if (arabic) {
    return u"هل ترغب بنقل المريض ("_s + name + u") من سرير ("_s + source.bedNumber + u" - "_s +
           source.wardName + u") إلى سرير ("_s + target.bedNumber + u" - "_s + target.wardName +
           u")؟\n\nسيتم احتساب مدة الإقامة بالساعة تلقائياً وإرسال سرير المصدر للتعقيم."_s;
  }
  return u"Transfer patient ("_s + name + u") from Bed "_s + source.bedNumber + u" to Bed "_s +
         target.bedNumber +
         u"?\n\nStay hours will be computed automatically and source bed flagged for "
         u"sanitization."_s;
}

BedTransferConfirmDialog::BedTransferConfirmDialog(const Bed& source, const Bed& target,
                                                   bool arabic, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"bedTransferConfirmDialog"_s);
  // The direction is set here from the argument, so the icon, title and buttons run the same way
  // as the text chosen by the same flag.
  setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
  setMinimumWidth(380);
  setMaximumWidth(520);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(14);
  auto* heading = new QHBoxLayout;
  heading->setSpacing(10);
  auto* icon = new QLabel(this);
  icon->setPixmap(materialIconPixmap(u"swap_horiz", kPlanBlue, 26, devicePixelRatioF()));
  heading->addWidget(icon);
  auto* title = new QLabel(kPlanConfirmTitle.pick(arabic), this);
  title->setObjectName(u"transferTitle"_s);
  title->setFont(interfaceFont(17, QFont::Bold));
  setTextColor(title, Qt::white);
  heading->addWidget(title, 1);
  column->addLayout(heading);
  auto* text = new QLabel(questionText(source, target, arabic), this);
  text->setObjectName(u"transferQuestion"_s);
  // Patient and bed names come from data: plain text shows any markup in them literally, and it
  // also keeps the question's line breaks.
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  text->setFont(interfaceFont(14));
  setTextColor(text, kPlanSubdued);
  column->addWidget(text);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* cancel = new QPushButton(kPlanCancel.pick(arabic), this);
  cancel->setObjectName(u"transferCancel"_s);
  cancel->setFlat(true);
  cancel->setCursor(Qt::PointingHandCursor);
  cancel->setStyleSheet(
      u"QPushButton { color: %1; border: none; padding: 8px 14px; }"_s.arg(kPlanSubdued.name()));
  // The buttons only close the dialog with an answer; the request itself is started by
  // transferByDrop(), which ignores false.
  connect(cancel, &QPushButton::clicked, this, [this] { CentredDialog::closeWith(this, false); });
  actions->addWidget(cancel);
  auto* execute = new QPushButton(kPlanExecute.pick(arabic), this);
  execute->setObjectName(u"transferExecute"_s);
  execute->setCursor(Qt::PointingHandCursor);
  execute->setFont(interfaceFont(14, QFont::Bold));
  execute->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
      u" padding: 8px 16px; }"_s.arg(kPlanBlue.name()));
  connect(execute, &QPushButton::clicked, this, [this] { CentredDialog::closeWith(this, true); });
  actions->addWidget(execute);
  column->addLayout(actions);
}

void BedTransferConfirmDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kPlanBlue, 2));
  painter.setBrush(kPlanDialog);
  // The pen is 2 wide and centred on the path, so without the inset of 1 its outer half would be
  // clipped at the widget's edge.
  painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 20, 20);
}

// --- the view -------------------------------------------------------------------------

WardBlueprintView::WardBlueprintView(IpdNotifier& board, QWidget* parent)
    : QWidget(parent), board_(&board) {
  setObjectName(u"wardBlueprint"_s);
  setMouseTracking(false);
  // Strong focus lets the plan take the keyboard focus by click as well as by Tab.
  setFocusPolicy(Qt::StrongFocus);
  auto zoomButton = [this](const QString& tag, const QString& icon) {
    auto* button = new QToolButton(this);
    button->setObjectName(tag);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(40, 40);
    button->setIcon(materialIcon(icon, Qt::white));
    button->setIconSize(QSize(20, 20));
    button->setStyleSheet(
        u"QToolButton { background: %1; border: 1px solid rgba(56,189,248,110);"
        u" border-radius: 20px; }"
        u"QToolButton:hover { background: %2; }"_s.arg(kPlanDialog.name(), kPlanHeader.name()));
    return button;
  };
  zoomIn_ = zoomButton(u"zoom_in"_s, u"add"_s);
  zoomOut_ = zoomButton(u"zoom_out"_s, u"remove"_s);
  zoomReset_ = zoomButton(u"zoom_reset"_s, u"center_focus_strong"_s);
  connect(zoomIn_, &QToolButton::clicked, this, &WardBlueprintView::zoomIn);
  connect(zoomOut_, &QToolButton::clicked, this, &WardBlueprintView::zoomOut);
  connect(zoomReset_, &QToolButton::clicked, this, &WardBlueprintView::zoomReset);
  // The block chips and the mirrored positions are computed for one language, so a switch needs a
  // new layout and not just a repaint.
  followLanguage(this, [this] {
    const QString code = currentLanguageCode();
    zoomIn_->setToolTip(kPlanZoomIn.pick(code));
    zoomOut_->setToolTip(kPlanZoomOut.pick(code));
    zoomReset_->setToolTip(kPlanZoomReset.pick(code));
    zoomIn_->setAccessibleName(kPlanZoomIn.pick(code));
    zoomOut_->setAccessibleName(kPlanZoomOut.pick(code));
    zoomReset_->setAccessibleName(kPlanZoomReset.pick(code));
    layoutCanvas();
  });
  // Sets header_ and canvas_ before any beds arrive, since painting and the pan limits read them.
  layoutCanvas();
}

// The selection is stored before the comparison, so a call with unchanged beds still shows a new
// selection but skips the layout. Changed beds rebuild the cells, and pointers from cellOf() and
// cellAt() then dangle.
void WardBlueprintView::setBeds(std::vector<Bed> beds, std::optional<qint64> selectedBedId) {
  selectedId_ = selectedBedId;
  if (beds == beds_) {
    update();
    return;
  }
  beds_ = std::move(beds);
  layoutCanvas();
}

void WardBlueprintView::setSelectedBedId(std::optional<qint64> bedId) {
  if (selectedId_ == bedId) return;
  selectedId_ = bedId;
  update();
}

// Takes the transform as it is. Panning and the wheel go through applyZoom() instead, which limits
// the pan against the canvas and the view's size.
void WardBlueprintView::setZoomTransform(const QTransform& transform) {
  zoom_ = transform;
  update();
}

void WardBlueprintView::applyZoom(const QTransform& transform) {
  zoom_ = clampedPan(transform, canvas_, QSizeF(size()));
  update();
}

// The step is applied about the origin of zoom_'s own space, not about the middle of the view or
// the pointer.
void WardBlueprintView::zoomIn() {
  playHaptic(HapticKind::lightImpact);
  setZoomTransform(zoomedAboutOrigin(zoom_, blueprint_zoom::stepIn));
}

void WardBlueprintView::zoomOut() {
  playHaptic(HapticKind::lightImpact);
  setZoomTransform(zoomedAboutOrigin(zoom_, blueprint_zoom::stepOut));
}

void WardBlueprintView::zoomReset() {
  playHaptic(HapticKind::lightImpact);
  setZoomTransform(QTransform());
}

// Rebuilds all geometry from beds_: it places everything from left to right first, and mirrors it
// for Arabic at the end. The canvas size must be known before the mirroring.
void WardBlueprintView::layoutCanvas() {
  groups_ = wardBlueprintGroups(beds_);
  blocks_.clear();
  cells_.clear();
  const bool arabic = isArabicUi();
  const double inner = kPlanWidth - 2 * kPlanMargin;
  header_ = QRectF(kPlanMargin, kPlanMargin, kPlanHeaderWidth, kPlanHeaderHeight);
  // n cells have n - 1 gaps, so one gap is added to the room before dividing: (404 + 14) / (190 +
  // 14) is 2.05, hence 2 cells. The minimum of 1 keeps the divisions below from dividing by zero.
  const int cellsPerRow =
      std::max(1, static_cast<int>((kPlanBlockWidth - 2 * kPlanBlockPadding + kPlanCellGap) /
                                   (kPlanCellWidth + kPlanCellGap)));
  // The same sum for blocks: (1320 + 28) / (440 + 28) is 2.88, hence 2 blocks in a row.
  const int blocksPerRow =
      std::max(1, static_cast<int>((inner + kPlanBlockGap) / (kPlanBlockWidth + kPlanBlockGap)));
  double rowTop = header_.bottom() + kPlanHeaderGap;
  double rowHeight = 0;
  int column = 0;
  for (const WardBlueprintGroup& group : groups_) {
    // The row is broken before a block that needs it, not after the last one that fits, so a full
    // final row does not open an empty one. The next row starts below the tallest block of the row
    // it follows.
    if (column == blocksPerRow) {
      column = 0;
      rowTop += rowHeight + kPlanBlockGap;
      rowHeight = 0;
    }
    // Rounds up: 3 beds at 2 per row give (3 + 1) / 2 = 2 rows, and the block is then 36 + 26 + 14
    // + 2 * 92 + 14 = 274 units high. A group without beds has 0 rows, and the max() below keeps
    // its gap from going negative.
    const int rows = static_cast<int>((group.beds.size() + cellsPerRow - 1) / cellsPerRow);
    const double height = 2 * kPlanBlockPadding + kPlanBlockHead + kPlanDivider +
                          rows * kPlanCellHeight + std::max(0, rows - 1) * kPlanCellGap;
    const QRectF block(kPlanMargin + column * (kPlanBlockWidth + kPlanBlockGap), rowTop,
                       kPlanBlockWidth, height);
    blocks_.push_back({block, group.label,
                       kPlanOccupied.pick(arabic).arg(group.occupied).arg(group.beds.size())});
    // Must match the height computed above, which reserves the same heading and divider before the
    // first row of cells.
    const double cellsTop = block.top() + kPlanBlockPadding + kPlanBlockHead + kPlanDivider;
    for (std::size_t i = 0; i < group.beds.size(); ++i) {
      const int r = static_cast<int>(i) / cellsPerRow;
      const int c = static_cast<int>(i) % cellsPerRow;
      // Each cell keeps the bed together with its place, so hit testing and painting need no
      // second lookup.
      cells_.push_back({group.beds[i], QRectF(block.left() + kPlanBlockPadding +
                                                  c * (kPlanCellWidth + kPlanCellGap),
                                              cellsTop + r * (kPlanCellHeight + kPlanCellGap),
                                              kPlanCellWidth, kPlanCellHeight)});
    }
    rowHeight = std::max(rowHeight, height);
    ++column;
  }
  // Blocks that need more room than the canvas offers grow it.
  const double bottom = blocks_.empty() ? header_.bottom() : rowTop + rowHeight;
  // One row of 274 units starts at 168 and ends at 442, so the canvas stays 1000 high. It grows
  // once the last row ends below 960.
  canvas_ = QSizeF(kPlanWidth, std::max(kPlanHeight, bottom + kPlanMargin));
  // Everything flows from the start edge: mirrored in Arabic.
  if (arabic) {
    // The distance to the left edge becomes the distance to the right one: the header spans 40 to
    // 460 and moves to 1400 - 460 = 940. Only places are mirrored; the paint methods choose the
    // side of icons and text themselves.
    auto mirror = [this](QRectF& r) { r.moveLeft(canvas_.width() - r.right()); };
    mirror(header_);
    for (Block& block : blocks_) mirror(block.rect);
    for (Cell& cell : cells_) mirror(cell.rect);
  }
  placeButtons();
  update();
}

void WardBlueprintView::placeButtons() {
  // Bottom right in both languages.
  const int x = width() - 24 - zoomIn_->width();
  // Leaves 24 pixels under the last of the three buttons with gaps of 10. In a view 600 high they
  // start at 436, 486 and 536, and the last ends at 576.
  int y = height() - 24 - 3 * zoomIn_->height() - 2 * 10;
  for (QToolButton* button : {zoomIn_, zoomOut_, zoomReset_}) {
    button->move(x, y);
    // Keeps the button above sibling widgets, so that it stays visible and clickable.
    button->raise();
    y += button->height() + 10;
  }
}

void WardBlueprintView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeButtons();
}

void WardBlueprintView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) placeButtons();
}

QPointF WardBlueprintView::startShift() const {
  // In Arabic the plan starts at the view's right edge.
  return isArabicUi() ? QPointF(width() - canvas_.width(), 0) : QPointF();
}

// Qt applies the left factor first: a canvas point is zoomed and panned, then shifted. The shift
// is thus never scaled, and zoom_ itself does not depend on the language or the view's width.
QTransform WardBlueprintView::viewTransform() const {
  const QPointF shift = startShift();
  return zoom_ * QTransform::fromTranslate(shift.x(), shift.y());
}

// The pointer refers into cells_ and holds only until the next layoutCanvas(); null means the bed
// is not on the plan.
const WardBlueprintView::Cell* WardBlueprintView::cellOf(qint64 bedId) const {
  for (const Cell& cell : cells_)
    if (cell.bed.id == bedId) return &cell;
  return nullptr;
}

// Maps the view point back to canvas units, so the hit matches the drawing at any zoom. The
// header, the headings and the gaps between cells give null, which a press treats as background.
const WardBlueprintView::Cell* WardBlueprintView::cellAt(const QPointF& viewPoint) const {
  const QPointF point = viewTransform().inverted().map(viewPoint);
  for (const Cell& cell : cells_)
    if (cell.rect.contains(point)) return &cell;
  return nullptr;
}

// In view coordinates, as currently zoomed and panned; an empty rectangle for a bed that is not on
// the plan.
QRectF WardBlueprintView::cellRect(qint64 bedId) const {
  const Cell* cell = cellOf(bedId);
  return cell ? viewTransform().mapRect(cell->rect) : QRectF();
}

// Empty while a press has not yet become a drag, even though pressedBed_ is already set then.
std::optional<qint64> WardBlueprintView::draggedBedId() const {
  if (!dragging_ || !pressedBed_) return std::nullopt;
  return pressedBed_->id;
}

QString WardBlueprintView::dragText() const {
  if (!dragging_ || !pressedBed_) return QString();
  const QString name = pressedBed_->activePatientName.value_or(QString()).trimmed();
  // A source without a name is shown by its bed number, unlike the dialog's question, which says
  // "unnamed patient".
  return kPlanTransfer.pick(isArabicUi()) + (name.isEmpty() ? pressedBed_->bedNumber : name);
}

// --- the pointer ----------------------------------------------------------------------

void WardBlueprintView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressPoint_ = lastPoint_ = event->position();
  if (const Cell* cell = cellAt(event->position())) {
    press_ = Press::cell;
    // Keeps the bed itself and not the cell, because setBeds() may rebuild cells_ in the middle of
    // the gesture.
    pressedBed_ = cell->bed;
    // Measured in view pixels from the cell's corner on screen, so the drag card keeps its place
    // under the pointer.
    grabOffset_ = event->position() - viewTransform().mapRect(cell->rect).topLeft();
  } else {
    press_ = Press::background;
    pressedBed_.reset();
  }
  event->accept();
}

void WardBlueprintView::mouseMoveEvent(QMouseEvent* event) {
  if (press_ == Press::none || !(event->buttons() & Qt::LeftButton)) return;
  const QPointF point = event->position();
  // Half the platform's drag distance separates a tap from a movement: with a distance of 10, 3
  // pixels across and 2 down are enough.
  const bool moved =
      (point - pressPoint_).manhattanLength() >= QApplication::startDragDistance() / 2.0;
  if (press_ == Press::cell && pressedBed_ && isTransferSource(*pressedBed_)) {
    // Once begun, the drag lasts until release, even if the pointer returns to where it was
    // pressed.
    if (!dragging_ && moved) dragging_ = true;
    if (dragging_) {
      const Cell* over = cellAt(point);
      // Starts empty on every move, so leaving a valid bed removes its highlight and a release
      // there transfers nothing.
      std::optional<qint64> hover;
      if (over && acceptsTransferDrop(*pressedBed_, over->bed)) hover = over->bed.id;
      hoverId_ = hover;
      lastPoint_ = point;
      update();
    }
  } else if (press_ == Press::background || (press_ == Press::cell && moved)) {
    // The background, or a bed that cannot move, pans the plan.
    panning_ = panning_ || moved;
    if (panning_) {
      // lastPoint_ is still the press point at the first step, so the plan catches up with the
      // distance spent on the threshold.
      const QPointF delta = point - lastPoint_;
      applyZoom(zoom_ * QTransform::fromTranslate(delta.x(), delta.y()));
      lastPoint_ = point;
    }
  }
  event->accept();
}

void WardBlueprintView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || press_ == Press::none)
    return QWidget::mouseReleaseEvent(event);
  if (dragging_) {
    // Copies the target and the source first, because endDrag() clears both.
    const std::optional<qint64> target = hoverId_;
    const Bed source = *pressedBed_;
    endDrag();
    if (target) {
      // Looks the target up again, so its status is the one from the latest setBeds(). If that bed
      // has left the plan, the drop does nothing.
      if (const Cell* cell = cellOf(*target)) fireAndForget(transferByDrop(source, cell->bed));
    }
  } else if (press_ == Press::cell && !panning_ && pressedBed_) {
    const Bed tapped = *pressedBed_;
    // The gesture is ended before the signal, so a slot that opens a dialog or sets new beds finds
    // no press pending.
    endDrag();
    Q_EMIT bedTapped(tapped);
  } else {
    endDrag();
  }
  event->accept();
}

// The single way back to rest for all gestures. New gesture state belongs here too, or it would
// leak into the next press.
void WardBlueprintView::endDrag() {
  press_ = Press::none;
  dragging_ = false;
  panning_ = false;
  hoverId_.reset();
  pressedBed_.reset();
  update();
}

void WardBlueprintView::wheelEvent(QWheelEvent* event) {
  const QPointF delta = event->angleDelta();
  if (event->modifiers() & Qt::ControlModifier) {
    // The exponent makes equal turns in and out cancel. A usual notch of 120 gives 1.0015^120,
    // about 1.2, and -120 gives about 0.84.
    const double factor = std::pow(1.0015, delta.y());
    // The start shift is taken off because zoom_ works before it; otherwise the zoom in Arabic
    // would be centred beside the pointer.
    applyZoom(zoomedAbout(zoom_, factor, event->position() - startShift()));
  } else {
    // Touchpads may report exact pixels, which are used as they are. Otherwise the angle is
    // halved, so a notch of 120 pans by 60 pixels.
    const QPointF pixels =
        event->pixelDelta().isNull() ? delta / 2.0 : QPointF(event->pixelDelta());
    applyZoom(zoom_ * QTransform::fromTranslate(pixels.x(), pixels.y()));
  }
  event->accept();
}

// --- the transfer ---------------------------------------------------------------------

QCoro::Task<> WardBlueprintView::transferByDrop(Bed source, Bed target) {
  // Without an admission there is nothing to move, and transferring_ stops a second dialog from
  // opening over the first.
  if (!source.activeAdmissionId || transferring_) co_return;
  const bool arabic = isArabicUi();
  if (target.status != BedOccupancyStatus::available) {
    showErrorMessage(this, kPlanUnavailable.pick(arabic).arg(target.bedNumber));
    co_return;
  }
  transferring_ = true;
  auto* dialog = CentredDialog::open(this, new BedTransferConfirmDialog(source, target, arabic),
                                     {.dismissible = true});
  const qint64 admissionId = *source.activeAdmissionId;
  const qint64 targetId = target.id;
  QPointer<WardBlueprintView> self(this);
  // Lifts the guard on closing, whatever the answer, so a cancelled dialog does not block the next
  // drop.
  connect(dialog, &CentredDialog::closed, this, [this] { transferring_ = false; });
  connect(dialog, &CentredDialog::accepted, this,
          [self, admissionId, targetId](const QVariant& answer) {
            if (!self || !answer.toBool()) return;
            launch([self, admissionId, targetId]() -> QCoro::Task<> {
              QPointer<IpdNotifier> board;
              // From here the work holds on to the board and not the view: if the view goes away
              // during the request, the statistics are still loaded and the messages still
              // cleared.
              if (self) board = self->board_;
              if (!board) co_return;
              const bool moved = co_await board->transferPatient(admissionId, targetId);
              // Both the view and the board may be destroyed during a wait, so the guarded
              // pointers are tested again after each one.
              if (!board) co_return;
              co_await board->loadHospitalStats();
              if (!board) co_return;
              // The outcome, once: the board's text, then the board forgets it.
              const IpdBoardState& state = board->state();
              if (self) {
                if (state.successMessage) showSuccessMessage(self, *state.successMessage);
                if (state.errorMessage) showErrorMessage(self, *state.errorMessage);
              }
              board->clearMessages();
              // Sent for a refused transfer as well, with false, after the message has been shown.
              if (self) Q_EMIT self->transferFinished(moved);
            });
          });
}

// --- drawing --------------------------------------------------------------------------

void WardBlueprintView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), QColor(0x03, 0x05, 0x0A));
  const bool arabic = isArabicUi();
  painter.save();
  // From here to the matching restore() everything is in canvas units, the same space in which
  // cellAt() tests its hits.
  painter.setTransform(viewTransform());
  painter.fillRect(QRectF(QPointF(0, 0), canvas_), kPlanCanvas);
  painter.save();
  painter.translate(kPlanMargin, kPlanMargin);
  GridBackgroundPainter().paint(
      painter, QSizeF(canvas_.width() - 2 * kPlanMargin, canvas_.height() - 2 * kPlanMargin));
  painter.restore();
  paintHeader(painter, arabic);
  for (const Block& block : blocks_) paintBlock(painter, block);
  for (const Cell& cell : cells_) paintCell(painter, cell, arabic);
  painter.restore();
  // Drawn last and after restore(), so the card lies over all cells, in view pixels and at a
  // constant size.
  if (dragging_) paintDragImage(painter, arabic);
}

void WardBlueprintView::paintHeader(QPainter& painter, bool arabic) const {
  planGlow(painter, header_, 18, planAlpha(kPlanSky, 0.25), 12);
  painter.setPen(QPen(planAlpha(kPlanSky, 0.4), 1.5));
  painter.setBrush(kPlanHeader);
  painter.drawRoundedRect(header_, 18, 18);
  const QRectF inner = header_.adjusted(18, 16, -18, -16);
  const QRectF circle(arabic ? inner.right() - 52 : inner.left(), inner.center().y() - 26, 52, 52);
  painter.setPen(Qt::NoPen);
  painter.setBrush(planAlpha(kPlanSky, 0.15));
  painter.drawEllipse(circle);
  painter.drawPixmap(circle.adjusted(12, 12, -12, -12).toRect(),
                     materialIconPixmap(u"headset_mic", kPlanSky, 28, devicePixelRatioF()));
  // 66 is the circle's 52 plus a gap of 14, taken off on the side where the circle stands.
  const QRectF text = arabic ? inner.adjusted(0, 0, -66, 0) : inner.adjusted(66, 0, 0, 0);
  const Qt::Alignment start = arabic ? Qt::AlignRight : Qt::AlignLeft;
  const QFont titleFont = interfaceFont(15, QFont::Bold);
  painter.setFont(titleFont);
  painter.setPen(Qt::white);
  painter.drawText(QRectF(text.left(), text.top(), text.width(), 22), start | Qt::AlignVCenter,
                   kPlanStation.pick(arabic));
  const QFont subFont = interfaceFont(11);
  painter.setFont(subFont);
  painter.setPen(kPlanSubdued);
  painter.drawText(QRectF(text.left(), text.top() + 24, text.width(), 18), start | Qt::AlignVCenter,
                   planElided(subFont, kPlanIntercom.pick(arabic), text.width()));
  const QFont badgeFont = figuresFont(10, QFont::Bold);
  const QString online = kPlanOnline.pick(arabic);
  const double badgeWidth = QFontMetricsF(badgeFont).horizontalAdvance(online) + 16;
  const QRectF badge(arabic ? text.right() - badgeWidth : text.left(), text.top() + 44, badgeWidth,
                     18);
  painter.setPen(Qt::NoPen);
  painter.setBrush(planAlpha(kPlanGreen, 0.18));
  painter.drawRoundedRect(badge, 6, 6);
  painter.setFont(badgeFont);
  painter.setPen(kPlanGreen);
  painter.drawText(badge, Qt::AlignCenter, online);
}

void WardBlueprintView::paintBlock(QPainter& painter, const Block& block) const {
  const bool arabic = isArabicUi();
  const QRectF& r = block.rect;
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 90));
  painter.drawRoundedRect(r.translated(0, 6), 20, 20);
  painter.setPen(QPen(QColor(255, 255, 255, 22), 1));
  painter.setBrush(kPlanBlock);
  painter.drawRoundedRect(r, 20, 20);
  const QRectF inner =
      r.adjusted(kPlanBlockPadding, kPlanBlockPadding, -kPlanBlockPadding, -kPlanBlockPadding);
  const QFont chipFont = figuresFont(11, QFont::DemiBold);
  // The chip is measured first, as the label gets the width it leaves, less a gap of 8.
  const double chipWidth = QFontMetricsF(chipFont).horizontalAdvance(block.chip) + 16;
  const QRectF chip(arabic ? inner.left() : inner.right() - chipWidth, inner.top() + 2, chipWidth,
                    20);
  const QRectF label(arabic ? chip.right() + 8 : inner.left(), inner.top(),
                     inner.width() - chipWidth - 8, kPlanBlockHead - 4);
  const QFont labelFont = interfaceFont(15, QFont::Bold);
  painter.setFont(labelFont);
  painter.setPen(Qt::white);
  painter.drawText(label, (arabic ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   planElided(labelFont, block.label, label.width()));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 14));
  painter.drawRoundedRect(chip, 8, 8);
  painter.setFont(chipFont);
  painter.setPen(kPlanSubdued);
  painter.drawText(chip, Qt::AlignCenter, block.chip);
  // Falls 31 units below the inner top, in the space between the 26 of the heading and the cells,
  // which begin at 40.
  const double dividerY = inner.top() + kPlanBlockHead + kPlanDivider / 2 - 2;
  painter.setPen(QPen(QColor(255, 255, 255, 20), 1));
  painter.drawLine(QPointF(inner.left(), dividerY), QPointF(inner.right(), dividerY));
}

void WardBlueprintView::paintCell(QPainter& painter, const Cell& cell, bool arabic) const {
  const Bed& bed = cell.bed;
  const QColor colour = planStatusColor(bed.status);
  // An empty optional equals no id, so no cell is marked when nothing is selected or hovered.
  const bool selected = selectedId_ == bed.id;
  const bool hover = hoverId_ == bed.id;
  const bool dragged = dragging_ && pressedBed_ && pressedBed_->id == bed.id;
  painter.save();
  // The opacity also fades everything drawn later in this cell; the restore() at the end brings it
  // back for the next one.
  if (dragged) painter.setOpacity(0.35);
  const QRectF r = cell.rect;
  if (bed.status == BedOccupancyStatus::occupied || selected)
    planGlow(painter, r, 14, planAlpha(colour, 0.3), 10);
  const QColor fill =
      hover ? planAlpha(kPlanBlue, 0.25) : planAlpha(colour, selected ? 0.22 : 0.08);
  // A drop target's look wins over the selection's, so a selected bed still shows that it would
  // take the patient.
  const QColor border = hover ? kPlanHoverBorder : selected ? Qt::white : planAlpha(colour, 0.6);
  painter.setPen(QPen(border, hover || selected ? 2.5 : 1.5));
  painter.setBrush(fill);
  painter.drawRoundedRect(r, 14, 14);

  const QRectF inner = r.adjusted(12, 12, -12, -12);
  const Qt::Alignment start = (arabic ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  const QFont badgeFont = figuresFont(9, QFont::Bold);
  const QString status = bed.statusDisplay.toUpper();
  // The badge takes at most half of the inner width, 83 of 166 units, so a long status leaves room
  // for the bed number and is cut instead.
  const double badgeWidth =
      std::min(inner.width() / 2, QFontMetricsF(badgeFont).horizontalAdvance(status) + 12);
  const QRectF badge(arabic ? inner.left() : inner.right() - badgeWidth, inner.top(), badgeWidth,
                     18);
  const QRectF icon(arabic ? inner.right() - 18 : inner.left(), inner.top(), 18, 18);
  painter.drawPixmap(icon.toRect(), materialIconPixmap(u"bed", colour, 18, devicePixelRatioF()));
  const QFont numberFont = figuresFont(14, QFont::ExtraBold);
  // The 28 covers the icon's 18 and the gaps of 6 and 4 on either side of the number.
  const QRectF number(arabic ? badge.right() + 4 : icon.right() + 6, inner.top() - 1,
                      inner.width() - badgeWidth - 28, 20);
  painter.setFont(numberFont);
  painter.setPen(colour);
  painter.drawText(number, start, planElided(numberFont, bed.bedNumber, number.width()));
  painter.setPen(Qt::NoPen);
  painter.setBrush(planAlpha(colour, 0.15));
  painter.drawRoundedRect(badge, 5, 5);
  painter.setFont(badgeFont);
  painter.setPen(colour);
  painter.drawText(badge, Qt::AlignCenter, planElided(badgeFont, status, badgeWidth - 8));

  const QString patient = bed.activePatientName.value_or(QString()).trimmed();
  const QRectF line1(inner.left(), inner.top() + 28, inner.width(), 20);
  const QRectF line2(inner.left(), inner.top() + 50, inner.width(), 18);
  if (bed.status == BedOccupancyStatus::occupied && !patient.isEmpty()) {
    const QFont nameFont = interfaceFont(14, QFont::Bold);
    painter.setFont(nameFont);
    painter.setPen(Qt::white);
    painter.drawText(line1, start, planElided(nameFont, patient, line1.width()));
    const QRectF timer(arabic ? line2.right() - 14 : line2.left(), line2.top() + 2, 14, 14);
    painter.drawPixmap(timer.toRect(),
                       materialIconPixmap(u"timer", kPlanSubdued, 14, devicePixelRatioF()));
    // Gives up 18 units on the icon's side: 14 for the timer and 4 as a gap.
    const QRectF reasonRect = line2.adjusted(arabic ? 0 : 18, 0, arabic ? -18 : 0, 0);
    const QFont reasonFont = interfaceFont(11);
    painter.setFont(reasonFont);
    painter.setPen(kPlanSubdued);
    const QString reason = bed.admissionReason.value_or(QString()).trimmed();
    painter.drawText(
        reasonRect, start,
        planElided(reasonFont, reason.isEmpty() ? kPlanInpatientStay.pick(arabic) : reason,
                   reasonRect.width()));
  } else {
    const bool cleaning = bed.status == BedOccupancyStatus::cleaning;
    const QFont stateFont = interfaceFont(13, QFont::DemiBold);
    painter.setFont(stateFont);
    painter.setPen(cleaning ? kPlanAmber : kPlanLightGreen);
    painter.drawText(
        line1, start,
        planElided(stateFont, (cleaning ? kPlanSanitization : kPlanVacant).pick(arabic),
                   line1.width()));
  }
  painter.restore();
}

void WardBlueprintView::paintDragImage(QPainter& painter, bool arabic) const {
  // A cell whose corner is at (100, 100) and is grabbed at (130, 120) gives an offset of (30, 20);
  // with the pointer at (300, 300) the card's corner is at (270, 280).
  const QRectF card(lastPoint_ - grabOffset_, QSizeF(kPlanDragWidth, kPlanDragHeight));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 120));
  painter.drawRoundedRect(card.translated(0, 6), 12, 12);
  painter.setPen(QPen(kPlanBlue, 2));
  painter.setBrush(kPlanDialog);
  painter.drawRoundedRect(card, 12, 12);
  const QFont font = interfaceFont(13, QFont::Bold);
  painter.setFont(font);
  painter.setPen(Qt::white);
  const QRectF text = card.adjusted(12, 0, -12, 0);
  painter.drawText(text, (arabic ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   planElided(font, dragText(), text.width()));
}

}  // namespace hc
