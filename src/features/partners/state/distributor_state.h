#pragma once
// The state of the distributor's command board: the agreement, the onboarded
// clinics and suppliers, the payout ledger, the downline tree as the server
// sends it, the six money figures, and the one-shot texts of the last
// operation. Shared by the command board, the supervisor's direct network and
// the provision-facility dialog (DistributorNotifier).

#include "core/json.h"
#include "features/partners/data/distributor_records.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct DistributorState {
  bool isLoading = false;     // a load or an agent action runs
  bool isSubmitting = false;  // an onboarding form or a payout claim is being sent
  // None until a load succeeded; never none after one.
  std::optional<DistributorAgreement> agreement;
  std::vector<OnboardedClinic> clinics;
  std::vector<OnboardedSupplier> suppliers;
  std::vector<PayoutLedgerEntry> payoutsLedger;
  // The root node whose "children" are the direct sub-distributors; kept
  // from the last load that brought one.
  std::optional<Json> endlessTree;
  double saasComm = 0;
  double posComm = 0;
  double supComm = 0;
  double grossCommission = 0;
  double pendingPayoutTotal = 0;
  double availableBalance = 0;
  std::optional<QString> errorMessage;    // the last failure, shown once
  std::optional<QString> successMessage;  // the last success, shown once (may hold a login)

  // An absent value keeps the field; a clear flag wins over a value given in
  // the same call.
  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<bool> isSubmitting{};
    std::optional<DistributorAgreement> agreement{};
    std::optional<std::vector<OnboardedClinic>> clinics{};
    std::optional<std::vector<OnboardedSupplier>> suppliers{};
    std::optional<std::vector<PayoutLedgerEntry>> payoutsLedger{};
    std::optional<Json> endlessTree{};
    std::optional<double> saasComm{};
    std::optional<double> posComm{};
    std::optional<double> supComm{};
    std::optional<double> grossCommission{};
    std::optional<double> pendingPayoutTotal{};
    std::optional<double> availableBalance{};
    std::optional<QString> errorMessage{};
    std::optional<QString> successMessage{};
    bool clearError = false;    // drops errorMessage
    bool clearSuccess = false;  // drops successMessage
  };
  DistributorState copyWith(Changes changes) const;

  bool operator==(const DistributorState&) const = default;
};

}  // namespace hc
