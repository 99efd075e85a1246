/*
 * Builds the widgets the sign-in screens are assembled from, styled from the current theme and
 * edition. FormField pairs an edit with a caller-supplied check that validate() runs on demand.
 * BusyButton paints itself and drives its ring with a timer that lives just as long as the busy
 * state. BrandPanel recomputes padding and title size whenever its height changes, and FlowLayout
 * uses one routine both to measure and to place its items. Texts are set from outside, so a screen
 * can replace them when the language changes.
 */
#include "shell/auth/ui/sign_in_widgets.h"

#include "core/edition_profile.h"
#include "core/i18n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "core/ui/window_caption.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace sign_in_ui {

QString appText(const AppText& text) {
  return appLocalizations().text(text);
}

QLabel* styledLabel(QWidget* parent, TextRole role, ColorRole colour) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  applyTextStyle(label, role, colour);
  return label;
}

// Starts from the theme's body font so the family stays the theme's, then replaces size and
// weight. A pixel size overrides any point size the font carried.
QFont pixelFont(int pixels, bool bold) {
  QFont f = currentTheme().text.bodyMedium.font();
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

}  // namespace sign_in_ui

// --- FormField -----------------------------------------------------------------

FormField::FormField(const QString& name, const QString& icon, QWidget* parent)
    : QWidget(parent),
      label_(new QLabel(this)),
      edit_(new QLineEdit(this)),
      helper_(new QLabel(this)),
      error_(new QLabel(this)) {
  setObjectName(name);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  label_->setObjectName(name + u"Label"_s);
  applyTextStyle(label_, TextRole::labelLarge, ColorRole::subdued);
  edit_->setObjectName(name + u"Field"_s);
  edit_->setMinimumHeight(48);
  if (!icon.isEmpty()) {
    edit_->addAction(materialIcon(icon, currentTheme().colors.subdued), QLineEdit::LeadingPosition);
  }
  // As the label's buddy, the edit receives the focus when a mnemonic in the label text is
  // pressed.
  label_->setBuddy(edit_);
  helper_->setObjectName(name + u"Helper"_s);
  helper_->setWordWrap(true);
  // Helper and error start hidden, and hidden widgets take no room in the column, so the field is
  // just label and edit until one of them has text.
  helper_->hide();
  error_->setObjectName(name + u"Error"_s);
  error_->setWordWrap(true);
  applyTextStyle(error_, TextRole::bodySmall, ColorRole::error);
  error_->hide();
  column->addWidget(label_);
  column->addWidget(edit_);
  column->addWidget(helper_);
  column->addWidget(error_);
}

void FormField::setLabel(const QString& text) {
  label_->setText(text);
  edit_->setAccessibleName(text);
}

void FormField::setHelper(const QString& text, bool primaryColour) {
  helper_->setText(text);
  applyTextStyle(helper_, TextRole::bodySmall,
                 primaryColour ? ColorRole::primary : ColorRole::subdued);
  helper_->setVisible(!text.isEmpty());
}

// A field without a check yields an empty message and passes. The error line is rewritten on each
// call, so a text corrected since the last call also hides its old message here.
bool FormField::validate() {
  const QString message = check_ ? check_(edit_->text()) : QString();
  error_->setText(message);
  error_->setVisible(!message.isEmpty());
  return message.isEmpty();
}

// Hides the message without running the check, for a field that no longer applies. The typed text
// stays.
void FormField::clearError() {
  error_->clear();
  error_->hide();
}

// --- BusyButton ----------------------------------------------------------------

BusyButton::BusyButton(const QString& objectName, int height, QWidget* parent)
    : QPushButton(parent), fill_(currentTheme().colors.primary) {
  setObjectName(objectName);
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setDefault(false);
}

// While busy the new text is only remembered in label_, since the visible text must stay empty
// under the ring; setBusy(false) then shows it. The accessible name is set either way, so the
// button keeps a name while its text is blank.
void BusyButton::setLabel(const QString& text) {
  label_ = text;
  if (!busy_) setText(text);
  setAccessibleName(text);
}

void BusyButton::setFillColor(const QColor& color) {
  fill_ = color;
  update();
}

void BusyButton::setBusy(bool busy) {
  // Repeated calls with the same value stop here, so callers may pass the state on every change
  // without restarting the ring.
  if (busy == busy_) return;
  busy_ = busy;
  setEnabled(!busy);
  setText(busy ? QString() : label_);
  // A tick comes about every 16 ms and adds 8 degrees, so a full turn takes 360 / 8 = 45 ticks,
  // roughly 0.7 seconds.
  if (busy && timerId_ == 0) timerId_ = startTimer(16);
  if (!busy && timerId_ != 0) {
    killTimer(timerId_);
    timerId_ = 0;
  }
  update();
}

void BusyButton::timerEvent(QTimerEvent* event) {
  // Other timers on this object belong to the base button, which uses its own for things such as
  // auto-repeat, so they are passed on.
  if (event->timerId() != timerId_) return QPushButton::timerEvent(event);
  angle_ = (angle_ + 8) % 360;
  update();
}

void BusyButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = fill_;
  // Busy also means disabled, so the two cases are told apart here: 0.75 opacity while working,
  // 0.45 when merely disabled.
  if (!isEnabled()) fill.setAlphaF(busy_ ? 0.75 : 0.45);
  p.setPen(hasFocus() ? QPen(currentTheme().colors.onSurface, 2) : Qt::NoPen);
  p.setBrush(fill);
  // The one-pixel inset keeps the two-pixel focus outline inside the widget, where it would
  // otherwise be clipped.
  p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
  if (busy_) {
    const QRectF ring(width() / 2.0 - 10, height() / 2.0 - 10, 20, 20);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The negated start makes
    // the ring turn clockwise, and the 270-degree span leaves a quarter open so that the motion
    // can be seen.
    p.drawArc(ring, -angle_ * 16, 270 * 16);
    return;
  }
  QFont f = currentTheme().components.buttonText.font();
  f.setPixelSize(15);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(rect(), Qt::AlignCenter, text());
}

// --- BrandPanel ----------------------------------------------------------------

BrandPanel::BrandPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(u"brandPanel"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The content scrolls over the gradient when even the narrow padding
  // leaves it too little room: nothing is ever squeezed or cut.
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(u"brandPanelScroll"_s);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Scroll area, viewport and content must all be transparent, or they would cover the gradient
  // drawn by paintEvent().
  scroll_->setStyleSheet(
      u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
  auto* content = new QWidget(scroll_);
  content->setObjectName(u"brandPanelContent"_s);
  column_ = new QVBoxLayout(content);
  scroll_->setWidget(content);
  outer->addWidget(scroll_);
  fitToHeight();
}

void BrandPanel::setTitle(QLabel* title, int pixels) {
  title_ = title;
  titlePixels_ = pixels;
  fitToHeight();
}

// Runs from the constructor, on resize and when a title is set, hence the null check on title_. A
// height of exactly kRoomyHeight still counts as roomy. With a 38-pixel title, a compact panel
// uses 38 * 2 / 3 = 25 pixels by integer division.
void BrandPanel::fitToHeight() {
  compact_ = height() < kRoomyHeight;
  const int padding = compact_ ? 32 : 60;
  column_->setContentsMargins(padding, padding, padding, padding);
  column_->setSpacing(compact_ ? 10 : 18);
  if (title_)
    title_->setFont(sign_in_ui::pixelFont(compact_ ? titlePixels_ * 2 / 3 : titlePixels_, true));
}

void BrandPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitToHeight();
}

// The returned label is still empty; the caller keeps the pointer and fills it in the current
// language. Tile and text are children of the scrolled content, so they move with it.
QLabel* BrandPanel::addFeatureLine(const QString& icon, int textPixelSize) {
  const EditionProfile& edition = EditionProfile::current();
  const QColor secondary = QColor::fromRgb(edition.secondaryColor);
  auto* row = new QHBoxLayout();
  row->setSpacing(14);
  QWidget* content = scroll_->widget();
  auto* tile = new QLabel(content);
  tile->setFixedSize(44, 44);
  tile->setAlignment(Qt::AlignCenter);
  tile->setPixmap(materialIconPixmap(icon, secondary, 22, devicePixelRatioF()));
  QColor tint = secondary;
  tint.setAlphaF(0.15);
  // HexArgb is needed because the plain colour name leaves out the alpha, which would make the
  // tile opaque.
  tile->setStyleSheet(u"background: %1; border-radius: 12px;"_s.arg(tint.name(QColor::HexArgb)));
  auto* text = new QLabel(content);
  text->setWordWrap(true);
  QFont f = currentTheme().text.bodyMedium.font();
  f.setPixelSize(textPixelSize);
  text->setFont(f);
  setTextColor(text, Qt::white);
  row->addWidget(tile, 0, Qt::AlignTop);
  row->addWidget(text, 1);
  column_->addLayout(row);
  return text;
}

void BrandPanel::paintEvent(QPaintEvent*) {
  const EditionProfile& edition = EditionProfile::current();
  QPainter p(this);
  // Gradients are not mirrored by Qt, so for right to left the start point moves to the top right
  // corner and the end to the bottom left.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  QLinearGradient gradient(rtl ? QPointF(width(), 0) : QPointF(0, 0),
                           rtl ? QPointF(0, height()) : QPointF(width(), height()));
  gradient.setColorAt(0, QColor::fromRgb(edition.darkColor));
  gradient.setColorAt(1, QColor::fromRgb(edition.primaryColor));
  p.fillRect(rect(), gradient);
}

// --- FlowLayout ----------------------------------------------------------------

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  // The layout owns its items, not the widgets inside them; those belong to their parent widget.
  for (QLayoutItem* item : items_) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
  items_.push_back(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const {
  // Qt walks a layout by index until it gets null, so an index past the end must answer null.
  return index >= 0 && index < count() ? items_[static_cast<size_t>(index)] : nullptr;
}

// Ownership of the item passes to the caller, and later items move down by one index.
QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[static_cast<size_t>(index)];
  items_.erase(items_.begin() + index);
  return item;
}

// A dry run of arrange() at this width: it moves nothing and gives the height the rows would need.
int FlowLayout::heightForWidth(int width) const {
  return arrange(QRect(0, 0, width, 0), false);
}

// The largest single item in each direction, so that the layout may shrink until one item stands
// in a row.
QSize FlowLayout::minimumSize() const {
  QSize size;
  for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  return size;
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

// Walks the items left to right in logical coordinates and mirrors only when placing. With
// 105-pixel items and a gap of 10, a third item starts at 230 and ends at 335: a width of 335
// holds three, 334 wraps the third. Returns the height used, without a gap after the last row, and
// 0 for no items.
int FlowLayout::arrange(const QRect& rect, bool apply) const {
  const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
  int x = rect.x();
  int y = rect.y();
  int rowHeight = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    // The first item of a row never wraps, so an item wider than the whole layout gets a row of
    // its own instead of leaving an empty one above it.
    if (x > rect.x() && x + hint.width() > rect.right() + 1) {
      x = rect.x();
      y += rowHeight + gap_;
      rowHeight = 0;
    }
    if (apply) {
      // QRect::right() is one less than the true edge, hence the + 1. In a width of 335 from 0, a
      // 105-pixel first item lands at 335 - 0 - 105 = 230.
      const int left = rtl ? rect.right() + 1 - (x - rect.x()) - hint.width() : x;
      item->setGeometry(QRect(QPoint(left, y), hint));
    }
    x += hint.width() + gap_;
    rowHeight = std::max(rowHeight, hint.height());
  }
  return y + rowHeight - rect.y();
}

// --- LinkLabel -----------------------------------------------------------------

LinkLabel::LinkLabel(const QString& objectName, QWidget* parent) : QPushButton(parent) {
  setObjectName(objectName);
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void LinkLabel::setColor(const QColor& color, bool bold) {
  setStyleSheet(
      u"QPushButton { color: %1; border: none; background: transparent; padding: 4px; "
      u"font-weight: %2; min-width: 0; min-height: 0; }"
      u"QPushButton:focus { text-decoration: underline; }"_s.arg(color.name(),
                                                                 bold ? u"700"_s : u"400"_s));
}

QWidget* captionStrip(QWidget* parent) {
  return new WindowCaptionStrip(WindowCaptionStrip::Style::transparent, parent);
}

}  // namespace hc
