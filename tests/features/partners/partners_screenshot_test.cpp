// Renders the partner portal (a supplier's command centre, a pharmacy's and
// an unsupported role's), the franchise branch sheet, the deployment form and
// the credentials dialog in Arabic and English into
// <build>/test-output/partners/ for people to look at.

#include "features/partners/ui/partner_portal_screen.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/partners_fixture.h"
#include "features/partners/ui/branch_network_sheets.h"
#include "shell/navigation/route_table.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/skeleton_list_loader.h"
#include "support/await.h"
#include "support/recording_message_bar.h"
#include "support/screenshot_look.h"
#include "support/test_output.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::waitUntil;

// Draws the partner portal for three roles, then the branch sheet, the deployment form and the
// credentials dialog over the pharmacy's portal, saving one picture of each per language. The
// constructor sets fixed server replies, showPortal builds a screen and waits for its data, and
// save holds the skeletons still before the picture is taken. The checks only make sure that the
// content appeared; the pictures themselves are compared with nothing. One server and one notifier
// serve every round, so the received requests are cleared before each showPortal, whose wait would
// otherwise be met by an earlier round's request.
class PartnersScreenshotTest : public test::PartnersFixture {
 protected:
  test::ScreenshotLook look;

  PartnersScreenshotTest() {
    // Without this a picture could catch a sheet halfway through its slide.
    BottomSheet::setAnimationDuration(0);
    for (const char* path : {"/api/pharmacy/queue/", "/api/pharmacy/inventory/",
                             "/api/partners/drugs/claim-catalog/", "/api/b2b/contracts/"}) {
      server.on("GET", QString::fromLatin1(path), Reply::success(Json::array()));
    }
    // The first branch leaves is_active out and the second sets it to false, so one picture shows
    // how the sheet draws both, with an Arabic and a Latin name side by side.
    server.on(
        "GET", "/api/partners/branches/",
        Reply::success(Json::array(
            {Json{{"name", "فرع حدة"}, {"contact_person", "Nabil Saeed"}, {"phone", "777110011"}},
             Json{{"name", "Taiz Road Branch"},
                  {"contact_person", "Huda Qasem"},
                  {"phone", "733450912"},
                  {"is_active", false}}})));
    const Json order{{"id", 1}, {"po_number", "PO-1"}};
    // The empty object at the end of top_drugs is deliberate input: it shows how the list draws a
    // drug without name, strength or category.
    server.on("GET", "/api/partners/supplier/dashboard/",
              Reply::success({{"my_drugs_count", 14},
                              {"pending_purchase_orders", Json::array({order, order, order})},
                              {"top_drugs", Json::array({Json{{"name", "Amoxicillin"},
                                                              {"strength", "500 mg"},
                                                              {"category", "Antibiotic"}},
                                                         Json{{"name", "Losartan"},
                                                              {"strength", "50 mg"},
                                                              {"category", "Cardiovascular"}},
                                                         Json::object()})}}));
  }
  // Call it after the language is set, because the user's name is picked by the current language.
  // The waits use EXPECT because ASSERT cannot be used in a function that returns a value, so
  // after a timeout the screen is still returned and drawn.
  std::unique_ptr<PartnerPortalScreen> showPortal(const QString& role) {
    UserProfile user;
    user.role = role;
    user.fullName = isArabicUi() ? u"سالم أحمد"_s : u"Salem Ahmed"_s;
    auto screen =
        std::make_unique<PartnerPortalScreen>(router, u"/partner/pharmacy"_s, user, notifier.get());
    screen->resize(1100, 780);
    screen->show();
    // An idle notifier alone proves nothing, since it is also idle before loading starts. The
    // contracts request shows that loading really began; a PATIENT is let through without one.
    EXPECT_TRUE(waitUntil([&] {
      return !notifier->state().isLoading &&
             (role == u"PATIENT" || !server.received("GET", "/api/b2b/contracts/").isEmpty());
    }));
    // A received request does not mean its reply has reached the state, so this second wait looks
    // for the role's own data: the dashboard for a supplier, the branch network for a pharmacy.
    EXPECT_TRUE(waitUntil([&] {
      const PartnerPortalState& state = notifier->state();
      if (role == u"SUPPLIER") return !state.supplierDashboard.empty() && !state.isLoading;
      if (role == u"PHARMACY") return state.hasBranchNetwork && !state.isLoading;
      return !state.isLoading;
    }));
    return screen;
  }

  void save(QWidget& widget, const QString& name, const char* language) {
    for (auto* skeleton : widget.findChildren<SkeletonListLoader*>()) skeleton->setAnimated(false);
    test::saveLanguageScreenshot(widget, u"partners"_s, name, language);
  }

  // Searches from the top-level window, so content placed beside the screen instead of inside it
  // is found too. Gives null after a timeout, which the callers must assert on.
  template <typename T>
  T* waitForContent(QWidget& screen) {
    T* content = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (content = screen.window()->findChild<T*>()) != nullptr; }));
    return content;
  }

  // Built once for SUPPLIER and kept for all roles; the role being drawn comes from the
  // UserProfile in showPortal.
  Router router{appRouterConfig({{true, u"SUPPLIER"_s}, {}, std::nullopt})};
  test::ScopedMessageBar messages;
};

TEST_F(PartnersScreenshotTest, PortalBranchesAndDeploymentInBothLanguages) {
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));
    for (const auto& [role, name] : {std::pair{u"SUPPLIER"_s, u"portal_supplier"_s},
                                     std::pair{u"PATIENT"_s, u"portal_unsupported"_s}}) {
      server.clearReceived();
      auto screen = showPortal(role);
      save(*screen, name, language);
    }

    server.clearReceived();
    // Stays alive to the end of the round, because the sheet, the form and the dialog all open
    // over it.
    auto pharmacy = showPortal(u"PHARMACY"_s);
    save(*pharmacy, u"portal_pharmacy"_s, language);
    pharmacy->openBranchNetwork();
    auto* sheet = waitForContent<BranchNetworkSheet>(*pharmacy);
    ASSERT_NE(sheet, nullptr);
    save(*pharmacy, u"branch_network_sheet"_s, language);
    BottomSheet::of(sheet)->dismiss();
    // Deletes what was left to deleteLater now; no event loop is sure to do it before the next
    // step, and a leftover sheet could show in the next picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    openDeployBranchSheet(pharmacy.get(), *notifier);
    auto* form = waitForContent<DeployBranchSheet>(*pharmacy);
    ASSERT_NE(form, nullptr);
    // The fields are found by object name, so a rename in the form has to be repeated here.
    form->findChild<QLineEdit*>(u"branchNameField"_s)
        ->setText(isArabicUi() ? u"فرع الستين"_s : u"Sixty Street"_s);
    form->findChild<QLineEdit*>(u"branchPhoneField"_s)->setText(u"777110022"_s);
    save(*pharmacy, u"deploy_branch_form"_s, language);
    BottomSheet::of(form)->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    auto* dialog = showBranchCredentialsDialog(
        pharmacy.get(), *notifier,
        {{"name", "Nabil Saeed"}, {"username", "777110022"}, {"password", "Xy-4410"}});
    save(*pharmacy, u"branch_credentials_dialog"_s, language);
    dialog->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace hc
