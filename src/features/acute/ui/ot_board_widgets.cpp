/*
 * Paints and assembles the pieces of the theatre board: room tiles laid out in a grid, surgery
 * cards with three milestone chips, and the question asked before a case is closed. The widgets
 * call no server. A card turns the OtActiveCase it is given into chip states while it is being
 * built, and afterwards reports taps only through its signals, leaving the recording to whoever
 * listens. Tiles likewise draw from the OtRoom they hold. To show changed data, the grid gets a
 * fresh setRooms call and a case gets a new card. The confirmation hands its answer to the
 * CentredDialog around it, which runs the caller's callback on acceptance.
 */
#include "features/acute/ui/ot_board_widgets.h"

#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/widgets/ui/centred_dialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// These colours are shared between pieces: blue marks sterile rooms and also the card's icon and
// report button, red marks rooms in use, chip 3 and the closure question, and green marks free
// rooms and recorded chips. Changing one changes all its uses.
const QColor kOtBlue(0x00, 0x88, 0xFE);
const QColor kOtAmber(0xFF, 0xD7, 0x40);
const QColor kOtRed(0xFF, 0x52, 0x52);
const QColor kOtGreen(0x16, 0xC6, 0x0C);
const QColor kOtSky(0x38, 0xBD, 0xF8);
// heightForWidth and placeTiles both compute from these three values, so the height asked of the
// layout matches the space the tiles take.
constexpr int kOtTileGap = 12;
constexpr int kOtTilesPerRow = 3;
constexpr double kOtTileAspect = 2.2;

// The order must follow the keys array in OtActiveCaseCard, since both are read with the same
// index.
const Bilingual kOtChipLabels[] = {{u"1. بدء التخدير"_s, u"1. Anesthesia"_s},
                                   {u"2. الشق الجراحي"_s, u"2. Incision"_s},
                                   {u"3. إغلاق الجرح"_s, u"3. Closure"_s}};

QColor otAlpha(QColor colour, double alpha) {
  colour.setAlphaF(static_cast<float>(alpha));
  return colour;
}

// Keeps an English-shaped line left to right inside a right-to-left page.
QString otLeftToRight(const QString& text) {
  // U+2066 opens a left-to-right isolate and U+2069 closes it. The pair has to stay balanced, or
  // the direction would carry on to the end of the paragraph.
  return QChar(0x2066) + text + QChar(0x2069);
}

}  // namespace

QString otRoomStatusLabel(const QString& status, QStringView languageCode) {
  static constexpr KeyLabel kRoomStatuses[] = {{u"in_use", u"قيد الاستخدام", u"IN USE"},
                                               {u"occupied", u"مشغولة", u"OCCUPIED"},
                                               {u"sterile", u"معقمة وجاهزة", u"STERILE"},
                                               {u"cleaning", u"قيد التنظيف", u"CLEANING"},
                                               {u"available", u"متاحة", u"AVAILABLE"}};
  const QString label = keyLabel(kRoomStatuses, status, languageCode);
  // The table's English labels are already in capitals, so upper-casing matters only for other
  // text that keyLabel may return.
  return isArabicCode(languageCode) ? label : label.toUpper();
}

QString OtRoomTile::statusText() const {
  return otRoomStatusLabel(room_.status, currentLanguageCode());
}

// Parses the text as an ISO instant and converts it to the zone before formatting:
// "2024-05-01T09:05:00Z" in a zone three hours ahead of UTC gives "12:05". Text without an offset
// is read by Qt as local time. Whatever cannot be read becomes the same "--:--" an unrecorded chip
// shows.
QString formatMilestoneTime(const Json& value, const QTimeZone& zone) {
  if (!value.is_string()) return u"--:--"_s;
  const QString text = textFormQ(value).trimmed();
  if (text.isEmpty()) return u"--:--"_s;
  const QDateTime instant = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!instant.isValid()) return u"--:--"_s;
  return instant.toTimeZone(zone).toString(u"HH:mm"_s);
}

// The switch has no default, so a compiler can warn when a new state is added. Free leaves the
// switch and takes the green below it.
QColor otRoomColor(OtRoomState state) {
  switch (state) {
    case OtRoomState::sterile: return kOtBlue;
    case OtRoomState::cleaning: return kOtAmber;
    case OtRoomState::inUse: return kOtRed;
    case OtRoomState::free: break;
  }
  return kOtGreen;
}

// --- room tile ---------------------------------------------------------------

OtRoomTile::OtRoomTile(OtRoom room, QWidget* parent) : QWidget(parent), room_(std::move(room)) {
  setObjectName(u"otRoomTile"_s);
  // The painted name is cut with an ellipsis when the tile is narrow; the tooltip still gives it
  // in full.
  setToolTip(room_.name);
}

// Draws from back to front: glow, card, icon circle, then the two text lines. All positions derive
// from the current size and layout direction, so a resize or a switch to right-to-left needs only
// a repaint.
void OtRoomTile::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = color();
  const bool inUse = room_.state == OtRoomState::inUse;
  // The 3 pixel inset leaves room around the card for its border and the glow.
  const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
  if (inUse) {
    // The glow: widening, fading rings around the card.
    for (int ring = 3; ring >= 1; --ring) {
      // The widest ring comes first and is the faintest: ring 3 is 6 pixels wide at opacity 0.12,
      // ring 2 is 4 at 0.24, ring 1 is 2 at 0.36. The overlaps therefore grow stronger towards the
      // card.
      painter.setPen(QPen(otAlpha(colour, 0.12 * (4 - ring)), ring * 2.0));
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(box.adjusted(-ring + 1, -ring + 1, ring - 1, ring - 1), 12, 12);
    }
  }
  painter.setPen(QPen(otAlpha(colour, 0.5), inUse ? 1.6 : 1.0));
  painter.setBrush(otAlpha(colour, 0.08));
  painter.drawRoundedRect(box, 12, 12);

  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // The circle follows the card's height within 24 to 40 pixels. A tile 69 high has a box of 63,
  // which would give 43 and is capped at 40; the icon then takes three fifths, 24.
  const int circle = qBound(24, static_cast<int>(box.height()) - 20, 40);
  const int margin = 10;
  const QRectF circleRect(rtl ? box.right() - margin - circle : box.left() + margin,
                          box.center().y() - circle / 2.0, circle, circle);
  painter.setPen(Qt::NoPen);
  painter.setBrush(otAlpha(colour, 0.18));
  painter.drawEllipse(circleRect);
  const int iconSize = circle * 3 / 5;
  // The null source rectangle means the whole pixmap, which is scaled into the target; the device
  // pixel ratio is passed on so that the icon stays sharp on dense screens.
  painter.drawPixmap(QRectF(circleRect.center().x() - iconSize / 2.0,
                            circleRect.center().y() - iconSize / 2.0, iconSize, iconSize),
                     materialIconPixmap(u"door_front", colour, iconSize, devicePixelRatioF()),
                     QRectF());

  const double textLeft = rtl ? box.left() + margin : circleRect.right() + 8;
  const double textRight = rtl ? circleRect.left() - 8 : box.right() - margin;
  // The text gets what the circle leaves. On a very narrow tile that would be negative, so the
  // width stops at zero.
  const QRectF textBox(textLeft, box.top(), std::max(0.0, textRight - textLeft), box.height());
  const QFont nameFont = interfaceFont(13, QFont::Bold);
  const QFont statusFont = figuresFont(11, QFont::Bold);
  const QFontMetricsF nameMetrics(nameFont);
  const QFontMetricsF statusMetrics(statusFont);
  // The two lines are centred as one block with a gap of 2, so their real font heights decide
  // where each starts.
  const double total = nameMetrics.height() + 2 + statusMetrics.height();
  const double top = textBox.center().y() - total / 2.0;
  const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  painter.setFont(nameFont);
  painter.setPen(currentTheme().colors.onSurface);
  painter.drawText(QRectF(textBox.left(), top, textBox.width(), nameMetrics.height()), align,
                   nameMetrics.elidedText(room_.name, Qt::ElideRight, textBox.width()));
  painter.setFont(statusFont);
  // Amber is too light for small text on this pale fill, so cleaning is darkened by a factor of
  // 1.4; a factor of 100 leaves the other colours as they are.
  painter.setPen(colour.darker(room_.state == OtRoomState::cleaning ? 140 : 100));
  painter.drawText(QRectF(textBox.left(), top + nameMetrics.height() + 2, textBox.width(),
                          statusMetrics.height()),
                   align, statusMetrics.elidedText(statusText(), Qt::ElideRight, textBox.width()));
}

OtRoomGrid::OtRoomGrid(QWidget* parent) : QWidget(parent) {
  setObjectName(u"otRoomGrid"_s);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // The flag belongs with hasHeightForWidth(): together they let a parent layout ask for the
  // height that fits the width it gives.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void OtRoomGrid::setRooms(const std::vector<OtRoom>& rooms) {
  // The old tiles are deleted at once, so pointers taken earlier from tiles() are invalid after
  // this call, and it must not be made from within a tile's own event handler.
  qDeleteAll(tiles_);
  tiles_.clear();
  for (const OtRoom& room : rooms) {
    auto* tile = new OtRoomTile(room, this);
    // A child added to a parent that is already visible stays hidden until it is shown.
    tile->show();
    tiles_.push_back(tile);
  }
  placeTiles();
  // The number of rows may have changed, so the parent layout has to ask for the height again;
  // placing the tiles alone would not make it do so.
  updateGeometry();
}

int OtRoomGrid::heightForWidth(int width) const {
  if (tiles_.empty()) return 0;
  // Rounds up to whole rows: 7 rooms give (7 + 2) / 3 = 3. At width 480 a tile is 152 wide and 69
  // high, so the grid needs 3 * 69 + 2 * 12 = 231. An empty grid has returned already and takes no
  // height.
  const int rows = (static_cast<int>(tiles_.size()) + kOtTilesPerRow - 1) / kOtTilesPerRow;
  const double tileWidth = (width - kOtTileGap * (kOtTilesPerRow - 1)) / double(kOtTilesPerRow);
  const int tileHeight = static_cast<int>(std::lround(tileWidth / kOtTileAspect));
  return rows * tileHeight + (rows - 1) * kOtTileGap;
}

QSize OtRoomGrid::sizeHint() const {
  // A nominal width just for the hint; the real height comes from heightForWidth once the layout
  // knows the width.
  const int width = 480;
  return {width, heightForWidth(width)};
}

void OtRoomGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeTiles();
}

// Positions the tiles by hand, as the grid has no layout of its own. It therefore has to run after
// each change of size or of the tile list.
void OtRoomGrid::placeTiles() {
  const double tileWidth = (width() - kOtTileGap * (kOtTilesPerRow - 1)) / double(kOtTilesPerRow);
  const int tileHeight = static_cast<int>(std::lround(tileWidth / kOtTileAspect));
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    const int row = static_cast<int>(i) / kOtTilesPerRow;
    int column = static_cast<int>(i) % kOtTilesPerRow;
    // Mirrors the column, so that the first room stands at the right: column 0 becomes 2.
    if (rtl) column = kOtTilesPerRow - 1 - column;
    // The position is rounded from the fractional pitch, so errors do not add up across the row,
    // while the width is cut down to whole pixels. At width 500 a tile is 158.67 wide: the columns
    // start at 0, 171 and 341, and the last ends at 499.
    const int x = static_cast<int>(std::lround(column * (tileWidth + kOtTileGap)));
    tiles_[i]->setGeometry(x, row * (tileHeight + kOtTileGap), static_cast<int>(tileWidth),
                           tileHeight);
  }
}

// --- milestone chip ------------------------------------------------------------

OtMilestoneChip::OtMilestoneChip(int number, const QString& label, QWidget* parent)
    : QPushButton(parent), number_(number) {
  setObjectName(u"otMilestoneChip%1"_s.arg(number));
  setAutoDefault(false);
  setCursor(Qt::PointingHandCursor);
  // QPushButton works out its size hint from its own text and icon, not from a layout placed
  // inside it, so this minimum makes room for the two rows.
  setMinimumHeight(58);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 6, 10, 6);
  column->setSpacing(2);
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  icon_ = new QLabel(this);
  // The labels cover much of the button. Letting the mouse through keeps clicks, hover and the
  // cursor with the button itself.
  icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(icon_);
  label_ = new QLabel(label, this);
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  label_->setFont(interfaceFont(12, QFont::Bold));
  row->addWidget(label_, 1);
  column->addLayout(row);
  time_ = new QLabel(u"--:--"_s, this);
  time_->setObjectName(u"otMilestoneTime"_s);
  time_->setAttribute(Qt::WA_TransparentForMouseEvents);
  time_->setAlignment(Qt::AlignCenter);
  time_->setFont(figuresFont(13, QFont::Bold));
  column->addWidget(time_);
  restyle();
}

// Recorded wins over active, so a milestone with both flags shows as done. A recorded value that
// is no readable time still turns the chip green, with "--:--" as its time. Writing only blocks
// the tap and leaves the look unchanged.
void OtMilestoneChip::setMilestone(const Json& value, bool recorded, bool active, bool writing) {
  look_ = recorded ? OtChipLook::recorded : active ? OtChipLook::active : OtChipLook::inactive;
  time_->setText(recorded ? formatMilestoneTime(value) : u"--:--"_s);
  setEnabled(look_ == OtChipLook::active && !writing);
  restyle();
}

QColor OtMilestoneChip::color() const {
  switch (look_) {
    case OtChipLook::recorded: return kOtGreen;
    case OtChipLook::active: return number_ == 3 ? kOtRed : kOtSky;
    case OtChipLook::inactive: break;
  }
  return currentTheme().colors.subdued;
}

QString OtMilestoneChip::timeText() const {
  return time_->text();
}

QString OtMilestoneChip::iconName() const {
  if (look_ == OtChipLook::recorded) return u"check_circle"_s;
  return number_ == 3 ? u"stop"_s : u"play_arrow"_s;
}

void OtMilestoneChip::restyle() {
  // Every colour here derives from look_ and number_, so this has to run again after look_
  // changes. The constructor calls it too, which gives a new chip its inactive look before
  // setMilestone.
  const QColor colour = color();
  const bool dim = look_ == OtChipLook::inactive;
  // Hovering adds 0.08 to the fill, so an active chip goes from 0.08 to 0.16; the enabled
  // condition in the style sheet keeps the others still.
  const double fill = look_ == OtChipLook::recorded ? 0.10 : dim ? 0.04 : 0.08;
  setStyleSheet(
      u"QPushButton { background: %1; border: 1px solid %2; border-radius: 10px; }"
      u"QPushButton:hover:enabled { background: %3; }"_s.arg(
          styleSheetRgba(colour, fill), styleSheetRgba(colour, dim ? 0.25 : 0.6),
          styleSheetRgba(colour, fill + 0.08)));
  const QColor text = dim ? otAlpha(colour, 0.6) : colour;
  icon_->setPixmap(materialIconPixmap(iconName(), text, 18, devicePixelRatioF()));
  // A style sheet colour holds in every state (the chip is disabled once
  // recorded, which would otherwise grey its texts).
  const QString textStyle =
      u"color: %1; background: transparent;"_s.arg(styleSheetRgba(text, text.alphaF()));
  label_->setStyleSheet(textStyle);
  time_->setStyleSheet(textStyle);
}

// --- active case card --------------------------------------------------------

const Bilingual& OtActiveCaseCard::reportText() {
  static const Bilingual text{u"تقرير الجراحة"_s, u"Op Report"_s};
  return text;
}

// Builds the whole card once from the given case. `writing` is consulted only during construction
// and is not kept, so it may refer to the caller's locals.
OtActiveCaseCard::OtActiveCaseCard(OtActiveCase surgery, bool arabic,
                                   const std::function<bool(const QString&)>& writing,
                                   QWidget* parent)
    : QWidget(parent), surgery_(std::move(surgery)) {
  setObjectName(u"otCaseCard"_s);
  // A QWidget subclass does not paint a style sheet's background by itself; this attribute makes
  // it do so. The selector names the card, so its children do not inherit the border.
  setAttribute(Qt::WA_StyledBackground);
  const Theme& theme = currentTheme();
  setStyleSheet(u"#otCaseCard { background: %1; border: 1px solid %2; border-radius: 14px; }"_s.arg(
      theme.colors.surface.name(), theme.colors.faintOutline.name()));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(10);

  auto* top = new QHBoxLayout;
  top->setSpacing(10);
  auto* icon = new QLabel(this);
  icon->setPixmap(materialIconPixmap(u"medical_information", kOtBlue, 28, devicePixelRatioF()));
  top->addWidget(icon, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  static const Bilingual surgicalCase{u"حالة جراحية"_s, u"Surgical Case"_s};
  static const Bilingual anyPatient{u"مريض"_s, u"Patient"_s};
  auto* name = new QLabel(surgery_.surgeryName.value_or(surgicalCase.pick(arabic)), this);
  name->setObjectName(u"otCaseName"_s);
  name->setWordWrap(true);
  applyTextStyle(name, TextRole::titleMedium);
  titles->addWidget(name);
  const QString patient = surgery_.patientName.value_or(anyPatient.pick(arabic));
  const QString room = surgery_.roomName.value_or(u"OT"_s);
  // U+2068 takes the direction from the first strong character of the name. A Latin name inside
  // the Arabic line thus keeps its own order without pulling the labels and bullet around it out
  // of place.
  const auto isolate = [](const QString& text) { return QChar(0x2068) + text + QChar(0x2069); };
  auto* details =
      new QLabel(arabic ? u"المريض: "_s + isolate(patient) + u" • الغرفة: "_s + isolate(room)
                        : otLeftToRight(u"Patient: "_s + patient + u" • Room: "_s + room),
                 this);
  details->setObjectName(u"otCaseDetails"_s);
  details->setWordWrap(true);
  applyTextStyle(details, TextRole::bodyMedium, ColorRole::subdued);
  titles->addWidget(details);
  top->addLayout(titles, 1);
  report_ = new QPushButton(reportText().pick(arabic), this);
  report_->setObjectName(u"otCaseReport"_s);
  report_->setAutoDefault(false);
  report_->setCursor(Qt::PointingHandCursor);
  report_->setIcon(materialIcon(u"description", kOtBlue));
  report_->setStyleSheet(
      u"QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 8px;"
      u" padding: 6px 12px; font-weight: 600; }"_s.arg(
          kOtBlue.name(), styleSheetRgba(kOtBlue, 0.08), styleSheetRgba(kOtBlue, 0.4)));
  // The report is requested by surgeryCaseId, while the milestone chips below send surgery_.id.
  // The two identifiers are separate fields and must not be swapped.
  connect(report_, &QPushButton::clicked, this,
          [this] { Q_EMIT reportRequested(surgery_.surgeryCaseId, reportCaseName()); });
  top->addWidget(report_, 0, Qt::AlignTop);
  column->addLayout(top);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setStyleSheet(u"color: %1;"_s.arg(theme.colors.faintOutline.name()));
  column->addWidget(divider);

  const QString keys[] = {ot_milestone::anesthesiaStart, ot_milestone::incisionTime,
                          ot_milestone::closureTime};
  // Each step is opened by the one before it. With only the anaesthesia start recorded this is
  // {true, true, false}: chip 1 shows as recorded, chip 2 can be tapped and chip 3 waits.
  const bool active[] = {true, surgery_.isRecorded(ot_milestone::anesthesiaStart),
                         surgery_.isRecorded(ot_milestone::incisionTime)};
  auto* chips = new QHBoxLayout;
  chips->setSpacing(6);
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      auto* arrow = new QLabel(this);
      // The arrow has to point towards the next chip, which lies to the left in a right-to-left
      // row.
      arrow->setPixmap(materialIconPixmap(arabic ? u"arrow_back" : u"arrow_forward",
                                          theme.colors.subdued, 18, devicePixelRatioF()));
      chips->addWidget(arrow);
    }
    const QString key = keys[i];
    auto* chip = new OtMilestoneChip(i + 1, kOtChipLabels[i].pick(arabic), this);
    // An empty `writing` function counts as nothing being written; calling it unchecked would
    // throw.
    chip->setMilestone(surgery_.milestone(key), surgery_.isRecorded(key), active[i],
                       writing && writing(key));
    // The key is captured by value because the loop variable is gone when the chip is clicked.
    connect(chip, &QPushButton::clicked, this,
            [this, key] { Q_EMIT milestoneTapped(surgery_.id, key); });
    chips_[static_cast<std::size_t>(i)] = chip;
    chips->addWidget(chip, 1);
  }
  column->addLayout(chips);
}

// The fallback stays English in both languages, unlike the card's heading, which falls back to a
// translated text.
QString OtActiveCaseCard::reportCaseName() const {
  return surgery_.surgeryName.value_or(u"Surgery Case"_s);
}

// --- closure confirmation ------------------------------------------------------

const Bilingual& CaseClosureConfirmation::titleText() {
  static const Bilingual text{u"تأكيد إغلاق العملية الجراحية"_s,
                              u"Confirm Case Closure & OR Release"_s};
  return text;
}

const Bilingual& CaseClosureConfirmation::bodyText() {
  static const Bilingual text{
      u"تسجيل وقت الإغلاق سيقوم باحتساب ساعات واستخدام غرفة العمليات وتوجيهها لجدول التعقيم "
      u"وتحرير الغرفة. هل ترغب بالاستمرار؟"_s,
      u"Logging closure time will compute pro-rated OR duration charges, release the theater "
      u"room, and dispatch housekeeping."_s};
  return text;
}

const Bilingual& CaseClosureConfirmation::cancelText() {
  static const Bilingual text{u"إلغاء"_s, u"Cancel"_s};
  return text;
}

const Bilingual& CaseClosureConfirmation::confirmText() {
  static const Bilingual text{u"إغلاق الحالة وتحرير الغرفة"_s, u"CLOSE CASE & RELEASE OR"_s};
  return text;
}

CaseClosureConfirmation::CaseClosureConfirmation(bool arabic, QWidget* parent) : QWidget(parent) {
  setObjectName(u"otClosureConfirmation"_s);
  // Only the rounded shape drawn in paintEvent is filled, so the corners outside it stay
  // see-through.
  setAttribute(Qt::WA_TranslucentBackground);
  setMaximumWidth(460);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 22, 24, 18);
  column->setSpacing(14);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(10);
  auto* icon = new QLabel(this);
  icon->setPixmap(materialIconPixmap(u"warning", kOtRed, 26, devicePixelRatioF()));
  titleRow->addWidget(icon);
  auto* title = new QLabel(titleText().pick(arabic), this);
  title->setObjectName(u"otClosureTitle"_s);
  title->setWordWrap(true);
  applyTextStyle(title, TextRole::titleLarge);
  setTextColor(title, kOtRed);
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);
  auto* body = new QLabel(bodyText().pick(arabic), this);
  body->setObjectName(u"otClosureBody"_s);
  body->setWordWrap(true);
  applyTextStyle(body, TextRole::bodyLarge);
  column->addWidget(body);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addStretch(1);
  cancel_ = new QPushButton(cancelText().pick(arabic), this);
  cancel_->setObjectName(u"otClosureCancel"_s);
  cancel_->setAutoDefault(false);
  cancel_->setCursor(Qt::PointingHandCursor);
  styleAsOutlinedButton(cancel_);
  // The content does not know its dialog; it finds the one around it through `this`, so it has to
  // be shown inside a CentredDialog for either button to work.
  connect(cancel_, &QPushButton::clicked, this, [this] { CentredDialog::dismissOf(this); });
  buttons->addWidget(cancel_);
  confirm_ = new QPushButton(confirmText().pick(arabic), this);
  confirm_->setObjectName(u"otClosureConfirm"_s);
  // With auto-default off, a surrounding QDialog does not choose this button for the Enter key, so
  // closing a case takes a deliberate press.
  confirm_->setAutoDefault(false);
  confirm_->setCursor(Qt::PointingHandCursor);
  confirm_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
      u" padding: 9px 16px; font-weight: 700; }"
      u"QPushButton:hover { background: %2; }"_s.arg(kOtRed.name(), kOtRed.darker(112).name()));
  connect(confirm_, &QPushButton::clicked, this, [this] { CentredDialog::closeWith(this, true); });
  buttons->addWidget(confirm_);
  column->addLayout(buttons);
}

void CaseClosureConfirmation::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kOtRed, 2));
  painter.setBrush(currentTheme().colors.surface);
  // Half of the 2 pixel pen falls outside the rectangle, so an inset of 1 keeps the border whole.
  painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
}

CentredDialog* confirmCaseClosureDialog(QWidget* context, bool arabic,
                                        std::function<void()> onConfirm) {
  CentredDialog* dialog = CentredDialog::open(context, new CaseClosureConfirmation(arabic));
  // If no dialog could be opened, the callback is dropped without being run, and the caller sees
  // this from the null result.
  if (!dialog) return nullptr;
  // The dialog is also the connection's context, so the callback lives no longer than the dialog.
  // It runs after this function has returned, so whatever it captures must still be valid then.
  QObject::connect(dialog, &CentredDialog::accepted, dialog,
                   [onConfirm = std::move(onConfirm)](const QVariant&) {
                     if (onConfirm) onConfirm();
                   });
  return dialog;
}

}  // namespace hc
