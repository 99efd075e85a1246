#pragma once
// Who holds the workspace notifiers: one ClinicalWorkspaceNotifier per
// appointment, kept at least ten minutes from its creation and after that as
// long as a screen watches it.
//
//   // a screen, in its constructor (the notifier then lives as long as it):
//   ClinicalWorkspaceNotifier& workspace = clinicalWorkspaceProvider().watch(appointmentId, this);
//   // a dialog that calls one action:
//   clinicalWorkspaceProvider().read(appointmentId).clearMessages();
//
// The first watch or read of a visit makes its notifier, which shows the
// local copy at once and starts loading the visit from the server. Opening
// the visit again while its notifier lives shows the state as it was left
// and loads nothing (the screen's refresh calls loadWorkspace()). The hold
// and the release run on appClock(). Main thread only.

#include "core/notifier_holders.h"
#include "features/clinical/state/clinical_workspace_notifier.h"

#include <chrono>
#include <functional>
#include <memory>

namespace hc {

using ClinicalWorkspaceHolder = KeyedNotifierHolder<qint64, ClinicalWorkspaceNotifier>;

// How long a visit's notifier lives at least, from its creation.
inline constexpr std::chrono::seconds kClinicalWorkspaceHold{600};

// A holder of notifiers made with `dependencies`, each starting its first
// load as soon as it is made.
std::unique_ptr<ClinicalWorkspaceHolder> makeClinicalWorkspaceProvider(
    std::function<ClinicalWorkspaceNotifier::Dependencies()> dependencies);

// The application's holder: notifiers over the service locator's
// DoctorEmrRepository and ApiClient. Released with the application object.
ClinicalWorkspaceHolder& clinicalWorkspaceProvider();

namespace testing {
// Replaces the application's holder (nullptr: the next use builds one).
void installClinicalWorkspaceProvider(std::unique_ptr<ClinicalWorkspaceHolder> provider);
}  // namespace testing

}  // namespace hc
