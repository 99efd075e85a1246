// Quick admission driven as a user would: the checks before any call, the
// patient each path admits, what a refusal or a failed registration leaves
// on screen, and when the confirm button is available.

#include "quick_admission_fixture.h"

#include "core/async.h"
#include "core/errors.h"
#include "features/inpatient/inpatient_area.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::FakeFrontDesk;
using test::Reply;

class QuickAdmissionTest : public test::QuickAdmissionFixture {};

// Runs into the checks one after another in a single dialog: the bed, then the name and phone,
// then the picked patient. The checks at the end cover all three attempts together.
TEST_F(QuickAdmissionTest, ChecksComeFirstAndCallNothing) {
  open();
  ASSERT_EQ(beds()->count(), 2) << "only the free beds";
  // The two invisible characters around each name are Unicode isolates, which keep a name's
  // writing direction from reordering the text beside it. They are part of the expected text.
  EXPECT_EQ(beds()->itemText(0), u"\u2068General Ward A\u2069 - Bed \u2068A-1\u2069"_s);
  EXPECT_EQ(beds()->itemText(1), u"\u2068Surgical Ward B\u2069 - Bed \u2068B-1\u2069"_s);

  // New patient with nothing typed and no bed: the bed comes first.
  chooseNewPatient();
  clickConfirm();
  EXPECT_EQ(messages->texts(), QStringList{u"Please select an available bed."_s});

  // A phone of spaces is no phone.
  chooseBed(1);
  // List index and bed id differ: bed 2 is occupied and left out, so index 1 is bed 3.
  EXPECT_EQ(dialog->selectedBedId(), 3);
  typeNewPatient(u"Ali Saleh"_s, u"   "_s);
  clickConfirm();
  EXPECT_EQ(messages->last().text, u"Name and Phone are required."_s);
  EXPECT_EQ(messages->last().background, errorMessageColor());

  // An existing patient must be picked; the search field says so itself.
  QTest::mouseClick(child<QRadioButton>("quickAdmissionExistingChoice"), Qt::LeftButton);
  // Drops the earlier messages, so the empty list below speaks for this confirm alone.
  messages->clear();
  clickConfirm();
  EXPECT_TRUE(messages->texts().isEmpty());
  EXPECT_TRUE(child<PatientSearchField>("quickAdmissionPatientSearch")->validationError());

  EXPECT_TRUE(desk.registered.empty());
  EXPECT_TRUE(admissions().isEmpty());
  EXPECT_TRUE(sheet && sheet->isOpen());
  // No value at all, which is different from false: submitFinished is not emitted when a check
  // stops the confirm.
  EXPECT_FALSE(finished);
}

TEST_F(QuickAdmissionTest, APickedPatientIsAdmittedUnderItsIdAsText) {
  // The first patient has both ids and patient_id wins, so "42" is sent and not 9; the second has
  // just id, so "7" is sent. Notes made of spaces turn into the default reason, and "  Fever " is
  // trimmed to "Fever".
  const struct {
    Json patient;
    QString notes;
    const char* patientId;
    const char* reason;
  } cases[] = {
      {{{"patient_id", 42}, {"id", 9}, {"full_name", "Mona Hassan"}},
       u"   "_s,
       "42",
       "General Inpatient Admission"},
      {{{"id", 7}, {"full_name", "Ahmed Saleh"}}, u"  Fever "_s, "7", "Fever"},
  };
  server.on("POST", u"/api/hospital/admit/"_s, Reply::success({{"admission_id", 31}}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patientId);
    // Server and message bar are shared by both rounds, so they are emptied to let each round
    // expect exactly one admission and one message.
    server.clearReceived();
    messages->clear();
    // Builds a new dialog and clears finished, so the wait below cannot end on the previous
    // round's result.
    open();
    pickPatient(c.patient);
    chooseBed(0);
    typeNotes(c.notes);
    clickConfirm();
    ASSERT_TRUE(waitForFinish());

    ASSERT_EQ(admissions().size(), 1);
    const test::ServerJson sent = admissions()[0].json();
    // Compared with text, so a numeric 42 would fail here, while bed_id must be a number.
    EXPECT_EQ(sent["patient_id"], c.patientId);
    EXPECT_EQ(sent["bed_id"], 1);
    EXPECT_EQ(sent["admission_reason"], c.reason);
    EXPECT_EQ(messages->texts(), QStringList{u"Patient admitted to bed and queued for sync."_s});
    EXPECT_EQ(messages->last().background, successMessageColor());
    // Holds for a closed sheet as well as for one already deleted, since the QPointer is then
    // null.
    EXPECT_FALSE(sheet && sheet->isOpen()) << "a success closes the sheet";
    EXPECT_EQ(board.state().successMessage, std::nullopt) << "shown, then cleared";
  }
}

TEST_F(QuickAdmissionTest, ANewPatientIsAdmittedUnderTheIdItsRegistrationCreated) {
  // Another local patient shares the phone and comes first in the search.
  desk.store.push_back(FakeFrontDesk::patientRow(u"old-1"_s, u"Huda Ali"_s, u"777123456"_s));
  // The reply carries no admission_id, and the admission still has to count as a success.
  server.on("POST", u"/api/hospital/admit/"_s, Reply::success({}));
  open();
  chooseNewPatient();
  typeNewPatient(u" Omar Ali "_s, u" 777123456 "_s);
  chooseBed(0);
  clickConfirm();

  // The dialog registers first and then searches by phone to find the new patient. Since old-1
  // heads those results, taking the first row would admit the wrong person.
  ASSERT_EQ(desk.registered.size(), 1u);
  EXPECT_EQ(desk.registered[0],
            (Json{{"full_name", "Omar Ali"}, {"phone", "777123456"}, {"gender", "M"}}))
      << "trimmed, and an untouched gender is male";
  EXPECT_TRUE(desk.searches.isEmpty()) << "the search waits its pause";
  // The pause runs on the test's clock, so the search cannot start until this line moves it.
  clock.advance(400ms);
  ASSERT_TRUE(waitForFinish());

  // The search uses the trimmed phone, not the text with spaces that was typed.
  EXPECT_EQ(desk.searches, QStringList{u"777123456"_s});
  EXPECT_EQ(desk.results.front()["patient_id"], "old-1");
  ASSERT_EQ(admissions().size(), 1);
  EXPECT_EQ(admissions()[0].json()["patient_id"], "new-1");
  EXPECT_EQ(*finished, true);
}

// The failure comes before the search and the admission, so neither may run. The sheet stays open
// with the typed name and a usable button, ready for another try.
TEST_F(QuickAdmissionTest, AFailedRegistrationAdmitsNobody) {
  desk.failRegistration = true;
  open();
  chooseNewPatient();
  typeNewPatient(u"Omar Ali"_s, u"777123456"_s);
  chooseBed(0);
  clickConfirm();
  ASSERT_TRUE(waitForFinish());

  EXPECT_EQ(*finished, false);
  EXPECT_EQ(messages->texts(), QStringList{u"Phone already in use"_s});
  EXPECT_TRUE(admissions().isEmpty());
  EXPECT_TRUE(desk.searches.isEmpty());
  EXPECT_TRUE(sheet && sheet->isOpen());
  EXPECT_TRUE(confirm()->isEnabled());
  EXPECT_EQ(child<QLineEdit>("quickAdmissionName")->text(), u"Omar Ali"_s);
}

TEST_F(QuickAdmissionTest, ARefusedAdmissionKeepsTheDialogAndItsInput) {
  // Two single replies for the same path, used in this order: the first attempt is refused and the
  // second accepted.
  server.once("POST", u"/api/hospital/admit/"_s, Reply::error(400, u"Bed is not available."_s));
  server.once("POST", u"/api/hospital/admit/"_s, Reply::success({}));
  open();
  chooseNewPatient();
  typeNewPatient(u"Omar Ali"_s, u"777123456"_s);
  chooseBed(0);
  typeNotes(u"Pneumonia"_s);
  clickConfirm();
  // Ends the pause between registration and search; without it the first attempt would never reach
  // the server.
  clock.advance(400ms);
  ASSERT_TRUE(waitForFinish());

  EXPECT_EQ(*finished, false);
  EXPECT_EQ(messages->texts(), QStringList{u"Bed is not available."_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_TRUE(sheet && sheet->isOpen());
  EXPECT_TRUE(confirm()->isEnabled());
  EXPECT_EQ(child<QPlainTextEdit>("quickAdmissionNotes")->toPlainText(), u"Pneumonia"_s);
  EXPECT_EQ(dialog->selectedBedId(), 1);
  EXPECT_EQ(board.state().errorMessage, std::nullopt) << "shown, then cleared";
  // A refusal from the server must not be stored in the outbox as a write.
  EXPECT_TRUE(outbox->writes.empty());

  // Trying again admits the patient registered the first time.
  finished.reset();
  // finished had to be emptied first, or the wait would return at once with the old false. The
  // clock is not moved this time, because the retry has no registration and so no pause to sit
  // out.
  clickConfirm();
  ASSERT_TRUE(waitForFinish());
  EXPECT_EQ(*finished, true);
  EXPECT_EQ(desk.registered.size(), 1u);
  // The refused request was received too, so the retry is the one at index 1.
  ASSERT_EQ(admissions().size(), 2);
  EXPECT_EQ(admissions()[1].json()["patient_id"], "new-1");
  EXPECT_FALSE(sheet && sheet->isOpen());
}

// Stops the confirm at two points, during the registration and during the pause after it, and
// looks at the button each time.
TEST_F(QuickAdmissionTest, TheConfirmButtonWaitsForTheWholeConfirm) {
  server.on("POST", u"/api/hospital/admit/"_s, Reply::success({}));
  open();
  chooseNewPatient();
  typeNewPatient(u"Omar Ali"_s, u"777123456"_s);
  chooseBed(0);
  // The closed gate holds the registration until the test opens it again.
  desk.gate.close();
  clickConfirm();
  EXPECT_FALSE(confirm()->isEnabled()) << "while the desk registers";
  desk.gate.open();
  ASSERT_TRUE(test::waitUntil([this] { return !desk.loading; }));
  // Neither the desk nor the board is busy at this point, so the button can be off only because
  // the dialog itself knows that its confirm is still running.
  EXPECT_FALSE(desk.loading || board.state().isLoading);
  EXPECT_FALSE(confirm()->isEnabled()) << "during the pause and the search";
  clickConfirm();
  clock.advance(400ms);
  ASSERT_TRUE(waitForFinish());
  EXPECT_EQ(admissions().size(), 1) << "a second click started nothing";
}

TEST_F(QuickAdmissionTest, TheBedListFollowsTheBoard) {
  open();
  chooseBed(0);
  EXPECT_TRUE(confirm()->isEnabled());

  // While the board reloads, nothing can be confirmed; the chosen bed that
  // is no longer free is dropped.
  server.on("GET", u"/api/hospital-stats/"_s,
            Reply::success({{"beds", Json::array({bedRow(1, "occupied"), bedRow(3, "cleaning")})}})
                .after(50ms));
  // Started without waiting, so the next line sees the board in the middle of loading; the 50 ms
  // delay on the reply keeps it there.
  fireAndForget(board.loadHospitalStats());
  EXPECT_FALSE(confirm()->isEnabled());
  ASSERT_TRUE(test::waitUntil([this] { return !board.state().isLoading; }));
  // The button comes back although no bed is left. The missing bed is caught by the check on the
  // click below, not by the button.
  EXPECT_TRUE(confirm()->isEnabled());
  // Bed 1 is now occupied and bed 3 is being cleaned, and neither counts as free.
  EXPECT_EQ(beds()->count(), 0);
  EXPECT_FALSE(beds()->isEnabled());
  EXPECT_EQ(dialog->selectedBedId(), std::nullopt);
  clickConfirm();
  EXPECT_EQ(messages->texts(), QStringList{u"Please select an available bed."_s});
}

// The two sides behave differently: a picked patient is forgotten on the switch to a new one,
// while the typed name and phone survive the way there and back.
TEST_F(QuickAdmissionTest, SwitchingPatientKindsKeepsTheTypedTextAndDropsThePick) {
  open();
  pickPatient({{"patient_id", "p-5"}, {"full_name", "Mona Hassan"}});
  EXPECT_EQ(dialog->selectedPatientId(), u"p-5"_s);
  chooseNewPatient();
  EXPECT_EQ(dialog->selectedPatientId(), std::nullopt);
  typeNewPatient(u"Omar Ali"_s, u"777"_s);
  QTest::mouseClick(child<QRadioButton>("quickAdmissionExistingChoice"), Qt::LeftButton);
  // The search field must have let go of the patient as well, not just the dialog's own answer.
  EXPECT_FALSE(child<PatientSearchField>("quickAdmissionPatientSearch")->selectedPatient());
  chooseNewPatient();
  EXPECT_EQ(child<QLineEdit>("quickAdmissionName")->text(), u"Omar Ali"_s);
  EXPECT_EQ(child<QLineEdit>("quickAdmissionPhone")->text(), u"777"_s);
}

// The hub's tiles and the ward screens reach the dialog, and the role home
// the board's figures, only through the shell's registries.
TEST(InpatientAreaTest, RegistersQuickAdmissionAndTheInpatientFigures) {
  ScreenRegistry screens;
  FeatureDialogRegistry dialogs;
  HomeFigureRegistry figures;
  registerInpatient(FeatureRegistries{screens, dialogs, figures});
  EXPECT_NE(dialogs.findDialog(u"QuickAdmissionDialog"_s), nullptr);
  // A second source for the same group is refused, which proves that registerInpatient added the
  // first. The factory would throw an int, so the expected StateError also shows that it was not
  // called.
  EXPECT_THROW(figures.add(HomeRoleGroup::inpatient, []() -> HomeFigureSource& { throw 0; }),
               StateError)
      << "the inpatient group has its source";
}

}  // namespace
}  // namespace hc
