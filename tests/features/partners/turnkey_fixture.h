#pragma once
// Turnkey provisioning over the partner fixture's loopback server, cache
// boxes, connectivity source and recording outbox: the repository and a
// notifier whose every state is kept.

#include "features/partners/data/offline_turnkey_repository.h"
#include "features/partners/partners_fixture.h"
#include "features/partners/state/turnkey_notifier.h"

#include <memory>
#include <vector>

namespace hc::test {

class TurnkeyFixture : public PartnersFixture {
 protected:
  TurnkeyFixture() {
    turnkeyRepository = std::make_shared<OfflineTurnkeyRepository>(channel());
    turnkey = std::make_unique<TurnkeyNotifier>(turnkeyRepository);
    QObject::connect(turnkey.get(), &TurnkeyNotifier::stateChanged,
                     [this](const TurnkeyState& state) { turnkeyStates.push_back(state); });
  }
  ~TurnkeyFixture() override { turnkey.reset(); }

  // Every distinct success or error text the notifier showed.
  QStringList turnkeySuccessTexts() const {
    QStringList texts;
    for (const TurnkeyState& s : turnkeyStates) {
      if (s.successMessage && (texts.isEmpty() || texts.back() != *s.successMessage))
        texts << *s.successMessage;
    }
    return texts;
  }
  QStringList turnkeyErrorTexts() const {
    QStringList texts;
    for (const TurnkeyState& s : turnkeyStates) {
      if (s.errorMessage && (texts.isEmpty() || texts.back() != *s.errorMessage))
        texts << *s.errorMessage;
    }
    return texts;
  }
  // The kept network rows.
  Json keptNetwork() {
    return storedValue(turnkey_cache::box, turnkey_cache::network).value_or(Json());
  }

  std::shared_ptr<OfflineTurnkeyRepository> turnkeyRepository;
  std::unique_ptr<TurnkeyNotifier> turnkey;
  std::vector<TurnkeyState> turnkeyStates;
};

}  // namespace hc::test
