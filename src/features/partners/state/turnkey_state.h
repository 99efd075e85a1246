#pragma once
// The state of turnkey provisioning: the partner's deployed network, the
// facility managed by proxy, and the one-shot texts and credentials of the
// last deploy or write.

#include "features/partners/data/turnkey_records.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct TurnkeyState {
  bool isLoading = false;     // a network or facility load runs
  bool isSubmitting = false;  // a deploy or a proxy write runs
  std::vector<ManagedFacility> network;
  std::optional<ManagedFacility> facility;  // the facility managed by proxy
  std::vector<ProxyStaffMember> staff;
  std::vector<ProxyDepartment> departments;
  std::vector<ProxyWard> wards;
  long long totalPatients = 0;
  // The login the server issued for the last deploy or hire, shown once.
  std::optional<ProvisionedCredentials> issuedCredentials;
  std::optional<QString> errorMessage;    // the last failure, shown once
  std::optional<QString> successMessage;  // the last success, shown once

  // An absent value keeps the field (the facility can be replaced, not
  // dropped); a clear flag wins over a value given in the same call.
  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<bool> isSubmitting{};
    std::optional<std::vector<ManagedFacility>> network{};
    std::optional<ManagedFacility> facility{};
    std::optional<std::vector<ProxyStaffMember>> staff{};
    std::optional<std::vector<ProxyDepartment>> departments{};
    std::optional<std::vector<ProxyWard>> wards{};
    std::optional<long long> totalPatients{};
    std::optional<ProvisionedCredentials> issuedCredentials{};
    std::optional<QString> errorMessage{};
    std::optional<QString> successMessage{};
    bool clearMessages = false;     // drops errorMessage and successMessage
    bool clearCredentials = false;  // drops issuedCredentials
  };
  TurnkeyState copyWith(Changes changes) const;

  bool operator==(const TurnkeyState&) const = default;
};

}  // namespace hc
