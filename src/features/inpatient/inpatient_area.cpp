#include "features/inpatient/inpatient_area.h"

#include "core/network/api_client.h"
#include "core/offline/sync_engine.h"
#include "core/offline/write_outcome.h"
#include "core/service_locator.h"
#include "features/inpatient/data/ipd_repository.h"
#include "features/inpatient/state/ipd_home_figures.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "features/inpatient/ui/quick_admission_dialog.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

void registerInpatientRepositories(ServiceLocator& locator) {
  locator.registerLazySingleton<IpdRepository>([&locator] {
    return std::make_shared<IpdRepository>(WriteChannel{
        .client = locator.get<ApiClient>(), .outbox = outboxOf(locator.get<SyncEngine>())});
  });
}

void registerInpatient(const FeatureRegistries& registries) {
  registries.dialogs.addDialog(u"QuickAdmissionDialog"_s, &buildQuickAdmissionDialog);
  registries.homeFigures.add(HomeRoleGroup::inpatient, []() -> HomeFigureSource& {
    // Owned by the board, which lives until the application ends.
    static QPointer<IpdHomeFigures> figures;
    if (!figures) figures = new IpdHomeFigures(ipdProvider(), &ipdProvider());
    return *figures;
  });
}

}  // namespace hc
