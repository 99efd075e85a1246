#pragma once
// The state of one surgical case's operative report, held by
// OperativeReportNotifier. Immutable: every change replaces it through
// copyWith, where a change given as none keeps the old value. clearMessages
// drops both messages before a message given in the same call is set;
// clearReport and clearLoadError win over a value given with them.

#include "core/json.h"

#include <QString>

#include <optional>

namespace hc {

struct OperativeReportState {
  bool isLoading = false;     // the report is being read
  bool isSubmitting = false;  // the report is being published
  // The last report map the server returned.
  std::optional<Json> report;
  // The implants of this report (maps "item_name", "serial_number",
  // "quantity"), sent inside the next published report.
  Json implants = Json::array();
  std::optional<QString> errorMessage;    // the last publishing failure
  std::optional<QString> successMessage;  // the last publishing success
  // A read has been answered by the server (a report, a refusal or "none
  // yet"). Until then the form would only hold defaults, so publishing it
  // could overwrite the stored report: it stays disabled.
  bool hasAnswered = false;
  // Why the last read got no answer (offline, time-out, server failure);
  // none once a read is answered or while one runs.
  std::optional<QString> loadError;

  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<bool> isSubmitting{};
    std::optional<Json> report{};
    std::optional<Json> implants{};
    std::optional<QString> errorMessage{};
    std::optional<QString> successMessage{};
    std::optional<bool> hasAnswered{};
    std::optional<QString> loadError{};
    bool clearMessages = false;  // drops errorMessage and successMessage
    bool clearReport = false;
    bool clearLoadError = false;
  };
  OperativeReportState copyWith(const Changes& changes) const;

  bool operator==(const OperativeReportState&) const = default;
};

}  // namespace hc
