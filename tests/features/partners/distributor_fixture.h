#pragma once
// The distributor's board over the partner fixture's loopback server, cache
// boxes, connectivity source and recording outbox: the repository and a
// notifier (that loads only when asked) whose every state is kept.

#include "features/partners/data/distributor_repository.h"
#include "features/partners/partners_fixture.h"
#include "features/partners/state/distributor_notifier.h"
#include "support/await.h"

#include <memory>
#include <vector>

namespace hc::test {

class DistributorFixture : public PartnersFixture {
 protected:
  DistributorFixture() {
    distributorRepository = std::make_shared<OfflineDistributorRepository>(channel());
    distributor = std::make_unique<DistributorNotifier>(distributorRepository, false);
    QObject::connect(distributor.get(), &DistributorNotifier::stateChanged,
                     [this](const DistributorState& state) { distributorStates.push_back(state); });
  }
  ~DistributorFixture() override { distributor.reset(); }

  // A dashboard payload with one row of each list and the six figures.
  static Json demoPayload() {
    return Json{
        {"agreement",
         {{"saas_commission_percent", 10},
          {"supplier_commission_percent", 2.5},
          {"pos_commission_percent", "1.5"},
          {"is_active", true}}},
        {"clinics_data",
         Json::array({Json{
             {"id", 7}, {"name", "Al-Noor Clinic"}, {"patient_count", 12}, {"is_active", true}}})},
        {"my_suppliers", Json::array({Json{{"id", 3}, {"name", "Saba Pharma"}}})},
        {"payouts_ledger",
         Json::array(
             {Json{{"id", 1}, {"amount", 15000}, {"date", "2026-11-02"}, {"status", "Approved"}}})},
        {"saas_comm", 125000.4},
        {"pos_comm", 8000},
        {"sup_comm", 40250},
        {"gross_commission", 173250.4},
        {"pending_payout_total", 5000},
        {"available_balance", 168250.4}};
  }
  void serveDashboard(const Json& payload) {
    server.on("GET", "/api/partners/distributor/dashboard/", Reply::success(payload));
  }
  void fetch() { await(distributor->fetchDashboard()); }

  // Every distinct success or error text the notifier showed.
  QStringList distributorSuccessTexts() const {
    QStringList texts;
    for (const DistributorState& s : distributorStates) {
      if (s.successMessage && (texts.isEmpty() || texts.back() != *s.successMessage))
        texts << *s.successMessage;
    }
    return texts;
  }
  QStringList distributorErrorTexts() const {
    QStringList texts;
    for (const DistributorState& s : distributorStates) {
      if (s.errorMessage && (texts.isEmpty() || texts.back() != *s.errorMessage))
        texts << *s.errorMessage;
    }
    return texts;
  }

  std::shared_ptr<OfflineDistributorRepository> distributorRepository;
  std::unique_ptr<DistributorNotifier> distributor;
  std::vector<DistributorState> distributorStates;
};

}  // namespace hc::test
