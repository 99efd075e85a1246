/*
 * Covers a window with a dimmed overlay and slides a panel with scrollable content up from its
 * bottom edge. open() builds the sheet and starts `slide_`, whose values go into `progress_`;
 * layoutPanel() turns that and targetHeight() into the panel's geometry, and paintEvent() dims the
 * page to match. accept() and dismiss() each emit their own signal and meet in finish(), which
 * hands the focus back, runs the slide backwards and deletes the sheet. `closing_` lets only the
 * first of these calls through.
 */
#include "shell/widgets/ui/bottom_sheet.h"

#include "core/theme/app_theme.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/wheel_guard.h"

#include <QApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// One value for all sheets, returned by reference so that setAnimationDuration() can write to it.
int& animationDuration() {
  static int duration = 250;
  return duration;
}

// The page behind a sheet is dimmed with black at 54 %.
constexpr double kBarrierOpacity = 0.54;
// A sheet that is not scroll-controlled takes at most 9/16 of the height.
constexpr double kDefaultMaxHeightFactor = 9.0 / 16.0;

}  // namespace

void BottomSheet::setAnimationDuration(int milliseconds) {
  animationDuration() = std::max(0, milliseconds);
}

BottomSheet* BottomSheet::open(QWidget* context, QWidget* content, const SheetOptions& options) {
  installWheelGuard();
  QWidget* window = context ? context->window() : nullptr;
  if (!window || !content) {
    // Ownership passes even when no sheet opens, so after a null result the caller must not use
    // `content` again.
    delete content;
    return nullptr;
  }
  auto* sheet = new BottomSheet(window, content, options);
  // Noted before focusFirstField() moves the focus into the sheet.
  sheet->previousFocus_ = window->focusWidget();
  sheet->setGeometry(window->rect());
  sheet->show();
  sheet->raise();
  // Raised after the sheet, so that messages stay visible above the dimmed page.
  if (MessageBar* bar = MessageBar::existing(window)) bar->raise();
  if (animationDuration() == 0) {
    sheet->progress_ = 1.0;
    sheet->layoutPanel();
  } else {
    // Places the panel below the window at progress 0 before the first animation step.
    sheet->layoutPanel();
    sheet->slide_.setStartValue(0.0);
    sheet->slide_.setEndValue(1.0);
    sheet->slide_.setDuration(animationDuration());
    sheet->slide_.start();
  }
  sheet->focusFirstField();
  return sheet;
}

BottomSheet::BottomSheet(QWidget* window, QWidget* content, const SheetOptions& options)
    : QWidget(window), options_(options), content_(content) {
  setObjectName(u"bottomSheet"_s);
  setFocusPolicy(Qt::StrongFocus);
  panel_ = new QWidget(this);
  panel_->setObjectName(u"bottomSheetPanel"_s);
  auto* column = new QVBoxLayout(panel_);
  column->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(panel_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
  scroll_->setWidget(content_);
  // Must come after setWidget(), which turns the background fill on.
  content_->setAutoFillBackground(false);
  column->addWidget(scroll_);

  slide_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    progress_ = value.toDouble();
    layoutPanel();
  });
  window->installEventFilter(this);
  content_->installEventFilter(this);
}

BottomSheet* BottomSheet::of(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* sheet = qobject_cast<BottomSheet*>(w)) return sheet;
  }
  return nullptr;
}

void BottomSheet::closeWith(QWidget* widget, const QVariant& result) {
  if (BottomSheet* sheet = of(widget)) sheet->accept(result);
}

void BottomSheet::dismissOf(QWidget* widget) {
  if (BottomSheet* sheet = of(widget)) sheet->dismiss();
}

void BottomSheet::accept(const QVariant& result) {
  if (closing_) return;
  // Set before the signal, so a slot that calls accept() or dismiss() again has no effect. The
  // guarded pointer covers a slot that deletes the sheet.
  closing_ = true;
  QPointer<BottomSheet> self(this);
  Q_EMIT accepted(result);
  if (self) finish();
}

void BottomSheet::dismiss() {
  if (closing_) return;
  closing_ = true;
  QPointer<BottomSheet> self(this);
  Q_EMIT dismissed();
  if (self) finish();
}

void BottomSheet::finish() {
  QPointer<BottomSheet> self(this);
  Q_EMIT closed();
  if (!self) return;
  // The page takes input again while the sheet slides away.
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  const bool focusInside = isAncestorOf(QApplication::focusWidget()) || hasFocus();
  if (previousFocus_ && previousFocus_->isVisible() && previousFocus_->isEnabled()) {
    previousFocus_->setFocus(Qt::OtherFocusReason);
  } else if (focusInside) {
    // With nothing to return to, the focus is still taken away, so that keys don't reach a sheet
    // that is leaving.
    clearFocus();
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
      focused->clearFocus();
    }
  }
  if (animationDuration() == 0 || progress_ <= 0.0) {
    hide();
    deleteLater();
    return;
  }
  slide_.stop();
  slide_.setStartValue(progress_);
  slide_.setEndValue(0.0);
  // Closing takes 80 % of the opening time, scaled by how far the sheet has risen: at 250 ms that
  // is 200 ms from the top and 100 ms from halfway.
  slide_.setDuration(static_cast<int>(std::lround(animationDuration() * 0.8 * progress_)));
  // Connected only here, because the end of the opening slide must not delete the sheet.
  connect(&slide_, &QVariantAnimation::finished, this, [this] {
    hide();
    deleteLater();
  });
  slide_.start();
}

int BottomSheet::targetHeight() const {
  const QWidget* window = parentWidget();
  if (!window) return 0;
  const int available = window->height();
  if (options_.heightFactor) {
    return std::clamp(static_cast<int>(std::lround(available * *options_.heightFactor)), 0,
                      available);
  }
  // Measured at the panel's real width, since wrapped text gets higher as it narrows.
  const int width = std::min(window->width(), options_.maxWidth);
  const int hinted = content_->hasHeightForWidth() ? content_->heightForWidth(width)
                                                   : content_->sizeHint().height();
  const int preferred =
      std::max({hinted, content_->minimumSizeHint().height(), content_->minimumHeight()});
  // In a window 800 high, content that prefers 600 gets all of it when scroll-controlled,
  // otherwise 450 and a scroll bar.
  const int limit = options_.scrollControlled
                        ? available
                        : static_cast<int>(std::lround(available * kDefaultMaxHeightFactor));
  return std::clamp(preferred, 0, limit);
}

void BottomSheet::layoutPanel() {
  const QWidget* window = parentWidget();
  if (!window) return;
  const int width = std::min(window->width(), options_.maxWidth);
  const int height = targetHeight();
  const int x = (window->width() - width) / 2;
  // The panel keeps its full height and only moves: 400 high in a window of 800, it starts at y =
  // 600 at half progress.
  const int y = window->height() - static_cast<int>(std::lround(height * progress_));
  panel_->setGeometry(x, y, width, height);
  update();
}

// No layout manages the sheet, so it follows the window's size itself. A LayoutRequest from the
// content means its preferred height may have changed.
bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    layoutPanel();
  } else if (watched == content_ && event->type() == QEvent::LayoutRequest) {
    layoutPanel();
  }
  return QWidget::eventFilter(watched, event);
}

void BottomSheet::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(
      rect(), QColor(0, 0, 0, static_cast<int>(std::lround(255 * kBarrierOpacity * progress_))));
  if (options_.transparent) return;
  const QRectF box = panel_->geometry();
  // Capped so that the corners still fit a very low panel: 10 px of height allow a radius of 5.
  const double r = std::min<double>(options_.topCornerRadius, box.height() / 2);
  QPainterPath path;
  path.moveTo(box.left(), box.bottom() + 1);
  path.lineTo(box.left(), box.top() + r);
  path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
  path.lineTo(box.right() + 1 - r, box.top());
  path.arcTo(QRectF(box.right() + 1 - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
  path.lineTo(box.right() + 1, box.bottom() + 1);
  path.closeSubpath();
  painter.fillPath(path, options_.color.value_or(currentTheme().colors.surface));
}

void BottomSheet::mousePressEvent(QMouseEvent* event) {
  // Accepted in every case, which keeps clicks from reaching the page even when the sheet can't be
  // dismissed.
  event->accept();
  if (closing_ || !options_.dismissible) return;
  if (!panel_->geometry().contains(event->position().toPoint())) dismiss();
}

void BottomSheet::keyPressEvent(QKeyEvent* event) {
  // Keys stop here as well, so the page's handlers never see them through the parent chain.
  event->accept();
  if (event->key() == Qt::Key_Escape && options_.dismissible) dismiss();
}

QList<QWidget*> BottomSheet::focusableFields() const {
  QList<QWidget*> fields;
  // The focus chain is a ring through the whole window, so the walk ends when it is back at the
  // sheet.
  for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
    // A widget with a focus proxy only passes the focus on; listing it too would make Tab stop
    // twice at one place.
    if (!panel_->isAncestorOf(w) || w->focusProxy()) continue;
    if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) continue;
    if (!w->isEnabled() || !w->isVisibleTo(panel_)) continue;
    fields.append(w);
  }
  return fields;
}

void BottomSheet::focusFirstField() {
  const QList<QWidget*> fields = focusableFields();
  if (fields.isEmpty()) {
    setFocus(Qt::OtherFocusReason);
  } else {
    fields.front()->setFocus(Qt::TabFocusReason);
  }
}

// Returns true even with no fields, as false would let Qt look for the next widget outside the
// sheet.
bool BottomSheet::focusNextPrevChild(bool next) {
  const QList<QWidget*> fields = focusableFields();
  if (fields.isEmpty()) return true;
  QWidget* focused = QApplication::focusWidget();
  qsizetype index = -1;
  for (qsizetype i = 0; i < fields.size(); ++i) {
    // The focus may sit on a widget nested in a field, which then counts as that field.
    if (fields[i] == focused || fields[i]->isAncestorOf(focused)) index = i;
  }
  const qsizetype count = fields.size();
  // Adding count - 1 steps back without going negative: with 3 fields, back from 0 is (0 + 2) % 3
  // = 2. If no field has the focus, Tab starts at the first and Shift+Tab at the last.
  const qsizetype target =
      index < 0 ? (next ? 0 : count - 1) : (index + (next ? 1 : count - 1)) % count;
  fields[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

}  // namespace hc
