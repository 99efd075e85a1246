/*
 * Hooks the patient's booking and dashboard screens into the shell's screen registry as factories
 * keyed by name. The factories capture nothing, so the notifiers are looked up when a screen is
 * built, not at registration.
 */
#include "features/patient/patient_area.h"

#include "core/notifier_holders.h"
#include "features/patient/state/patient_portal_notifier.h"
#include "features/patient/ui/patient_booking_screen.h"
#include "features/patient/ui/patient_dashboard_screen.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "shell/auth/auth_notifier.h"
#include "shell/feature_registries.h"
#include "shell/navigation/ui/screen_registry.h"

namespace hc {

using namespace Qt::StringLiterals;

void registerPatientRepositories(ServiceLocator& /*locator*/) {}

void registerPatient(const FeatureRegistries& registries) {
  registries.screens.add(u"PatientBookingScreen"_s, [](const ScreenContext& context) {
    return new PatientBookingScreen(
        context.router,
        PatientBookingScreen::Dependencies{.portal = patientPortalProvider().get(),
                                           .booking = []() -> DoctorDashboardNotifier& {
                                             // Passed as a callable, so building the booking
                                             // screen's dependencies does not yet touch the doctor
                                             // dashboard's notifier.
                                             return doctorDashboardProvider().notifier();
                                           },
                                           .user = [] { return authNotifier().state().user; }});
  });
  registries.screens.add(u"PatientDashboardScreen"_s, [](const ScreenContext& context) {
    auto* screen = new PatientDashboardScreen(
        context.router,
        PatientDashboardScreen::Dependencies{.portal = patientPortalProvider().get(),
                                             .user = [] { return authNotifier().state().user; }});
    // The screen is the connection's context object, so Qt drops the connection when the screen is
    // destroyed and the captured pointer is not used after that.
    QObject::connect(&authNotifier(), &AuthNotifier::stateChanged, screen,
                     [screen] { screen->refreshGreeting(); });
    return screen;
  });
}

}  // namespace hc
