// The referrals card and the counter-report dialog, driven offscreen as a
// doctor would, and rendered in Arabic and English for people to look at.

#include "features/practice/practice_area.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"
#include "features/practice/ui/book_appointment_dialog.h"
#include "features/practice/ui/counter_report_dialog.h"
#include "features/practice/ui/referrals_card.h"

#include "core/session_manager.h"
#include "fake_doctor_emr_repository.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/fake_clock.h"
#include "support/recording_message_bar.h"
#include "support/visible_text_scan.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Drives the referrals card and the counter-report dialog with clicks and typing, and checks the
// texts, buttons and messages that result. The fixture places one card in a window over a notifier
// that reads from a fake repository. A test sets the repository's answer, loads it through the
// notifier and then looks the widgets up by object name. Replies take the opposite path, from
// dialog to repository, where they are recorded, while the messages shown to the user are caught
// by a recording message bar. The last test checks what the practice area registers.
class ReferralsUiTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    setLanguage("en");
    // The card is handed a reference to the notifier, so the notifier has to exist before the card
    // is built.
    notifier = std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
        .repository = repo, .session = SessionManager::instance(), .clock = clock});
    window.resize(900, 700);
    auto* column = new QVBoxLayout(&window);
    card = new ReferralsCard(*notifier, &window);
    column->addWidget(card);
  }
  // The window and its card are members and still exist here; they are destroyed later with the
  // fixture. The card must therefore not use the notifier while it is being destroyed.
  void TearDown() override {
    notifier.reset();
    WidgetTest::TearDown();
  }

  // Sets the repository's answer first and then waits for the load to end, so the card can be
  // checked as soon as this returns.
  void loadInbox(const char* inbox) {
    repo->referrals = parseJson(inbox);
    test::await(notifier->loadReferrals());
  }

  // The rows of `tab`, shown (a list builds the rows in view).
  QList<QFrame*> rows(int tab) const {
    // Selecting the tab is a lasting side effect that the tests use: a row returned from here is
    // on the visible tab and can be clicked. The events processed next give the list its chance to
    // build the rows.
    card->tabs()->setCurrentIndex(tab);
    QCoreApplication::processEvents();
    return card->tabs()->widget(tab)->findChildren<QFrame*>(u"referralRow"_s);
  }
  // Returns null when the row has no reply button, which is how the tests tell that a reply is not
  // offered.
  static QPushButton* replyOf(QFrame* row) {
    return row->findChild<QPushButton*>(u"referralReplyButton"_s);
  }
  // The text carries invisible direction marks around names, which would make it differ from a
  // plain literal, so they are removed first. The row must have a doctor label, as the result is
  // not checked for null.
  static QString doctorLineOf(QFrame* row) {
    return test::withoutBidiMarks(row->findChild<QLabel*>(u"referralDoctor"_s)->text());
  }
  // Finds the dialog as a descendant of the window, so it works only for dialogs opened with the
  // window or one of its children as parent. Null means that none is open.
  CounterReportDialog* openDialog() { return window.findChild<CounterReportDialog*>(); }

  // The second row is there for its letter case: "URGENT" and "Completed" must not count as
  // "urgent" and "completed". It also lacks a referring doctor, which brings up the placeholder
  // name.
  const char* inbox = R"({
    "incoming": [
      {"id": 1, "patient_name": "Huda Saleh", "referring_doctor_name": "Omar Nasser",
       "urgency": "urgent", "status": "pending"},
      {"id": 2, "patient_name": "Ali Omar", "urgency": "URGENT", "status": "Completed"},
      {"id": 3, "patient_name": "Mona Fadel", "referring_doctor_name": "Amal",
       "status": "completed"}],
    "outgoing": [
      {"id": 4, "patient_name": "Saeed Ali", "target_doctor_name": "Khaled Yahya",
       "urgency": "routine", "status": "pending"}]})";

  test::FakeClock clock;
  std::shared_ptr<test::FakeDoctorEmrRepository> repo =
      std::make_shared<test::FakeDoctorEmrRepository>();
  std::unique_ptr<DoctorDashboardNotifier> notifier;
  QWidget window;
  // Owned by the window through Qt's parent link, so it is not deleted here.
  ReferralsCard* card = nullptr;
  test::ScopedMessageBar messages;
};

TEST_F(ReferralsUiTest, AnUnreachableInboxShowsNoReferralsOnBothTabs) {
  test::await(notifier->loadReferrals());  // the double answers as without a server
  for (int tab : {0, 1}) {
    SCOPED_TRACE(tab);
    EXPECT_TRUE(rows(tab).isEmpty());
    const auto* empty = card->tabs()->widget(tab)->findChild<QLabel*>(u"referralsEmpty"_s);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), u"No referrals found."_s);
  }
  EXPECT_EQ(card->tabs()->tabText(0), u"Incoming"_s);
  // The language changes while the card is alive, so the Arabic texts below show that an existing
  // card translates itself without being rebuilt.
  setLanguage("ar");
  EXPECT_EQ(card->tabs()->tabText(1), u"إحالات صادرة"_s);
  EXPECT_EQ(card->tabs()->widget(0)->findChild<QLabel*>(u"referralsEmpty"_s)->text(),
            u"لا توجد إحالات مسجلة."_s);
}

TEST_F(ReferralsUiTest, RowsShowTheirDoctorUrgencyAndReplyAsTheStatusAllows) {
  loadInbox(inbox);
  const QList<QFrame*> incoming = rows(0);
  ASSERT_EQ(incoming.size(), 3);
  // Reply unless the status is exactly "completed".
  EXPECT_NE(replyOf(incoming[0]), nullptr);
  EXPECT_NE(replyOf(incoming[1]), nullptr);
  EXPECT_EQ(replyOf(incoming[2]), nullptr);
  // Only the exact word "urgent" is tinted.
  EXPECT_TRUE(incoming[0]->property("urgent").toBool());
  EXPECT_FALSE(incoming[1]->property("urgent").toBool());
  EXPECT_EQ(doctorLineOf(incoming[0]), u"From: Dr. Omar Nasser"_s);
  // With no referring doctor in the data, the word "Doctor" takes the place of the name.
  EXPECT_EQ(doctorLineOf(incoming[1]), u"From: Dr. Doctor"_s);

  const QList<QFrame*> outgoing = rows(1);
  ASSERT_EQ(outgoing.size(), 1);
  // This referral is still pending, so it is its direction that rules out a reply, not its status.
  EXPECT_EQ(replyOf(outgoing[0]), nullptr);
  EXPECT_EQ(doctorLineOf(outgoing[0]), u"To: Dr. Khaled Yahya"_s);
}

TEST_F(ReferralsUiTest, ACounterReportIsSentFromTheReplyButton) {
  showActive(window);
  loadInbox(inbox);
  QTest::mouseClick(replyOf(rows(0)[0]), Qt::LeftButton);
  CounterReportDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->referralId(), 1);
  auto* field = dialog->findChild<QPlainTextEdit*>(u"counterReportField"_s);
  auto* submit = dialog->findChild<QPushButton*>(u"counterReportSubmitButton"_s);

  QTest::mouseClick(submit, Qt::LeftButton);  // nothing typed: nothing sent
  field->setPlainText(u"  \n "_s);
  QTest::mouseClick(submit, Qt::LeftButton);  // blanks say nothing either
  EXPECT_TRUE(repo->counterReports.empty());
  field->clear();

  repo->writeStatus = WriteStatus::queued;  // the server was not reached
  // The closed gate holds the write open, so the state in between can be checked: the button is
  // disabled, the report has reached the repository and no message has been shown yet.
  repo->writeGate = std::make_shared<test::Gate>();
  repo->writeGate->close();
  field->setFocus();
  // The two trailing blanks are typed on purpose: the recorded report must end at the full stop,
  // which shows that the text is trimmed before it is sent.
  QTest::keyClicks(field, "Seen, started on statins.  ");
  QTest::mouseClick(submit, Qt::LeftButton);
  EXPECT_FALSE(submit->isEnabled());
  EXPECT_TRUE(messages->texts().isEmpty());
  ASSERT_EQ(repo->counterReports.size(), 1u);
  EXPECT_EQ(repo->counterReports[0], std::make_pair(qint64{1}, u"Seen, started on statins."_s));

  // A QPointer turns null when its object is deleted, so the end of the test can check that the
  // dialog is gone without touching a dangling pointer.
  QPointer<CounterReportDialog> watched = dialog;
  repo->writeGate->open();
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  // Kept on this device, not sent: said so, never "sent".
  EXPECT_EQ(messages->texts(), QStringList{write_texts::queued.en});
  EXPECT_EQ(messages->last().background, successMessageColor());
  flushDeletes();
  EXPECT_TRUE(test::waitUntil([&] { return watched.isNull(); }));
}

TEST_F(ReferralsUiTest, ARefusedCounterReportKeepsTheDialogAndTheText) {
  showActive(window);
  repo->writeStatus = WriteStatus::refused;
  // Opened directly with id 5 and no inbox loaded, so the card plays no part in this test.
  openCounterReportDialog(&window, *notifier, 5);
  CounterReportDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  auto* field = dialog->findChild<QPlainTextEdit*>(u"counterReportField"_s);
  field->setPlainText(u"Seen twice; referred on."_s);
  QSignalSpy finished(dialog, &CounterReportDialog::submissionFinished);
  QTest::mouseClick(dialog->findChild<QPushButton*>(u"counterReportSubmitButton"_s),
                    Qt::LeftButton);
  // The signal may already have come during the click, and wait() returns true only for a new one,
  // so the count is checked first.
  ASSERT_TRUE(finished.count() > 0 || finished.wait());

  EXPECT_EQ(messages->texts(), QStringList{u"Appointment is closed"_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());
  // Carries out pending deletions, so a dialog that had closed itself would be gone by the next
  // check.
  flushDeletes();
  ASSERT_EQ(openDialog(), dialog);
  EXPECT_TRUE(dialog->findChild<QPushButton*>(u"counterReportSubmitButton"_s)->isEnabled());
  EXPECT_EQ(field->toPlainText(), u"Seen twice; referred on."_s);
  // A refused report changes nothing in the inbox, so it must not cause a reload.
  EXPECT_EQ(repo->referralRequests, 0);
}

TEST_F(ReferralsUiTest, TheAreaRegistersTheDialogAndTheDoctorFigures) {
  // The provider is installed for the whole process and its factory captures this fixture, so the
  // last line of the test removes it before the fixture goes.
  hc::testing::installDoctorDashboardProvider(std::make_unique<DoctorDashboardProvider>(
      [this] {
        return std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
            .repository = repo, .session = SessionManager::instance(), .clock = clock});
      },
      QString()));
  ScreenRegistry screens;
  FeatureDialogRegistry dialogs;
  HomeFigureRegistry figures;
  registerPractice({screens, dialogs, figures});
  EXPECT_NE(dialogs.findDialog(u"CounterReportDialog"_s), nullptr);
  EXPECT_NE(dialogs.findDialog(u"QuickAddReceptionistDialog"_s), nullptr);
  EXPECT_TRUE(screens.contains(u"DoctorDashboardScreen"_s));
  EXPECT_TRUE(screens.contains(u"ManageMyTeamScreen"_s));
  HomeFigureSource* doctor = figures.find(HomeRoleGroup::doctor);
  ASSERT_NE(doctor, nullptr);
  EXPECT_EQ(figures.find(HomeRoleGroup::doctor), doctor);  // one source for the run
  // Nothing has been loaded yet, so the source answers with empty figures.
  EXPECT_EQ(doctor->figures(), HomeFigureValues{});
  const DialogFactory* factory = dialogs.findDialog(u"CounterReportDialog"_s);
  // The factory returns a bare pointer without a parent, so the unique_ptr takes ownership. The
  // argument recordId, here 12, must come out as the dialog's referral id.
  std::unique_ptr<QWidget> built((*factory)(DialogArguments{{{u"recordId"_s, 12}}}));
  ASSERT_NE(qobject_cast<CounterReportDialog*>(built.get()), nullptr);
  EXPECT_EQ(qobject_cast<CounterReportDialog*>(built.get())->referralId(), 12);
  built.reset();
  // The patient directory, its booking sheet and the tariff directory.
  EXPECT_TRUE(screens.contains(u"EmrPatientDirectoryScreen"_s));
  EXPECT_TRUE(screens.contains(u"ProceduresTariffScreen"_s));
  const DialogFactory* booking = dialogs.findDialog(u"BookAppointmentDialog"_s);
  ASSERT_NE(booking, nullptr);
  built.reset((*booking)(DialogArguments{
      {{u"patientId"_s, u"p-1"_s}, {u"patientName"_s, u"Mona"_s}, {u"booksForSelf"_s, true}}}));
  auto* bookingDialog = qobject_cast<BookAppointmentDialog*>(built.get());
  ASSERT_NE(bookingDialog, nullptr);
  EXPECT_EQ(bookingDialog->bookingPayload()["patient_id"], "p-1");
  // Booking for oneself leaves the doctor out of the payload altogether, not present with an empty
  // value.
  EXPECT_FALSE(bookingDialog->bookingPayload().contains("doctor_id"));
  built.reset();
  hc::testing::installDoctorDashboardProvider(nullptr);
}

}  // namespace
}  // namespace hc
