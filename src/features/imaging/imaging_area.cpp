#include "features/imaging/imaging_area.h"

#include "features/imaging/ui/imaging_viewer_screen.h"
#include "features/imaging/ui/radiology_partner_dashboard.h"
#include "shell/feature_registries.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

void registerImagingRepositories(ServiceLocator& /*locator*/) {
  // A study is read online only, over the shared ApiClient.
}

void registerImaging(const FeatureRegistries& registries) {
  // "/radiology/viewer/:id": the study of the radiology order "id" (0 when
  // the route's value was unreadable).
  registries.screens.add(u"ImagingViewerScreen"_s, [](const ScreenContext& context) {
    const qint64 id =
        context.arguments().contains(u"id"_s) ? context.arguments().integer(u"id"_s) : 0;
    return new ImagingViewerScreen(id, {.router = &context.router});
  });
  // The partner portal's body for radiology users.
  registries.dialogs.addDialog(u"RadiologyPartnerDashboard"_s, [](const DialogArguments&) {
    return buildRadiologyPartnerDashboard();
  });
}

}  // namespace hc
