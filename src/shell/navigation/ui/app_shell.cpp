/*
 * Keeps the frame in step with role, language, path and width. Session changes, language changes,
 * resizes and showPage() all lead to refresh(), which derives the tabs, the selection and bareness
 * anew and then shows or hides the parts. The edge strip, scrim and drawer lie outside the
 * layouts, so placeDrawer() sets their geometry by hand. Taps only ask the router to move; the
 * shell changes when a page is shown in answer.
 */
#include "shell/navigation/ui/app_shell.h"

#include "core/i18n/locale_notifier.h"
#include "core/ui/window_caption.h"
#include "shell/navigation/router.h"
#include "shell/navigation/shell_session.h"
#include "shell/navigation/ui/shell_nav_bars.h"
#include "shell/navigation/ui/universal_app_drawer.h"
#include "shell/quick_actions/ui/quick_action_hub.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// The drawer's width, and the strip along the start edge that a drag opens it from.
constexpr int kDrawerWidth = 304;
constexpr int kEdgeWidth = 20;
// Longer than the strip is wide, so the drag ends outside it; Qt keeps sending the moves to the
// widget that was pressed.
constexpr int kEdgeDragDistance = 24;
// Room left under a scrolled page's content while the hub shows: the 56 px
// button, its 16 px margin and 16 px between it and the last card or field.
constexpr int kHubRoom = 88;
// Used in two ways: on a scrolled content widget it holds the pixels added so far, on a viewport
// it marks that the shell filters its events.
const char* const kHubRoomProperty = "hcHubRoom";

// Adds `room` under the content of `area` in place of the room added before.
void setRoomUnder(QScrollArea* area, int room) {
  QWidget* content = area->widget();
  if (!content) return;
  // An unset property reads as 0. A bottom margin of 12 becomes 12 - 0 + 88 = 100 when the hub
  // shows and 100 - 88 + 0 = 12 when it goes, so repeated calls never pile up room.
  const int added = content->property(kHubRoomProperty).toInt();
  if (added == room) return;
  QMargins margins = content->contentsMargins();
  margins.setBottom(margins.bottom() - added + room);
  content->setContentsMargins(margins);
  content->setProperty(kHubRoomProperty, room);
}

// The page's outermost areas that scroll vertically.
QList<QScrollArea*> pageScrollAreas(QWidget* page) {
  QList<QScrollArea*> areas;
  if (auto* self = qobject_cast<QScrollArea*>(page)) {
    areas << self;
    return areas;
  }
  for (QScrollArea* area : page->findChildren<QScrollArea*>()) {
    // Such an area gets no room itself, but it still counts as an ancestor below: a list inside it
    // is treated as nested.
    if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) continue;
    bool nested = false;
    for (QWidget* up = area->parentWidget(); up && up != page; up = up->parentWidget()) {
      if (qobject_cast<QScrollArea*>(up)) nested = true;
    }
    if (!nested) areas << area;
  }
  return areas;
}

// Dims the shell behind the open drawer; a click closes the drawer.
class Scrim : public QWidget {
 public:
  explicit Scrim(QWidget* parent) : QWidget(parent) { setObjectName(u"drawerScrim"_s); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
  }
};

}  // namespace

AppShell::AppShell(Router& router, ShellSession& session, QWidget* parent)
    : ShellSlot(parent), router_(router), session_(session) {
  setObjectName(u"appShell"_s);
  setFocusPolicy(Qt::ClickFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  caption_ = new WindowCaptionStrip(WindowCaptionStrip::Style::onBrand, this);
  topBar_ = new ShellTopNavBar(this);
  content_ = new QWidget(this);
  content_->setObjectName(u"shellContent"_s);
  pages_ = new QStackedLayout(content_);
  pages_->setContentsMargins(0, 0, 0, 0);
  bottomBar_ = new ShellBottomNavBar(this);
  column->addWidget(caption_);
  column->addWidget(topBar_);
  column->addWidget(content_, 1);
  column->addWidget(bottomBar_);

  // The hub and the edge strip are children of content_ without being in its stacked layout, so
  // they float over the pages. The scrim and the drawer belong to the shell itself and can
  // therefore cover the bars too.
  hub_ = new QuickActionHub(session, router, content_);
  hub_->hide();

  edge_ = new QWidget(content_);
  edge_->setObjectName(u"drawerEdge"_s);
  edge_->installEventFilter(this);
  edge_->setCursor(Qt::SizeHorCursor);

  scrim_ = new Scrim(this);
  scrim_->hide();
  scrim_->installEventFilter(this);
  drawer_ = new UniversalAppDrawer(session, router, this);
  drawer_->hide();

  connect(topBar_, &ShellTopNavBar::tabTapped, this, &AppShell::goToTab);
  connect(bottomBar_, &ShellBottomNavBar::tabTapped, this, &AppShell::goToTab);
  connect(topBar_, &ShellTopNavBar::drawerRequested, this, &AppShell::openDrawer);
  connect(drawer_, &UniversalAppDrawer::closeRequested, this, &AppShell::closeDrawer);
  connect(&session, &ShellSession::changed, this, &AppShell::refresh);
  content_->installEventFilter(this);
  followLanguage(this, [this] { refresh(); });
}

void AppShell::addPage(QWidget* page) {
  pages_->addWidget(page);
  // The page is now a sibling of both overlays, so they are raised over it; the strip goes last to
  // lie above the hub as well.
  hub_->raise();
  edge_->raise();
}

void AppShell::removePage(QWidget* page) {
  // Leaving the layout neither deletes the page nor changes its parent; its lifetime stays with
  // the caller.
  pages_->removeWidget(page);
}

void AppShell::showPage(QWidget* page, const QString& path) {
  // The path and the current widget must both be set before refresh(), which reads the one for
  // tabs and bareness and the other for the hub's room.
  path_ = path;
  pages_->setCurrentWidget(page);
  refresh();
}

void AppShell::leaveRoomForHub() {
  QWidget* page = pages_->currentWidget();
  if (!page) return;
  // isVisibleTo() asks whether the hub would show with the shell, so the answer holds even before
  // the shell itself is on screen.
  const int room = hub_->isVisibleTo(this) ? kHubRoom : 0;
  for (QScrollArea* area : pageScrollAreas(page)) {
    // A page that replaces its scrolled content gets the room again.
    if (!area->viewport()->property(kHubRoomProperty).toBool()) {
      area->viewport()->setProperty(kHubRoomProperty, true);
      area->viewport()->installEventFilter(this);
    }
    setRoomUnder(area, room);
  }
}

bool AppShell::isWideLayout() const {
  return width() >= kWideLayoutWidth;
}

QuickActionHub* AppShell::hub() const {
  return hub_->isVisibleTo(const_cast<AppShell*>(this)) ? hub_ : nullptr;
}

void AppShell::refresh() {
  const QString role = session_.role();
  tabs_ = bottomNavTabsForRole(role, isArabicUi());
  selected_ = selectedTabIndex(tabs_, path_);
  bare_ = isBareRoute(path_);
  const bool wide = isWideLayout();
  caption_->setVisible(!bare_ && wide);
  topBar_->setVisible(!bare_ && wide);
  bottomBar_->setVisible(!bare_ && !wide);
  // The bar's buttons are made again only when what they show changed.
  const BarState shown{tabs_, selected_, wide, bare_};
  // Width and bareness are part of the comparison because only the visible bar receives tabs:
  // growing from 799 to 800 px must fill the top bar even though the tabs are the same.
  if (shown != barState_) {
    barState_ = shown;
    if (!bare_ && wide) topBar_->setTabs(tabs_, selected_);
    if (!bare_ && !wide) bottomBar_->setTabs(tabs_, selected_);
  }
  const bool withHub = !bare_ && showsQuickActionHub(role);
  if (!withHub) hub_->collapseHub();
  hub_->setVisible(withHub);
  hub_->setLocation(path_);
  edge_->setVisible(!bare_);
  if (bare_) closeDrawer();
  placeDrawer();
  // Has to follow the hub's setVisible() above, since the room depends on whether the hub shows.
  leaveRoomForHub();
}

void AppShell::goToTab(int index) {
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return;
  // The selection is left alone here; it moves when showPage() brings the new path.
  router_.go(tabs_[static_cast<std::size_t>(index)].path);
}

void AppShell::openDrawer() {
  if (bare_) return;
  placeDrawer();
  scrim_->show();
  // Raising the scrim first and the drawer second puts the drawer on top, where clicks on it do
  // not reach the scrim.
  scrim_->raise();
  drawer_->show();
  drawer_->raise();
  drawer_->setFocus(Qt::OtherFocusReason);
}

void AppShell::closeDrawer() {
  scrim_->hide();
  drawer_->hide();
}

AppShell* AppShell::enclosing(const QWidget* widget) {
  // The search starts at the parent, so a shell passed in does not find itself.
  for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* shell = qobject_cast<AppShell*>(w)) return shell;
  }
  return nullptr;
}

bool AppShell::isDrawerOpen() const {
  return drawer_->isVisibleTo(const_cast<AppShell*>(this));
}

void AppShell::placeDrawer() {
  scrim_->setGeometry(rect());
  // At least 56 px of scrim stay free to click: a 1000 px shell gives a drawer of 304, one of 340
  // gives 284, and one of 40 gives 0 instead of a negative width.
  const int drawerWidth = std::min(kDrawerWidth, std::max(0, width() - 56));
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  drawer_->setGeometry(rtl ? width() - drawerWidth : 0, 0, drawerWidth, height());
  // The strip is placed in content_'s coordinates, unlike the scrim and drawer, which use the
  // shell's.
  edge_->setGeometry(rtl ? content_->width() - kEdgeWidth : 0, 0, kEdgeWidth, content_->height());
  edge_->raise();
}

void AppShell::resizeEvent(QResizeEvent* event) {
  ShellSlot::resizeEvent(event);
  refresh();
}

bool AppShell::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ChildAdded && watched->property(kHubRoomProperty).toBool()) {
    // Queued because ChildAdded arrives while the new content is still being attached, when
    // area->widget() may not return it yet.
    QMetaObject::invokeMethod(this, &AppShell::leaveRoomForHub, Qt::QueuedConnection);
  }
  if (watched == scrim_ && event->type() == QEvent::MouseButtonPress) {
    closeDrawer();
    return true;
  }
  if (watched == content_ && event->type() == QEvent::Resize) {
    // content_ also changes size when a bar appears or hides, without any resize of the shell.
    placeDrawer();
  }
  if (watched == edge_) {
    // A drag from the start edge into the window opens the drawer.
    if (event->type() == QEvent::MouseButtonPress) {
      edgePressX_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().x();
      return true;
    }
    if (event->type() == QEvent::MouseMove && edgePressX_ >= 0) {
      const int x = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().x();
      // Positive means away from the start edge: left to right, a press at 10 opens the drawer at
      // 34; right to left, a press at 790 opens it at 766.
      const int inward = layoutDirection() == Qt::RightToLeft ? edgePressX_ - x : x - edgePressX_;
      if (inward >= kEdgeDragDistance) {
        // Ends the drag, so further moves with the button still down do not open the drawer again.
        edgePressX_ = -1;
        openDrawer();
      }
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      edgePressX_ = -1;
      return true;
    }
  }
  return ShellSlot::eventFilter(watched, event);
}

void AppShell::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && isDrawerOpen()) {
    closeDrawer();
    event->accept();
    return;
  }
  ShellSlot::keyPressEvent(event);
}

}  // namespace hc
