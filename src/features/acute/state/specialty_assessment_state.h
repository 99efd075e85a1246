#pragma once
// The state of one consultation record's specialty examination, held by
// SpecialtyAssessmentNotifier. Immutable: every change replaces it through
// copyWith, where a change given as none keeps the old value and
// clearMessages drops both messages whatever else is given.

#include "core/json.h"

#include <QString>

#include <optional>

namespace hc {

struct SpecialtyAssessmentState {
  bool loading = false;
  bool saving = false;
  // The server's choice: "cardiology", "obgyn", "neurology"; anything else
  // shows the pulmonology section.
  QString specialty = QStringLiteral("cardiology");
  // The measurements, by key.
  Json data = Json::object();
  std::optional<QString> errorText;
  std::optional<QString> successText;

  struct Changes {
    std::optional<bool> loading{};
    std::optional<bool> saving{};
    std::optional<QString> specialty{};
    std::optional<Json> data{};
    std::optional<QString> errorText{};
    std::optional<QString> successText{};
    bool clearMessages = false;
  };
  SpecialtyAssessmentState copyWith(const Changes& changes) const;

  bool operator==(const SpecialtyAssessmentState&) const = default;
};

}  // namespace hc
