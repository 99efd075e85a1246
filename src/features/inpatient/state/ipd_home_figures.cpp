/*
 * Counts the role home's figures afresh from the shared board state whenever asked, so no copy
 * here can go stale.
 */
#include "features/inpatient/state/ipd_home_figures.h"

#include "core/async.h"
#include "features/inpatient/state/ipd_notifier.h"

#include <algorithm>

namespace hc {

HomeFigureValues ipdHomeFigureValues(const IpdBoardState& state) {
  HomeFigureValues values;
  const auto occupied = std::count_if(state.beds.begin(), state.beds.end(), [](const Bed& bed) {
    return bed.status == BedOccupancyStatus::occupied;
  });
  // The order is fixed: 10 beds with 7 occupied, 3 cases and 2 wards give 10, 7, 3, 2.
  values.counts = {static_cast<qint64>(state.beds.size()), static_cast<qint64>(occupied),
                   static_cast<qint64>(state.erCases.size()),
                   static_cast<qint64>(state.wards.size())};
  return values;
}

IpdHomeFigures::IpdHomeFigures(IpdNotifier& board, QObject* parent)
    : HomeFigureSource(parent), board_(board) {
  connect(&board_, &IpdNotifier::stateChanged, this, &HomeFigureSource::figuresChanged);
}

HomeFigureValues IpdHomeFigures::figures() const {
  return ipdHomeFigureValues(board_.state());
}

void IpdHomeFigures::refresh() {
  // The two loads may overlap; a failure of one does not stop the other.
  fireAndForget(board_.loadHospitalStats());
  fireAndForget(board_.loadErTriage());
}

}  // namespace hc
