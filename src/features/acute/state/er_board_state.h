#pragma once
// The one state of the emergency board, published by ErTriageNotifier
// (er_triage_notifier.h) and read by the board, the triage intake and the
// admission from the emergency room to a ward bed.

#include "features/acute/data/triage_case.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct ErBoardState {
  bool isLoading = false;
  // True for the whole of a registration or admission, the request included.
  bool isSubmitting = false;
  std::vector<TriageCase> cases;
  std::optional<TriageAcuityLevel> levelFilter;
  ERFilterTab tab = ERFilterTab::activeWaiting;
  QString searchQuery;  // trimmed
  std::optional<QString> errorMessage;
  std::optional<QString> successMessage;
  std::optional<QDateTime> lastSyncedAt;

  // An absent value keeps the old one. clearLevelFilter drops the level
  // filter and clearMessages both messages, also ones given in the same call.
  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<bool> isSubmitting{};
    std::optional<std::vector<TriageCase>> cases{};
    std::optional<TriageAcuityLevel> levelFilter{};
    std::optional<ERFilterTab> tab{};
    std::optional<QString> searchQuery{};
    std::optional<QString> errorMessage{};
    std::optional<QString> successMessage{};
    std::optional<QDateTime> lastSyncedAt{};
    bool clearLevelFilter = false;
    bool clearMessages = false;
  };
  ErBoardState copyWith(Changes changes) const;

  // What the board lists, a new list each time: the tab (activeWaiting drops
  // admitted cases, admittedToIpd keeps only them), the level filter, the
  // search (lower-cased; in the lower-cased name or complaint, or in the
  // phone), then sorted by level (red first) and by arrival (the longest
  // waiting first).
  std::vector<TriageCase> visibleCases() const;

  bool operator==(const ErBoardState&) const = default;
};

}  // namespace hc
