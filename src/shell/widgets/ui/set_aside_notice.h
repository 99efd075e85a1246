#pragma once
// The notice that a change could not be delivered to the server.
//
// When a push of the outbox sets changes aside (the server refused them for
// good, or gave them up after their retries), the user who was told "saved"
// hears of it once, in the message bar of the application's window:
//
//   announceSetAsideChanges(*engine);   // once, where the engine is built
//
// The changes stay in the dead-letter box.

#include "core/bilingual.h"

#include <QWidget>

#include <functional>

namespace hc {

class SyncEngine;

// "A change could not be delivered ..." / "<n> changes could not be delivered ...".
Bilingual setAsideNotice(int count);

// Shows setAsideNotice in the current language (red, in the bar of the window
// `window` gives; the active window, else the first visible one, when none is
// given) after each push of `engine` that set changes aside. Lasts as long as
// the engine.
void announceSetAsideChanges(SyncEngine& engine, std::function<QWidget*()> window = {});

}  // namespace hc
