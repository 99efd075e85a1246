/*
 * Checks the way from a typed phone number to a booked visit: joining number and dial code, the
 * registration form, the patient search and the quick booking sheet. The form is tested alone,
 * with a callback that collects what it submits. The tab is tested with the fixture's notifier,
 * whose state changes redraw it, and with a dashboard notifier over a fake practice repository,
 * where the tests read the bookings back. Patients reach the search either straight from the local
 * store or through the form, and the two differ in whether payment can be collected yet.
 */
#include "features/reception/ui/register_book_tab.h"

#include "core/offline/patient_local_repository.h"
#include "core/offline/write_report.h"
#include "core/service_locator.h"
#include "features/practice/fake_doctor_emr_repository.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/reception/data/patient_phone.h"
#include "features/reception/ui/extended_registration_form.h"
#include "features/reception/ui/visit_booking_sheet.h"
#include "front_desk_widgets_fixture.h"
#include "shell/widgets/ui/dial_code_picker.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "support/fake_date_time_picker.h"
#include "support/visible_text_scan.h"

#include <QComboBox>
#include <QListWidget>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

// The result holds the cleaned number, the code and the two joined. A leading zero is kept, so "
// 077-123 456 " with +967 becomes +967077123456.
TEST(PatientPhoneTest, DigitsAsTypedWithoutBlanksAndDashesAfterTheCode) {
  const struct {
    QString typed;
    // An empty code falls back to +967, as the third case shows.
    QString code;
    // For a blank number the joined value is just the code, "+44" in the last case, so it isn't
    // empty; whoever needs a real phone has to test the number part.
    PatientPhone phone;
  } cases[] = {
      {u" 077-123 456 "_s, u"+967"_s, {u"077123456"_s, u"+967"_s, u"+967077123456"_s}},
      {u"10\t0-1"_s, u"+20"_s, {u"1001"_s, u"+20"_s, u"+201001"_s}},
      {u"771234567"_s, QString(), {u"771234567"_s, u"+967"_s, u"+967771234567"_s}},
      {u"  "_s, u"+44"_s, {QString(), u"+44"_s, u"+44"_s}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(patientPhone(c.typed, c.code), c.phone) << c.typed.toStdString();
  }
}

// --- the registration form alone ---------------------------------------------------

class ExtendedRegistrationFormTest : public test::FrontDeskWidgetsFixture {
 protected:
  // The host is the parent and owns the form, so tests don't delete it. It is shown because
  // isVisible() on the error labels is false as long as the form itself is hidden.
  ExtendedRegistrationForm* makeForm() {
    auto* form = new ExtendedRegistrationForm(
        [this](const Json& patient) { submitted.push_back(patient); }, &host);
    form->resize(600, 500);
    form->show();
    return form;
  }
  // Holds one entry for each accepted submit, so an empty list proves that the form refused.
  std::vector<Json> submitted;
};

TEST_F(ExtendedRegistrationFormTest, RequiredFieldsThenTheMapAndTheFieldsCleared) {
  ExtendedRegistrationForm* form = makeForm();
  auto* submit = child<QPushButton>(form, "registerSubmit");
  // Three blanks count as no name, so both required messages appear after a single click.
  QTest::keyClicks(child<QLineEdit>(form, "registerFullName"), u"   "_s);
  submit->click();
  EXPECT_TRUE(submitted.empty());
  EXPECT_EQ(child<QLabel>(form, "nameError")->text(), u"Full name is required"_s);
  EXPECT_EQ(child<QLabel>(form, "phoneError")->text(), u"Phone is required"_s);
  EXPECT_TRUE(child<QLabel>(form, "phoneError")->isVisible());

  // The trailing blank is typed on purpose: the submitted map below must hold "Sami Noor" without
  // it.
  QTest::keyClicks(child<QLineEdit>(form, "registerFullName"), u"Sami Noor "_s);
  // A phone takes digits, blanks and one leading "+" only.
  for (const QString& refused : {u"05x1234"_s, u"077+123"_s}) {
    child<QLineEdit>(form, "registerPhone")->setText(refused);
    submit->click();
    EXPECT_TRUE(submitted.empty()) << refused.toStdString();
    EXPECT_EQ(child<QLabel>(form, "phoneError")->text(),
              u"Phone numbers take digits, blanks and one leading + only."_s);
    EXPECT_TRUE(child<QLabel>(form, "phoneError")->isVisible());
  }
  child<QLineEdit>(form, "registerPhone")->clear();
  QTest::keyClicks(child<QLineEdit>(form, "registerPhone"), u" 077 123 456 "_s);
  QTest::keyClicks(child<QLineEdit>(form, "registerAge"), u" 42"_s);
  QTest::keyClicks(child<QLineEdit>(form, "registerAddress"), u"Sana'a, Hadda "_s);
  child<QComboBox>(form, "registerGender")->setCurrentIndex(1);
  submit->click();
  ASSERT_EQ(submitted.size(), 1u);
  // Comparing the dumped text pins the order of the keys and the types as well as the values; the
  // age, for instance, goes out as the string "42", not as a number. The phone loses its blanks
  // but keeps its leading zero.
  EXPECT_EQ(submitted[0].dump(),
            R"({"full_name":"Sami Noor","phone":"+967077123456","phone_code":"+967",)"
            R"("phone_number":"077123456","gender":"F","age":"42","address":"Sana'a, Hadda"})");
  EXPECT_FALSE(child<QLabel>(form, "nameError")->isVisible());
  EXPECT_FALSE(child<QLabel>(form, "phoneError")->isVisible());
  for (const char* field : {"registerFullName", "registerPhone", "registerAge", "registerAddress"})
    EXPECT_TRUE(child<QLineEdit>(form, field)->text().isEmpty()) << field;
  // The text fields are emptied after a submit, but the gender stays as chosen, so the next
  // patient starts with it.
  EXPECT_EQ(form->gender(), u"F"_s);
}

TEST_F(ExtendedRegistrationFormTest, ThePickerSearchesTwentyCountriesAndSetsTheCode) {
  ExtendedRegistrationForm* form = makeForm();
  child<QToolButton>(form, "registerCountry")->click();
  auto* picker = host.findChild<DialCodePicker*>();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->variant(), DialCodeVariant::registration);
  EXPECT_EQ(BottomSheet::of(picker)->options().heightFactor, 0.8);
  EXPECT_EQ(picker->list()->count(), 20);
  // Typing narrows the twenty countries to the eight that match "96"; clearing the field before
  // the next search keeps the two texts from running together.
  QTest::keyClicks(picker->searchField(), u"96"_s);
  EXPECT_EQ(picker->list()->count(), 8);
  picker->searchField()->clear();
  QTest::keyClicks(picker->searchField(), u"Egypt"_s);
  ASSERT_EQ(picker->list()->count(), 1);
  // Return in the search field takes the match, so a country can be chosen without touching the
  // list.
  QTest::keyClick(picker->searchField(), Qt::Key_Return);
  EXPECT_EQ(form->selectedCountry().code, u"+20"_s);
  EXPECT_EQ(child<QToolButton>(form, "registerCountry")->text(), u"🇪🇬 +20 ▾"_s);

  // A dismissed picker keeps the country.
  child<QToolButton>(form, "registerCountry")->click();
  // The first picker may still be a child of the host after it has closed, so findChild could
  // return the wrong one; the loop takes the one whose sheet is open.
  BottomSheet* second = nullptr;
  for (DialCodePicker* shown : host.findChildren<DialCodePicker*>()) {
    if (BottomSheet::of(shown)->isOpen()) second = BottomSheet::of(shown);
  }
  ASSERT_NE(second, nullptr);
  second->dismiss();

  QTest::keyClicks(child<QLineEdit>(form, "registerFullName"), u"Mona"_s);
  QTest::keyClicks(child<QLineEdit>(form, "registerPhone"), u"1001234567"_s);
  child<QPushButton>(form, "registerSubmit")->click();
  ASSERT_EQ(submitted.size(), 1u);
  EXPECT_EQ(submitted[0]["phone_code"], "+20");
  EXPECT_EQ(submitted[0]["phone"], "+201001234567");
  // Like the gender, the country outlives the submit that clears the text fields.
  EXPECT_EQ(form->selectedCountry().name, u"Egypt"_s);
}

// --- the tab and the quick booking -------------------------------------------------------

class RegisterBookTabTest : public test::FrontDeskWidgetsFixture {
 protected:
  // The tab is built last because it takes the notifier by reference and the dashboard as a plain
  // pointer. Both must outlive it, which TearDown sees to.
  void SetUp() override {
    FrontDeskWidgetsFixture::SetUp();
    dashboard = std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
        .repository = practice,
        .session = session,
        .clock = clock,
        .catalogs = []() -> std::shared_ptr<ClinicalCatalogRepository> {
          // Throws when asked for, so a test that reaches the clinical catalogues fails instead of
          // quietly using an empty one.
          throw std::runtime_error("no catalogues in this test");
        }});
    // The lambda runs at the first lookup and captures the fixture, so the locator has to be
    // cleared while the fixture is still alive.
    serviceLocator().registerLazySingleton<ApiClient>([this] { return client; });
    tab = new RegisterBookTab(*notifier, dashboard.get(), &host);
    // The tab is redrawn through this connection; without it, search results would reach the
    // notifier's state but not the rows. With the tab as receiver, the connection ends when the
    // tab is deleted.
    QObject::connect(notifier.get(), &ReceptionNotifier::stateChanged, tab,
                     &RegisterBookTab::render);
    tab->resize(host.size());
    tab->show();
  }
  // The order counts: the tab and any open sheets go first, pending deletions are carried out, and
  // only then are the locator, the base fixture and the dashboard released. The loop deletes one
  // sheet per turn until the host has none left.
  void TearDown() override {
    delete tab;
    // An open visit booking sheet holds the client.
    while (auto* sheet = host.findChild<BottomSheet*>()) delete sheet;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    serviceLocator().clear();
    FrontDeskWidgetsFixture::TearDown();
    dashboard.reset();
  }

  // A patient the server already has: in the local store, not in the outbox.
  void storeSyncedPatient(const QString& id, const QString& name, const QString& phone,
                          std::optional<QString> nationalId) {
    PatientRecord record;
    record.patientId = id;
    record.fullName = name;
    record.phone = phone;
    record.nationalId = std::move(nationalId);
    // Writing to the store without an outbox entry is what makes the row count as synced, so its
    // "bookAndPos" button is enabled.
    patientSsotRepository().upsertLocal(id, record);
  }
  // The text is typed key by key because typing emits textEdited, while clear() and setText()
  // don't. The search therefore sees each prefix on the way, "H" before "Hu"; tests wait for the
  // row count they expect.
  void search(const QString& text) {
    QLineEdit* field = tab->searchField();
    field->clear();
    QTest::keyClicks(field, text);
    settle();
  }
  // The result lines built, in the list's order.
  QList<QWidget*> rows() const {
    // The list is lazy, so this returns the rows it has built, not necessarily every match. A slot
    // that has no card yet is skipped. The cast relies on the list's row widgets being CardSlots.
    QList<QWidget*> lines;
    for (QWidget* row : tab->findChild<LazyListView*>()->rowWidgets()) {
      if (QWidget* line = static_cast<CardSlot*>(row)->card()) lines << line;
    }
    return lines;
  }

  // Shared with the dashboard, so a test can make bookings fail or read those made through the
  // objects under test.
  std::shared_ptr<test::FakeDoctorEmrRepository> practice =
      std::make_shared<test::FakeDoctorEmrRepository>();
  std::unique_ptr<DoctorDashboardNotifier> dashboard;
  RegisterBookTab* tab = nullptr;
  // Stands in for the date dialog: it answers with the dates a test queues and records what was
  // asked for.
  test::ScopedDateTimePicker picker;
};

TEST_F(RegisterBookTabTest, SearchRowsAndTheirButtons) {
  storeSyncedPatient(u"S-1"_s, u"Huda Ali"_s, u"777111222"_s, std::nullopt);
  storeSyncedPatient(u"S-2"_s, u"Huda Saleh"_s, QString(), u"NID-9"_s);
  search(u"Hu"_s);
  ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 2; }));
  EXPECT_TRUE(tab->findChild<QWidget*>(u"searchResults"_s)->isVisible());
  // A missing national ID is written out as "No ID", but a missing phone leaves its place blank,
  // so the second row begins with the separator.
  EXPECT_EQ(child<QLabel>(rows()[0], "resultSubtitle")->text(), u"777111222 • No ID"_s);
  EXPECT_EQ(child<QLabel>(rows()[1], "resultSubtitle")->text(), u" • NID-9"_s);
  EXPECT_TRUE(child<QPushButton>(rows()[0], "bookAndPos")->isEnabled());

  // One character hides the list.
  search(u"H"_s);
  ASSERT_TRUE(test::waitUntil([&] { return rows().isEmpty(); }));
  EXPECT_FALSE(tab->findChild<QWidget*>(u"searchResults"_s)->isVisible());

  // "Book & POS" opens the visit booking sheet with the row.
  search(u"Huda A"_s);
  ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 1; }));
  child<QPushButton>(rows()[0], "bookAndPos")->click();
  auto* sheet = host.findChild<VisitBookingSheet*>();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(test::waitUntil([sheet] { return !sheet->isLoading(); }));
  EXPECT_EQ(child<QLabel>(sheet, "bookingTitle")->text(), u"Pre-Paid Booking & Collection (POS)"_s);
  BottomSheet::of(sheet)->dismiss();
}

TEST_F(RegisterBookTabTest, RegistrationPutsThePatientFirstAndWaitsForSyncBeforeCollecting) {
  // A synced patient who matches the same search, so the order of old and new rows can be checked.
  storeSyncedPatient(u"S-1"_s, u"Sami Ali"_s, u"777000111"_s, std::nullopt);
  search(u"Sami"_s);
  ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 1; }));
  ExtendedRegistrationForm* form = tab->registrationForm();
  QTest::keyClicks(child<QLineEdit>(form, "registerFullName"), u"Sami Noor"_s);
  QTest::keyClicks(child<QLineEdit>(form, "registerPhone"), u"777 222 333"_s);
  child<QPushButton>(form, "registerSubmit")->click();

  ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
  // A registration waits in the outbox for its push: said so, not "registered".
  EXPECT_EQ(messages->last(), successMessage(write_texts::queued.en));
  // The field is emptied by the registration, yet the rows below still include the match for
  // "Sami": the notifier keeps the last search.
  EXPECT_TRUE(tab->searchField()->text().isEmpty());
  EXPECT_TRUE(child<QPushButton>(form, "registerSubmit")->isEnabled());
  // The new patient first, then the last search; its registration still
  // waits in the outbox, so the collection waits for it.
  ASSERT_TRUE(test::waitUntil(
      [&] { return rows().size() == 2 && rows()[0]->findChild<QLabel*>(u"resultPendingSync"_s); }));
  EXPECT_EQ(child<QLabel>(rows()[0], "resultName")->text(), u"Sami Noor"_s);
  EXPECT_EQ(child<QLabel>(rows()[0], "resultSubtitle")->text(), u"+967777222333 • No ID"_s);
  // A row still waiting for its push can be booked plainly but not collected for; the synced row
  // beneath it allows both.
  EXPECT_FALSE(child<QPushButton>(rows()[0], "bookAndPos")->isEnabled());
  EXPECT_TRUE(child<QPushButton>(rows()[0], "bookPlain")->isEnabled());
  EXPECT_EQ(child<QLabel>(rows()[1], "resultName")->text(), u"Sami Ali"_s);
  EXPECT_TRUE(child<QPushButton>(rows()[1], "bookAndPos")->isEnabled());
}

TEST_F(RegisterBookTabTest, QuickBookingBooksLocalFirstAtNineOnThePickedDay) {
  test::await(notifier->loadDoctors());
  storeSyncedPatient(u"S-1"_s, u"Huda Ali"_s, u"777111222"_s, std::nullopt);
  search(u"Huda"_s);
  ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 1; }));
  child<QPushButton>(rows()[0], "bookPlain")->click();
  auto* sheet = host.findChild<QuickBookingSheet*>();
  ASSERT_NE(sheet, nullptr);
  auto* doctor = child<QComboBox>(sheet, "quickBookingDoctor");
  // The second doctor has no name in the served data, so the entry is the bare "Dr. " prefix, and
  // it can still be chosen.
  ASSERT_EQ(doctor->count(), 2);
  EXPECT_EQ(test::withoutBidiMarks(doctor->itemText(0)), u"Dr. Amal Nasser"_s);
  EXPECT_EQ(doctor->itemText(1), u"Dr. "_s);
  EXPECT_EQ(sheet->selectedDoctorId(), 5);
  doctor->setCurrentIndex(1);
  // setCurrentIndex doesn't emit activated, which QComboBox sends when the user makes a choice, so
  // the test sends it for the sheet to take over doctor 6.
  Q_EMIT doctor->activated(1);

  const QDate today = todayOnThisMachine();
  picker->dates.push_back(today.addDays(3));
  child<QPushButton>(sheet, "quickBookingDate")->click();
  ASSERT_TRUE(test::waitUntil([&] { return sheet->selectedDate() == today.addDays(3); }));
  ASSERT_EQ(picker->dateRequests.size(), 1u);
  // The picker opens on today and allows today up to 30 days ahead.
  EXPECT_EQ(picker->dateRequests[0], (DatePickRequest{today, today, today.addDays(30)}));
  EXPECT_TRUE(child<QPushButton>(sheet, "quickBookingDate")
                  ->text()
                  .contains(today.addDays(3).toString(u"yyyy-MM-dd"_s)));

  QTest::keyClicks(child<QLineEdit>(sheet, "quickBookingComplaint"), u" cough "_s);
  // Counted before the click, so that a rise afterwards shows that the booking itself made the
  // queue reload.
  const qsizetype refreshes = requests("GET", "/api/queue/live/");
  // The sheet may be deleted as it closes, so it is watched through a QPointer; the last check
  // accepts a deleted sheet as well as a closed one.
  const QPointer<BottomSheet> bottom = BottomSheet::of(sheet);
  child<QPushButton>(sheet, "quickBookingBook")->click();
  ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
  ASSERT_EQ(practice->bookings.size(), 1u);
  // The day comes from the picker, while the time is fixed at 09:00. The complaint goes out as
  // typed, with its blanks.
  EXPECT_EQ(practice->bookings[0],
            (Json{{"patient_id", "S-1"},
                  {"doctor_id", 6},
                  {"date", toStd(today.addDays(3).toString(u"yyyy-MM-dd"_s))},
                  {"time", "09:00"},
                  {"chief_complaint", " cough "}}));
  EXPECT_EQ(messages->last(), successMessage(u"Appointment booked successfully!"_s));
  EXPECT_TRUE(test::waitUntil([&] { return requests("GET", "/api/queue/live/") > refreshes; }));
  EXPECT_TRUE(!bottom || !bottom->isOpen());
}

TEST_F(RegisterBookTabTest, QuickBookingOfAnIdOnlyRowAFailureAndNoDoctor) {
  test::await(notifier->loadDoctors());
  // A row with an "id" and no "patient_id" is booked under that id, which stays the number 77 and
  // isn't turned into a string.
  openQuickBookingSheet(&host, Json{{"id", 77}, {"full_name", "Walk-in"}}, *notifier,
                        dashboard.get());
  auto* sheet = host.findChild<QuickBookingSheet*>();
  ASSERT_NE(sheet, nullptr);
  practice->bookingFails = true;
  child<QPushButton>(sheet, "quickBookingBook")->click();
  ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->last().background, errorMessageColor());
  // After a failure the sheet stays open, so the same button can be pressed again. The single
  // booking found afterwards shows that the failed try recorded none.
  EXPECT_TRUE(BottomSheet::of(sheet)->isOpen());

  practice->bookingFails = false;
  child<QPushButton>(sheet, "quickBookingBook")->click();
  ASSERT_TRUE(test::waitUntil([&] { return practice->bookings.size() == 1; }));
  EXPECT_EQ(practice->bookings[0]["patient_id"], 77);
  EXPECT_EQ(practice->bookings[0]["time"], "09:00");

  // With no doctors nothing is selected, and bookNow() ends without booking, so the count stays at
  // 1. It is awaited so that the check comes after it has finished.
  QuickBookingSheet lonely(Json{{"id", 78}}, {}, *notifier, dashboard.get());
  EXPECT_FALSE(lonely.selectedDoctorId());
  test::await(lonely.bookNow());
  EXPECT_EQ(practice->bookings.size(), 1u);
}

}  // namespace
}  // namespace hc
