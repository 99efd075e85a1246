#pragma once
// The bottom end corner of a shell page, shared by the quick-action hub and
// the floating buttons of screens.
//
// The hub's collapsed button stands 16 px from the page's bottom and end
// edges (right in left-to-right, left in Arabic). A screen's floating button
// ("Schedule Surgery Case", "Deploy Protocol" ...) keeps clear of it: its end
// margin leaves the hub's button and a gap, whichever direction the page runs,
// so a click on the floating button always reaches it.
//
//   void OtBoardScreen::resizeEvent(QResizeEvent* event) {
//     QWidget::resizeEvent(event);
//     placeFloatingButton(schedule_, QSize(schedule_->sizeHint().width(), 52));
//   }
//
// A floating button that sits in the bottom row of a column layout instead
// takes that row from floatingButtonRow(button).

#include <QSize>

class QHBoxLayout;
class QWidget;

namespace hc {

namespace floating_corner {
// The hub's button: its side, and its distance from the bottom and end edges.
inline constexpr int kHubButtonSize = 56;
inline constexpr int kHubEdge = 16;
// Between the hub's button and a floating button beside it.
inline constexpr int kHubGap = 16;
// A floating button's distance from the page's bottom edge.
inline constexpr int kBottomMargin = 16;
// A floating button's distance from the page's end edge: clear of the hub.
inline constexpr int kEndMargin = kHubEdge + kHubButtonSize + kHubGap;
}  // namespace floating_corner

// Gives `button` (a child floating over its parent page) `size` and places it
// at the page's bottom end corner, clear of the hub, following the page's
// layout direction. Call it again on resize and on a change of direction.
void placeFloatingButton(QWidget* button, QSize size);

// A row for the bottom of a column layout that holds `button` at its end,
// clear of the hub (the end gap mirrors with the row in Arabic).
QHBoxLayout* floatingButtonRow(QWidget* button);

}  // namespace hc
