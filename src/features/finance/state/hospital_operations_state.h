#pragma once
// The state that the hospital's operational screens share: the revenue-cycle
// claims list, the housekeeping board of the inpatient wards and the
// operating-theatre board. HospitalOperationsNotifier holds it (see
// hospital_operations_notifier.h).
//
// Immutable: every change is a copy made by copyWith, where a field given a
// value is replaced and an absent one keeps its value (a board given as none
// keeps the board held):
//
//   state.copyWith({.isLoading = false, .rcmClaims = claims})
//   state.copyWith({.clearMessage = true})          // drops the message
//
// clearMessage drops message, also a text given in the same copy.

#include "core/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct HospitalOperationsState {
  // A load of one of the three data sets runs (one flag for all three: a
  // housekeeping load shows the claims screen's spinner too).
  bool isLoading = false;
  std::vector<Json> housekeepingTasks;  // task maps of the housekeeping board
  std::optional<Json> otBoard;          // the operating-theatre board map
  std::vector<Json> rcmClaims;          // claim maps, as the server sent them
  // The last notice of an operation ("Bed sanitized and ready for
  // admission."), shown once by the screen, which then calls
  // HospitalOperationsNotifier::clearMessages().
  std::optional<QString> message;

  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<std::vector<Json>> housekeepingTasks{};
    std::optional<Json> otBoard{};
    std::optional<std::vector<Json>> rcmClaims{};
    std::optional<QString> message{};
    bool clearMessage = false;
  };
  HospitalOperationsState copyWith(const Changes& changes) const;

  bool operator==(const HospitalOperationsState&) const = default;
};

}  // namespace hc
