#pragma once
// The consultation workspace's place in the shell: the screen of the route
// "/doctor/workspace/:appointmentId" and the dialog "ClinicalWorkspaceScreen"
// ({"visitId"}) through which other screens (the video consultation) embed
// it.

namespace hc {

class FeatureDialogRegistry;
class ScreenRegistry;

void registerClinicalWorkspace(ScreenRegistry& screens, FeatureDialogRegistry& dialogs);

}  // namespace hc
