#pragma once
// The one state of the inpatient board, published by IpdNotifier
// (ipd_notifier.h) and read by every inpatient screen, the role home and the
// emergency area's admission to a ward.

#include "core/json.h"
#include "features/inpatient/data/bed.h"
#include "features/inpatient/data/ipd_board_records.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct IpdBoardState {
  bool isLoading = false;
  std::vector<Bed> beds;
  std::vector<Json> wards;  // ward summaries (ipd_board_records.h)
  std::vector<ErCaseSummary> erCases;
  std::vector<WardRound> wardRounds;
  std::optional<QString> errorMessage;
  std::optional<QString> successMessage;

  // An absent value keeps the old one. clearError drops errorMessage, also
  // one given in the same call; clearSuccess does the same for
  // successMessage (only IpdNotifier::clearMessages asks for it).
  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<std::vector<Bed>> beds{};
    std::optional<std::vector<Json>> wards{};
    std::optional<std::vector<ErCaseSummary>> erCases{};
    std::optional<std::vector<WardRound>> wardRounds{};
    std::optional<QString> errorMessage{};
    std::optional<QString> successMessage{};
    bool clearError = false;
    bool clearSuccess = false;
  };
  IpdBoardState copyWith(Changes changes) const;

  bool operator==(const IpdBoardState&) const = default;
};

}  // namespace hc
