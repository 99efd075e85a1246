// The visit's referral sheet on the real outbox and sync engine against the
// development server: a referral dispatched while the server is away says it
// was kept on this device (never "sent"), in Arabic and English, and the next
// push delivers it once; dispatched online, it says sent and is filed on the
// visit.

#include "features/clinical/state/clinical_workspace_provider.h"
#include "features/clinical/ui/referral_dialog.h"
#include "features/practice/data/offline_doctor_emr_repository.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "features/practice/state/open_consultations.h"

#include "core/offline/write_report.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/cache_box_fixture.h"
#include "support/fake_clock.h"
#include "support/live_outbox.h"
#include "support/recording_message_bar.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Follows a referral from the sheet's button to the server, with the network switched off and on
// by live.offline. refer() opens the sheet, fills it in, presses dispatch and returns the message
// shown; push() then delivers what waits in the outbox. Sheet, workspace and repository share one
// live outbox, so a referral queued by the dialog is the one later pushed. The test first loads
// the visit online, then queues, pushes and finally sends directly.
constexpr qint64 kVisit = 501;  // a visit of the demo doctor's day

// Installs the global providers, the client and the dialog builder that the sheet looks up, and
// takes them all down again so that no later test meets them.
class ClinicalLiveOutboxTest : public test::WidgetTest, protected test::CacheBoxFixture {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // Without animation a sheet opens and closes at once. The duration is shared by every sheet in
    // the process, so TearDown sets 250 again.
    BottomSheet::setAnimationDuration(0);
    serviceLocator().registerLazySingleton<ApiClient>([this] { return live.client; });
    hc::testing::installDoctorDashboardProvider(std::make_unique<DoctorDashboardProvider>(
        [this] {
          return std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
              .repository = repository, .session = SessionManager::instance(), .clock = clock});
        },
        QString()));
    hc::testing::installClinicalWorkspaceProvider(makeClinicalWorkspaceProvider([this] {
      return ClinicalWorkspaceNotifier::Dependencies{
          .repository = repository, .client = live.client, .consultations = &consultations};
    }));
    featureDialogRegistry().addDialog(u"ReferralDialog"_s, &buildReferralDialog);
    window.resize(820, 1000);
    showActive(window);
  }
  void TearDown() override {
    while (auto* sheet = window.findChild<BottomSheet*>()) delete sheet;
    // Sheets must be gone before the providers they read from are removed.
    flushDeletes();
    featureDialogRegistry().clear();
    hc::testing::installClinicalWorkspaceProvider(nullptr);
    hc::testing::installDoctorDashboardProvider(nullptr);
    flushDeletes();
    serviceLocator().clear();
    // The notifiers made by the providers hold the repository, and work still under way may keep
    // it a little longer. The members must not be destroyed before that ends.
    EXPECT_TRUE(test::waitUntil([this] { return repository.use_count() == 1; }));
    BottomSheet::setAnimationDuration(250);
    WidgetTest::TearDown();
  }

  ClinicalWorkspaceNotifier& workspace() { return clinicalWorkspaceProvider().read(kVisit); }

  // Refers the visit's patient with `reason` through the sheet; answers what
  // the sheet said.
  AppMessage refer(const QString& reason, bool arabic) {
    // Clearing first makes sure that last() returns a message from this referral and not from the
    // one before.
    messages->clear();
    presentFeatureSheet(&window, u"ReferralDialog"_s,
                        {{{u"visitId"_s, kVisit}, {u"arabic"_s, arabic}}});
    auto* dialog = window.findChild<ReferralDialog*>();
    if (!dialog) return {};
    // The form is filled only after the list of doctors has finished loading.
    EXPECT_TRUE(test::waitUntil([&] { return !dialog->doctorsLoading(); }));
    dialog->findChild<QPlainTextEdit*>(u"referralReason"_s)->setPlainText(reason);
    std::optional<bool> finished;
    // The handler writes to a local by reference, so the dialog is the connection's context and
    // the link ends with it. Connecting before the click means that a quick finish is not missed.
    QObject::connect(dialog, &ReferralDialog::dispatchFinished, dialog,
                     [&finished](bool ok) { finished = ok; });
    dialog->findChild<QPushButton*>(u"referralDispatch"_s)->click();
    EXPECT_TRUE(test::waitUntil([&] { return finished.has_value(); }));
    while (auto* sheet = window.findChild<BottomSheet*>()) delete sheet;
    flushDeletes();
    return messages->last();
  }

  // The referrals of the visit on the server carrying `reason`.
  int filedOnServer(const QString& reason) {
    // Goes online to read and stays there, so a caller that was offline has to switch back itself.
    live.offline = false;
    // Reloads the workspace, since the list already held may be older than the dispatch.
    test::await(workspace().loadWorkspace());
    int found = 0;
    for (const Json& referral : workspace().state().referrals)
      if (textOr(referral, "reason_for_referral") == reason) ++found;
    return found;
  }

  // Must stay above the repository, whose initializer takes its channel from this object.
  test::LiveOutbox live{storage(), u"doctor"_s};
  test::FakeClock clock;
  std::shared_ptr<OfflineDoctorEmrRepository> repository =
      std::make_shared<OfflineDoctorEmrRepository>(
          OfflineDoctorEmrRepository::Dependencies{.channel = live.channel()});
  OpenConsultations consultations;
  QWidget window;
  test::ScopedMessageBar messages;
};

TEST_F(ClinicalLiveOutboxTest, AQueuedReferralSaysSoAndThePushDeliversItOnce) {
  // The visit has to be loaded while the server can still be reached; the referrals below are made
  // offline.
  ASSERT_TRUE(test::waitUntil([&] { return workspace().state().patient.has_value(); }));
  const QStringList reasons{u"Murmur on auscultation"_s, u"Knee effusion"_s};
  for (const bool arabic : {true, false}) {
    SCOPED_TRACE(arabic ? "Arabic" : "English");
    setLanguage(arabic ? "ar" : "en");
    live.offline = true;
    // Arabic runs first and takes reason 0, English takes reason 1, so the queue fills in the
    // order of the list and can be compared by index later.
    const AppMessage told = refer(reasons[arabic ? 0 : 1], arabic);
    EXPECT_EQ(told.text, write_texts::queued.pick(arabic)) << "not \"sent\"";
    // Being kept on the device counts as success, so the colour is the same as for a sent referral
    // and only the text tells them apart.
    EXPECT_EQ(told.background, successMessageColor());
  }
  ASSERT_EQ(live.waiting().size(), 2u);

  live.offline = false;
  live.push();
  EXPECT_TRUE(live.waiting().empty());
  // The second push finds nothing waiting. If it sent a referral again, the count below would be
  // more than two.
  live.push();
  const std::vector<Json> pushed = live.pushed();
  ASSERT_EQ(pushed.size(), 2u) << "each once";
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(textOr(pushed[i]["payload"], "reason_for_referral"), reasons[i]);
    // The queued payload carries the visit's own id, 501, as its record.
    EXPECT_EQ(pushed[i]["payload"]["record_id"], kVisit);
  }

  // Online, the sheet says sent.
  setLanguage("en");
  const AppMessage sent = refer(u"Chest pain"_s, false);
  EXPECT_NE(sent.text, write_texts::queued.en);
  EXPECT_EQ(sent.background, successMessageColor());
  // Exactly one match rules out a referral that was sent directly and filed a second time.
  EXPECT_EQ(filedOnServer(u"Chest pain"_s), 1);
  EXPECT_TRUE(live.waiting().empty());
}

}  // namespace
}  // namespace hc
