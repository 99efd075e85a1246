// The nursing station and its bedside vitals sheet driven as a nurse would:
// which beds are listed and what their cards offer, a round written, refused
// by device authentication, and refused for inputs that do not read (never
// sent with a normal value in their place), and beds whose patient or
// admission the station cannot name.

#include "ward_map_fixture.h"

#include "features/inpatient/ui/bedside_vitals_sheet.h"
#include "features/inpatient/ui/nursing_station_screen.h"

#include "core/network/path_segment.h"
#include "shell/widgets/ui/app_card.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::FakeDeviceAuthenticator;
using test::Reply;

// Shows the nursing station over stubbed statistics and drives its cards and vitals sheet by
// clicks. SetUp installs the replies before a screen exists, because showing the station is what
// starts the load that openStation waits for. From there openVitals goes through a bed's card, and
// saveAndWait ends on the sheet's own signal. To see how far a save got, the tests look at the
// reasons put to the authenticator and the number of posts to the rounds path.
const QString kRoundsPath = u"/api/hospital/ward/7/rounds/"_s;

class NursingStationTest : public test::WardMapFixture {
 protected:
  void SetUp() override {
    WardMapFixture::SetUp();
    server.on("GET", u"/api/hospital-stats/"_s, Reply::success(stationStats()));
    server.on("GET", kRoundsPath, Reply::success(Json::array()));
    server.on("POST", kRoundsPath, Reply::success(Json{{"id", 1}}));
  }
  // The screen was given references to the fixture's router and board, so it must go before the
  // base fixture is torn down. Deleting a null pointer is harmless when a test opened no station.
  void TearDown() override {
    delete station.data();
    WardMapFixture::TearDown();
  }

  // Occupied: 11 (Mona Hassan, patient 1042, admission 501), 12 (no name,
  // patient 1043, no admission), 13 (Ali Saleh, patient "P-9", admission
  // 503); and one bed in each other state.
  static Json stationStats() {
    auto occupied = [](int id, const char* number) {
      Json bed = bedRow(id, "occupied", "ICU East", number);
      // Must agree with the 7 in kRoundsPath, since the sheet posts its round to the ward of the
      // bed.
      bed["ward_id"] = 7;
      bed["floor"] = "3rd Floor";
      return bed;
    };
    Json mona = occupied(11, "ICU-1");
    mona["active_patient_name"] = "Mona Hassan";
    // Sent as text here and as a number for the next bed; both forms have to be read as a patient
    // number, unlike "P-9".
    mona["active_patient_id"] = "1042";
    mona["active_admission_id"] = 501;
    Json nameless = occupied(12, "ICU-2");
    nameless["active_patient_id"] = 1043;
    Json lettered = occupied(13, "ICU-3");
    lettered["active_patient_name"] = "Ali Saleh";
    lettered["active_patient_id"] = "P-9";
    lettered["active_admission_id"] = 503;
    return Json{{"beds", Json::array({bedRow(1, "available"), mona, bedRow(2, "cleaning"), nameless,
                                      bedRow(3, "reserved"), lettered, bedRow(4, "maintenance")})},
                {"wards", Json::array()}};
  }

  NursingStationScreen* openStation() {
    station = new NursingStationScreen(router, board);
    station->resize(900, 800);
    station->show();
    // isLoading is also false before the first request starts, so waiting for it alone could end
    // too early; the load count rules that out.
    EXPECT_TRUE(test::waitUntil([this] { return statsLoads() > 0 && !board.state().isLoading; }));
    QCoreApplication::processEvents();
    return station;
  }
  // findChildren also returns hidden cards, so those are filtered out to leave what a nurse would
  // see.
  QList<AppCard*> cards() const {
    QList<AppCard*> shown;
    for (AppCard* c : station->findChildren<AppCard*>(u"stationCard"_s))
      if (c->isVisible()) shown << c;
    return shown;
  }
  // A missing card is reported here with its bed id, which says more than the failure that follows
  // from the null result.
  AppCard* card(qint64 bedId) const {
    for (AppCard* c : cards())
      if (c->property("bedId").toLongLong() == bedId) return c;
    ADD_FAILURE() << "no card of bed " << bedId;
    return nullptr;
  }
  // Opens the vitals sheet of `bedId` through its card.
  BedsideVitalsSheet* openVitals(qint64 bedId) {
    // A dismissed sheet stays a child of the window until its deferred deletion runs, and
    // findChild below could return it in place of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // earlier sheets
    click(child<QPushButton>(card(bedId), "stationVitals"));
    QCoreApplication::processEvents();
    // Null when the station refuses to open the sheet; in that case `sheet` is left untouched, and
    // callers check the returned pointer.
    vitals = station->window()->findChild<BedsideVitalsSheet*>();
    if (vitals) sheet = BottomSheet::of(vitals);
    return vitals;
  }
  // Saves and waits for the write to end.
  bool saveAndWait() {
    // The connection is made before the click, so a save that ends at once is still noticed. It is
    // cut before returning because the lambda refers to a local variable that is about to
    // disappear.
    bool finished = false;
    const QMetaObject::Connection watch = QObject::connect(
        vitals, &BedsideVitalsSheet::saveFinished, vitals, [&finished] { finished = true; });
    click(child<QPushButton>(vitals, "vitalsSave"));
    const bool ended = test::waitUntil([&finished] { return finished; });
    QObject::disconnect(watch);
    return ended;
  }

  // Guarded pointers turn null when Qt deletes the widget, so TearDown and the helpers never hold
  // a dangling address.
  QPointer<NursingStationScreen> station;
  QPointer<BedsideVitalsSheet> vitals;
};

TEST_F(NursingStationTest, ListsOccupiedBedsAndOpensTheScannerOnlyForAnAdmission) {
  openStation();
  QList<qint64> listed;
  for (AppCard* c : cards()) listed << c->property("bedId").toLongLong();
  // Beds in the other states sit between the occupied ones in the reply, so this checks the filter
  // and the order together.
  EXPECT_EQ(listed, (QList<qint64>{11, 12, 13})) << "the board's order, occupied only";
  EXPECT_EQ(labelTexts(card(11), "stationCardTitle"), QStringList{u"Bed ICU-1 — ICU East"_s});
  EXPECT_EQ(labelTexts(card(11), "stationCardFloor"), QStringList{u"Floor: 3rd Floor"_s});
  EXPECT_EQ(labelTexts(card(12), "stationCardPatient"), QStringList{u"Patient: Unknown"_s});

  auto* noAdmission = child<QToolButton>(card(12), "stationScanner");
  // Bed 12 has a patient but no admission, and the scanner route is built from an admission id.
  EXPECT_FALSE(noAdmission->isEnabled()) << "nothing to administer against admission 0";
  click(child<QToolButton>(card(11), "stationScanner"));
  // The patient's name goes into the path as an encoded segment, because it contains a space.
  EXPECT_EQ(router.location(),
            u"/hospital/nursing-terminal/501/"_s + pathSegment(u"Mona Hassan"_s));

  // A board without occupied beds says so; a reload that keeps beds keeps the list.
  Json none = stationStats();
  none["beds"] = Json::array({bedRow(1, "available")});
  server.on("GET", u"/api/hospital-stats/"_s, Reply::success(none));
  // The same screen is reloaded with no occupied bed left, so the empty notice must replace cards
  // that were already showing.
  test::await(station->reloadBoard());
  EXPECT_TRUE(child<QWidget>(station, "nursingStationEmpty")->isVisible());
  EXPECT_EQ(labelTexts(station, "nursingStationEmptyText"),
            QStringList{u"No occupied beds in the ward."_s});
}

TEST_F(NursingStationTest, RoundIsWrittenAfterAuthenticationAndRefusalKeepsTheSheet) {
  openStation();
  // Bed 12 has no patient name, so the title falls back to "Patient" while the round still carries
  // patient 1043.
  ASSERT_NE(openVitals(12), nullptr);
  EXPECT_EQ(labelTexts(vitals, "sheetCardTitle"), QStringList{u"Bed bedside Vitals: Patient"_s});
  child<QLineEdit>(vitals, "vitalsTemperature")->setText(u"38.5"_s);
  // The surrounding spaces are deliberate: the value must still read as 104.
  child<QLineEdit>(vitals, "vitalsPulse")->setText(u" 104 "_s);
  child<QPlainTextEdit>(vitals, "vitalsNotes")->setPlainText(u"Febrile, fluids started."_s);

  device->answer = FakeDeviceAuthenticator::Answer::no;
  ASSERT_TRUE(saveAndWait());
  EXPECT_TRUE(sheet && sheet->isOpen());
  // The refusal comes before any request, and the sheet stays open with its inputs so the nurse
  // can try again without retyping.
  EXPECT_EQ(requests("POST", kRoundsPath), 0);
  EXPECT_EQ(messages->last().text, u"Biometric authentication required to log ward rounds."_s);
  EXPECT_EQ(child<QLineEdit>(vitals, "vitalsTemperature")->text(), u"38.5"_s) << "inputs kept";

  device->answer = FakeDeviceAuthenticator::Answer::yes;
  auto* save = child<QPushButton>(vitals, "vitalsSave");
  // Clicked directly instead of through saveAndWait, so the button's state can be checked while
  // the write is still under way.
  click(save);
  EXPECT_FALSE(save->isEnabled()) << "no second round while the first is written";
  // A sheet that has closed may already be deleted, so a null pointer counts as closed too.
  ASSERT_TRUE(test::waitUntil([this] { return !sheet || !sheet->isOpen(); }));
  EXPECT_EQ(messages->last().text, u"⚡ Vitals logged to Inpatient chart successfully!"_s);
  const auto posts = server.received("POST", kRoundsPath);
  ASSERT_EQ(posts.size(), 1);
  const test::ServerJson body = posts[0].json();
  EXPECT_EQ(body["patient_id"], 1043);
  EXPECT_EQ(body["temperature"], 38.5);
  EXPECT_EQ(body["pulse_rate"], 104);
  // This and the next three measurements were not touched, so they go out with the sheet's
  // starting values: 98, 120, 80 and 18.
  EXPECT_EQ(body["oxygen_saturation"], 98);
  EXPECT_EQ(body["systolic_bp"], 120);
  EXPECT_EQ(body["diastolic_bp"], 80);
  EXPECT_EQ(body["resp_rate"], 18);
  EXPECT_EQ(body["notes"], "Febrile, fluids started.");

  // A new opening starts from the starting texts.
  ASSERT_NE(openVitals(11), nullptr);
  // The 38.5 typed for bed 12 must not carry over into the sheet of another patient.
  EXPECT_EQ(child<QLineEdit>(vitals, "vitalsTemperature")->text(), u"37.0"_s);
  EXPECT_EQ(labelTexts(vitals, "sheetCardTitle"),
            QStringList{u"Bed bedside Vitals: Mona Hassan"_s});
}

// Each case spoils one field and leaves the others at their readable starting values, so the
// message has to name that field. A comma is not taken as a decimal point, 118.5 is not rounded to
// a whole number, and an emptied field does not fall back to the starting 98.
TEST_F(NursingStationTest, UnreadableMeasurementRefusesTheSaveNamingTheField) {
  const struct {
    const char* field;
    QString typed;
    QString message;
  } cases[] = {
      {"vitalsTemperature", u"38,5"_s,
       u"Temp (°C) does not read as a number (write a fraction with a point, e.g. 38.5); "
       u"nothing was saved."_s},
      {"vitalsSystolic", u"118.5"_s, u"Systolic BP must be a whole number; nothing was saved."_s},
      {"vitalsSpo2", QString(), u"SpO2 (%) must be a whole number; nothing was saved."_s},
  };
  openStation();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    ASSERT_NE(openVitals(11), nullptr);
    child<QLineEdit>(vitals, c.field)->setText(c.typed);
    click(child<QPushButton>(vitals, "vitalsSave"));
    // One pass of the event loop is enough here, because the inputs are checked before anything
    // that has to be waited for.
    QCoreApplication::processEvents();
    EXPECT_EQ(messages->last().text, c.message);
    EXPECT_TRUE(sheet && sheet->isOpen());
    EXPECT_TRUE(device->reasons.isEmpty()) << "nothing asked, nothing sent";
    EXPECT_EQ(requests("POST", kRoundsPath), 0);
    sheet->dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(NursingStationTest, PatientIdThatIsNoWholeNumberOpensNoVitals) {
  openStation();
  // Bed 13 has the patient id "P-9". The check happens on opening, so nobody fills in a sheet that
  // could not be saved.
  EXPECT_EQ(openVitals(13), nullptr);
  EXPECT_EQ(messages->last().text,
            u"This bed's patient has no valid patient number; vitals cannot be recorded."_s);
  EXPECT_EQ(requests("POST", kRoundsPath), 0);
}

}  // namespace
}  // namespace hc
