#pragma once
// What a queue card's controls run: the three-dots menu, the check-in button
// and the call and chat buttons beside the patient's number.
//
//   runQueueRowAction(this, QueueRowAction::checkIn, row);
//
// The row actions are not in this build yet: each opens the shared
// placeholder sheet under "QueueRowActions", so the controls are visible and
// say plainly that the action is not available.

#include "features/practice/data/queue_entry.h"

class QWidget;

namespace hc {

enum class QueueRowAction { menu, checkIn, call, chat };

void runQueueRowAction(QWidget* context, QueueRowAction action, const QueueEntry& row);

}  // namespace hc
