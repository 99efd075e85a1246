#pragma once
// The state of a supervising distributor's matrix: the last matrix reply,
// the downline tree, the credentials of the last hire and the one-shot texts.

#include "features/partners/data/supervisor_records.h"
#include "features/partners/data/turnkey_records.h"

#include <QString>

#include <optional>

namespace hc {

struct SupervisorMatrixState {
  bool isLoading = false;     // a matrix or tree load runs
  bool isSubmitting = false;  // a hire runs
  std::optional<SupervisorMatrix> matrix;
  std::optional<DownlineNode> rootTree;
  // The account the last hire created, shown once.
  std::optional<ProvisionedCredentials> credentials;
  std::optional<QString> errorMessage;    // the last failure, shown once
  std::optional<QString> successMessage;  // the last success, shown once

  // An absent value keeps the field; a clear flag wins over a value given in
  // the same call.
  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<bool> isSubmitting{};
    std::optional<SupervisorMatrix> matrix{};
    std::optional<DownlineNode> rootTree{};
    std::optional<ProvisionedCredentials> credentials{};
    std::optional<QString> errorMessage{};
    std::optional<QString> successMessage{};
    bool clearMessages = false;     // drops errorMessage and successMessage
    bool clearCredentials = false;  // drops credentials
  };
  SupervisorMatrixState copyWith(Changes changes) const;

  bool operator==(const SupervisorMatrixState&) const = default;
};

}  // namespace hc
