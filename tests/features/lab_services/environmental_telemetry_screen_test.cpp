// The environmental sensors and the telemetry sheet against the loopback
// server: readings the server left out, the breach colours, the ingest body
// with its fall-backs, and the sheet's outcomes.

#include "features/lab_services/ui/environmental_telemetry_screen.h"

#include "features/lab_services/data/reagent_repository.h"
#include "lab_services_test_fixture.h"
#include "shell/widgets/ui/lazy_list_view.h"

#include <QLabel>
#include <QLineEdit>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Covers sensor readings from JSON to card text, and the manual telemetry entry from the sheet's
// fields to the posted body. The first test calls the reading, text and body functions directly;
// the others go through the screen and the loopback server. A successful ingest closes the sheet
// and makes the screen load the sensors again, so the number of GET requests tells whether a
// reload happened. A failed one leaves the sheet open and that number at one.
const QString kSensors = u"/api/lis/iot/environmental-sensors/"_s;
const QString kIngest = u"/api/lis/iot/environmental-sensors/telemetry/"_s;

TEST(TelemetryReading, MissingReadingsStayMissingAndTimesAreLocal) {
  const EnvironmentalSensor bare = EnvironmentalSensor::fromJson(Json::object());
  EXPECT_EQ(sensorTemperatureText(bare), u"--"_s);
  EXPECT_EQ(sensorTimeText(bare), u"--"_s);
  EXPECT_FALSE(bare.isThresholdBreached);
  struct Case {
    Json value;
    QString text;
  };
  // A reading may come as text or as a number, and a whole number gains a decimal, so 4 is shown
  // as 4.0°C. Text that is no number is shown as missing, not as 0, which would look like a real
  // temperature.
  for (const Case& c : std::vector<Case>{{Json("3.5"), u"3.5°C"_s},
                                         {Json(3.5), u"3.5°C"_s},
                                         {Json(4), u"4.0°C"_s},
                                         {Json("cold"), u"--"_s}}) {
    EXPECT_EQ(sensorTemperatureText(
                  EnvironmentalSensor::fromJson(Json{{"recorded_temperature_celsius", c.value}})),
              c.text)
        << c.value;
  }
  // 08:15 at +03:00 is 05:15 UTC. The expected text is converted to local time from there, so the
  // test holds in whatever time zone the machine is set to.
  const EnvironmentalSensor offset =
      EnvironmentalSensor::fromJson(Json{{"timestamp", "2026-03-02T08:15:00+03:00"}});
  EXPECT_EQ(sensorTimeText(offset),
            QDateTime(QDate(2026, 3, 2), QTime(5, 15), Qt::UTC).toLocalTime().toString(u"HH:mm"_s));
  // As text, "true" does not count as a breach; the flag has to be a JSON boolean.
  EXPECT_FALSE(
      EnvironmentalSensor::fromJson(Json{{"is_threshold_breached", "true"}}).isThresholdBreached);

  // Identifier and location are trimmed. The empty temperature falls back to 4.0 and the
  // unreadable humidity "abc" to 40.0. The comparison is made on the dumped text, so it also fixes
  // the order of the keys.
  const Json body = telemetryBody(u" S-1 "_s, u" Fridge "_s, u""_s, u"abc"_s);
  EXPECT_EQ(
      dumpCompact(body),
      R"({"sensor_identifier":"S-1","sensor_location":"Fridge","temperature":4.0,"humidity":40.0})");
  EXPECT_EQ(telemetryBody({}, {}, u" -2.5 "_s, u"55"_s)["temperature"], -2.5);
}

class TelemetryTest : public test::LabServicesTest {
 protected:
  void SetUp() override {
    LabServicesTest::SetUp();
    // Without animations the sheet opens and closes without a delay that the tests would have to
    // sit out.
    BottomSheet::setAnimationDuration(0);
  }
  EnvironmentalTelemetryScreen* show(Reply reply) {
    server.on("GET", kSensors, std::move(reply));
    auto* screen =
        new EnvironmentalTelemetryScreen(serviceLocator().get<ReagentRepository>(), &window);
    screen->setGeometry(window.rect());
    screen->show();
    EXPECT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
    return screen;
  }
  // Returns whatever cards exist when the wait ends, even if their number is wrong, so the caller
  // must check the size first.
  std::vector<QWidget*> cards(EnvironmentalTelemetryScreen* screen, size_t expected) {
    auto* list = screen->findChild<LazyListView*>(u"sensorList"_s);
    std::vector<QWidget*> found;
    test::waitUntil([&] {
      found = slotCards(*list);
      return found.size() == expected;
    });
    return found;
  }
  QLineEdit* field(const QString& name) const { return child<QLineEdit>(name); }
};

TEST_F(TelemetryTest, CardsShowTheServersVerdictAndDashesForMissingReadings) {
  EnvironmentalTelemetryScreen* screen =
      show(Reply::json(200, {{"results",
                              {{{"id", 1},
                                {"sensor_identifier", "FRIDGE-01"},
                                {"sensor_location", "Blood Bank"},
                                {"recorded_temperature_celsius", "3.5"}},
                               {{"id", 2},
                                {"sensor_location", "Freezer"},
                                {"is_threshold_breached", true},
                                {"timestamp", "2026-03-02T08:15:00"}}}}}));
  const std::vector<QWidget*> shown = cards(screen, 2);
  ASSERT_EQ(shown.size(), 2u);
  const auto text = [](QWidget* card, const QString& name) {
    return card->findChild<QLabel*>(name)->text();
  };
  // The card's object name depends on the verdict: sensorCard for a normal reading and
  // sensorCardBreached for a breach. The first sensor sends no flag and counts as optimal.
  EXPECT_EQ(shown[0]->objectName(), u"sensorCard"_s);
  EXPECT_EQ(text(shown[0], u"sensorTemperature"_s), u"3.5°C"_s);
  EXPECT_EQ(text(shown[0], u"sensorVerdict"_s), u"OPTIMAL"_s);
  EXPECT_EQ(text(shown[0], u"sensorDetail"_s), u"UID: FRIDGE-01 • Time: --"_s);
  EXPECT_EQ(shown[1]->objectName(), u"sensorCardBreached"_s);
  EXPECT_EQ(text(shown[1], u"sensorTemperature"_s), u"--"_s);
  EXPECT_EQ(text(shown[1], u"sensorVerdict"_s), u"BREACH DETECTED"_s);
  // A time without an offset is taken as local and shown unchanged, 08:15. The missing identifier
  // leaves an empty place, not a dash.
  EXPECT_EQ(text(shown[1], u"sensorDetail"_s), u"UID:  • Time: 08:15"_s);
}

TEST_F(TelemetryTest, AnIngestSendsItsFallbacksClosesAndReloadsAndEachOpeningStartsAfresh) {
  EnvironmentalTelemetryScreen* screen = show(Reply::json(200, ServerJson::array()));
  EXPECT_TRUE(child(u"telemetryEmpty"_s)->isVisible());
  server.on("POST", kIngest, Reply::json(201, {{"status", "ingested"}}));
  click(u"logTelemetryButton"_s);
  EXPECT_EQ(field(u"ingestIdentifier"_s)->text(), u"SENSOR-FRIDGE-01"_s);
  type(u"ingestTemperature"_s, u""_s);
  type(u"ingestHumidity"_s, u"humid"_s);
  click(u"ingestTelemetryButton"_s);
  // The first GET came from show(), so the second can only be the reload after the ingest.
  ASSERT_TRUE(test::waitUntil([this] { return server.received("GET", kSensors).size() == 2; }));
  const std::vector<ServerJson> expected{{{"sensor_identifier", "SENSOR-FRIDGE-01"},
                                          {"sensor_location", "Blood Bank Refrigerator #1"},
                                          {"temperature", 4.0},
                                          {"humidity", 40.0}}};
  EXPECT_EQ(bodies("POST", kIngest), expected);
  EXPECT_TRUE(test::waitUntil([this] { return child(u"telemetryIngestSheet"_s) == nullptr; }));

  // The edits of the first opening, an empty temperature and "humid", must not come back. The
  // initial values 4.2 and 45.0 differ from the fall-backs 4.0 and 40.0, so a mix-up of the two
  // would show.
  screen->openIngestSheet();
  EXPECT_EQ(field(u"ingestTemperature"_s)->text(), u"4.2"_s);
  EXPECT_EQ(field(u"ingestHumidity"_s)->text(), u"45.0"_s);
  EXPECT_EQ(field(u"ingestLocation"_s)->text(), u"Blood Bank Refrigerator #1"_s);
}

TEST_F(TelemetryTest, AFailedIngestKeepsTheSheetWithItsValuesAndShowsRedText) {
  show(Reply::json(200, ServerJson::array()));
  server.on("POST", kIngest, Reply::json(400, {{"message", "Unknown sensor."}}));
  click(u"logTelemetryButton"_s);
  type(u"ingestTemperature"_s, u"9.5"_s);
  click(u"ingestTelemetryButton"_s);
  // This has to be checked before the event loop runs again, since the button is enabled once the
  // refusal has arrived.
  EXPECT_FALSE(child<QWidget>(u"ingestTelemetryButton"_s)->isEnabled());
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Unknown sensor."_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());
  ASSERT_NE(child(u"telemetryIngestSheet"_s), nullptr);
  EXPECT_EQ(field(u"ingestTemperature"_s)->text(), u"9.5"_s);
  EXPECT_TRUE(child<QWidget>(u"ingestTelemetryButton"_s)->isEnabled());
  // Only the initial load is counted: a refused ingest does not reload the sensors.
  EXPECT_EQ(server.received("GET", kSensors).size(), 1);
}

}  // namespace
}  // namespace hc
