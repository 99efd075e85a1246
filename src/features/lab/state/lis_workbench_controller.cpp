/*
 * Runs one dossier load as a coroutine and publishes loading, then the dossier or the failure's
 * text, through a single setter that turns silent once the controller is closed.
 */
#include "features/lab/state/lis_workbench_controller.h"

#include "core/app_logger.h"

#include <QPointer>

#include <optional>

namespace hc {

LisWorkbenchController::LisWorkbenchController(std::shared_ptr<LisReportRepository> repository,
                                               QObject* parent)
    : QObject(parent), repository_(std::move(repository)) {}

void LisWorkbenchController::setState(WorkbenchState state) {
  if (closed_) return;
  state_ = std::move(state);
  Q_EMIT stateChanged();
}

QCoro::Task<> LisWorkbenchController::loadDossier(qint64 requisitionId) {
  // The load can outlive the controller, so it holds the repository itself and checks this guard
  // before publishing.
  QPointer<LisWorkbenchController> self(this);
  const auto repository = repository_;
  setState(WorkbenchLoading{});
  std::optional<WorkbenchState> outcome;
  try {
    RequisitionDossier dossier = co_await repository->getWorkbenchDossier(requisitionId);
    outcome = WorkbenchLoaded{std::move(dossier)};
  } catch (...) {
    outcome = WorkbenchError{errorTextQ(std::current_exception())};
  }
  if (self) self->setState(std::move(*outcome));
}

}  // namespace hc
