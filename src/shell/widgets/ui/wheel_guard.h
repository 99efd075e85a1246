#pragma once
// The mouse wheel over a form that scrolls: it scrolls the form. A combo box,
// spin box (dates and times too) or slider inside a scroll area takes the
// wheel only while it has the keyboard focus; a wheel turned over one that
// has not goes on to scroll the area around it, so no value changes as the
// pointer passes over a field ("ASA I" never becomes "ASA IV" on its way
// down the page). The wheel no longer gives such a field the focus either: a
// click or Tab does.
//
// One event filter on the application serves every window. The shared form
// parts install it (scrollingListPage, PullToRefresh, bottom sheets and the
// screens that build their own scrolling form), and so does the composition
// root at start; installing it again does nothing.
//
//   installWheelGuard();

namespace hc {

void installWheelGuard();
bool isWheelGuardInstalled();

}  // namespace hc
