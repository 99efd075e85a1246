#pragma once
// The inpatient role group's four figures on the role home (beds, occupied
// beds, emergency cases, wards), read from the board's state.
//
// registerInpatient() adds the source of ipdProvider() for
// HomeRoleGroup::inpatient; refresh() starts loadHospitalStats and then
// loadErTriage without waiting, and figuresChanged() fires on every change
// of the board's state.

#include "shell/home/home_figures.h"

namespace hc {

class IpdNotifier;
struct IpdBoardState;

// The figures of a board state.
HomeFigureValues ipdHomeFigureValues(const IpdBoardState& state);

class IpdHomeFigures final : public HomeFigureSource {
  Q_OBJECT
 public:
  // `board` must outlive the source (the application's board does).
  explicit IpdHomeFigures(IpdNotifier& board, QObject* parent = nullptr);

  HomeFigureValues figures() const override;
  void refresh() override;

 private:
  IpdNotifier& board_;
};

}  // namespace hc
