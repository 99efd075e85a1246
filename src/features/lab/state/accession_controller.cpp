#include "features/lab/state/accession_controller.h"

#include "core/app_logger.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

AccessionController::AccessionController(std::shared_ptr<AccessionRepository> repository,
                                         QObject* parent)
    : QObject(parent), repository_(std::move(repository)) {}

QString AccessionController::notFoundMessage(const QString& barcode) {
  return u"Specimen with barcode '"_s + barcode + u"' not found in database."_s;
}

void AccessionController::setState(AccessionState state) {
  if (closed_) return;
  state_ = std::move(state);
  Q_EMIT stateChanged();
}

QCoro::Task<> AccessionController::scanAndReceive(QString barcode) {
  QPointer<AccessionController> self(this);
  const auto repository = repository_;
  setState(AccessionLoading{});
  std::optional<AccessionState> outcome;
  try {
    const std::vector<SpecimenTube> tubes = co_await repository->findTubesByBarcode(barcode);
    if (tubes.empty()) {
      outcome = AccessionError{notFoundMessage(barcode)};
    } else {
      // The scan was made: the tube is received even when the station closed
      // meanwhile; only the outcome is dropped.
      // Awaited into a local: GCC 12 mishandles an await inside braces.
      SpecimenTube received = co_await repository->receiveTube(tubes.front().id);
      outcome = AccessionLoaded{std::move(received)};
    }
  } catch (...) {
    outcome = AccessionError{errorTextQ(std::current_exception())};
  }
  if (self) self->setState(std::move(*outcome));
}

QCoro::Task<> AccessionController::recordHil(qint64 tubeId, qint64 hemolysis, qint64 icterus,
                                             qint64 lipemia) {
  QPointer<AccessionController> self(this);
  const auto repository = repository_;
  std::optional<AccessionState> outcome;
  try {
    SpecimenTube tube = co_await repository->recordHilIndices(tubeId, hemolysis, icterus, lipemia);
    outcome = AccessionLoaded{std::move(tube)};
  } catch (...) {
    outcome = AccessionError{errorTextQ(std::current_exception())};
  }
  if (!self) co_return;
  // A recorded tube is shown only over a loaded one: while a scan loads, or
  // after it failed, the scan decides.
  const bool recorded = std::holds_alternative<AccessionLoaded>(*outcome);
  if (recorded && !std::holds_alternative<AccessionLoaded>(self->state_)) co_return;
  self->setState(std::move(*outcome));
}

}  // namespace hc
