// The labour partogram: the repository's cached reads and local-first
// writes, the entries holder, the screen's rows and the entry sheet, against
// the loopback server and real cache boxes.

#include "features/acute/data/partogram_entry.h"
#include "features/acute/data/specialty_clinical_repository.h"
#include "features/acute/state/partogram_entries_provider.h"
#include "features/acute/ui/partogram_entry_sheet.h"
#include "features/acute/ui/partogram_screen.h"

#include "icu_labour_fixture.h"

#include "shell/widgets/ui/bottom_sheet.h"
#include "support/shell_frame.h"
#include "support/visible_text_scan.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeZone>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Drives the repository, the shared entries holder, the list screen and the entry sheet for record
// 42, with server replies and the offline flag as inputs and the cached row, the outbox and the
// widget texts as results. A test sets its replies or cached rows before openScreen, because that
// call starts the load and waits for it to end. Saving goes through the sheet, and the tests then
// check where the observation ended up: in the cache, at the server or in the outbox. Time-outs
// are reached by advancing the fake clock, not by waiting.
const QString kPartogramPath = u"/api/specialties/partogram/42/"_s;
const QString kPartogramBox = QString::fromUtf16(partogram_cache::box);
const QString kPartogramKey = u"partogram_42"_s;

// Complete row in the server's key names. Id and dilatation are the parts that vary, so rows can
// be told apart by either. The timestamp carries no zone; the row display test replaces one with a
// time that has an offset.
Json partogramObservation(qint64 id, double dilatation) {
  return Json{{"id", id},
              {"timestamp", "2026-01-15T08:00:00"},
              {"fetal_heart_rate_bpm", 140},
              {"liquor_amniotic_fluid", "C"},
              {"cervical_dilatation_cm", dilatation},
              {"fetal_head_descent_station", -2},
              {"contractions_per_10_mins", 3},
              {"contraction_duration_seconds", 40}};
}

class PartogramTest : public test::IcuLabourTest {
 protected:
  QList<PartogramEntry> fetch() { return test::await(repository()->fetchPartogram(42)); }
  // A missing key comes back as a null Json, which does not equal an empty array. Comparing with
  // Json::array() therefore also shows that a list is really stored under the key.
  Json cached() { return storedValue(kPartogramBox, kPartogramKey).value_or(Json()); }

  // Returns after the load for 42 has ended, so callers can look up rows at once. A failed wait is
  // a fatal assertion inside waitForList, but it leaves that helper alone: the screen is still
  // returned and the test goes on.
  PartogramScreen* openScreen() {
    auto* screen = new PartogramScreen(router, 42, u"Mona Hassan"_s, &window);
    screen->resize(window.size());
    screen->show();
    waitForList();
    return screen;
  }
  // A null holder counts as still waiting, since peek may be asked before there is one for 42. A
  // load that ends in an error also ends the wait; a test that cares about the outcome must check
  // it itself.
  void waitForList() {
    ASSERT_TRUE(test::waitUntil([] {
      auto* entries = partogramEntriesProvider().peek(42);
      return entries && !entries->state().isLoading;
    }));
  }
  static QList<QLabel*> chips(QWidget* screen) {
    return screen->findChildren<QLabel*>(u"dilatationChip"_s);
  }
  static QStringList texts(const QList<QLabel*>& labels) {
    QStringList out;
    for (QLabel* label : labels) out << label->text();
    return out;
  }
  // Connects before clicking, so a save that finishes at once is not missed. The signal reports
  // the end of a save and not its success: the refusal test goes through this helper too.
  static void save(PartogramEntrySheet* sheet) {
    bool done = false;
    QObject::connect(sheet, &PartogramEntrySheet::saveFinished, sheet, [&done] { done = true; });
    sheet->findChild<QPushButton*>(u"partogramSaveButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
  }
};

TEST_F(PartogramTest, AServerListIsReadBeforeItReplacesTheCache) {
  putRows(kPartogramBox, {{kPartogramKey, Json::array({partogramObservation(1, 5.0)})}});
  // One of three rows survives. Row 3 gives its dilatation as the text "6.5", which is read as
  // 6.5; row 2 gives its heart rate as text, which drops the whole row; the last is not an object
  // at all. Missing fields alone do not drop a row, as row 3 has no liquor value.
  server.on("GET", kPartogramPath, Reply::success(ServerJson::parse(R"([
    {"id": 3, "fetal_heart_rate_bpm": 150, "cervical_dilatation_cm": "6.5"},
    {"id": 2, "fetal_heart_rate_bpm": "150"},
    "not a row"])")));
  const QList<PartogramEntry> read = fetch();
  ASSERT_EQ(read.size(), 1) << "the malformed rows are skipped";
  EXPECT_EQ(read[0].id, 3);
  EXPECT_EQ(read[0].cervicalDilatationCm, 6.5);
  EXPECT_FALSE(read[0].liquorAmnioticFluid);
  // The cache keeps the accepted row as the server sent it, with the dilatation still text, and
  // the observation seeded at the start is gone. Writing back the parsed entry instead would break
  // this comparison.
  EXPECT_EQ(cached(), ServerJson::parse(R"([{"id": 3, "fetal_heart_rate_bpm": 150,
    "cervical_dilatation_cm": "6.5"}])"));

  // Whatever else the server answers, the cached list stands.
  const ServerJson stored = cached();
  // Four unusable answers: an error status inside a 200, data that is a map and not a list, a 500,
  // and a body that is not JSON. The read must give back the one cached row without touching the
  // box.
  for (const Reply& reply : {Reply::json(200, {{"status", "error"}}), Reply::success({{"rows", 1}}),
                             Reply::error(500, u"down"_s), Reply::text(200, "<html>")}) {
    server.on("GET", kPartogramPath, reply);
    ASSERT_EQ(fetch().size(), 1);
    EXPECT_EQ(cached(), stored);
  }
  // Null differs from the other data that is not a list: it counts as a real answer, so the result
  // is empty although a row was cached a moment ago.
  server.on("GET", kPartogramPath, Reply::success(nullptr));
  EXPECT_TRUE(fetch().isEmpty()) << "a null list is an empty one";
}

TEST_F(PartogramTest, ATimeOutOrBeingOfflineShowsTheCachedList) {
  putRows(
      kPartogramBox,
      {{kPartogramKey, Json::array({partogramObservation(1, 5.0), partogramObservation(2, 6.0)})}});
  // Set before the read, so the two seeded rows can come from nowhere but the cache box.
  offline = true;
  EXPECT_EQ(fetch().size(), 2);
  EXPECT_TRUE(server.received("GET", kPartogramPath).isEmpty()) << "offline: nothing is asked";

  offline = false;
  server.on("GET", kPartogramPath, Reply::stall());
  auto pending = repository()->fetchPartogram(42);
  // The request must have reached the server before the clock moves; otherwise the advance could
  // pass before the time-out had begun to run.
  ASSERT_TRUE(test::waitUntil([&] { return server.received("GET", kPartogramPath).size() == 1; }));
  // 4900 ms stays just under the 5 s limit and the later 200 ms brings the total to 5100 ms, so
  // the limit is held from both sides. Processing events in between gives a time-out that fired
  // too early the chance to show.
  clock.advance(4900ms);
  QCoreApplication::processEvents();
  EXPECT_FALSE(pending.isReady()) << "the receive time-out is 5 s";
  clock.advance(200ms);
  // The time-out is not passed on as a failure: the caller gets the two cached observations.
  EXPECT_EQ(test::await(std::move(pending)).size(), 2);
}

TEST_F(PartogramTest, AnOfflineSaveIsCachedFirstAndQueuedAtNinety) {
  // Must come before openScreen, so that the first load already reads the seeded row from the
  // cache.
  offline = true;
  putRows(kPartogramBox, {{kPartogramKey, Json::array({partogramObservation(1, 5.0)})}});
  PartogramScreen* screen = openScreen();
  screen->openEntrySheet();
  PartogramEntrySheet* sheet = screen->entrySheet();
  ASSERT_NE(sheet, nullptr);
  auto* fhr = sheet->findChild<QLineEdit*>(u"fhrField"_s);
  EXPECT_TRUE(fhr->text().isEmpty()) << "the usual reading is a placeholder, not a value";
  EXPECT_EQ(fhr->placeholderText(), u"140"_s);
  fhr->setText(u"150"_s);
  sheet->findChild<QLineEdit*>(u"dilatationField"_s)->setText(u"4.0"_s);
  sheet->findChild<QLineEdit*>(u"stationField"_s)->setText(u"-2"_s);
  sheet->findChild<QLineEdit*>(u"contractionsField"_s)->setText(u"3"_s);
  sheet->findChild<QLineEdit*>(u"contractionDurationField"_s)->setText(u"35"_s);
  save(sheet);
  // Lets pending deletions run before the check that entrySheet() is null. The local sheet pointer
  // is not used after this.
  flushDeletes();

  const Json list = cached();
  ASSERT_EQ(list.size(), 2u);
  // The new observation goes in front of the seeded 5.0 row, and the chips checked at the end
  // follow the same order.
  const Json& row = list[0];
  EXPECT_EQ(row["fetal_heart_rate_bpm"], 150);
  EXPECT_EQ(row["cervical_dilatation_cm"], 4.0);
  EXPECT_EQ(row["fetal_head_descent_station"], -2);
  EXPECT_EQ(row["contractions_per_10_mins"], 3);
  EXPECT_EQ(row["contraction_duration_seconds"], 35);
  // The test never touches the liquor choice, so "C" is what the sheet offers by default.
  EXPECT_EQ(row["liquor_amniotic_fluid"], "C");
  ASSERT_EQ(outbox->writes.size(), 1u);
  // The queued endpoint is relative: it lacks the "/api/" that kPartogramPath has for matching
  // requests at the server.
  EXPECT_EQ(outbox->writes[0].endpoint, u"specialties/partogram/42/"_s);
  EXPECT_EQ(outbox->writes[0].priority, 90);
  EXPECT_EQ(outbox->writes[0].payload["liquor_amniotic_fluid"], "C");
  EXPECT_EQ(screen->entrySheet(), nullptr) << "the sheet closes";
  EXPECT_EQ(messages->texts(), QStringList{write_texts::queued.ar}) << "kept here, not sent";

  // The save's end and the screen's rebuild are separate steps, so the second chip has to be
  // waited for before the texts are compared.
  ASSERT_TRUE(test::waitUntil([&] { return chips(screen).size() == 2; }));
  EXPECT_EQ(texts(chips(screen)), (QStringList{u"4.0 cm"_s, u"5.0 cm"_s}));
}

TEST_F(PartogramTest, AnEmptyReadingIsRecordedAsNoneAndAnUnreadableOneIsRefused) {
  setLanguage("en");  // the texts checked are English
  offline = true;
  putRows(kPartogramBox, {{kPartogramKey, Json::array()}});
  PartogramScreen* screen = openScreen();
  screen->openEntrySheet();
  PartogramEntrySheet* sheet = screen->entrySheet();
  const auto field = [sheet](const QString& name) { return sheet->findChild<QLineEdit*>(name); };
  const auto refusal = [sheet](const QString& name) {
    return sheet->findChild<QLabel*>(name + u"Error"_s);
  };
  // The last character is the letter O and not a zero, so the text is no number. The 11 below is a
  // readable number but above the 10 cm limit, which its message has to name.
  field(u"fhrField"_s)->setText(u"14O"_s);
  field(u"dilatationField"_s)->setText(u"11"_s);
  field(u"stationField"_s)->setText(u"abc"_s);
  // Called directly and not through the save helper, because the field checks are expected to be
  // done when the call returns. Nothing is left in flight, hence isSaving() is false at once.
  sheet->savePartogramObservation();
  EXPECT_FALSE(sheet->isSaving());
  EXPECT_TRUE(refusal(u"fhrField"_s)->isVisibleTo(sheet));
  EXPECT_TRUE(refusal(u"dilatationField"_s)->text().contains(u"10"_s));
  EXPECT_TRUE(refusal(u"stationField"_s)->isVisibleTo(sheet));
  // The contractions field was left empty, and an empty field is no mistake; the other three hold
  // text that cannot be accepted.
  EXPECT_FALSE(refusal(u"contractionsField"_s)->isVisibleTo(sheet));
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_EQ(cached(), Json::array()) << "nothing is stored";

  // The heart rate was not heard: nothing is made up for it.
  field(u"fhrField"_s)->clear();
  field(u"dilatationField"_s)->setText(u"6.5"_s);
  field(u"stationField"_s)->clear();
  save(sheet);
  ASSERT_EQ(outbox->writes.size(), 1u);
  const Json& payload = outbox->writes[0].payload;
  // An empty field travels as an explicit null, in the queued payload and in the cached row alike.
  // That keeps "not measured" apart from a reading of zero, which matters for the station, where
  // zero is a real value.
  EXPECT_TRUE(payload["fetal_heart_rate_bpm"].is_null());
  EXPECT_EQ(payload["cervical_dilatation_cm"], 6.5);
  EXPECT_TRUE(payload["fetal_head_descent_station"].is_null());
  const Json list = cached();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0]["fetal_heart_rate_bpm"].is_null());
  ASSERT_TRUE(test::waitUntil(
      [&] { return screen->findChildren<QLabel*>(u"partogramRowTitle"_s).size() == 1; }));
  // Missing readings become dashes while the units and labels stay, so the title keeps its shape.
  EXPECT_EQ(test::withoutBidiMarks(screen->findChild<QLabel*>(u"partogramRowTitle"_s)->text()),
            u"FHR: -- bpm | Station: --"_s);
}

TEST_F(PartogramTest, ARefusalTakesTheLocalRowBack) {
  putRows(kPartogramBox, {{kPartogramKey, Json::array()}});
  // The list read is made to fail on purpose. The screen then falls back on the seeded empty list,
  // and no server list can replace the cache and hide whether the local row was really removed.
  server.on("GET", kPartogramPath, Reply::json(200, {{"status", "error"}}));
  server.on("POST", kPartogramPath, Reply::error(400, u"Admission is closed."_s));
  PartogramScreen* screen = openScreen();
  screen->openEntrySheet();
  PartogramEntrySheet* sheet = screen->entrySheet();
  sheet->findChild<QLineEdit*>(u"fhrField"_s)->setText(u"138"_s);
  auto* liquor = sheet->findChild<QComboBox*>(u"liquorChoice"_s);
  // Picks the item by its stored code, so the test does not depend on the label shown.
  liquor->setCurrentIndex(liquor->findData(u"M"_s));
  save(sheet);

  const auto bodies = posted(kPartogramPath);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]["fetal_heart_rate_bpm"], 138);
  EXPECT_TRUE(bodies[0]["cervical_dilatation_cm"].is_null());
  EXPECT_EQ(bodies[0]["liquor_amniotic_fluid"], "M");
  EXPECT_TRUE(outbox->writes.empty()) << "a refusal is not queued";
  EXPECT_EQ(cached(), Json::array()) << "the local row is taken back";
  // Keeping the sheet open after a refusal leaves the entered readings at hand; the queued save
  // above closes it.
  EXPECT_NE(screen->entrySheet(), nullptr) << "the sheet stays open";
  EXPECT_TRUE(messages->last().text.contains(u"Admission is closed."_s))
      << messages->last().text.toStdString();
  EXPECT_EQ(messages->last().background, errorMessageColor());
}

TEST_F(PartogramTest, TheSaveButtonWaitsForTheSaveInFlight) {
  server.on("GET", kPartogramPath, Reply::success(ServerJson::array()));
  server.on("POST", kPartogramPath, Reply::stall());
  PartogramScreen* screen = openScreen();
  screen->openEntrySheet();
  PartogramEntrySheet* sheet = screen->entrySheet();
  auto* button = sheet->findChild<QPushButton*>(u"partogramSaveButton"_s);
  // No field is filled in: a sheet with empty readings can be saved, so this click starts a real
  // post.
  button->click();
  EXPECT_TRUE(sheet->isSaving());
  EXPECT_FALSE(button->isEnabled());
  // The disabled button stops clicks but not a direct call, so the method has to ignore a second
  // save by itself. One request and one cached row show that it did.
  sheet->savePartogramObservation();
  ASSERT_TRUE(test::waitUntil([&] { return server.received("POST", kPartogramPath).size() == 1; }));
  // The row is stored while the post is still unanswered, because the local write comes before the
  // request.
  EXPECT_EQ(cached().size(), 1u) << "one observation stored";

  // The stalled post times out and is queued; the sheet then closes.
  bool done = false;
  // Connecting this late is fine here: the post is stalled, so the save cannot end until the clock
  // moves.
  QObject::connect(sheet, &PartogramEntrySheet::saveFinished, sheet, [&done] { done = true; });
  // Passes the time-out of the post. With no answer the write is queued and its row kept, unlike
  // the 400 above, which takes the row back. The request count stays at one, so nothing is posted
  // again here.
  clock.advance(31s);
  ASSERT_TRUE(test::waitUntil([&] { return done; }));
  EXPECT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(server.received("POST", kPartogramPath).size(), 1);
}

TEST_F(PartogramTest, RowsShowDashesLateSlowDilatationInRedAndLocalTimes) {
  setLanguage("en");  // the texts checked are English
  Json list = Json::array();
  // Ids run from 10 down to 4 and the dilatation is 3.0 throughout, so any difference between the
  // chips must come from a row's position.
  for (qint64 i = 0; i < 7; ++i) list.push_back(partogramObservation(10 - i, 3.0));
  list[0]["timestamp"] = "2026-01-15T10:30:00+03:00";
  Json bare = Json::object({{"id", 1}});
  list.push_back(bare);  // the eighth row: nothing but its id
  server.on("GET", kPartogramPath, Reply::success(list));
  PartogramScreen* screen = openScreen();

  const QList<QLabel*> dilatations = chips(screen);
  ASSERT_EQ(dilatations.size(), 8);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    // The same 3.0 cm is plain at positions 0 to 4 and flagged at 5 and 6. Row 7 is late enough
    // too, but it has no dilatation and so must not be flagged.
    EXPECT_EQ(dilatations[i]->property("alert").toBool(), i == 5 || i == 6);
  }
  EXPECT_EQ(dilatations[7]->text(), u"--"_s);

  const QList<QLabel*> times = screen->findChildren<QLabel*>(u"partogramRowTime"_s);
  // 10:30 at +03:00 is 07:30 UTC. The expected text is then converted to the zone of the machine,
  // so the test holds wherever it runs.
  const QDateTime zoned(QDate(2026, 1, 15), QTime(7, 30), QTimeZone::utc());
  EXPECT_EQ(times[0]->text(), zoned.toLocalTime().toString(u"HH:mm"_s));
  EXPECT_EQ(times[7]->text(), u"--"_s);
  const QList<QLabel*> titles = screen->findChildren<QLabel*>(u"partogramRowTitle"_s);
  const QList<QLabel*> subtitles = screen->findChildren<QLabel*>(u"partogramRowSubtitle"_s);
  EXPECT_EQ(test::withoutBidiMarks(titles[0]->text()), u"FHR: 140 bpm | Station: -2"_s);
  EXPECT_EQ(test::withoutBidiMarks(subtitles[0]->text()),
            u"Contractions: 3/10m (40s) | Liquor: C"_s);
  // The row holding nothing but an id is still listed, with dashes for its readings; skipping it
  // would lose an observation the server has.
  EXPECT_EQ(test::withoutBidiMarks(titles[7]->text()), u"FHR: -- bpm | Station: --"_s);
  EXPECT_EQ(test::withoutBidiMarks(subtitles[7]->text()),
            u"Contractions: --/10m (--s) | Liquor: --"_s);
}

TEST_F(PartogramTest, AFailedLoadShowsTheErrorAndAnEmptyListItsText) {
  setLanguage("en");  // the texts checked are English
  server.on("GET", kPartogramPath, Reply::success(ServerJson::array()));
  PartogramScreen* screen = openScreen();
  EXPECT_NE(screen->findChild<QLabel*>(u"partogramEmpty"_s), nullptr);
  EXPECT_EQ(test::withoutBidiMarks(screen->findChild<QLabel*>(u"partogramPatient"_s)->text()),
            u"Patient: Mona Hassan (In-Labor Progression)"_s);

  serviceLocator().clear();  // the repository is gone: the holder's load fails
  // The client is registered again straight away, so the repository is what the load misses.
  serviceLocator().registerLazySingleton<ApiClient>([this] { return client; });
  // Makes the holder for 42 load again while the screen is open; the error must appear on that
  // same screen without reopening it.
  partogramEntriesProvider().invalidate(42);
  ASSERT_TRUE(test::waitUntil(
      [] { return partogramEntriesProvider().peek(42)->state().phase() == AsyncPhase::error; }));
  auto* error = screen->findChild<QLabel*>(u"partogramError"_s);
  EXPECT_TRUE(error->isVisible());
  EXPECT_TRUE(error->text().startsWith(u"Error: "_s)) << error->text().toStdString();
}

TEST_F(PartogramTest, TheLogReadingButtonBesideTheCollapsedHubOpensTheEntrySheet) {
  server.on("GET", kPartogramPath, Reply::success(ServerJson::array()));
  // The shared helper is given the sheet type to expect, the signed-in user, the route, the
  // button's object name and the language switch. The empty list registered above answers the read
  // the screen makes for 42.
  test::expectFloatingButtonOpensSheet<PartogramEntrySheet>(
      screens, ShellUser{u"Salma Ali"_s, u"NURSE"_s, u"14"_s, u"hospital"_s},
      u"/specialties/ipd/42/partogram"_s, u"partogramLogButton"_s, &setLanguage);
}

}  // namespace
}  // namespace hc
