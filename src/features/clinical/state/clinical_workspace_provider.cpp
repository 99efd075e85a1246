/*
 * Builds and keeps the application's single holder of workspace notifiers. The holder sits in one
 * static slot that is filled on first use, emptied when the application object goes, and
 * replaceable through the testing function. Each notifier the holder makes gets its own
 * dependencies and starts loading before it is handed out.
 */
#include "features/clinical/state/clinical_workspace_provider.h"

#include "core/async.h"
#include "core/network/api_client.h"
#include "core/service_locator.h"
#include "features/practice/data/doctor_emr_repository.h"

#include <QCoreApplication>

namespace hc {

namespace {

std::unique_ptr<ClinicalWorkspaceHolder>& workspaceProviderSlot() {
  static std::unique_ptr<ClinicalWorkspaceHolder> slot;
  return slot;
}

}  // namespace

std::unique_ptr<ClinicalWorkspaceHolder> makeClinicalWorkspaceProvider(
    std::function<ClinicalWorkspaceNotifier::Dependencies()> dependencies) {
  return std::make_unique<ClinicalWorkspaceHolder>(
      [dependencies = std::move(dependencies)](const qint64& appointmentId) {
        auto notifier = std::make_unique<ClinicalWorkspaceNotifier>(appointmentId, dependencies());
        // The load is not awaited, so the caller gets the notifier while loading may still be
        // under way.
        fireAndForget(notifier->loadWorkspace());
        return notifier;
      },
      NotifierHoldOptions{.holdFor = kClinicalWorkspaceHold});
}

ClinicalWorkspaceHolder& clinicalWorkspaceProvider() {
  auto& slot = workspaceProviderSlot();
  if (!slot) {
    // The slot can be emptied and filled again, but the clean-up routine must be registered only
    // once.
    static bool releaseRegistered = false;
    if (!releaseRegistered) {
      releaseRegistered = true;
      qAddPostRoutine([] { workspaceProviderSlot().reset(); });
    }
    // The services are looked up when a notifier is made, not when the holder is built.
    slot = makeClinicalWorkspaceProvider([] {
      return ClinicalWorkspaceNotifier::Dependencies{
          .repository = serviceLocator().get<DoctorEmrRepository>(),
          .client = serviceLocator().get<ApiClient>()};
    });
  }
  return *slot;
}

namespace testing {
void installClinicalWorkspaceProvider(std::unique_ptr<ClinicalWorkspaceHolder> provider) {
  workspaceProviderSlot() = std::move(provider);
}
}  // namespace testing

}  // namespace hc
