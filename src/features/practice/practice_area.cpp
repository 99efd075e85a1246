/*
 * Connects the practice feature to the application by handing factories to the service locator and
 * to the shell's registries. Registering builds no screen, dialog or repository here; each factory
 * does its work when it is called. The factories capture nothing and fetch the shared dashboard
 * notifier and the sign-in notifier at that moment, so the screens and dialogs given the dashboard
 * notifier work on what the provider returns then. Screens and dialogs are found by their text
 * names, which must match the names used to open them.
 */
#include "features/practice/practice_area.h"

#include "core/offline/write_outcome.h"
#include "core/service_locator.h"
#include "features/practice/consultation_documents_registration.h"
#include "features/practice/data/offline_doctor_emr_repository.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "features/practice/state/doctor_home_figures.h"
#include "features/practice/ui/book_appointment_dialog.h"
#include "features/practice/ui/counter_report_dialog.h"
#include "features/practice/ui/doctor_dashboard_screen.h"
#include "features/practice/ui/emr_patient_directory_screen.h"
#include "features/practice/ui/manage_my_team_screen.h"
#include "features/practice/ui/patient_dossier_screen.h"
#include "features/practice/ui/patient_quick_summary_dialog.h"
#include "features/practice/ui/procedures_tariff_screen.h"
#include "features/practice/ui/quick_add_receptionist_dialog.h"
#include "features/practice/ui/quick_patient_search_dialog.h"
#include "shell/auth/auth_notifier.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

// The repository is registered under its interface, so users ask for DoctorEmrRepository and do
// not depend on the offline class. The write channel is fetched inside the factory, so it need not
// be ready at registration, only when the repository is first built.
void registerPracticeRepositories(ServiceLocator& locator) {
  locator.registerLazySingleton<DoctorEmrRepository>([] {
    return std::make_shared<OfflineDoctorEmrRepository>(
        OfflineDoctorEmrRepository::Dependencies{.channel = applicationWriteChannel()});
  });
}

// The screen and dialog factories create a new object on each call and keep no pointer to it, so
// its lifetime is up to the caller. An argument name in a factory is a contract with whoever opens
// the dialog or screen: renaming it on one side loses the value.
void registerPractice(const FeatureRegistries& registries) {
  registries.dialogs.addDialog(u"CounterReportDialog"_s, [](const DialogArguments& arguments) {
    return new CounterReportDialog(arguments.integer(u"recordId"_s),
                                   doctorDashboardProvider().notifier());
  });
  registries.dialogs.addDialog(
      u"QuickAddReceptionistDialog"_s, [](const DialogArguments& arguments) {
        // Opens in Arabic when the caller passes no "arabic" argument.
        return new QuickAddReceptionistDialog(arguments.flag(u"arabic"_s, true));
      });
  registries.screens.add(u"DoctorDashboardScreen"_s, [](const ScreenContext& context) {
    return new DoctorDashboardScreen({.router = context.router,
                                      .notifier = doctorDashboardProvider().notifier(),
                                      .auth = authNotifier()});
  });
  // Patient records: the dossier, the quick search and the clinical summary.
  registries.screens.add(u"PatientDossierScreen"_s, [](const ScreenContext& context) {
    // The "id" argument is optional: without it the dossier opens with an empty identifier.
    const QString id =
        context.arguments().contains(u"id"_s) ? context.arguments().text(u"id"_s) : QString();
    return new PatientDossierScreen(id, &context.router);
  });
  registries.dialogs.addDialog(u"QuickPatientSearchDialog"_s, [](const DialogArguments&) {
    return new QuickPatientSearchDialog(doctorDashboardProvider().notifier());
  });
  registries.dialogs.addDialog(
      u"PatientQuickSummaryDialog"_s, [](const DialogArguments& arguments) {
        return new PatientQuickSummaryDialog(arguments.text(u"patientId"_s),
                                             arguments.text(u"patientName"_s));
      });
  registries.screens.add(u"ManageMyTeamScreen"_s,
                         [](const ScreenContext&) { return new ManageMyTeamScreen(); });
  // The patient directory with its booking sheet, and the tariff directory.
  registries.screens.add(u"EmrPatientDirectoryScreen"_s, [](const ScreenContext& context) {
    // The screen gets the router's address, not a copy, so the router must outlive the screen's
    // use of it.
    return new EmrPatientDirectoryScreen({.router = &context.router,
                                          .notifier = doctorDashboardProvider().notifier(),
                                          .auth = authNotifier()});
  });
  registries.dialogs.addDialog(u"BookAppointmentDialog"_s, [](const DialogArguments& arguments) {
    return new BookAppointmentDialog(
        arguments.text(u"patientId"_s), arguments.text(u"patientName"_s),
        arguments.flag(u"booksForSelf"_s), {.notifier = doctorDashboardProvider().notifier()});
  });
  registries.screens.add(u"ProceduresTariffScreen"_s, [](const ScreenContext&) {
    return new ProceduresTariffScreen(
        {.notifier = doctorDashboardProvider().notifier(), .auth = authNotifier()});
  });
  // The return type is spelled out because a lambda would otherwise deduce a plain value and drop
  // the reference; the home page has to read the shared figures object itself.
  registries.homeFigures.add(HomeRoleGroup::doctor,
                             []() -> HomeFigureSource& { return doctorHomeFigures(); });
  // The consultation documents register themselves through the same registries, in their own
  // function.
  registerConsultationDocuments(registries);
}

}  // namespace hc
