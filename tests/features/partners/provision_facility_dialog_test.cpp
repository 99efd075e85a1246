// The supervisor's provision-facility form: its check and body, and the
// dialog driven as a user would over the loopback server, and once through
// the real outbox while the server is away.

#include "features/partners/ui/provision_facility_dialog.h"
#include "features/partners/distributor_fixture.h"
#include "features/partners/state/distributor_forms.h"
#include "features/partners/ui/animated_section_stack.h"

#include "core/app_settings.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "support/cache_box_fixture.h"
#include "support/live_outbox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <chrono>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::await;
using test::Reply;
using test::waitUntil;

// Exercises the provisioning form at three depths. Hand-built forms first go straight through
// provisionFacilityMissing and provisionFacilityPayload; then ProvisionDialogHost fills the real
// dialog with key and mouse events, and the tests compare the body the loopback server received.
// The last fixture sends through an outbox instead and reads the queued entry, then the pushed
// one. Both dialog fixtures share the host, whose open has to run before type, choose or press
// because it sets the dialog they act on.
const QString kOnboard = u"/api/partners/distributor/onboard-clinic/"_s;

// The sixteen keys of the form, in the order of the form.
const std::vector<std::string> kSixteenKeys = {"name",
                                               "phone",
                                               "phone_code",
                                               "facility_type",
                                               "subdomain",
                                               "address",
                                               "doc_first_name",
                                               "doc_last_name",
                                               "specialization",
                                               "experience_years",
                                               "consultation_fee",
                                               "bio",
                                               "rec_first_name",
                                               "rec_username",
                                               "rec_password",
                                               "director_name"};

// Leaves out offline_id, which the sent bodies carry but the payload builder does not add, so one
// key list serves both. Sorting makes the comparison independent of the order in which the object
// yields its keys.
std::vector<std::string> keysOf(const Json& body) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items())
    if (key != "offline_id") keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Works on its own copy, so kSixteenKeys keeps the order of the form.
std::vector<std::string> sorted(std::vector<std::string> keys) {
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Calls the two form functions without a dialog, so a failure here points at the rules and not at
// the widgets. The check sees the raw text while the payload trims it: a name of two blanks is not
// missing, yet it is sent as "".
TEST(ProvisionFacilityForm, RequiredFieldsAndTheTrimmedSixteenKeyBody) {
  using F = ProvisionField;
  struct Case {
    const char* what;
    ClinicOnboardingForm form;
    std::vector<ProvisionField> missing;
  };
  // The expected lists are vectors, so their order counts too: name, phone, then the doctor's
  // first name. The first case sets no facility type and still needs a doctor, which pins clinic
  // as the default.
  const Case cases[] = {
      {"an empty clinic", {}, {F::name, F::phone, F::doctorFirstName}},
      {"blanks pass", {.name = u"  "_s, .phone = u" "_s, .doctorFirstName = u" "_s}, {}},
      {"a clinic needs its doctor", {.name = u"N"_s, .phone = u"7"_s}, {F::doctorFirstName}},
      {"a hospital does not", {.name = u"N"_s, .phone = u"7"_s, .facilityType = u"hospital"_s}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(provisionFacilityMissing(c.form), c.missing);
  }

  // Every text trimmed, the other type's fields as they stand.
  const ClinicOnboardingForm hospital{.name = u"  "_s,
                                      .phone = u" 777 100 200 "_s,
                                      .facilityType = u"hospital"_s,
                                      .subdomain = u" alnoor "_s,
                                      .address = u" Sana'a\nHadda St. "_s,
                                      .doctorFirstName = u" Amal "_s,
                                      .receptionistPassword = u" s3cret "_s,
                                      .directorName = u" Dr. Nabil "_s};
  // Only the ends of a text are trimmed: " 777 100 200 " keeps its inner spaces and the address
  // its line break.
  const Json body = provisionFacilityPayload(hospital);
  EXPECT_EQ(keysOf(body), sorted(kSixteenKeys));
  // Fields left unset are still present as empty strings, except the specialization, which comes
  // out as general_surgery.
  EXPECT_EQ(body, (Json{{"name", ""},
                        {"phone", "777 100 200"},
                        {"phone_code", "+967"},
                        {"facility_type", "hospital"},
                        {"subdomain", "alnoor"},
                        {"address", "Sana'a\nHadda St."},
                        {"doc_first_name", "Amal"},
                        {"doc_last_name", ""},
                        {"specialization", "general_surgery"},
                        {"experience_years", ""},
                        {"consultation_fee", ""},
                        {"bio", ""},
                        {"rec_first_name", ""},
                        {"rec_username", ""},
                        {"rec_password", "s3cret"},
                        {"director_name", "Dr. Nabil"}}));
}

// Opens the dialog in its sheet over a window, as the supervisor screen does.
class ProvisionDialogHost {
 public:
  // The window has to be shown because isVisible is true only when every ancestor is visible too,
  // and shows() depends on that. The zero duration spares the tests a wait for the sheet's
  // animation.
  ProvisionDialogHost() {
    BottomSheet::setAnimationDuration(0);
    window.resize(800, 1000);
    window.show();
  }
  // Deletes the sheet while its window still exists. If closing has already destroyed it, the
  // QPointer is null and nothing is deleted twice.
  ~ProvisionDialogHost() {
    if (sheet) delete sheet.data();
    window.hide();
    QCoreApplication::processEvents();
  }

  ProvisionFacilityDialog* open(DistributorNotifier& notifier) {
    sheet = openProvisionFacilityDialog(&window, &notifier);
    // The cast gives null when the sheet holds another kind of widget; the helpers below use
    // dialog without checking it.
    dialog = qobject_cast<ProvisionFacilityDialog*>(sheet->content());
    return dialog;
  }
  // Looks for a single-line field first and then for a multi-line one, so callers need not know
  // which it is. The text arrives as key presses, so the field's input rules apply as they would
  // for a user: "12a" in the experience field leaves "12". An empty text just clears the field.
  void type(const char* field, const QString& text) {
    if (auto* line = dialog->findChild<QLineEdit*>(QLatin1String(field))) {
      line->clear();
      QTest::keyClicks(line, text);
    } else if (auto* lines = dialog->findChild<QPlainTextEdit*>(QLatin1String(field))) {
      lines->clear();
      QTest::keyClicks(lines, text);
    } else {
      // Records a failure without ending the test, so the steps after it still run.
      ADD_FAILURE() << "no field " << field;
    }
  }
  // Picks the entry by its stored value, not by the text on screen, so the choice does not depend
  // on the language. A failed ASSERT leaves only this helper; the calling test goes on with the
  // old selection.
  void choose(const char* box, const QString& value) {
    auto* combo = dialog->findChild<QComboBox*>(QLatin1String(box));
    ASSERT_NE(combo, nullptr) << box;
    const int index = combo->findData(value);
    ASSERT_GE(index, 0) << value.toStdString();
    combo->setCurrentIndex(index);
  }
  void press() { QTest::mouseClick(dialog->submitButton(), Qt::LeftButton); }
  // Counts a label that does not exist as not shown. A label inside a hidden section is not shown
  // either, whatever its own state.
  bool shows(const char* label) const {
    auto* l = dialog->findChild<QLabel*>(QLatin1String(label));
    return l && l->isVisible();
  }
  // A sheet that was destroyed on closing and one that still exists but is no longer open both
  // count as closed.
  bool sheetClosed() const { return !sheet || !sheet->isOpen(); }

  QWidget window;
  // Guarded pointers, since the sheet can go away while a test runs; they turn null instead of
  // dangling.
  QPointer<BottomSheet> sheet;
  QPointer<ProvisionFacilityDialog> dialog;
};

// The order of the bases matters on teardown: the host is destroyed first, so the sheet and its
// dialog are gone before the fixture that supplies the notifier.
class ProvisionFacilityDialogTest : public test::DistributorFixture, public ProvisionDialogHost {
 protected:
  ProvisionFacilityDialogTest() { serveDashboard(Json::object()); }
  QList<test::ReceivedRequest> onboardings() const { return server.received("POST", kOnboard); }
};

TEST_F(ProvisionFacilityDialogTest, RequiredChecksThenAHospitalSendsAllSixteenKeysAndCloses) {
  server.on("POST", kOnboard, Reply::success(nullptr, u"Clinic onboarded successfully."_s));
  // The central address is changed only around open and put back at once, so a later failure
  // cannot leave it set for other tests. The dialog therefore has to read it while it is being
  // opened.
  const AppSettings saved = appSettings();
  AppSettings settings = saved;
  settings.centralWebUrl = u"https://central.example/"_s;
  setAppSettings(settings);
  open(*distributor);
  setAppSettings(saved);
  EXPECT_EQ(dialog->findChild<QLabel*>(u"sheetCardTitle"_s)->text(), u"Provision Facility Node"_s);
  EXPECT_EQ(dialog->findChild<QLabel*>(u"provisionDialCode"_s)->text(), u"🇾🇪 +967"_s);
  EXPECT_EQ(dialog->findChild<QLabel*>(u"provisionSubdomainLabel"_s)->text(),
            u"Custom Subdomain (central.example)"_s);
  EXPECT_EQ(dialog->findChild<QLineEdit*>(u"provisionReceptionPassword"_s)->echoMode(),
            QLineEdit::Password);

  press();
  EXPECT_TRUE(shows("provisionNameRequired"));
  EXPECT_TRUE(shows("provisionPhoneRequired"));
  EXPECT_TRUE(shows("provisionFirstNameRequired"));

  // Blanks pass; the clinic still wants its doctor.
  type("provisionName", u"   "_s);
  type("provisionPhone", u"777100200"_s);
  press();
  EXPECT_FALSE(shows("provisionNameRequired"));
  EXPECT_FALSE(shows("provisionPhoneRequired"));
  EXPECT_TRUE(shows("provisionFirstNameRequired"));
  // Gives a request that might have been queued the chance to go out before the test claims that
  // none did.
  QCoreApplication::processEvents();
  EXPECT_TRUE(onboardings().isEmpty());

  // A doctor typed, then the type switched: hidden, kept and sent; the
  // hospital needs no first name.
  type("provisionFirstName", u"Amal"_s);
  // Types and then empties the first name, so the hospital is submitted without one, while the
  // last name stays filled to show that a hidden field is sent.
  type("provisionFirstName", QString());
  type("provisionLastName", u"Saleh"_s);
  choose("provisionType", u"hospital"_s);
  EXPECT_EQ(dialog->sections()->currentSection()->objectName(), u"provisionHospitalSection"_s);
  EXPECT_FALSE(dialog->findChild<QLineEdit*>(u"provisionLastName"_s)->isVisible());
  press();
  ASSERT_TRUE(waitUntil([&] { return sheetClosed(); })) << "closes once kept";
  ASSERT_EQ(onboardings().size(), 1);
  const Json body = onboardings().front().json();
  EXPECT_EQ(keysOf(body), sorted(kSixteenKeys));
  // Three blanks were typed, which satisfies the required check and is then trimmed to nothing.
  EXPECT_EQ(body.at("name"), "");
  EXPECT_EQ(body.at("facility_type"), "hospital");
  EXPECT_EQ(body.at("specialization"), "general_surgery");
  EXPECT_EQ(body.at("doc_last_name"), "Saleh");
  EXPECT_EQ(body.at("director_name"), "");
}

// Goes through hospital and back to clinic, so the director's name is typed in a section that is
// hidden again when the form is sent. Several texts carry a blank at one end to show the trimming
// on the way from widget to server.
TEST_F(ProvisionFacilityDialogTest, AClinicSendsEveryFieldTrimmedWithTheHiddenDirector) {
  server.on("POST", kOnboard, Reply::success(nullptr));
  open(*distributor);
  choose("provisionType", u"hospital"_s);
  type("provisionDirectorName", u"Dr. Nabil "_s);
  choose("provisionType", u"clinic"_s);
  type("provisionName", u" Al-Noor "_s);
  type("provisionPhone", u"777100200"_s);
  type("provisionSubdomain", u"alnoor "_s);
  type("provisionAddress", u"Hadda St."_s);
  type("provisionFirstName", u" Amal"_s);
  choose("provisionSpecialization", u"dentistry_orthodontics"_s);
  type("provisionExperience", u"12a"_s);  // digits only
  type("provisionFee", u"5000.5"_s);
  type("provisionBio", u"Orthodontist "_s);
  type("provisionReceptionName", u"Huda"_s);
  type("provisionReceptionUsername", u"huda1"_s);
  type("provisionReceptionPassword", u"pw-9"_s);
  press();
  ASSERT_TRUE(waitUntil([&] { return sheetClosed(); }));
  ASSERT_EQ(onboardings().size(), 1);
  Json body = onboardings().front().json();
  // The id is checked for presence and then removed, because the exact comparison below has no
  // expected value for it.
  EXPECT_TRUE(body.contains("offline_id"));
  body.erase("offline_id");
  EXPECT_EQ(body, (Json{{"name", "Al-Noor"},
                        {"phone", "777100200"},
                        {"phone_code", "+967"},
                        {"facility_type", "clinic"},
                        {"subdomain", "alnoor"},
                        {"address", "Hadda St."},
                        {"doc_first_name", "Amal"},
                        {"doc_last_name", ""},
                        {"specialization", "dentistry_orthodontics"},
                        {"experience_years", "12"},
                        {"consultation_fee", "5000.5"},
                        {"bio", "Orthodontist"},
                        {"rec_first_name", "Huda"},
                        {"rec_username", "huda1"},
                        {"rec_password", "pw-9"},
                        {"director_name", "Dr. Nabil"}}));
}

TEST_F(ProvisionFacilityDialogTest, OneSubmissionAtATimeAndARefusalKeepsTheForm) {
  // The delay keeps the first request open long enough for the second press to fall within it; an
  // immediate reply could end the submission first.
  server.on("POST", kOnboard, Reply::error(400, u"Subdomain taken."_s).after(200ms));
  open(*distributor);
  type("provisionName", u"Al-Noor"_s);
  type("provisionPhone", u"777"_s);
  type("provisionFirstName", u"Amal"_s);
  type("provisionSubdomain", u"alnoor"_s);
  // Attached before the press, so even an early finish is counted.
  QSignalSpy finished(dialog, &ProvisionFacilityDialog::submitFinished);
  press();
  EXPECT_TRUE(dialog->submitButton()->isBusy());
  press();
  ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
  EXPECT_EQ(finished.front().front().toBool(), false);
  EXPECT_EQ(onboardings().size(), 1) << "the second press started nothing";
  EXPECT_FALSE(sheetClosed());
  EXPECT_FALSE(dialog->submitButton()->isBusy());
  EXPECT_EQ(distributor->state().errorMessage, u"Subdomain taken."_s);
  // The form is read back from the open dialog: a refusal must leave the user's entries in place
  // for another try.
  EXPECT_EQ(dialog->form().name, u"Al-Noor"_s);
  EXPECT_EQ(dialog->form().subdomain, u"alnoor"_s);
  EXPECT_EQ(dialog->form().doctorFirstName, u"Amal"_s);

  // Busy, too, while another form of the notifier is being sent.
  server.on("POST", kOnboard, Reply::success(nullptr).after(200ms));
  // Sent straight through the notifier, past the dialog, so the busy button below can only come
  // from the shared state. The result is held and awaited later, which leaves room to press while
  // the request is still open.
  auto elsewhere = distributor->onboardClinic(Json{{"name", "Other"}});
  ASSERT_TRUE(waitUntil([&] { return distributor->state().isSubmitting; }));
  EXPECT_TRUE(dialog->submitButton()->isBusy());
  press();
  await(std::move(elsewhere));
  // One request from the refused submission and one from the other form make two; a third would
  // mean that the press got through.
  EXPECT_EQ(onboardings().size(), 2) << "only the other form's";
  EXPECT_FALSE(dialog->submitButton()->isBusy());
}

// Through the real outbox against the development server, as the
// supervisor_distributor demo user, while the server is away.
class ProvisionFacilityOutboxTest : public ::testing::Test,
                                    protected test::CacheBoxFixture,
                                    public ProvisionDialogHost {
 protected:
  // The members live and notifier are built before this body runs; only then are the session and
  // the language set up, with secure storage replaced by a fake. English is fixed because the test
  // compares the whole notice.
  ProvisionFacilityOutboxTest() {
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<test::FakeSecureStorage>());
    hc::testing::resetLocaleNotifier();
    await(LocaleNotifier::instance().setLanguage(u"en"_s));
  }
  // The dialog was opened on this notifier, and the notifier is a member, so it would be destroyed
  // before the host base that owns the sheet. Deleting the sheet here keeps the dialog from
  // outliving it; the host then finds a null pointer.
  ~ProvisionFacilityOutboxTest() override {
    if (sheet) delete sheet.data();
    notifier.reset();
    hc::testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }

  // Has to stay declared above notifier, whose repository is built from this outbox's channel.
  // Members are destroyed in reverse, so the outbox also outlives the notifier.
  test::LiveOutbox live{storage(), u"supervisor_distributor"_s};
  std::unique_ptr<DistributorNotifier> notifier = std::make_unique<DistributorNotifier>(
      std::make_shared<OfflineDistributorRepository>(live.channel()), false);
};

TEST_F(ProvisionFacilityOutboxTest, OfflineProvisionQueuesOnePostWithAllSixteenKeys) {
  QStringList notices;
  // Keeps each text once, since a later state change can still carry the same message. The
  // comparison below then needs exactly one distinct notice.
  QObject::connect(notifier.get(), &DistributorNotifier::stateChanged,
                   [&](const DistributorState& state) {
                     if (state.successMessage && !notices.contains(*state.successMessage))
                       notices << *state.successMessage;
                   });
  live.offline = true;
  open(*notifier);
  type("provisionName", u"Al-Amal Polyclinic"_s);
  type("provisionPhone", u"777300400"_s);
  type("provisionFirstName", u"Amal"_s);
  press();
  // No reply from the server is needed here: putting the request in the queue already counts as
  // success for the dialog.
  ASSERT_TRUE(waitUntil([&] { return sheetClosed(); })) << "a queued onboarding is kept";
  EXPECT_EQ(notices,
            QStringList()
                << u"Facility registered on this device; it will be approved in the cloud once the "
                   u"internet is available."_s);
  const auto waiting = live.waiting();
  ASSERT_EQ(waiting.size(), 1u);
  // The queue stores the endpoint without the leading "/api/" that kOnboard has.
  EXPECT_EQ(waiting.front()->endpoint, u"partners/distributor/onboard-clinic/"_s);
  EXPECT_EQ(waiting.front()->method, u"POST"_s);

  live.offline = false;
  // Going online is followed by an explicit push, so the moment of sending is under the test's
  // control.
  live.push();
  const std::vector<Json> pushed = live.pushed();
  ASSERT_EQ(pushed.size(), 1u);
  // A pushed entry wraps the request, and the form's body sits under "payload".
  const Json& payload = pushed.front()["payload"];
  EXPECT_EQ(keysOf(payload), sorted(kSixteenKeys));
  EXPECT_EQ(payload.at("name"), "Al-Amal Polyclinic");
  EXPECT_EQ(payload.at("phone_code"), "+967");
  EXPECT_TRUE(payload.contains("offline_id"));
}

}  // namespace
}  // namespace hc
