// The onboarding replies of the development server as `./run.sh` shows them:
// the demo supervisor's provision opens the facility administrator's login,
// and the demo distributor's onboarding keeps its "Username"/"Password"
// notice.

#include "features/partners/partners_area.h"
#include "features/partners/state/distributor_notifier.h"
#include "features/partners/ui/provision_facility_dialog.h"
#include "features/partners/ui/supervisor_credentials_dialog.h"
#include "features/partners/ui/supervisor_matrix_screen.h"
#include "shell/widgets/ui/bottom_sheet.h"

#include "features/demo_screen_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

QString labelText(const QWidget* w, const char* name) {
  auto* label = w->findChild<QLabel*>(QLatin1String(name));
  return label ? label->text() : u"<none>"_s;
}

class OnboardingDemo : public test::DemoScreenTest {
 protected:
  // The base is set up first. English is fixed because the tests compare visible texts.
  void SetUp() override {
    DemoScreenTest::SetUp();
    BottomSheet::setAnimationDuration(0);
    setLanguage("en");
  }
};

TEST_F(OnboardingDemo, TheSupervisorsProvisionOpensTheAdministratorsLogin) {
  start(u"SUPERVISOR_DISTRIBUTOR"_s, {registerPartnersRepositories}, {registerPartners});
  auto* screen = qobject_cast<SupervisorMatrixScreen*>(open(u"/supervisor/matrix"_s));
  ASSERT_NE(screen, nullptr);
  screen->tabs()->setCurrentIndex(1);
  QTest::mouseClick(screen->findChild<QPushButton*>(u"onboardFacilityButton"_s), Qt::LeftButton);
  // Searched from the window, as the dialog is not looked for inside the screen that opened it.
  auto* dialog = screen->window()->findChild<ProvisionFacilityDialog*>();
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QLineEdit*>(u"provisionName"_s)->setText(u"Al-Amal Polyclinic"_s);
  dialog->findChild<QLineEdit*>(u"provisionPhone"_s)->setText(u"777 300 400"_s);
  dialog->findChild<QLineEdit*>(u"provisionFirstName"_s)->setText(u"Amal"_s);
  QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);

  SupervisorCredentialsDialog* login = nullptr;
  // The login appears only after the server has answered, so the search is repeated until it finds
  // the dialog.
  ASSERT_TRUE(test::waitUntil([&] {
    login = screen->window()->findChild<SupervisorCredentialsDialog*>();
    return login != nullptr;
  }));
  EXPECT_EQ(labelText(login, "credentialsRole"), u"Role: Facility Administrator"_s);
  // The phone was entered as "777 300 400"; the login has no spaces.
  EXPECT_EQ(labelText(login, "credentialsLogin"), u"Login / Phone: 777300400"_s);
  // Only the fixed start of the password is compared.
  EXPECT_TRUE(labelText(login, "credentialsPassword").startsWith(u"Password: Adm-"_s));
}

TEST_F(OnboardingDemo, TheDistributorsOnboardingKeepsItsUsernameAndPasswordNotice) {
  start(u"DISTRIBUTOR"_s, {registerPartnersRepositories}, {registerPartners});
  ASSERT_NE(open(u"/distributor/dashboard"_s), nullptr);
  DistributorNotifier& notifier = distributorProvider().read();
  QStringList notices;
  // Connected before the call, so the first notice cannot be missed.
  QObject::connect(&notifier, &DistributorNotifier::stateChanged,
                   [&](const DistributorState& state) {
                     if (state.successMessage) notices << *state.successMessage;
                   });
  ASSERT_TRUE(test::await(notifier.onboardClinic(Json{{"name", "Al-Amal"}, {"phone", "777"}})));
  ASSERT_FALSE(notices.isEmpty());
  EXPECT_TRUE(notices.front().contains(u"Username: 777"_s));
  EXPECT_TRUE(notices.front().contains(u"Password: "_s));
  // "Password:" does not contain "Pass:", so this rules out the short form without clashing with
  // the line above.
  EXPECT_FALSE(notices.front().contains(u"Pass:"_s));
}

}  // namespace
}  // namespace hc
