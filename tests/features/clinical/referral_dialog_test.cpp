// The visit's referral sheet driven as a doctor would, over the workspace's
// notifier and the practice's shared doctor list against the loopback
// server: the specialty entries and doctor cards, the doctor reset on a new
// specialty, the reason check, the offline dispatch and a refusal.

#include "features/clinical/ui/referral_dialog.h"
#include "core/offline/write_report.h"

#include "clinical_sheet_fixture.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "shell/profile/ui/avatar_image.h"
#include "shell/quick_actions/ui/feature_openers.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidgetAction>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::ReceivedRequest;
using test::Reply;
using test::ServerJson;

// Drives the referral sheet from its doctor list to the stored, queued or refused referral. The
// fixture installs the doctor provider and answers the network list by specialty; open() waits
// until that list has loaded, and dispatch() enters a reason and waits for the outcome. The sheet
// and the tests share the workspace notifier of a visit, so its referrals show what a dispatch
// did. The server's requests and the outbox show whether the referral was sent at once or kept for
// later.
const QString kNetworkDoctorsPath = u"/api/catalog/network-doctors/"_s;
const QString kWorkspaceReferralsPath = u"/api/doctor/referrals/"_s;

class ReferralDialogTest : public test::ClinicalSheetTest {
 protected:
  void SetUp() override {
    ClinicalSheetTest::SetUp();
    // The provider gets a factory that captures this fixture and builds notifiers from its
    // repository, session and clock. That is why TearDown removes the provider before the base
    // fixture goes.
    hc::testing::installDoctorDashboardProvider(std::make_unique<DoctorDashboardProvider>(
        [this] {
          return std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
              .repository = repository, .session = session, .clock = clock});
        },
        QString()));
    featureDialogRegistry().addDialog(u"ReferralDialog"_s, &buildReferralDialog);
    // Orthopedics answers with one complete doctor and one whose id is text and whose name is
    // missing, to exercise the card's fallbacks. Other specialties get a single plain doctor.
    server.on("GET", kNetworkDoctorsPath, [](const ReceivedRequest& request) {
      if (request.queryItem(u"specialty"_s) == u"orthopedics"_s) {
        return Reply::success(ServerJson::array({{{"id", 11},
                                                  {"full_name", "Sami Nasser"},
                                                  {"full_name_ar", "سامي ناصر"},
                                                  {"department_name", "Trauma"},
                                                  {"experience_years", 12},
                                                  {"is_promoted", "true"}},
                                                 {{"id", "x"}, {"profile_picture", ""}}}));
      }
      return Reply::success(ServerJson::array({{{"id", 30}, {"full_name", "Huda Ali"}}}));
    });
  }
  // The order matters: sheets are dismissed and deleted while the provider is still installed,
  // then the provider goes and deletions it posted are run, and the base fixture comes last.
  void TearDown() override {
    for (auto* sheet : window.findChildren<BottomSheet*>()) sheet->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    hc::testing::installDoctorDashboardProvider(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClinicalSheetTest::TearDown();
  }

  ReferralDialog& open(qint64 visit, bool arabic) {
    presentFeatureSheet(&window, u"ReferralDialog"_s,
                        {{{u"visitId"_s, visit}, {u"arabic"_s, arabic}}});
    ReferralDialog* dialog = shown<ReferralDialog>();
    EXPECT_NE(dialog, nullptr);
    // A doctor list still loading would leave the picker and its menu unsettled for the caller.
    EXPECT_TRUE(test::waitUntil([&] { return !dialog->doctorsLoading(); }));
    return *dialog;
  }

  // Lists the specialties in the order they were requested, so a test can check both how many
  // loads ran and which came last.
  QStringList networkQueries() const {
    QStringList specialties;
    for (const ReceivedRequest& r : server.received("GET", kNetworkDoctorsPath))
      specialties << r.queryItem(u"specialty"_s);
    return specialties;
  }

  static QWidget* menuEntry(ReferralDialog& dialog, int index) {
    // The menu's entries are widget actions; the widget inside is what shows the card and takes
    // the click.
    return static_cast<QWidgetAction*>(dialog.doctorMenu()->actions().at(index))->defaultWidget();
  }

  // Types the reason and dispatches; true when the sheet reported success.
  bool dispatch(ReferralDialog& dialog, const QString& reason) {
    dialog.findChild<QPlainTextEdit*>(u"referralReason"_s)->setPlainText(reason);
    // Stays empty until the signal arrives, so a timeout can be told from a refusal before both
    // are returned as false.
    std::optional<bool> finished;
    QObject scope;  // the connection ends with this call
    QObject::connect(&dialog, &ReferralDialog::dispatchFinished, &scope,
                     [&finished](bool ok) { finished = ok; });
    dialog.findChild<QPushButton*>(u"referralDispatch"_s)->click();
    EXPECT_TRUE(test::waitUntil([&] { return finished.has_value(); }));
    return finished.value_or(false);
  }
};

TEST(ReferralSpecialtyTest, EntriesSplitAtTheSlashByLanguage) {
  EXPECT_EQ(ReferralDialog::specialtyTable().size(), 34u);
  struct Case {
    QString label;
    bool arabic;
    QString entry;
  };
  // The slash inside "OB/GYN" must not split the label, only the one set between the two
  // languages. A label without such a slash is returned whole in either language.
  const Case cases[] = {
      {u"OB/GYN / النساء والولادة"_s, true, u"النساء والولادة"_s},
      {u"OB/GYN / النساء والولادة"_s, false, u"OB/GYN"_s},
      {u"Other / تخصصات أخرى"_s, false, u"Other"_s},
      {u"Unsplit label"_s, true, u"Unsplit label"_s},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReferralDialog::specialtyEntryText(c.label, c.arabic), c.entry)
        << c.label.toStdString();
}

TEST_F(ReferralDialogTest, OpensOnOrthopedicsAndANewSpecialtyDropsThePickedDoctor) {
  ReferralDialog& dialog = open(7, true);
  // Opening must cause exactly one request, for the preselected specialty.
  EXPECT_EQ(networkQueries(), QStringList{u"orthopedics"_s});
  auto* specialties = dialog.findChild<QComboBox*>(u"referralSpecialty"_s);
  EXPECT_EQ(specialties->currentData().toString(), u"orthopedics"_s);
  EXPECT_EQ(specialties->itemText(specialties->findData(u"obgyn"_s)), u"النساء والولادة"_s);

  // The picker: any specialist, then one card per doctor in list order.
  auto* picker = dialog.findChild<QPushButton*>(u"referralDoctorPicker"_s);
  ASSERT_TRUE(picker->isEnabled());
  picker->click();
  ASSERT_NE(dialog.doctorMenu(), nullptr);
  // Three entries: the choice of any specialist and the two doctors served for orthopedics.
  ASSERT_EQ(dialog.doctorMenu()->actions().size(), 3);
  EXPECT_NE(menuEntry(dialog, 0)->findChild<QWidget*>(u"referralAnyDoctor"_s), nullptr);
  const auto* promoted = menuEntry(dialog, 1)->findChild<NetworkDoctorCard*>();
  ASSERT_NE(promoted, nullptr);
  // The name sits between the Unicode marks U+2068 and U+2069, which isolate its direction from
  // the title before it. The English fallback name further down needs this inside Arabic text.
  EXPECT_EQ(promoted->nameText(), u"د. \u2068سامي ناصر\u2069"_s);
  EXPECT_EQ(promoted->detailText(), u"Trauma • 12 سنوات خبرة"_s);
  // The server sent is_promoted as the text "true", which must count like a boolean.
  EXPECT_NE(promoted->findChild<QLabel*>(u"networkDoctorStar"_s), nullptr);
  const auto* plain = menuEntry(dialog, 2)->findChild<NetworkDoctorCard*>();
  // A missing name becomes "Doctor", from which the photo's initial "D" follows. With no
  // department or years the detail line is empty, with no stray separator.
  EXPECT_EQ(plain->nameText(), u"د. \u2068Doctor\u2069"_s);
  EXPECT_EQ(plain->detailText(), QString());
  EXPECT_EQ(plain->findChild<QLabel*>(u"networkDoctorStar"_s), nullptr);
  EXPECT_EQ(plain->photo()->fallbackInitial(), u"D"_s);
  EXPECT_EQ(plain->photo()->status(), AvatarImage::Status::fallback);

  QTest::mouseClick(menuEntry(dialog, 1), Qt::LeftButton);
  EXPECT_EQ(dialog.selectedDoctor(), 11);
  // The picker shows the chosen doctor's card in itself, not just in the menu.
  EXPECT_NE(picker->findChild<NetworkDoctorCard*>(), nullptr);

  specialties->setCurrentIndex(specialties->findData(u"cardiology"_s));
  // Checked straight after the change, before the new list is waited for: the old doctor must not
  // stay picked while the new specialty loads.
  EXPECT_EQ(dialog.selectedDoctor(), std::nullopt);
  // Waits for the second request before waiting for the end of loading, since the loading flag
  // alone could still describe the first list.
  ASSERT_TRUE(test::waitUntil([&] { return networkQueries().size() == 2; }));
  ASSERT_TRUE(test::waitUntil([&] { return !dialog.doctorsLoading(); }));
  EXPECT_EQ(networkQueries().last(), u"cardiology"_s);

  server.on("POST", kWorkspaceReferralsPath, Reply::success({{"id", 900}}));
  ASSERT_TRUE(dispatch(dialog, u"Knee effusion"_s));
  // Read from the workspace that the sheet shares. Doctor 11 must not reappear here, so the target
  // is null and the specialty is the new one.
  const Json& sent = clinicalWorkspaceProvider().read(7).state().referrals.at(0);
  EXPECT_TRUE(sent["target_doctor"].is_null());
  EXPECT_EQ(sent["target_specialty"], "cardiology");
}

TEST_F(ReferralDialogTest, OfflineDispatchListsTheItemAndQueuesOnePost) {
  server.on("GET", workspaceUrl(8),
            Reply::success({{"record", ServerJson::object()}, {"patient", {{"id", "p-9"}}}}));
  ClinicalWorkspaceNotifier& workspace = clinicalWorkspaceProvider().read(8);
  // The patient has to be loaded before going offline, because the referral carries the patient's
  // id "p-9".
  ASSERT_TRUE(test::waitUntil([&] { return workspace.state().patient.has_value(); }));
  offline = true;
  ReferralDialog& dialog = open(8, true);
  dialog.findChild<QPushButton*>(u"referralUrgent"_s)->click();
  auto* send = dialog.findChild<QPushButton*>(u"referralDispatch"_s);
  // Choosing urgent also recolours the dispatch button, read here through its fill property.
  EXPECT_EQ(send->property("fill").value<QColor>(), QColor(0xD3, 0x2F, 0x2F));

  ASSERT_TRUE(dispatch(dialog, u"  Chest pain on exertion  "_s));
  // The reason is trimmed, a referral to any specialist has a null doctor, and the record id is
  // the visit's number 8.
  const Json expected{{"target_specialty", "orthopedics"},
                      {"target_doctor", nullptr},
                      {"reason_for_referral", "Chest pain on exertion"},
                      {"urgency", "urgent"},
                      {"record_id", 8},
                      {"patient_id", "p-9"}};
  ASSERT_EQ(workspace.state().referrals.size(), 1u);
  EXPECT_EQ(workspace.state().referrals[0].dump(), expected.dump());
  // The workspace must say that the write is queued, not that it was sent.
  EXPECT_EQ(workspace.state().successMessage, write_texts::queued.ar) << "not sent yet";
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, u"doctor/referrals/"_s);
  EXPECT_EQ(outbox->writes[0].method, u"POST"_s);
  EXPECT_EQ(outbox->writes[0].priority, 50);
  // The write waits in the outbox alone; a request here as well would risk a double referral
  // later.
  EXPECT_TRUE(server.received("POST", kWorkspaceReferralsPath).isEmpty());
  EXPECT_EQ(messages->last().text, write_texts::queued.ar);
  // Queuing counts as success for the doctor: the message has the success colour and the sheet
  // closes.
  EXPECT_EQ(messages->last().background, successMessageColor());
  EXPECT_EQ(shown<ReferralDialog>(), nullptr);
  EXPECT_FALSE(haptics->played.empty());
}

TEST_F(ReferralDialogTest, ARefusalTakesTheItemBackAndKeepsTheSheet) {
  serveWorkspace(7, ServerJson::object());
  ClinicalWorkspaceNotifier& workspace = clinicalWorkspaceProvider().read(7);
  // The record is loaded first so that the referral list checked below belongs to a settled
  // workspace.
  ASSERT_TRUE(test::waitUntil([&] { return workspace.state().record.has_value(); }));
  server.on("POST", kWorkspaceReferralsPath, Reply::error(400, u"Unknown specialty."_s));
  ReferralDialog& dialog = open(7, false);

  EXPECT_FALSE(dispatch(dialog, u"Back pain"_s));
  // The refused referral must not stay in the list, and no success message may remain beside the
  // error.
  EXPECT_TRUE(workspace.state().referrals.empty());
  EXPECT_EQ(workspace.state().successMessage, std::nullopt);
  EXPECT_TRUE(messages->last().text.contains(u"Unknown specialty."_s));
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_EQ(shown<ReferralDialog>(), &dialog);
  EXPECT_FALSE(dialog.isSubmitting());
  // A refusal is final, so it is not queued for another try as an offline write would be.
  EXPECT_TRUE(outbox->writes.empty());
  const ServerJson sent = server.received("POST", kWorkspaceReferralsPath).at(0).json();
  EXPECT_EQ(sent["record_id"], 7);
  EXPECT_EQ(sent["patient_id"], "p-1");
}

TEST_F(ReferralDialogTest, ABlankReasonSendsNothing) {
  ReferralDialog& dialog = open(7, false);
  auto* specialties = dialog.findChild<QComboBox*>(u"referralSpecialty"_s);
  EXPECT_EQ(specialties->itemText(specialties->findData(u"obgyn"_s)), u"OB/GYN"_s);
  // Three spaces stand for a reason that is not empty but trims to nothing.
  dialog.findChild<QPlainTextEdit*>(u"referralReason"_s)->setPlainText(u"   "_s);
  dialog.findChild<QPushButton*>(u"referralDispatch"_s)->click();
  // No waiting is needed, because the check runs within the click and stops before anything is
  // submitted.
  auto* error = dialog.findChild<QLabel*>(u"referralReasonError"_s);
  EXPECT_TRUE(error->isVisible());
  EXPECT_EQ(error->text(), u"Reason required"_s);
  EXPECT_FALSE(dialog.isSubmitting());
  EXPECT_TRUE(server.received("POST", kWorkspaceReferralsPath).isEmpty());
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_EQ(shown<ReferralDialog>(), &dialog);
}

}  // namespace
}  // namespace hc
