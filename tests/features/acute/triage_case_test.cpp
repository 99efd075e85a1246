// The emergency records: the acuity rule's boundaries, the level words, and
// how a case reads from the server's and the cache's maps.

#include "features/acute/data/triage_case.h"
#include "features/acute/state/er_board_state.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using L = TriageAcuityLevel;

// Checks triage rules, the JSON form of a case and the board's view of a list. The first two tests
// are tables fed to pure functions that turn vitals or a word into a level. The record tests send
// a case through triageCaseFromJson and triageCaseToJson and compare the results. The board test
// changes one ErBoardState field at a time and reads visibleCases() again, so its steps depend on
// the fields set before them. This constant is the reading time handed to the parser.
const QDateTime kReadAt(QDate(2026, 3, 1), QTime(9, 30));

// Each row sets just the vitals under test. The others stay unset and must not count: an empty set
// is green, though an SpO2 of zero would fall below the red limit. Rows come in pairs on either
// side of a limit, so 130 beats is still orange and 131 is red, while a temperature of 39.0 is
// yellow and 39.1 orange.
TEST(TriageAcuity, BoundariesAreStrict) {
  const struct {
    const char* name;
    TriageVitals vitals;
    L level;
  } cases[] = {
      {"no vitals", {}, L::green},
      {"intake defaults",
       {.heartRate = 80, .respiratoryRate = 16, .spo2 = 98, .temperature = 37.0},
       L::green},
      {"SpO2 90", {.spo2 = 90}, L::orange},
      {"SpO2 89", {.spo2 = 89}, L::red},
      {"SpO2 94", {.spo2 = 94}, L::green},
      {"SpO2 93", {.spo2 = 93}, L::orange},
      {"HR 130", {.heartRate = 130}, L::orange},
      {"HR 131", {.heartRate = 131}, L::red},
      {"HR 40", {.heartRate = 40}, L::green},
      {"HR 39", {.heartRate = 39}, L::red},
      {"HR 110", {.heartRate = 110}, L::yellow},
      {"HR 111", {.heartRate = 111}, L::orange},
      {"HR 100", {.heartRate = 100}, L::green},
      {"HR 101", {.heartRate = 101}, L::yellow},
      {"RR 21", {.respiratoryRate = 21}, L::green},
      {"RR 22", {.respiratoryRate = 22}, L::yellow},
      {"Temp 39.0", {.temperature = 39.0}, L::yellow},
      {"Temp 39.1", {.temperature = 39.1}, L::orange},
      {"Temp 38.5", {.temperature = 38.5}, L::green},
      {"Temp 38.6", {.temperature = 38.6}, L::yellow},
      {"red wins over orange", {.heartRate = 135, .spo2 = 92}, L::red},
  };
  for (const auto& c : cases) {
    // The row's name goes into the failure text, because the loop carries on after a mismatch and
    // the level alone would not tell which row failed.
    EXPECT_EQ(triageAcuityFor(c.vitals), c.level) << c.name;
  }
}

// Case and outer blanks do not matter, but the whole text must match: "red alert" is not red. It
// ends at blue, as do "critical" and a missing text.
TEST(TriageAcuity, LevelWordsReadWholeAndTrimmed) {
  const struct {
    std::optional<QString> text;
    L level;
  } cases[] = {
      {u"red"_s, L::red},         {u"Resuscitation"_s, L::red}, {u"LEVEL_1"_s, L::red},
      {u"Level_2 "_s, L::orange}, {u"emergent"_s, L::orange},   {u"urgent"_s, L::yellow},
      {u" level_3"_s, L::yellow}, {u"Standard"_s, L::green},    {u"level_4"_s, L::green},
      {u"critical"_s, L::blue},   {u"level_5"_s, L::blue},      {u"red alert"_s, L::blue},
      {std::nullopt, L::blue},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(triageLevelFromText(c.text), c.level) << c.text.value_or(u"(none)"_s).toStdString();
  }
  // Red has position 1 and blue 5, so ascending positions run from the most urgent to the least.
  EXPECT_EQ(triageLevelPosition(L::red), 1);
  EXPECT_EQ(triageLevelPosition(L::blue), 5);
}

// Numbers and texts stand in for each other here: the id "12" becomes 12, and the patient's number
// 77 becomes the text "77". The keys doctor_name, news2_score and respiratory_rate are not among
// those triageCaseToJson writes, which the next test lists.
TEST(TriageCaseRecord, NumbersReadThroughTheirText) {
  const TriageCase c = triageCaseFromJson(
      Json{{"id", "12"},
           {"patient", {{"id", 77}, {"full_name", "Mona"}, {"gender", "F"}, {"age", "31"}}},
           {"triage_level", "Level_2 "},
           {"vitals_hr", 80.0},
           {"vitals_spo2", "95"},
           {"vitals_temp", 38},
           {"respiratory_rate", 24},
           {"doctor_name", "Dr. Amal"},
           {"news2_score", "7"},
           {"gcs_score", "fifteen"},
           {"arrival_time", "2026-03-01T06:00:00Z"}},
      kReadAt);
  EXPECT_EQ(c.id, 12);
  EXPECT_EQ(c.patientId, u"77"_s);
  EXPECT_EQ(c.patientName, u"Mona"_s);
  EXPECT_EQ(c.gender, u"F"_s);
  EXPECT_EQ(c.age, 31);
  EXPECT_EQ(c.level, L::orange);
  EXPECT_EQ(c.heartRate, std::nullopt) << "80.0 is no whole number";
  EXPECT_EQ(c.spo2, 95);
  // The integer 38 is accepted for a fractional field, whereas 80.0 was refused for a whole one.
  EXPECT_EQ(c.temperature, 38.0);
  EXPECT_EQ(c.respiratoryRate, 24);
  EXPECT_EQ(c.attendingDoctorName, u"Dr. Amal"_s);
  EXPECT_EQ(c.news2, 7);
  // A word in a number's place leaves the field empty, not zero.
  EXPECT_EQ(c.gcsScore, std::nullopt);
  EXPECT_EQ(c.arrivalTime, QDateTime(QDate(2026, 3, 1), QTime(6, 0), QTimeZone::utc()));
  // QDateTime equality compares instants, so the check above would also pass for a UTC value. This
  // one pins the conversion to local time.
  EXPECT_EQ(c.arrivalTime.timeSpec(), Qt::LocalTime);
}

TEST(TriageCaseRecord, ACachedCaseReadsBackAsWritten) {
  // The patient as an identifier text: name and phone from their own keys,
  // no gender or age.
  const TriageCase read = triageCaseFromJson(Json{{"patient", "uuid-1"},
                                                  {"patient_name", "Omar"},
                                                  {"patient_phone", "777"},
                                                  {"vitals_bp", "120/80"},
                                                  {"status", "Admitted"}},
                                             kReadAt);
  EXPECT_EQ(read.patientId, u"uuid-1"_s);
  EXPECT_EQ(read.patientName, u"Omar"_s);
  EXPECT_EQ(read.patientPhone, u"777"_s);
  EXPECT_EQ(read.gender, std::nullopt);
  EXPECT_EQ(read.age, std::nullopt);
  // No triage_level was given, which reads the same as an unknown word.
  EXPECT_EQ(read.level, L::blue);
  EXPECT_EQ(read.attendingDoctorName, u"ER Physician"_s);
  EXPECT_EQ(read.arrivalTime, kReadAt) << "a missing arrival is the time of reading";
  EXPECT_TRUE(read.isAdmitted());

  const Json written = triageCaseToJson(read);
  std::vector<std::string> keys;
  for (auto it = written.begin(); it != written.end(); ++it) keys.push_back(it.key());
  // Comparing vectors checks order as well as presence, so moving a key in the writer breaks this.
  // Fields without a value still have their key, and the offline marker is absent because this
  // case does not carry it.
  EXPECT_EQ(keys,
            (std::vector<std::string>{
                "id", "patient", "patient_name", "patient_phone", "triage_level", "chief_complaint",
                "attending_doctor", "attending_doctor_name", "vitals_bp", "vitals_hr",
                "vitals_temp", "vitals_spo2", "vitals_resp_rate", "vitals_blood_glucose",
                "gcs_score", "calculated_news2", "status", "arrival_time"}));
  EXPECT_EQ(written["vitals_hr"], nullptr);
  EXPECT_EQ(written["gcs_score"], nullptr);
  // An invalid reading time is passed on purpose. If the arrival were not read from the written
  // text, the fallback would be invalid and the two cases would differ.
  EXPECT_EQ(triageCaseFromJson(written, QDateTime()), read);

  TriageCase local = read;
  local.isOfflineMock = true;
  local.temperature = 37.0;
  EXPECT_EQ(triageCaseToJson(local)["_is_offline_mock"], true);
  // The second round trip covers what the first left unset, the offline marker and a fractional
  // vital.
  EXPECT_EQ(triageCaseFromJson(triageCaseToJson(local), QDateTime()), local);
}

TEST(ErBoardStateView, FiltersThenSortsByLevelAndArrival) {
  const auto at = [](int minute) { return QDateTime(QDate(2026, 3, 1), QTime(9, minute)); };
  const auto make = [](qint64 id, L level, QDateTime arrival, const char* status, const char* name,
                       const char* phone, const char* complaint) {
    TriageCase c;
    c.id = id;
    c.level = level;
    c.arrivalTime = arrival;
    c.status = QString::fromUtf8(status);
    c.patientName = QString::fromUtf8(name);
    c.patientPhone = QString::fromUtf8(phone);
    c.chiefComplaint = QString::fromUtf8(complaint);
    return c;
  };
  ErBoardState state;
  // The cases are out of order, so the results below can only come from sorting. Case 1 arrived
  // first but is green, and the three red ones arrived at 9:20, 9:05 and 9:10.
  state.cases = {make(1, L::green, at(1), "waiting", "Ali", "711", "Sprain"),
                 make(2, L::red, at(20), "waiting", "Mona", "733", "Chest pain"),
                 make(3, L::red, at(5), "Admitted", "Omar", "745", "Stroke"),
                 make(4, L::orange, at(2), "waiting", "Huda", "777", "Fall"),
                 make(5, L::red, at(10), "waiting", "Sara", "799", "Burns")};
  const auto ids = [](const std::vector<TriageCase>& cases) {
    std::vector<qint64> out;
    for (const auto& c : cases) out.push_back(c.id);
    return out;
  };
  // The starting tab leaves out the admitted case 3. Red comes first, with 5 (9:10) ahead of 2
  // (9:20), then orange 4 and green 1.
  EXPECT_EQ(ids(state.visibleCases()), (std::vector<qint64>{5, 2, 4, 1}));
  state.tab = ERFilterTab::admittedToIpd;
  EXPECT_EQ(ids(state.visibleCases()), (std::vector<qint64>{3}));
  state.tab = ERFilterTab::all;
  EXPECT_EQ(ids(state.visibleCases()), (std::vector<qint64>{3, 5, 2, 4, 1}));
  state.levelFilter = L::red;
  EXPECT_EQ(ids(state.visibleCases()), (std::vector<qint64>{3, 5, 2}));
  // The level filter has to go before the searches, or the orange case 4 could not be found.
  state.levelFilter.reset();
  state.searchQuery = u"77"_s;  // only a phone holds it
  EXPECT_EQ(ids(state.visibleCases()), (std::vector<qint64>{4}));
  // The lower-case query finds "Chest pain", so the search ignores case and covers the complaint.
  state.searchQuery = u"chest"_s;
  EXPECT_EQ(ids(state.visibleCases()), (std::vector<qint64>{2}));

  const ErBoardState copied = state.copyWith({.errorMessage = u"e"_s, .successMessage = u"s"_s});
  // An empty optional in the patch means "leave as it is", which is why clearing needs flags of
  // its own.
  EXPECT_EQ(copied.copyWith({.errorMessage = std::nullopt}).errorMessage, u"e"_s);
  // The patch both sets and clears the level filter, and the clear flag wins.
  const ErBoardState cleared =
      copied.copyWith({.levelFilter = L::red, .clearLevelFilter = true, .clearMessages = true});
  EXPECT_EQ(cleared.levelFilter, std::nullopt);
  EXPECT_EQ(cleared.errorMessage, std::nullopt);
  EXPECT_EQ(cleared.successMessage, std::nullopt);
}

}  // namespace
}  // namespace hc
