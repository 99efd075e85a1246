/*
 * Sets up what a patient screen needs around the portal notifier and undoes the process-wide parts
 * afterwards. The constructor installs a factory, from which appPortal() gets its notifier through
 * the application's own provider, and practice() builds the hub's notifier on first use. Screens
 * are handed these together with the router and the signed-in user.
 */
#pragma once
// The patient portal's screens over a loopback server: the portal notifier
// of patient_portal_fixture.h installed as the application's, the practice
// hub over a fake repository that records bookings, a router signed in as a
// patient, and instant sheets.

#include "features/patient/patient_portal_fixture.h"
#include "features/practice/fake_doctor_emr_repository.h"
#include "features/practice/state/doctor_dashboard_notifier.h"

#include "core/notifier_holders.h"
#include "core/offline/clinical_catalog_repository.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "shell/auth/user_profile.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "support/fake_clock.h"

#include <QApplication>

#include <memory>
#include <stdexcept>

namespace hc::test {

class PatientScreensFixture : public PatientPortalFixture {
 protected:
  PatientScreensFixture() {
    loadAppFonts();
    loadMaterialIconFont();
    BottomSheet::setAnimationDuration(0);
    // The factory captures this fixture, so it must not outlive it. The destructor takes it out
    // again.
    hc::testing::installPatientPortalFactory(
        [this] { return std::make_unique<PatientPortalNotifier>(channel()); });
    user.id = 42;
    user.username = QStringLiteral("patient");
    user.fullName = QStringLiteral("Mona Saleh");
    user.phoneCode = QStringLiteral("+967");
    user.phoneNumber = QStringLiteral("777123456");
    router.go(QStringLiteral("/patient/dashboard"));
  }
  ~PatientScreensFixture() override {
    // Delivers pending deferred deletions first, so widgets waiting to be deleted go while the
    // fixture's members still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    hc::testing::installPatientPortalFactory(nullptr);
    BottomSheet::setAnimationDuration(250);
  }

  PatientPortalNotifier& appPortal() { return patientPortalProvider().get(); }

  // Built on the first call and then reused, so a screen and its test see the same notifier.
  DoctorDashboardNotifier& practice() {
    if (!practice_) {
      practice_ = std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
          .repository = repo,
          .session = session,
          .clock = fakeClock,
          .catalogs = []() -> std::shared_ptr<ClinicalCatalogRepository> {
            // Makes a test fail loudly if the code under it asks for the catalogues.
            throw std::runtime_error("no catalogues in this test");
          }});
    }
    return *practice_;
  }

  static void setLanguage(const char* code) {
    await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(code)));
  }

  std::shared_ptr<FakeDoctorEmrRepository> repo = std::make_shared<FakeDoctorEmrRepository>();
  FakeClock fakeClock;
  UserProfile user;
  Router router{appRouterConfig({{true, QStringLiteral("PATIENT")}, {}, std::nullopt})};

 private:
  // Declared last, so it is destroyed before the other members declared here, such as the clock
  // and the router.
  std::unique_ptr<DoctorDashboardNotifier> practice_;
};

}  // namespace hc::test
