/*
 * Keeps the application's one practice notifier and replaces it when the role changes. notifier()
 * builds it on demand through factory_ and notes the role in builtFor_; setRole compares against
 * that note and drops a notifier that no longer fits. The next one is built only when somebody
 * asks again.
 */
#include "features/practice/state/doctor_dashboard_provider.h"

#include "core/async.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "features/practice/data/doctor_emr_repository.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "shell/auth/auth_notifier.h"

#include <QCoreApplication>

namespace hc {

namespace {

std::unique_ptr<DoctorDashboardProvider>& providerSlot() {
  static std::unique_ptr<DoctorDashboardProvider> slot;
  return slot;
}

QString roleOf(const AuthState& state) {
  return state.user ? state.user->role : QString();
}

}  // namespace

DoctorDashboardProvider::DoctorDashboardProvider(Factory factory, QString role, QObject* parent)
    : QObject(parent), factory_(std::move(factory)), role_(std::move(role)) {}

DoctorDashboardNotifier& DoctorDashboardProvider::notifier() {
  if (!notifier_) {
    std::unique_ptr<DoctorDashboardNotifier> made = factory_();
    // The parent takes over ownership before release(), since notifier_ is a QPointer and owns
    // nothing.
    made->setParent(this);
    notifier_ = made.release();
    builtFor_ = role_;
    fireAndForget(notifier_->initialize());
  }
  return *notifier_;
}

void DoctorDashboardProvider::setRole(const QString& role) {
  role_ = role;
  // With no notifier built yet, only role_ changes, and the next build uses it.
  if (!notifier_ || builtFor_ == role) return;
  DoctorDashboardNotifier* old = notifier_.data();
  // Cleared before the signal so that a receiver calling notifier() gets a new one; deleteLater
  // keeps the old object valid while receivers let go of it.
  notifier_.clear();
  old->dispose();
  old->deleteLater();
  Q_EMIT notifierReplaced();
}

DoctorDashboardProvider& doctorDashboardProvider() {
  auto& slot = providerSlot();
  if (!slot) {
    // The slot can be emptied and filled again, so this flag keeps the cleanup routine from being
    // registered twice.
    static bool releaseRegistered = false;
    if (!releaseRegistered) {
      releaseRegistered = true;
      qAddPostRoutine([] { providerSlot().reset(); });
    }
    AuthNotifier& auth = authNotifier();
    slot = std::make_unique<DoctorDashboardProvider>(
        [] {
          return std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
              .repository = serviceLocator().get<DoctorEmrRepository>(),
              .session = SessionManager::instance()});
        },
        roleOf(auth.state()));
    // The provider is the connection's context object, so the connection ends with it and the raw
    // pointer in the lambda cannot outlive it.
    QObject::connect(
        &auth, &AuthNotifier::stateChanged, slot.get(),
        [provider = slot.get()](const AuthState& state) { provider->setRole(roleOf(state)); });
  }
  return *slot;
}

namespace testing {
void installDoctorDashboardProvider(std::unique_ptr<DoctorDashboardProvider> provider) {
  // The assignment destroys the previous provider and its child notifier at once, so references to
  // either end here.
  providerSlot() = std::move(provider);
}
}  // namespace testing

}  // namespace hc
