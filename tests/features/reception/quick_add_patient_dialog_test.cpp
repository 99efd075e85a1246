/*
 * Drives the quick-add form in a bottom sheet, from typed fields to a stored patient, a booking, a
 * search and a message. A test opens the sheet, fills the form and submits it, and the fake clock
 * has to be moved by 300 ms because a submit pauses before its search. Outcomes are read from the
 * local patient store, the fake practice's bookings and the messages shown. A submit that succeeds
 * closes the sheet, while a refused or failed one leaves it open.
 */
#include "features/reception/ui/quick_add_patient_dialog.h"

#include "core/async.h"
#include "core/offline/patient_local_repository.h"
#include "features/practice/fake_doctor_emr_repository.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "front_desk_widgets_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class QuickAddPatientDialogTest : public test::FrontDeskWidgetsFixture {
 protected:
  void SetUp() override {
    FrontDeskWidgetsFixture::SetUp();
    // The odd 41 seconds are there to be dropped: the booking below must carry 09:05:00.
    clock.setNow(QDateTime(QDate(2026, 1, 15), QTime(9, 5, 41), Qt::LocalTime));
    dashboard = std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
        .repository = practice,
        .session = session,
        .clock = clock,
        .catalogs = []() -> std::shared_ptr<ClinicalCatalogRepository> {
          // The dashboard needs a source of catalogues, but a test that reached for one would fail
          // here instead of using made-up data.
          throw std::runtime_error("no catalogues in this test");
        }});
  }
  // Sheets go first, since their dialogs hold raw pointers to the notifier and the dashboard. The
  // loop looks again after each delete until the host has none left.
  void TearDown() override {
    while (auto* sheet = host.findChild<BottomSheet*>()) delete sheet;
    // Objects released with deleteLater() wait for this event, so it is delivered by hand while
    // what they point to still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FrontDeskWidgetsFixture::TearDown();
    dashboard.reset();
  }

  QuickAddPatientDialog* open() {
    auto* dialog = new QuickAddPatientDialog(
        {.desk = notifier.get(), .dashboard = dashboard.get(), .clock = &clock});
    SheetOptions options;
    options.transparent = true;
    options.scrollControlled = true;
    bottom = BottomSheet::open(&host, dialog, options);
    return dialog;
  }
  // Name and phone are typed key by key, as a user would, and add to what a field already holds.
  // The complaint is set whole, so leaving it out clears it.
  static void fill(QuickAddPatientDialog* dialog, const QString& name, const QString& phone,
                   const QString& complaint = {}) {
    QTest::keyClicks(child<QLineEdit>(dialog, "quickAddName"), name);
    QTest::keyClicks(child<QLineEdit>(dialog, "quickAddPhone"), phone);
    child<QPlainTextEdit>(dialog, "quickAddComplaint")->setPlainText(complaint);
  }
  // Presses the button and lets the submit run to its end, past the wait
  // before the search.
  void submit(QuickAddPatientDialog* dialog) {
    // A submit that succeeds closes the sheet and may take the dialog with it, so each later look
    // goes through a pointer that turns null.
    QPointer<QuickAddPatientDialog> shown(dialog);
    click(child<QPushButton>(dialog, "quickAddSubmit"));
    // Stops either at the 300 ms pause or at the end of a submit that never got that far. The
    // clock is then advanced only if the pause is really pending.
    ASSERT_TRUE(test::waitUntil(
        [&] { return clock.hasPendingIn(300ms) || !shown || !shown->isSubmitting(); }));
    if (clock.hasPendingIn(300ms)) clock.advance(300ms);
    ASSERT_TRUE(test::waitUntil([&] { return !shown || !shown->isSubmitting(); }));
    settle();
  }
  // A sheet that was deleted counts as closed, because the pointer is null by then.
  bool sheetOpen() const { return bottom && bottom->isOpen(); }
  static std::vector<PatientRecord> stored() { return patientSsotRepository().readAll(); }

  std::shared_ptr<test::FakeDoctorEmrRepository> practice =
      std::make_shared<test::FakeDoctorEmrRepository>();
  std::unique_ptr<DoctorDashboardNotifier> dashboard;
  QPointer<BottomSheet> bottom;
};

TEST_F(QuickAddPatientDialogTest, ANameOrPhoneOfBlanksIsRequiredInArabicInBothLanguages) {
  // Each case says which of the two errors must appear, so a blank name must not light up the
  // phone's error, nor the other way round.
  const struct {
    const char* language;
    QString name;
    QString phone;
    bool nameShown;
    bool phoneShown;
  } cases[] = {
      {"en", u"   "_s, u"777123"_s, true, false},
      {"en", u"Ali"_s, u"  "_s, false, true},
      {"ar", u"  "_s, u" "_s, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    setLanguage(c.language);
    QuickAddPatientDialog* dialog = open();
    fill(dialog, c.name, c.phone);
    click(child<QPushButton>(dialog, "quickAddSubmit"));
    settle();
    auto* nameError = child<QLabel>(dialog, "quickAddNameError");
    auto* phoneError = child<QLabel>(dialog, "quickAddPhoneError");
    EXPECT_EQ(nameError->isVisible(), c.nameShown);
    EXPECT_EQ(phoneError->isVisible(), c.phoneShown);
    // Both texts are checked even where the label is hidden, and they are the same Arabic words
    // when the language is English.
    EXPECT_EQ(nameError->text(), u"هذا الحقل مطلوب"_s);
    EXPECT_EQ(phoneError->text(), u"هذا الحقل مطلوب"_s);
    EXPECT_FALSE(dialog->isSubmitting());
    EXPECT_TRUE(sheetOpen());
    // The next case opens its own sheet, so this one must not stay in the host.
    delete bottom;
  }
  // Checked once after all three refusals: none of them stored a patient, booked a visit or showed
  // a message.
  EXPECT_TRUE(stored().empty());
  EXPECT_TRUE(practice->bookings.empty());
  EXPECT_TRUE(messages->shown.empty());
}

TEST_F(QuickAddPatientDialogTest, RegistersTheDigitsAndBooksTodayForTheNewPatientNotItsNamesake) {
  // Another patient of this machine already has the phone.
  PatientRecord other;
  // Same number as the one typed below once the country code is added, but another name and id. A
  // booking that looked its patient up by phone could land on this record.
  other.patientId = u"S-1"_s;
  other.fullName = u"Huda Saleh"_s;
  other.phone = u"+9670771234"_s;
  patientSsotRepository().upsertLocal(other.patientId, other);

  QuickAddPatientDialog* dialog = open();
  fill(dialog, u"  Huda Ali "_s, u" 077-12 34 "_s);
  QTest::keyClicks(child<QLineEdit>(dialog, "quickAddAge"), u" 30 "_s);
  child<QComboBox>(dialog, "quickAddGender")->setCurrentIndex(1);
  // The name is trimmed, and the number loses its blanks and hyphen: " 077-12 34 " becomes
  // 0771234, keeping its leading zero, and +967 goes in front for the full phone. The age is still
  // text here and becomes the number 30 in the stored record.
  EXPECT_EQ(dialog->patientMap().dump(),
            R"({"full_name":"Huda Ali","phone":"+9670771234","phone_code":"+967",)"
            R"("phone_number":"0771234","gender":"F","age":"30"})");
  submit(dialog);

  const std::vector<PatientRecord> patients = stored();
  // Two records, so the shared phone did not merge the new patient into the old one.
  ASSERT_EQ(patients.size(), 2u);
  const auto it = std::find_if(patients.begin(), patients.end(),
                               [](const PatientRecord& p) { return p.fullName == u"Huda Ali"_s; });
  ASSERT_NE(it, patients.end());
  EXPECT_EQ(it->phone, u"+9670771234"_s);
  EXPECT_EQ(it->gender, u"F"_s);
  EXPECT_EQ(it->age, 30);
  ASSERT_EQ(practice->bookings.size(), 1u);
  // The id must be that of the record found by name, which is what tells the new patient from the
  // one sharing the phone.
  EXPECT_EQ(
      practice->bookings[0].dump(),
      R"({"patient_id":")" + toStd(it->patientId) +
          R"(","date":"2026-01-15","time":"09:05:00","chief_complaint":"General OPD Visit"})");
  // The search for the number lists both patients on the Register & Book tab.
  EXPECT_EQ(notifier->state().searchResults.size(), 2u);
  EXPECT_FALSE(sheetOpen());
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->last(), successMessage(u"✅ Patient registered & queued successfully!"_s));
}

// A complaint of nothing but blanks and line breaks counts as empty and is replaced by the general
// visit, worded in the dialog's language. Any other text is booked with its outer blanks removed.
TEST_F(QuickAddPatientDialogTest, TheComplaintOrTheGeneralVisitInTheDialogsLanguage) {
  const struct {
    const char* language;
    QString complaint;
    std::string booked;
    QString confirmation;
  } cases[] = {
      {"en", u""_s, "General OPD Visit", u"✅ Patient registered & queued successfully!"_s},
      {"ar", u"  \n "_s, "معاينة بالعيادة", u"✅ تمت إضافة المريض وإدراجه بالطابور بنجاح!"_s},
      {"en", u" chest pain \n"_s, "chest pain", u"✅ Patient registered & queued successfully!"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.booked);
    setLanguage(c.language);
    // Bookings would add up over the cases, and the check below expects exactly one for each.
    practice->bookings.clear();
    QuickAddPatientDialog* dialog = open();
    fill(dialog, u"Sami Noor"_s, u"777000111"_s, c.complaint);
    submit(dialog);
    ASSERT_EQ(practice->bookings.size(), 1u);
    EXPECT_EQ(practice->bookings[0]["chief_complaint"], c.booked);
    EXPECT_EQ(messages->last().text, c.confirmation);
  }
}

TEST_F(QuickAddPatientDialogTest, AutoQueueOffRegistersAndBooksNothing) {
  QuickAddPatientDialog* dialog = open();
  fill(dialog, u"Omar Said"_s, u"777222333"_s);
  child<QCheckBox>(dialog, "quickAddAutoQueue")->setChecked(false);
  submit(dialog);
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_TRUE(practice->bookings.empty());
  EXPECT_FALSE(sheetOpen());
  EXPECT_EQ(messages->last(), successMessage(u"✅ Patient registered & queued successfully!"_s));
}

// The patient is stored even though the booking fails, so registering does not depend on the
// booking and is not undone by it.
TEST_F(QuickAddPatientDialogTest, ABookingNotKeptShowsItsErrorAndKeepsTheSheetAndThePatient) {
  practice->bookingFails = true;
  QuickAddPatientDialog* dialog = open();
  fill(dialog, u"Layla Omar"_s, u"777444555"_s, u"fever"_s);
  submit(dialog);
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_TRUE(sheetOpen());
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->last(), errorMessage(u"The booking could not be kept."_s));
  // The typed name is still there and the button works again, so the user can press it once more
  // without retyping.
  EXPECT_EQ(child<QLineEdit>(dialog, "quickAddName")->text(), u"Layla Omar"_s);
  EXPECT_TRUE(child<QPushButton>(dialog, "quickAddSubmit")->isEnabled());
}

TEST_F(QuickAddPatientDialogTest, TheButtonIsDisabledWhileASubmitRuns) {
  QuickAddPatientDialog* dialog = open();
  fill(dialog, u"Mona Hassan"_s, u"777888999"_s);
  auto* button = child<QPushButton>(dialog, "quickAddSubmit");
  click(button);
  // The clock is left alone here, which holds the submit in its pause while the button is
  // examined.
  ASSERT_TRUE(test::waitUntil([&] { return clock.hasPendingIn(300ms); }));
  EXPECT_TRUE(dialog->isSubmitting());
  EXPECT_FALSE(button->isEnabled());
  // Calls the submit directly, since a click on a disabled button would do nothing and prove
  // nothing about the method's own guard.
  fireAndForget(dialog->quickAddPatientSubmit());  // a second press starts nothing
  clock.advance(300ms);
  ASSERT_TRUE(test::waitUntil([&] { return !sheetOpen(); }));
  // One patient and one booking: the second call neither ran beside the first nor waited for its
  // turn.
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_EQ(practice->bookings.size(), 1u);
}

}  // namespace
}  // namespace hc
