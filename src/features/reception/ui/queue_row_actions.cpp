#include "features/reception/ui/queue_row_actions.h"

#include "shell/quick_actions/ui/feature_openers.h"

namespace hc {

void runQueueRowAction(QWidget* context, QueueRowAction action, const QueueEntry& row) {
  DialogArguments arguments;
  arguments.values.insert(QStringLiteral("appointmentId"), row.appointmentId);
  arguments.values.insert(QStringLiteral("action"), static_cast<int>(action));
  presentFeatureSheet(context, QStringLiteral("QueueRowActions"), arguments, false);
}

}  // namespace hc
