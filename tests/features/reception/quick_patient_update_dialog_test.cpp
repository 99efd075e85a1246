// The quick patient update driven as a receptionist would, against the
// loopback server: the fields start from the whole patient (alerts kept),
// the body's ten keys, the required fields, every kind of failure and a
// save that refreshes the desk and the doctor's day.

#include "features/reception/ui/quick_patient_update_dialog.h"

#include "core/service_locator.h"
#include "features/practice/fake_doctor_emr_repository.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/reception/ui/queue_row_actions.h"
#include "front_desk_widgets_fixture.h"

#include <QComboBox>
#include <QPlainTextEdit>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Holds the id that patient() gives its record. The two must agree, or the replies set up here
// would not match the dialog's request and posts() would find nothing.
const QString kQuickUpdate = u"/api/patients/P-7/quick-update/"_s;

// Opens the update form in a bottom sheet with a fixed patient and checks what it sends and shows.
// The practice is a fake that records requests for the doctor's day, while the desk's repository
// talks to the loopback server.
class QuickPatientUpdateDialogTest : public test::FrontDeskWidgetsFixture {
 protected:
  void SetUp() override {
    FrontDeskWidgetsFixture::SetUp();
    // Makes the fixture's repository available to code that looks it up in the service locator.
    // open() hands it over directly, but the row menu test passes just the desk.
    serviceLocator().registerLazySingleton<ReceptionRepository>([this] { return repository; });
    dashboard = std::make_unique<DoctorDashboardNotifier>(DoctorDashboardNotifier::Dependencies{
        .repository = practice,
        .session = session,
        .clock = clock,
        .catalogs = []() -> std::shared_ptr<ClinicalCatalogRepository> {
          throw std::runtime_error("no catalogues in this test");
        }});
  }
  // Sheets and objects waiting for deletion go first, while the notifier and dashboard they were
  // given still exist. The locator is cleared next because its factory captures this fixture.
  void TearDown() override {
    while (auto* sheet = host.findChild<BottomSheet*>()) delete sheet;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    serviceLocator().clear();
    FrontDeskWidgetsFixture::TearDown();
    dashboard.reset();
  }

  // A patient with alerts, notes and a governorate but no national id or address, so both filled
  // and empty values pass through the form. The tests vary the gender, for which the form accepts
  // just two spellings.
  static PatientRecord patient(const QString& gender = u"F"_s) {
    PatientRecord p;
    p.patientId = u"P-7"_s;
    p.fullName = u"Huda Ali"_s;
    p.phone = u"777123456"_s;
    p.gender = gender;
    p.age = 34;
    p.allergies = u"Penicillin"_s;
    p.chronicConditions = u"Asthma"_s;
    p.specialNotes = u"Needs an interpreter"_s;
    p.governorate = u"Sana'a"_s;
    return p;
  }
  QuickPatientUpdateDialog* open(const PatientRecord& p) {
    auto* dialog = new QuickPatientUpdateDialog(
        p.patientId, p,
        {.repository = repository, .desk = notifier.get(), .dashboard = dashboard.get()});
    SheetOptions options;
    options.transparent = true;
    options.scrollControlled = true;
    bottom = BottomSheet::open(&host, dialog, options);
    return dialog;
  }
  // Line edits are named after the key they fill in the body. Gender is a combo box and the
  // special notes a multi-line edit, so those two are fetched by their own types. The temporary
  // name lives until the lookup has returned.
  static QLineEdit* field(QuickPatientUpdateDialog* d, const char* key) {
    return child<QLineEdit>(d, ("quickUpdate_" + std::string(key)).c_str());
  }
  // Asks whether the label is visible relative to the dialog, so the state of the windows around
  // it plays no part. The text compared is the English one.
  static bool requiredShown(QuickPatientUpdateDialog* d, const char* key) {
    QLabel* error = child<QLabel>(d, ("quickUpdateError_" + std::string(key)).c_str());
    return error && error->isVisibleTo(d) && error->text() == u"Required"_s;
  }
  // Presses save and waits until the save has ended.
  void save(QuickPatientUpdateDialog* d) {
    // Listens before the click, so a save that ends at once is not missed. The test of required
    // fields clicks the button itself, because it expects no save to start.
    bool ended = false;
    QObject::connect(d, &QuickPatientUpdateDialog::saveFinished, &host, [&ended] { ended = true; });
    click(child<QPushButton>(d, "quickUpdateSave"));
    ASSERT_TRUE(test::waitUntil([&] { return ended; }));
    settle();
  }
  QList<test::ReceivedRequest> posts() const { return server.received("POST", kQuickUpdate); }
  bool sheetOpen() const { return bottom && bottom->isOpen(); }

  std::shared_ptr<test::FakeDoctorEmrRepository> practice =
      std::make_shared<test::FakeDoctorEmrRepository>();
  std::unique_ptr<DoctorDashboardNotifier> dashboard;
  QPointer<BottomSheet> bottom;
};

TEST_F(QuickPatientUpdateDialogTest, TheWholePatientSeedsTheFormAndGoesBackInTheTenKeys) {
  server.on("POST", kQuickUpdate, Reply::success(nullptr, u"ok"_s));
  // Both counts are taken before the save and compared with "more than" afterwards, as the number
  // of refreshes is not what matters here.
  const qsizetype refreshes = requests("GET", "/api/queue/live/");
  const qsizetype days = practice->dayRequests.size();
  QuickPatientUpdateDialog* d = open(patient());
  EXPECT_EQ(field(d, "allergies")->text(), u"Penicillin"_s);
  EXPECT_EQ(child<QComboBox>(d, "quickUpdate_gender")->currentData().toString(), u"F"_s);
  // The blanks around the street must be gone from the body below.
  field(d, "address")->setText(u"  Hadda Street "_s);
  save(d);
  ASSERT_EQ(posts().size(), 1);
  // Compares the raw bytes, which fixes the order of the keys as well as their values. The age 34
  // travels as text, and the national id, which the patient lacks, is sent as an empty string
  // instead of being left out.
  EXPECT_EQ(posts()[0].body,
            QByteArray(R"({"full_name":"Huda Ali","phone":"777123456","gender":"F","age":"34",)"
                       R"("national_id":"","governorate":"Sana'a","address":"Hadda Street",)"
                       R"("allergies":"Penicillin","chronic_conditions":"Asthma",)"
                       R"("special_notes":"Needs an interpreter"})"));
  EXPECT_EQ(messages->last(), successMessage(u"✅ Patient details and clinical alerts updated!"_s));
  EXPECT_FALSE(sheetOpen());
  // The refreshes may still be on their way when the save has ended, so both are waited for.
  EXPECT_TRUE(test::waitUntil([&] { return requests("GET", "/api/queue/live/") > refreshes; }));
  EXPECT_TRUE(test::waitUntil([&] { return practice->dayRequests.size() > days; }));
}

// The match is exact: "female", "f" and "U" leave the box on its empty choice instead of being
// turned into F or a default. The user then has to pick one before anything is sent.
TEST_F(QuickPatientUpdateDialogTest, OnlyMOrFChooseAGenderAndABlankFormSendsNothing) {
  const struct {
    QString gender;
    QString shown;
  } genders[] = {
      {u"M"_s, u"M"_s}, {u"F"_s, u"F"_s}, {u"female"_s, u""_s}, {u"f"_s, u""_s}, {u"U"_s, u""_s}};
  for (const auto& g : genders) {
    QuickPatientUpdateDialog* d = open(patient(g.gender));
    EXPECT_EQ(child<QComboBox>(d, "quickUpdate_gender")->currentData().toString(), g.shown)
        << g.gender.toStdString();
    if (g.shown.isEmpty()) {
      EXPECT_EQ(child<QComboBox>(d, "quickUpdate_gender")->currentText(), u"--"_s);
    }
    delete bottom;
  }

  // Placeholders are no values; blanks are refused with "Required".
  PatientRecord unknown = patient(u"female"_s);
  unknown.fullName = u"Unknown Patient"_s;
  unknown.phone = u"MASKED"_s;
  QuickPatientUpdateDialog* d = open(unknown);
  EXPECT_TRUE(field(d, "full_name")->text().isEmpty());
  EXPECT_TRUE(field(d, "phone")->text().isEmpty());
  field(d, "full_name")->setText(u"Huda Ali"_s);
  field(d, "phone")->setText(u"   "_s);
  click(child<QPushButton>(d, "quickUpdateSave"));
  settle();
  EXPECT_FALSE(requiredShown(d, "full_name"));
  EXPECT_TRUE(requiredShown(d, "phone"));
  EXPECT_TRUE(requiredShown(d, "gender"));
  // With name and phone now filled, the missing gender alone must still hold the form back.
  field(d, "phone")->setText(u"777"_s);
  click(child<QPushButton>(d, "quickUpdateSave"));
  settle();
  EXPECT_TRUE(requiredShown(d, "gender"));
  EXPECT_TRUE(posts().isEmpty());
  EXPECT_TRUE(sheetOpen());
}

TEST_F(QuickPatientUpdateDialogTest, AFailureShowsItsTextKeepsTheInputAndQueuesNothing) {
  // The first three replies all have HTTP status 200, so the failure has to be read from the body:
  // an error without a message, one with its own message, and a null body. The last case never
  // reaches the server and therefore has no reply.
  const struct {
    const char* language;
    bool offline;
    std::optional<Reply> reply;
    QString shown;  // empty: the mapper's text of a lost connection
  } cases[] = {
      {"en", false, Reply::json(200, {{"status", "error"}}), u"Failed to update."_s},
      {"en", false, Reply::json(200, {{"status", "error"}, {"message", "Phone taken"}}),
       u"Phone taken"_s},
      {"ar", false, Reply::json(200, ServerJson()), u"فشل التحديث."_s},
      {"en", true, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.toStdString());
    setLanguage(c.language);
    offline = c.offline;
    if (c.reply) server.on("POST", kQuickUpdate, *c.reply);
    // Requests pile up over the cases, so each compares with its own starting count: one more when
    // online, none when offline.
    const qsizetype before = posts().size();
    QuickPatientUpdateDialog* d = open(patient());
    field(d, "allergies")->setText(u"Penicillin, Latex"_s);
    save(d);
    EXPECT_EQ(messages->last().background, errorMessageColor());
    if (!c.shown.isEmpty()) {
      EXPECT_EQ(messages->last().text, c.shown);
    }
    EXPECT_EQ(posts().size(), before + (c.offline ? 0 : 1));
    // The sheet stays open with the edited allergies in place, and the form is no longer saving,
    // so the user can try again.
    EXPECT_TRUE(sheetOpen());
    EXPECT_FALSE(d->isSaving());
    EXPECT_EQ(field(d, "allergies")->text(), u"Penicillin, Latex"_s);
    delete bottom;
  }
  // Holds for the offline case too: a failed update is reported at once and not kept for sending
  // later.
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(QuickPatientUpdateDialogTest, TheRowsQuickEditOpensOnTheRowsWholePatient) {
  server.on("POST", kQuickUpdate, Reply::success(nullptr));
  QueueEntry row;
  row.appointmentId = 70;
  row.patient = patient();
  // The dialog is not returned, so it is looked up among the host's children. The alerts checked
  // below come from the row's own patient, as no patient is fetched in this test.
  runQueueRowMenuEntry(&host, u"quick_edit"_s, row, {.desk = notifier.get()});
  auto* d = host.findChild<QuickPatientUpdateDialog*>();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(field(d, "allergies")->text(), u"Penicillin"_s);
  EXPECT_EQ(field(d, "chronic_conditions")->text(), u"Asthma"_s);
  EXPECT_EQ(child<QPlainTextEdit>(d, "quickUpdate_special_notes")->toPlainText(),
            u"Needs an interpreter"_s);
}

}  // namespace
}  // namespace hc
