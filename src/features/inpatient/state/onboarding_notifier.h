#pragma once
// The turnkey onboarding wizard's notifier: the facility's set-up snapshot
// and readiness report, and the wizard's actions (presets, specialty
// bundles, the training sandbox), all online through OnboardingRepository.
//
//   OnboardingNotifier& onboarding = onboardingProvider().watch(this);  // loads at creation
//   connect(&onboarding, &OnboardingNotifier::stateChanged, this, &Wizard::render);
//   fireAndForget(onboarding.importSpecialtyBundle(u"cardiology"_s));
//
// loadOnboarding fetches the snapshot, then the readiness report; a failure
// of either keeps what was shown before and sets errorMessage (the server's
// message for a refusal, the shared mapper's text otherwise, in the
// interface's language). Each action raises isBusy and clears the messages;
// a success sets successMessage (the server's text, or the action's own) and
// reloads before it answers true; a failure sets errorMessage and answers
// false without reloading. An action asked for while another runs does
// nothing and answers false. Main thread only.

#include "features/inpatient/data/onboarding_repository.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hc {

template <typename N>
class NotifierHolder;

struct OnboardingState {
  bool isLoading = false;
  bool isBusy = false;
  std::optional<OnboardingSnapshot> snapshot;
  std::optional<ReadinessReport> readiness;
  std::vector<Json> generatedStaff;  // the staff records of the last staff preset
  std::optional<QString> errorMessage;
  std::optional<QString> successMessage;

  struct Changes {
    std::optional<bool> isLoading = {};
    std::optional<bool> isBusy = {};
    std::optional<OnboardingSnapshot> snapshot = {};
    std::optional<ReadinessReport> readiness = {};
    std::optional<std::vector<Json>> generatedStaff = {};
    std::optional<QString> errorMessage = {};
    std::optional<QString> successMessage = {};
    bool clear = false;  // both messages to none; wins over new ones
  };
  OnboardingState copyWith(Changes changes) const;
};

class OnboardingNotifier : public QObject {
  Q_OBJECT
 public:
  // `arabic`: the language of the mapped error texts (isArabicUi when empty).
  explicit OnboardingNotifier(std::shared_ptr<OnboardingRepository> repository,
                              std::function<bool()> arabic = {}, QObject* parent = nullptr);

  const OnboardingState& state() const { return state_; }

  QCoro::Task<> loadOnboarding();
  QCoro::Task<bool> presetInfrastructure();
  QCoro::Task<bool> presetStaff();
  QCoro::Task<bool> importSpecialtyBundle(QString bundleKey);
  QCoro::Task<> seedTrainingSandbox();
  QCoro::Task<> purgeTrainingSandbox();
  void clearMessages();

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::OnboardingState& state);

 private:
  // What an action's repository call gave: its success text, and the staff
  // of a staff preset.
  struct ActionResult {
    QString message;
    std::optional<std::vector<Json>> staff;
  };
  using Action =
      std::function<QCoro::Task<ActionResult>(std::shared_ptr<OnboardingRepository> repository)>;
  QCoro::Task<bool> runAction(Action action);
  void publish(OnboardingState::Changes changes);
  QString failureText(const std::exception_ptr& failure) const;

  std::shared_ptr<OnboardingRepository> repository_;
  std::function<bool()> arabic_;
  OnboardingState state_;
};

// The wizard's notifier: created, and loading, when a screen first watches
// it; released when none does, so each visit loads afresh.
NotifierHolder<OnboardingNotifier>& onboardingProvider();

}  // namespace hc
