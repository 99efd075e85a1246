#include "features/practice/practice_area.h"

#include "core/offline/write_outcome.h"
#include "core/service_locator.h"
#include "features/practice/data/offline_doctor_emr_repository.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "features/practice/state/doctor_home_figures.h"
#include "features/practice/ui/counter_report_dialog.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

void registerPracticeRepositories(ServiceLocator& locator) {
  locator.registerLazySingleton<DoctorEmrRepository>([] {
    return std::make_shared<OfflineDoctorEmrRepository>(
        OfflineDoctorEmrRepository::Dependencies{.channel = applicationWriteChannel()});
  });
}

void registerPractice(const FeatureRegistries& registries) {
  registries.dialogs.addDialog(u"CounterReportDialog"_s, [](const DialogArguments& arguments) {
    return new CounterReportDialog(arguments.integer(u"recordId"_s),
                                   doctorDashboardProvider().notifier());
  });
  registries.homeFigures.add(HomeRoleGroup::doctor,
                             []() -> HomeFigureSource& { return doctorHomeFigures(); });
}

}  // namespace hc
