/*
 * Connects the reception area to the rest of the application by handing out factories: one
 * function gives the service locator a recipe for the repository, the other files screens,
 * dialogs, openers and the home figures with the shell's registries. The string names are the keys
 * under which the shell finds an entry, so renaming one here means renaming it wherever it is
 * asked for. The lambdas capture nothing and work from the context or arguments passed to them, so
 * they stay valid after registration has returned.
 */
#include "features/reception/reception_area.h"

#include "core/offline/write_outcome.h"
#include "core/service_locator.h"
#include "features/reception/data/reception_repository.h"
#include "features/reception/state/reception_home_figures.h"
#include "features/reception/ui/appointment_follow_up_sheet.h"
#include "features/reception/ui/front_desk_screen.h"
#include "features/reception/ui/insurance_eligibility_dialog.h"
#include "features/reception/ui/queue_tv_screen.h"
#include "features/reception/ui/quick_add_patient_dialog.h"
#include "features/reception/ui/quick_patient_update_dialog.h"
#include "features/reception/ui/visit_booking_sheet.h"
#include "features/reception/ui/vitals_panel_sheet.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

namespace hc {

void registerReceptionRepositories(ServiceLocator& locator) {
  // Only the channel is set, so the repository falls back to its defaults for the rest: the
  // application's own cache box, the default hub options and the 2 second hub timeouts.
  // applicationWriteChannel() runs when the repository is first built, not during registration.
  locator.registerLazySingleton<ReceptionRepository>([] {
    return std::make_shared<ReceptionRepository>(
        ReceptionRepository::Dependencies{.channel = applicationWriteChannel()});
  });
}

void registerReception(const FeatureRegistries& registries) {
  // The return type is spelled out because a deduced one would drop the reference and try to
  // return the source by value.
  registries.homeFigures.add(HomeRoleGroup::frontDesk,
                             []() -> HomeFigureSource& { return receptionHomeFigures(); });
  registries.screens.add(QStringLiteral("FrontDeskScreen"), [](const ScreenContext& context) {
    const ScreenArguments& arguments = context.arguments();
    const QString tab = QStringLiteral("initialTab");
    // Without "initialTab" the screen opens on tab 0; with {"initialTab": 2} it gets 2. The number
    // is not checked against the existing tabs here.
    const int initialTab = arguments.contains(tab) ? static_cast<int>(arguments.integer(tab)) : 0;
    return new FrontDeskScreen(context.router, initialTab);
  });
  registries.screens.add(QStringLiteral("QueueTvScreen"),
                         [](const ScreenContext&) { return new QueueTvScreen(); });
  registries.dialogs.addDialog(QStringLiteral("QuickAddPatientDialog"),
                               [](const DialogArguments&) { return new QuickAddPatientDialog(); });
  // An opener differs from a dialog factory: it receives the calling widget, does the opening
  // itself and returns nothing.
  registries.dialogs.addOpener(QStringLiteral("openFollowUpBookingSheet"),
                               [](QWidget* context, const DialogArguments& arguments) {
                                 openFollowUpBookingSheet(context, arguments);
                               });
  registries.dialogs.addOpener(QStringLiteral("openVitalsPanelSheet"),
                               [](QWidget* context, const DialogArguments& arguments) {
                                 openVitalsPanelSheet(context, arguments);
                               });
  registries.dialogs.addOpener(QStringLiteral("openQuickPatientUpdateDialog"),
                               [](QWidget* context, const DialogArguments& arguments) {
                                 openQuickPatientUpdateDialog(context, arguments);
                               });
  registries.dialogs.addDialog(
      QStringLiteral("InsuranceEligibilityDialog"), [](const DialogArguments& arguments) {
        return new InsuranceEligibilityDialog(arguments.text(QStringLiteral("patientId")));
      });
  registries.dialogs.addOpener(QStringLiteral("openVisitBookingSheet"),
                               [](QWidget* context, const DialogArguments& arguments) {
                                 openVisitBookingSheet(context, arguments);
                               });
}

}  // namespace hc
