/*
 * Floats a round button at the bottom end corner of its parent and opens a panel of action tiles
 * above it. setLocation(), session changes, theme changes and language changes lead to rebuild(),
 * which replaces the tiles and then calls place(). A tap on the button or a tile flips expanded_
 * and starts two animations: controller_ feeds linear time to onProgress(), which sets panel
 * growth and plus rotation, while morphAnimation_ drives the button's colour and corner radius.
 * The button reads turn_ and morph_ through pointers, so a change to either must be followed by
 * update(). Geometry is set by hand in place(), from a sizeHint() that depends on progress_.
 */
#include "shell/quick_actions/ui/quick_action_hub.h"

#include "core/edition_profile.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "shell/navigation/router.h"
#include "shell/navigation/shell_session.h"
#include "shell/quick_actions/hub_rules.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/ui/floating_corner.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

constexpr int kButtonSize = floating_corner::kHubButtonSize;
// Space between the panel and the button; sizeHint() adds it and place() subtracts it, so both
// must use the same value.
constexpr int kGap = 14;
constexpr int kEdge = floating_corner::kHubEdge;
// Corner radii at morph 0 and morph 1; values between and slightly beyond are computed linearly
// from these two.
constexpr double kCollapsedRadius = 24;
constexpr double kExpandedRadius = 18;
// Largest part of the window's height the panel may take; taller tile lists scroll.
constexpr double kMaxPanelShare = 0.55;

// One duration in milliseconds shared by all hubs, returned by reference so that
// setAnimationDuration() can write it. 0 makes the hub jump to its end state without animating.
int& animationDuration() {
  static int duration = 320;
  return duration;
}

// Builds a curve from two control points. The start (0, 0) is implied, and the segment has to end
// at (1, 1) for QEasingCurve to accept it as a complete spline.
QEasingCurve cubic(double x1, double y1, double x2, double y2) {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
  return curve;
}

const QEasingCurve& easeOutCubic() {
  static const QEasingCurve c = cubic(0.215, 0.61, 0.355, 1.0);
  return c;
}
const QEasingCurve& easeInCubic() {
  static const QEasingCurve c = cubic(0.55, 0.055, 0.675, 0.19);
  return c;
}
const QEasingCurve& easeInOutCubic() {
  static const QEasingCurve c = cubic(0.645, 0.045, 0.355, 1.0);
  return c;
}

bool darkTheme() {
  return currentTheme().isDark();
}

// The button's rounded square inside `box` at the morph `morph`.
QPainterPath hubButtonShape(const QRectF& box, double morph) {
  // The morph is not clamped here: at 1.1 the radius is 24 - 6 * 1.1 = 17.4, which lets the
  // overshoot show in the corners.
  const double radius = kCollapsedRadius + (kExpandedRadius - kCollapsedRadius) * morph;
  QPainterPath path;
  path.addRoundedRect(box, radius, radius);
  return path;
}

// The 56 x 56 button: a gradient rounded square with a white plus that turns
// into a cross.
class HubButton : public QAbstractButton {
 public:
  // Keeps the two addresses and reads them at paint and hit-test time; the button does not own the
  // values, so they must stay valid for as long as it can be painted or clicked.
  HubButton(const double* turn, const double* morph, QWidget* parent)
      : QAbstractButton(parent), turn_(turn), morph_(morph) {
    setObjectName(u"quickActionHubButton"_s);
    setFixedSize(kButtonSize, kButtonSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& edition = EditionProfile::current();
    // The morph curve overshoots its end values, so the colours and the outline's opacity use a
    // copy limited to 0..1, while the shape and the focus ring follow the raw value.
    const double m = std::clamp(*morph_, 0.0, 1.0);
    const double radius = kCollapsedRadius + (kExpandedRadius - kCollapsedRadius) * *morph_;
    auto mix = [m](const QColor& a, const QColor& b) {
      return QColor::fromRgbF(
          a.redF() + (b.redF() - a.redF()) * m, a.greenF() + (b.greenF() - a.greenF()) * m,
          a.blueF() + (b.blueF() - a.blueF()) * m, a.alphaF() + (b.alphaF() - a.alphaF()) * m);
    };
    const QColor start =
        mix(withOpacity(QColor(edition.primaryColor), 0.82), withOpacity(QColor(0xE11D48), 0.85));
    const QColor end =
        mix(withOpacity(QColor(edition.darkColor), 0.65), withOpacity(QColor(0x9F1239), 0.75));
    // The inset is half of the 1.4 wide outline, so the stroke is not cut off at the widget's
    // edge.
    const QRectF box = QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    const QPainterPath path = hubButtonShape(box, *morph_);
    painter.fillPath(path, gradient);
    painter.setPen(QPen(QColor(255, 255, 255, int(255 * (0.35 + 0.10 * m))), 1.4));
    painter.drawPath(path);
    if (hasFocus()) {
      painter.setPen(QPen(Qt::white, 2));
      painter.drawRoundedRect(box.adjusted(3, 3, -3, -3), radius - 3, radius - 3);
    }
    // With the origin moved to the centre, the 28 px icon drawn from -14 turns around its own
    // middle. A turn of 0.125 is 45 degrees, which makes the plus a cross.
    painter.translate(box.center());
    painter.rotate(360.0 * *turn_);
    const QPixmap plus = materialIconPixmap(u"add", Qt::white, 28, devicePixelRatioF());
    painter.drawPixmap(QPointF(-14, -14), plus);
  }

  // Only the rounded square takes clicks, not the corners of its box.
  bool hitButton(const QPoint& pos) const override {
    // The half pixel tests the centre of the pixel instead of its top left corner. A press
    // rejected here is passed on to the hub, whose mousePressEvent() collapses it when open.
    return hubButtonShape(QRectF(rect()), *morph_).contains(QPointF(pos) + QPointF(0.5, 0.5));
  }

 private:
  const double* turn_;
  const double* morph_;
};

}  // namespace

// --- HubTileButton ---------------------------------------------------------------------

HubTileButton::HubTileButton(const HubAction& action, QWidget* parent)
    : QAbstractButton(parent), action_(action) {
  setObjectName(u"hubTile"_s);
  setText(action.label);
  setAccessibleName(action.label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
}

// Must use the same font, spacing and distances as paintEvent(), or labels get clipped. A label 80
// wide gives 12 + 80 + 10 + 38 + 8 = 148, and paintEvent() then leaves it a rectangle of 84.
QSize HubTileButton::sizeHint() const {
  QFont font = interfaceFont(13, 700);
  font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
  const int label = QFontMetrics(font).horizontalAdvance(text());
  return QSize(12 + label + 10 + 38 + 8, 46);
}

// The highlight depends on underMouse() at paint time, so entering and leaving both ask for a
// repaint.
void HubTileButton::enterEvent(QEnterEvent* event) {
  update();
  QAbstractButton::enterEvent(event);
}

void HubTileButton::leaveEvent(QEvent* event) {
  update();
  QAbstractButton::leaveEvent(event);
}

void HubTileButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool dark = darkTheme();
  const QColor accent = action_.accent;
  const QRectF row = QRectF(rect()).adjusted(1, 1, -1, -1);
  // Pressing gives the stronger tint of 0.15; hover and keyboard focus share 0.08.
  if (isDown() || underMouse() || hasFocus()) {
    QPainterPath ink;
    ink.addRoundedRect(row, 16, 16);
    painter.fillPath(ink, withOpacity(accent, isDown() ? 0.15 : 0.08));
  }
  // The tiles stand at the end side: the circle at the end, the label before it.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const QRectF circle(rtl ? row.left() + 6 : row.right() - 6 - 38, row.center().y() - 19, 38, 38);
  painter.setPen(Qt::NoPen);
  // Drawn from the widest ellipse inwards, with opacities of about 0.033, 0.05 and 0.1, so the
  // shadow fades outwards. The 2 px offset drops it below the circle.
  for (int i = 3; i >= 1; --i) {  // a soft shadow of the accent at 20 %
    painter.setBrush(withOpacity(accent, 0.2 / (i * 2.0)));
    painter.drawEllipse(circle.adjusted(-i, -i + 2, i, i + 2));
  }
  painter.setBrush(opaqueOver(withOpacity(accent, dark ? 0.18 : 0.12),
                              dark ? QColor(0x0F172A) : QColor(Qt::white)));
  painter.setPen(QPen(withOpacity(accent, 0.4), 1.1));
  painter.drawEllipse(circle);
  painter.drawPixmap(QPointF(circle.center().x() - 9.5, circle.center().y() - 9.5),
                     materialIconPixmap(action_.icon, accent, 19, devicePixelRatioF()));
  QFont font = interfaceFont(13, 700);
  font.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
  painter.setFont(font);
  painter.setPen(dark ? withOpacity(Qt::white, 0.95) : QColor(0x0F172A));
  const QRectF label =
      rtl ? QRectF(circle.right() + 10, row.top(), row.right() - circle.right() - 10 - 8,
                   row.height())
          : QRectF(row.left() + 8, row.top(), circle.left() - 10 - row.left() - 8, row.height());
  // The side is already chosen from rtl, and AlignAbsolute stops Qt from mirroring it again in a
  // right-to-left layout, which would push the label away from the circle.
  painter.drawText(
      label, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight), text());
}

// --- QuickActionHub ---------------------------------------------------------------------

void QuickActionHub::setAnimationDuration(int milliseconds) {
  // Applies to all hubs from their next toggle or collapse; a run already under way keeps its
  // duration. Negative values count as 0.
  animationDuration() = std::max(0, milliseconds);
}

// Sets up the widgets, animations and signal connections, then places the collapsed button. It
// does not call rebuild() directly; the first setLocation() with a path other than the initial
// path_ does.
QuickActionHub::QuickActionHub(ShellSession& session, Router& router, QWidget* parent)
    : QWidget(parent), session_(&session), router_(&router) {
  setObjectName(u"quickActionHub"_s);
  setAttribute(Qt::WA_TranslucentBackground);

  // The panel is in no layout of the hub: place() sets its geometry and onProgress() its
  // visibility.
  panel_ = new QWidget(this);
  panel_->setObjectName(u"quickActionPanel"_s);
  panel_->hide();
  auto* panelColumn = new QVBoxLayout(panel_);
  panelColumn->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(panel_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
  scroll_->viewport()->setAutoFillBackground(false);
  auto* tiles = new QWidget(scroll_);
  tiles->setAutoFillBackground(false);
  tileColumn_ = new QVBoxLayout(tiles);
  tileColumn_->setContentsMargins(4, 8, 4, 8);
  tileColumn_->setSpacing(0);
  scroll_->setWidget(tiles);
  panelColumn->addWidget(scroll_);

  // The button's morph runs on its own 280 ms overshooting curve.
  morphAnimation_.setDuration(280);
  morphAnimation_.setEasingCurve(cubic(0.175, 0.885, 0.32, 1.275));
  button_ = new HubButton(&turn_, &morph_, this);
  connect(&morphAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    morph_ = v.toDouble();
    button_->update();
  });
  connect(button_, &QAbstractButton::clicked, this, &QuickActionHub::toggleHub);

  // controller_ keeps the default linear easing, because onProgress() applies separate curves to
  // the panel and the rotation.
  controller_.setStartValue(0.0);
  controller_.setEndValue(1.0);
  connect(&controller_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { onProgress(v.toDouble()); });

  connect(&session, &ShellSession::changed, this, &QuickActionHub::rebuild);
  connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &QuickActionHub::rebuild);
  followLanguage(this, [this] { rebuild(); });
  // Lets eventFilter() see the parent's resizes, since no layout keeps the hub in its corner.
  if (parent) parent->installEventFilter(this);
  place();
}

void QuickActionHub::setLocation(const QString& path) {
  if (path == path_) return;
  path_ = path;
  rebuild();
}

// Replaces all tiles for the current path, role and language without changing whether the hub is
// open.
void QuickActionHub::rebuild() {
  for (HubTileButton* tile : tiles_) {
    tileColumn_->removeWidget(tile);
    tile->hide();
    // Deletion is deferred because a tile's action may change the location and so bring rebuild()
    // here while that tile's click is still being handled. The hide() before it removes the tile
    // from view at once.
    tile->deleteLater();
  }
  tiles_.clear();
  const qint64 id = patientIdFromLocation(path_).value_or(0);
  const QString role = session_ ? session_->role() : QString();
  for (const HubAction& action : hubActionsFor(id, path_, isArabicUi(), role)) {
    auto* tile = new HubTileButton(action, tileColumn_->parentWidget());
    // The alignment keeps a tile at its own hinted width on the end side instead of stretching it
    // across the column.
    tileColumn_->addWidget(tile, 0, Qt::AlignTrailing);
    connect(tile, &QAbstractButton::clicked, this, [this, tile] {
      // A copy, so the action and what it captures stay alive even if running it replaces the
      // tiles.
      const HubAction tapped = tile->action();
      collapseHub();
      // Captured as a guarded pointer because an action may keep the push function and call it
      // later, when the router may be gone.
      QPointer<Router> router = router_;
      tapped.run(HubTileContext{this, [router](const QString& location, const QVariant& extra) {
                                  if (router) router->push(location, extra);
                                }});
    });
    tiles_ << tile;
  }
  tileColumn_->parentWidget()->adjustSize();
  place();
  update();
}

void QuickActionHub::toggleHub() {
  playHaptic(HapticKind::lightImpact);
  // Flipped before anything else starts, since morphButton() and onProgress() both read it to
  // choose their target and curve.
  expanded_ = !expanded_;
  controller_.stop();
  morphButton();
  if (animationDuration() == 0) {
    onProgress(expanded_ ? 1.0 : 0.0);
    return;
  }
  controller_.setDuration(animationDuration());
  // After stop(), a forward run starts at t = 0 and a backward run at t = 1.
  controller_.setDirection(expanded_ ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
  controller_.start();
}

void QuickActionHub::morphButton() {
  morphAnimation_.stop();
  if (animationDuration() == 0) {
    morph_ = expanded_ ? 1.0 : 0.0;
    button_->update();
    return;
  }
  // Starts from the current value, so a tap in the middle of a morph turns it round without a jump
  // in colour or radius.
  morphAnimation_.setStartValue(morph_);
  morphAnimation_.setEndValue(expanded_ ? 1.0 : 0.0);
  morphAnimation_.start();
}

// Does nothing when already collapsed, so callers need not check first. Unlike toggleHub(), it
// gives no haptic feedback.
void QuickActionHub::collapseHub() {
  if (!expanded_) return;
  expanded_ = false;
  controller_.stop();
  morphButton();
  if (animationDuration() == 0) {
    onProgress(0.0);
    return;
  }
  controller_.setDuration(animationDuration());
  controller_.setDirection(QAbstractAnimation::Backward);
  controller_.start();
}

// Takes linear time t, which falls from 1 to 0 while closing. Opening eases out and closing eases
// in; the rotation uses one curve for both and ends at 0.125 of a full turn.
void QuickActionHub::onProgress(double t) {
  const QEasingCurve& panelCurve = expanded_ ? easeOutCubic() : easeInCubic();
  progress_ = panelCurve.valueForProgress(t);
  turn_ = 0.125 * easeInOutCubic().valueForProgress(t);
  panel_->setVisible(progress_ > 0.001);
  // Must come after progress_ is set, because place() gets the panel's height from it through
  // sizeHint().
  place();
  button_->update();
}

// Also true while the panel is still closing, so the mask returns only once it has practically
// vanished.
bool QuickActionHub::isPanelShown() const {
  return expanded_ || progress_ > 0.001;
}

QSize QuickActionHub::sizeHint() const {
  // Collapsed, the hub is its button alone: nothing of it lies beside the
  // button, where a page's floating buttons and texts are.
  if (!isPanelShown()) return QSize(kButtonSize, kButtonSize);
  // In a window 800 high the panel is capped at 440. Tiles 600 high at progress 0.5 then show 220,
  // and with a 56 px button the hub is 56 + 220 + 14 = 290 high. When nothing shows yet, the gap
  // is left out too.
  const QWidget* host = parentWidget();
  const int screenHeight = host ? host->window()->height() : 800;
  const QSize tiles = tileColumn_->parentWidget()->sizeHint();
  const int panelWidth = std::max(tiles.width() + 8, kButtonSize);
  const int fullHeight = std::min(tiles.height(), int(kMaxPanelShare * screenHeight));
  const int shown = int(fullHeight * progress_);
  return QSize(std::max(panelWidth, kButtonSize), kButtonSize + (shown > 0 ? shown + kGap : 0));
}

// Anchors the hub to the bottom end corner, so it grows upwards and towards the start side while
// the button stays put on the page. It has to run after any change to the tiles, the progress, the
// parent's size or the layout direction.
void QuickActionHub::place() {
  QWidget* host = parentWidget();
  if (!host) return;
  QSize size = sizeHint();
  // Keeps the edge distance on both sides of a small parent, but never shrinks the hub below the
  // button.
  size.setWidth(std::min(size.width(), std::max(kButtonSize, host->width() - 2 * kEdge)));
  size.setHeight(std::min(size.height(), std::max(kButtonSize, host->height() - 2 * kEdge)));
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const int x = rtl ? kEdge : host->width() - kEdge - size.width();
  const int y = host->height() - kEdge - size.height();
  setGeometry(x, y, size.width(), size.height());
  // Reverses the sum in sizeHint(): 290 - 56 - 14 = 220. It is negative when collapsed, and the
  // panel then keeps its last geometry.
  const int panelHeight = size.height() - kButtonSize - kGap;
  if (panelHeight > 0) {
    panel_->setGeometry(0, 0, size.width(), panelHeight);
  }
  const QPoint buttonAt(rtl ? 0 : size.width() - kButtonSize, size.height() - kButtonSize);
  button_->move(buttonAt);
  // Collapsed, the hub takes the button's round shape for input and paint: a
  // click on a corner of its square goes to the page underneath. Open, its
  // whole area is the tap target that collapses it.
  if (isPanelShown()) {
    clearMask();
  } else {
    const QPainterPath shape =
        hubButtonShape(QRectF(QPointF(buttonAt), QSizeF(kButtonSize, kButtonSize)), 0.0);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
  }
  // Keeps the hub above sibling widgets, including those added since the last placement.
  raise();
}

// Only observes the parent: it does not consume the resize or direction change, so the parent
// still handles it.
bool QuickActionHub::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() &&
      (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange)) {
    place();
  }
  return QWidget::eventFilter(watched, event);
}

void QuickActionHub::mousePressEvent(QMouseEvent* event) {
  // The hub's own area behind the panel and the button is a tap target while
  // the panel is open.
  if (expanded_) collapseHub();
  // Accepted even when collapsed, so a press on the hub does not travel on to the parent.
  event->accept();
}

// Paints the card behind the panel, whose own widgets are transparent; the hub must therefore
// repaint as the panel grows.
void QuickActionHub::paintEvent(QPaintEvent*) {
  if (!panel_->isVisible()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool dark = darkTheme();
  const QRectF card = QRectF(panel_->geometry()).adjusted(0.6, 0.6, -0.6, -0.6);
  const QColor shadow = dark ? QColor(0, 0, 0) : QColor(EditionProfile::current().primaryColor);
  // Widest layer first, each more opaque than the one before. The lowest edge lies 4 + 6 = 10 px
  // under the card, which fits in the 14 px gap above the button; a smaller gap could let the glow
  // run behind it.
  for (int i = 4; i >= 1; --i) {
    QPainterPath glow;
    glow.addRoundedRect(card.adjusted(-i, -i + 6, i, i + 6), 24 + i, 24 + i);
    painter.fillPath(glow, withOpacity(shadow, (dark ? 0.45 : 0.18) / (i * 3.0)));
  }
  QPainterPath path;
  path.addRoundedRect(card, 24, 24);
  painter.fillPath(path, dark ? withOpacity(QColor(0x0F172A), 0.72) : withOpacity(Qt::white, 0.75));
  painter.setPen(QPen(withOpacity(Qt::white, dark ? 0.12 : 0.65), 1.2));
  painter.drawPath(path);
}

}  // namespace hc
