#pragma once
// A screen's first load, started once it is on screen.
//
//   ExpenseLedgerScreen::ExpenseLedgerScreen(...) {
//     ... build the widgets ...
//     runAfterFirstFrame(this, [this] { fireAndForget(notifier_.loadExpenses()); });
//   }
//
// The step runs once, on the turn of the event loop right after the first
// frame that shows `widget` has been painted (the first paint of the widget
// or of anything inside it), so the screen appears at once with its loading
// state and the load never delays it. A widget deleted before that never
// runs its step. A widget that is never shown never runs it either, which is
// why tests show the screens they drive. Called on a widget that is already
// visible, the step waits for its next paint. Main thread only.

#include <functional>

class QWidget;

namespace hc {

void runAfterFirstFrame(QWidget* widget, std::function<void()> step);

}  // namespace hc
