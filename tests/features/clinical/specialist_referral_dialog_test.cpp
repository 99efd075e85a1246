// The quick specialist referral sheet, driven as a doctor would over the
// loopback server: the doctor catalogue, the dispatch and its messages, and
// the hub's tile on a visit's workspace.

#include "features/clinical/ui/specialist_referral_dialog.h"
#include "features/clinical/data/specialist_referral_repository.h"
#include "features/practice/state/open_consultations.h"

#include "core/network/api_client.h"
#include "core/service_locator.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/quick_actions/ui/hub_action_sets.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/loopback_server.h"
#include "support/recording_haptics.h"
#include "support/recording_message_bar.h"
#include "support/test_output.h"

#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <chrono>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// The tests open the referral sheet over a host widget, fill it in with key presses and clicks,
// and compare the posted JSON, the messages, the haptics and the state of the sheet. Requests go
// through an ApiClient and a repository to the loopback server, whose default replies a test can
// replace before the step that triggers them. open() waits for the doctor catalogue and dispatch()
// waits for the end of a submission, so checks after them see settled state. The hub test reaches
// the same dialog through the registry and a tile, with the open consultations supplying patient
// and record.
const QString kDoctorsPath = u"/api/catalog/doctors/"_s;
const QString kReferralsPath = u"/api/doctor/referrals/"_s;

// Two of the four entries can be offered. "12" is text and the last entry has no id, so neither
// yields an integer to send. Lina Omar has an id but no specialization, which covers the label
// without brackets.
ServerJson doctorCatalogue() {
  return ServerJson::array({
      {{"id", 11}, {"full_name", "Sami Haddad"}, {"specialization", "Cardiology"}},
      {{"id", "12"}, {"full_name", "Text Id"}, {"specialization", "Urology"}},
      {{"id", 13}, {"full_name", "Lina Omar"}},
      {{"full_name", "No Id"}, {"specialization", "Neurology"}},
  });
}

// Each test gets its own server, client and repository. The sheet and dialog are held through
// QPointer because a successful dispatch closes the sheet, after which Qt may delete both; the
// pointers then read as null.
class SpecialistReferralTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    setLanguage("en");
    // The access token is stored before the client is built, so the session can find it from the
    // first request on.
    secure->values.insert(session_keys::accessToken, u"access-1"_s);
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    // The client signs with the key the loopback server exposes for tests.
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session, clock);
    repository = std::make_shared<SpecialistReferralRepository>(client);
    // These replies suit a test that does not care about them; registering the same path again
    // replaces them.
    server.on("GET", kDoctorsPath, Reply::success(doctorCatalogue()));
    server.on("POST", kReferralsPath, Reply::success(ServerJson::object()));
    host.resize(900, 900);
    host.show();
  }
  void TearDown() override {
    // The order matters: the dialog holds the repository, which holds the client. The sheet goes
    // first and pending deletions are flushed, so that the client's use count can fall to 1 below.
    // Deleting a null pointer is harmless if the sheet has already gone.
    delete sheet.data();
    flushDeletes();
    // A registered factory may capture this fixture, so it must not outlive the test.
    featureDialogRegistry().clear();
    // A reply still on its way holds the client; let it land first.
    repository.reset();
    EXPECT_TRUE(test::waitUntil([this] { return client.use_count() == 1; }));
    WidgetTest::TearDown();
  }

  // "Patient File" is the name the sheet falls back to while the visit is not open; the hub test
  // checks for it.
  SpecialistReferralDialog* build(qint64 visitId, const QString& patientId) {
    return new SpecialistReferralDialog({.repository = repository, .consultations = consultations},
                                        visitId, patientId, u"Patient File"_s);
  }
  // Opens the sheet as the hub does; waits for the doctor catalogue unless
  // told not to.
  SpecialistReferralDialog* open(qint64 visitId = 57, const QString& patientId = u"57"_s,
                                 bool waitForDoctors = true) {
    auto* made = build(visitId, patientId);
    SheetOptions options;
    options.transparent = true;
    options.scrollControlled = true;
    sheet = BottomSheet::open(&host, made, options);
    dialog = made;
    if (waitForDoctors) {
      EXPECT_TRUE(test::waitUntil([made] { return !made->doctorsLoading(); }));
    }
    return made;
  }

  template <typename W>
  W* child(const char* name) const {
    // When the dialog is gone or has no child of that name, a failure is recorded and null is
    // returned, so a caller that uses the result directly needs a living dialog.
    W* found = dialog ? dialog->findChild<W*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QComboBox* doctors() const { return child<QComboBox>("specialistReferralDoctor"); }
  QPushButton* dispatchButton() const { return child<QPushButton>("specialistReferralDispatch"); }
  static QStringList entries(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
  }
  // Types `text` as key presses (QTest::keyClicks takes only ASCII).
  void typeReason(const QString& text) {
    // The viewport does not handle keys itself; Qt passes an unaccepted key press on to its
    // parent, the text edit, which inserts the event's text. The key code can therefore stay 0.
    QWidget* field = child<QPlainTextEdit>("specialistReferralReason")->viewport();
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(field, &press);
    }
  }
  // Picks the combo's entry at `index` as a user does (keyboard, then the
  // activation the popup gives).
  static void pick(QComboBox* combo, int index) {
    // Qt emits activated for a choice made by the user and not for setCurrentIndex(), so the
    // signal is sent by hand for handlers that listen to it.
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
  }
  // Clicks dispatch and waits until the dispatch ended (or nothing was sent).
  void dispatch() {
    // Stays empty until dispatchFinished arrives, whatever its outcome. The connection is made
    // before the click so that an early signal is not missed.
    std::optional<bool> finished;
    const QMetaObject::Connection connection =
        QObject::connect(dialog, &SpecialistReferralDialog::dispatchFinished, dialog,
                         [&finished](bool ok) { finished = ok; });
    QTest::mouseClick(dispatchButton(), Qt::LeftButton);
    // When the dialog refuses to send, as for a blank reason, it is not submitting and no signal
    // is awaited. The pointer is tested first because the click may have led to the dialog's
    // deletion.
    if (dialog && dialog->isSubmitting()) {
      EXPECT_TRUE(test::waitUntil([&] { return finished.has_value(); }));
    }
    // The handler refers to the local variable finished, so it has to be cut off before this
    // method returns.
    QObject::disconnect(connection);
  }
  QList<test::ReceivedRequest> referrals() const { return server.received("POST", kReferralsPath); }

  test::LoopbackServer server;
  std::shared_ptr<test::FakeSecureStorage> secure = std::make_shared<test::FakeSecureStorage>();
  // Built from secure, so it has to be declared after it: members are initialized in the order of
  // their declaration.
  SessionManager session{secure};
  test::FakeClock clock;
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<SpecialistReferralRepository> repository;
  OpenConsultations consultations;
  test::ScopedMessageBar messages;
  test::ScopedHaptics haptics;
  QWidget host;
  QPointer<BottomSheet> sheet;
  QPointer<SpecialistReferralDialog> dialog;
};

TEST_F(SpecialistReferralTest, DoctorPickerOffersIntegerIdsOnlyAndWaitsForTheCatalogue) {
  // The 200 ms delay leaves time to see the picker disabled and empty, which is why open() is told
  // not to wait.
  server.on("GET", kDoctorsPath, [](const test::ReceivedRequest&) {
    Reply reply = Reply::success(doctorCatalogue());
    reply.delay = 200ms;
    return reply;
  });
  open(57, u"57"_s, false);
  EXPECT_TRUE(dialog->doctorsLoading());
  EXPECT_FALSE(doctors()->isEnabled());
  EXPECT_EQ(doctors()->count(), 0);

  ASSERT_TRUE(test::waitUntil([this] { return !dialog->doctorsLoading(); }));
  EXPECT_TRUE(doctors()->isEnabled());
  // The labels are compared with their Unicode direction isolates, U+2068 and U+2069. These keep a
  // name or specialty in its own direction inside text that runs the other way.
  EXPECT_EQ(entries(doctors()),
            (QStringList{u"Any Available Specialist"_s,
                         u"Dr. \u2068Sami Haddad\u2069 (\u2068Cardiology\u2069)"_s,
                         u"Dr. \u2068Lina Omar\u2069"_s}));
  EXPECT_EQ(server.received("GET", kDoctorsPath).size(), 1);
}

TEST_F(SpecialistReferralTest, FailedCatalogueLeavesOnlyAnyAvailableSpecialist) {
  // The first reply fails by status, the second is an error body under status 200. Both must leave
  // the picker usable with its one general entry.
  for (const Reply& reply : {Reply::error(500, u"down"_s), Reply::error(200, u"no"_s)}) {
    server.on("GET", kDoctorsPath, reply);
    open();
    EXPECT_TRUE(doctors()->isEnabled());
    EXPECT_EQ(entries(doctors()), QStringList{u"Any Available Specialist"_s});
    // The sheet is removed here so that the next round opens on an empty host.
    delete sheet.data();
    flushDeletes();
  }
}

TEST_F(SpecialistReferralTest, BlankReasonSendsNothing) {
  open();
  // Three spaces count as no reason, so dispatch() below finds nothing being submitted and returns
  // without waiting.
  typeReason(u"   "_s);
  dispatch();
  EXPECT_TRUE(referrals().isEmpty());
  EXPECT_EQ(messages->texts(), QStringList{u"Please state the clinical referral reason."_s});
  // The haptic belongs to a dispatch that goes ahead; a refused one gives only the message and
  // leaves the sheet open.
  EXPECT_TRUE(haptics->played.empty());
  EXPECT_TRUE(sheet->isOpen());
}

TEST_F(SpecialistReferralTest, DefaultReferralIsRoutineCardiologyToAnySpecialist) {
  open();
  // The spaces at both ends must be gone from reason_for_referral below.
  typeReason(u"  chest pain on exertion  "_s);
  dispatch();
  ASSERT_EQ(referrals().size(), 1);
  // Comparing the dumped text pins the JSON types too: patient_id is the text "57", record_id the
  // number 57, and target_doctor is sent as null, not left out.
  EXPECT_EQ(referrals()[0].json().dump(),
            ServerJson({{"patient_id", "57"},
                        {"record_id", 57},
                        {"target_specialty", "cardiology"},
                        {"target_doctor", nullptr},
                        {"reason_for_referral", "chest pain on exertion"},
                        {"urgency", "routine"}})
                .dump());
  EXPECT_EQ(haptics->played, std::vector<HapticKind>{HapticKind::mediumImpact});
  EXPECT_EQ(messages->texts(), QStringList{u"✅ Medical referral dispatched!"_s});
  EXPECT_EQ(messages->last().background, successMessageColor());
  // The closed sheet may already have been deleted, so the pointer is tested before it is used.
  EXPECT_TRUE(!sheet || !sheet->isOpen());
}

TEST_F(SpecialistReferralTest, ChangingTheSpecialtyKeepsTheDoctorAndUrgentTurnsTheButtonRed) {
  open();
  // One pixel of the button's fill is kept, to be compared with the same point after the urgency
  // changes.
  const QColor before = dispatchButton()->grab().toImage().pixelColor(10, 26);
  // Index 0 is the general entry, so index 1 is Sami Haddad with id 11.
  pick(doctors(), 1);
  auto* specialty = child<QComboBox>("specialistReferralSpecialty");
  ASSERT_EQ(specialty->count(), 8);
  EXPECT_EQ(specialty->itemText(6), u"OB-GYN"_s) << "one language at a time";
  pick(specialty, 3);
  // Sami Haddad is listed under Cardiology, yet he stays chosen after the switch to neurology, and
  // the picker still has its three entries: the specialty does not filter the doctors.
  EXPECT_EQ(dialog->targetDoctor(), std::optional<qint64>(11));
  EXPECT_EQ(doctors()->currentIndex(), 1);
  EXPECT_EQ(doctors()->count(), 3);

  QTest::mouseClick(child<QPushButton>("specialistReferralUrgent"), Qt::LeftButton);
  EXPECT_FALSE(child<QPushButton>("specialistReferralRoutine")->isChecked());
  const QColor urgent = dispatchButton()->grab().toImage().pixelColor(10, 26);
  EXPECT_NE(urgent, before);
  EXPECT_EQ(urgent.rgb(), currentTheme().colors.error.rgb());
  // Choosing a doctor, a specialty and an urgency sends nothing by itself; only the dispatch does.
  EXPECT_TRUE(referrals().isEmpty());

  typeReason(u"seizures"_s);
  dispatch();
  ASSERT_EQ(referrals().size(), 1);
  const ServerJson body = referrals()[0].json();
  EXPECT_EQ(body["target_specialty"], "neurology");
  EXPECT_EQ(body["target_doctor"], 11);
  EXPECT_EQ(body["urgency"], "urgent");
}

TEST_F(SpecialistReferralTest, RefusalsShowTheServerMessageAndFailuresThePrefix) {
  struct Case {
    Reply reply;
    QString shown;
  };
  // An error body under status 200 and a 400 carry a reason meant for the user, so the server's
  // text is shown as it is. A 503 and a dropped connection get the general prefix instead.
  const std::vector<Case> cases{
      {Reply::error(200, u"Patient is not registered here"_s), u"Patient is not registered here"_s},
      {Reply::error(400, u"Specialty closed"_s), u"Specialty closed"_s},
      {Reply::error(503, u"busy"_s), u"Referral Failed: "_s},
      {Reply::drop(), u"Referral Failed: "_s},
  };
  // One sheet and one typed reason serve all four cases, which works only because a failed
  // dispatch keeps both.
  open();
  typeReason(u"review"_s);
  for (const Case& c : cases) {
    server.on("POST", kReferralsPath, c.reply);
    // Cleared in each round so that the count of 1 below refers to this dispatch alone.
    messages->clear();
    dispatch();
    ASSERT_EQ(messages->shown.size(), 1u) << c.shown.toStdString();
    // Only the start is compared, because what follows the prefix after a failure is not fixed
    // here.
    EXPECT_TRUE(messages->last().text.startsWith(c.shown)) << messages->last().text.toStdString();
    EXPECT_EQ(messages->last().background, errorMessageColor());
    ASSERT_TRUE(sheet && sheet->isOpen());
    // The sheet must be ready for another try: no longer submitting, and with the button enabled
    // again.
    EXPECT_FALSE(dialog->isSubmitting());
    EXPECT_TRUE(dispatchButton()->isEnabled());
  }
  EXPECT_EQ(child<QPlainTextEdit>("specialistReferralReason")->toPlainText(), u"review"_s);
}

TEST_F(SpecialistReferralTest, HubTileTakesThePatientAndRecordOfTheOpenVisit) {
  // The tile finds its dialog by this name. The factory builds it with the fixture's repository
  // and consultations, and keeps the pointer so that the helpers above work on a dialog the hub
  // opened.
  featureDialogRegistry().addDialog(
      u"SpecialistReferralDialog"_s, [this](const DialogArguments& arguments) {
        auto* made = build(arguments.integer(u"visitId"_s), arguments.text(u"patientId"_s));
        dialog = made;
        return made;
      });
  // The sheet names the open visit's patient, else the one it was given.
  const auto runTile = [this](const QString& patientName) {
    // The tiles are asked for as on the workspace of visit 7, and the one with the referral label
    // is run, as a tap would do.
    for (const HubAction& tile : hubActionsFor(7, u"/doctor/workspace/7"_s, false, u"DOCTOR"_s)) {
      if (tile.label == u"Specialist Referral"_s) tile.run(HubTileContext{&host, {}});
    }
    ASSERT_TRUE(dialog);
    // The hub opened this sheet itself, so it is looked up from the dialog to let the test check
    // and delete it.
    sheet = BottomSheet::of(dialog);
    ASSERT_TRUE(test::waitUntil([this] { return !dialog->doctorsLoading(); }));
    EXPECT_EQ(child<QLabel>("specialistReferralPatient")->text(),
              u"Patient: "_s + QChar(0x2068) + patientName + QChar(0x2069));
  };

  // Visit 7 is not open: nothing goes out.
  runTile(u"Patient File"_s);
  typeReason(u"angina"_s);
  dispatch();
  EXPECT_TRUE(referrals().isEmpty());
  EXPECT_EQ(messages->texts(), QStringList{u"Open the patient's visit to use this action."_s});
  // Nothing was sent, so the sheet is still open and has to be removed before the tile runs again.
  delete sheet.data();
  flushDeletes();

  // Once its workspace is loaded the referral names its record and patient,
  // the visit itself before the record has an id.
  QObject owner;
  // The owner is attached to visit 7 first; publish() below then speaks for that same owner.
  consultations.attach(7, &owner, [] {});
  struct Case {
    qint64 recordId;
    qint64 sentRecord;
  };
  // With recordId 701 the referral carries 701. With 0 there is no record yet, and the appointment
  // number 7 is sent in its place.
  for (const Case c : {Case{701, 701}, Case{0, 7}}) {
    consultations.publish(&owner, {.appointmentId = 7,
                                   .recordId = c.recordId,
                                   .patientId = u"P-55"_s,
                                   .patientName = u"Amal"_s});
    runTile(u"Amal"_s);
    typeReason(u"angina"_s);
    // The server keeps the requests of both rounds, so each round compares with the count just
    // before its own dispatch.
    const qsizetype sent = referrals().size();
    dispatch();
    ASSERT_EQ(referrals().size(), sent + 1);
    const ServerJson body = referrals().back().json();
    // The patient comes from the published visit, as its name on the sheet does.
    EXPECT_EQ(body["patient_id"], "P-55");
    EXPECT_EQ(body["record_id"], c.sentRecord);
  }
}

TEST_F(SpecialistReferralTest, ScreenshotsInBothLanguages) {
  // A fixed brightness keeps the pictures alike, whatever theme was active before.
  AppTheme::instance().setBrightness(Brightness::light);
  applyThemeToApplication(currentTheme());
  for (const char* language : {"ar", "en"}) {
    // Set before the sheet is built, so that its texts are created in this language.
    setLanguage(language);
    open();
    pick(doctors(), 1);
    QTest::mouseClick(child<QPushButton>("specialistReferralUrgent"), Qt::LeftButton);
    typeReason(u"Exertional chest pain, abnormal ECG"_s);
    // Lets pending layout and paint events run, so that the picture shows the filled-in sheet.
    QCoreApplication::processEvents();
    const QString path = test::saveScreenshot(
        host, u"clinical"_s, u"specialist_referral_"_s + QString::fromLatin1(language));
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    delete sheet.data();
    flushDeletes();
  }
  // The style sheet and theme apply to the whole application, so they are put back for the tests
  // that follow.
  qApp->setStyleSheet(QString());
  hc::testing::resetAppTheme();
}

}  // namespace
}  // namespace hc
