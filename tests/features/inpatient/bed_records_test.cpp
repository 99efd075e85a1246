// The board's records as the server and the cache send them: lenient beds
// (text forms, aliases, defaults), strict emergency cases and rounds, the
// reply check and the state's copy.

#include "features/inpatient/data/bed.h"
#include "features/inpatient/data/ipd_board_records.h"
#include "features/inpatient/state/ipd_board_state.h"

#include "core/errors.h"
#include "core/network/api_response.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Bed parsing never throws on these inputs: each value is converted if it can be, and otherwise
// the field takes a default or stays empty.
TEST(BedRecordsTest, BedsReadThroughTextFormsAliasesAndDefaults) {
  // The id text "12" becomes the number 12. The status is trimmed and its case ignored for
  // matching only, so the enum is cleaning while statusDisplay keeps the spaces and capitals.
  const Bed sanitizing = bedFromJson({{"id", "12"}, {"status", " SANITIZING "}});
  EXPECT_EQ(sanitizing.id, 12);
  EXPECT_EQ(sanitizing.status, BedOccupancyStatus::cleaning);
  EXPECT_EQ(sanitizing.statusDisplay, u" SANITIZING "_s) << "the status text exactly as sent";

  // These keys are the alternative names for the bed's fields, some with another JSON type: the
  // numbers 42 and 214 come out as the texts "42" and "214".
  const Bed aliases = bedFromJson({{"ward", 3},
                                   {"patient_name", "Mona Hassan"},
                                   {"patient_id", 42},
                                   {"active_admission_id", "x7"},
                                   {"admission_id", 7},
                                   {"doctor_name", "Dr. Saleh"},
                                   {"extension", 214}});
  EXPECT_EQ(aliases.wardId, 3);
  EXPECT_EQ(aliases.activePatientName, u"Mona Hassan"_s);
  EXPECT_EQ(aliases.activePatientId, u"42"_s);
  // The key is chosen by being present and not null, before its value is parsed. "x7" is therefore
  // picked over the alias, fails to parse, and leaves the field empty instead of 7.
  EXPECT_EQ(aliases.activeAdmissionId, std::nullopt)
      << "an unreadable first key is not replaced by its alias";
  EXPECT_EQ(aliases.attendingDoctorName, u"Dr. Saleh"_s);
  EXPECT_EQ(aliases.nurseStationExtension, u"214"_s);

  // A null first key gives way to its alias.
  EXPECT_EQ(
      bedFromJson({{"active_admission_id", nullptr}, {"admission_id", "9"}}).activeAdmissionId, 9);

  const Bed empty = bedFromJson(Json::object());
  // The parser's defaults and those of a default-constructed Bed must agree, so a default changed
  // in one place has to be changed in the other.
  EXPECT_EQ(empty, Bed{});
  EXPECT_EQ(empty.statusDisplay, u"Available"_s);
  EXPECT_EQ(empty.wardName, u"Ward"_s);
  EXPECT_EQ(empty.wardTypeDisplay, u"General Ward"_s);
  EXPECT_EQ(empty.floor, u"1st Floor"_s);
  // Unreadable text for a number falls back to 0.0, and the unreadable id in the same object does
  // not stop the rate from being read.
  EXPECT_EQ(bedFromJson({{"daily_rate", "abc"}, {"id", "x"}}).dailyRate, 0.0);
}

TEST(BedRecordsTest, StatusWords) {
  // Matching ignores case and a leading space. A word outside the known set, such as "discharged",
  // falls back to available, as do empty text and no text.
  const struct {
    std::optional<QString> text;
    BedOccupancyStatus status;
  } cases[] = {
      {u"OCCUPIED"_s, BedOccupancyStatus::occupied},
      {u"cleaning"_s, BedOccupancyStatus::cleaning},
      {u"Sanitizing"_s, BedOccupancyStatus::cleaning},
      {u"reserved"_s, BedOccupancyStatus::reserved},
      {u" maintenance"_s, BedOccupancyStatus::maintenance},
      {u"discharged"_s, BedOccupancyStatus::available},
      {u""_s, BedOccupancyStatus::available},
      {std::nullopt, BedOccupancyStatus::available},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bedStatusFromText(c.text), c.status) << c.text.value_or(u"(none)"_s).toStdString();
  }
  EXPECT_EQ(bedFromJson({{"id", 1}}).status, BedOccupancyStatus::available) << "missing status";
  // This text is the qualified enum name, not the plain word that bedToJson writes, so the two are
  // not interchangeable.
  EXPECT_EQ(bedStatusText(BedOccupancyStatus::maintenance), u"BedOccupancyStatus.maintenance"_s);
}

TEST(BedRecordsTest, WrittenBackAndLookedUpByKey) {
  // The patient and admission go in under their aliases here, so the checks below also show that
  // writing uses the active_ names.
  const Bed bed = bedFromJson({{"id", 5},
                               {"bed_number", "A-5"},
                               {"status", "occupied"},
                               {"ward_id", 2},
                               {"daily_rate", 150},
                               {"patient_name", "Ali"},
                               {"admission_id", 77},
                               {"admitted_at", "2026-01-15T09:30:00"}});
  const Json written = bedToJson(bed);
  // The 17 entries are the main keys alone, as an alias written too would raise the count. The
  // assertion is fatal because the lookups below rely on the keys being there.
  ASSERT_EQ(written.size(), 17u);
  // Keys keep the order they were written in; sorted by name, active_admission_id would come
  // first.
  EXPECT_EQ(written.begin().key(), "id");
  EXPECT_EQ(written["status"], "occupied");
  // The rate is written as text with two decimals, so 150 becomes "150.00".
  EXPECT_EQ(written["daily_rate"], "150.00");
  EXPECT_EQ(written["active_patient_name"], "Ali");
  EXPECT_EQ(written["active_admission_id"], 77);
  // Milliseconds are added on writing, and a time that came without a zone goes out without one.
  EXPECT_EQ(written["admitted_at"], "2026-01-15T09:30:00.000");
  EXPECT_TRUE(written["admission_reason"].is_null());
  EXPECT_EQ(bedToJson(bedFromJson({{"daily_rate", "n/a"}}))["daily_rate"], "0.00");
  // This holds only while the reader accepts the writer's own forms, such as the rate as text and
  // the time with milliseconds.
  EXPECT_EQ(bedFromJson(written), bed) << "what is written reads back the same";

  EXPECT_EQ(bed.fieldByKey("daily_rate"), 150.0) << "the number, not the text";
  // Lookup accepts the alias and returns the same value that is written under active_patient_name.
  EXPECT_EQ(bed.fieldByKey("patient_name"), "Ali");
  EXPECT_EQ(bed.fieldByKey("admission_id"), 77);
  EXPECT_EQ(bed.fieldByKey("status"), "occupied");
  // "ward" is read by bedFromJson as an alias of the ward id, but lookup does not know it, so it
  // gives null like an unknown key.
  EXPECT_TRUE(bed.fieldByKey("ward").is_null());
  EXPECT_TRUE(bed.fieldByKey("nonsense").is_null());

  // The list holds the 17 written keys followed by 5 aliases, which makes the 22 expected below.
  int known = 0;
  for (const char* key : {"id",
                          "bed_number",
                          "status",
                          "status_display",
                          "ward_id",
                          "ward_name",
                          "ward_type",
                          "ward_type_display",
                          "floor",
                          "daily_rate",
                          "active_patient_name",
                          "active_patient_id",
                          "active_admission_id",
                          "admission_reason",
                          "admitted_at",
                          "attending_doctor_name",
                          "nurse_station_extension",
                          "patient_name",
                          "patient_id",
                          "admission_id",
                          "doctor_name",
                          "extension"}) {
    // Each true adds one, so a key that is no longer known lowers the total but is not named in
    // the failure.
    known += Bed::containsKey(key);
  }
  EXPECT_EQ(known, 22);
  EXPECT_FALSE(Bed::containsKey("ward"));
  EXPECT_FALSE(Bed::containsKey(""));
}

TEST(BedRecordsTest, AdmittedAtInUtcIsShownInLocalTime) {
  const Bed bed = bedFromJson({{"admitted_at", "2026-01-15T09:30:00Z"}});
  ASSERT_TRUE(bed.admittedAt);
  // QDateTime compares moments, not clock readings, so this holds in whatever time zone the test
  // runs; the next check covers the conversion to local time.
  EXPECT_EQ(*bed.admittedAt, QDateTime(QDate(2026, 1, 15), QTime(9, 30), Qt::UTC));
  EXPECT_EQ(bed.admittedAt->timeSpec(), Qt::LocalTime);
  EXPECT_EQ(bedFromJson({{"admitted_at", "yesterday"}}).admittedAt, std::nullopt);
}

TEST(BedRecordsTest, CasesAndRoundsFailOnAWrongType) {
  // Strict reading still allows absent fields: triage level and status are not given and become
  // "yellow" and "waiting". Temperature may also come as numeric text.
  const ErCaseSummary plain = erCaseSummaryFromJson(
      {{"id", 4}, {"patient", {{"full_name", "Mona"}}}, {"vitals_temp", "38.2"}});
  EXPECT_EQ(plain.id, 4);
  EXPECT_EQ(plain.patient.fullName, u"Mona"_s);
  EXPECT_EQ(plain.triageLevel, u"yellow"_s);
  EXPECT_EQ(plain.status, u"waiting"_s);
  EXPECT_EQ(erCaseSummaryFromJson(Json::object()).patient.fullName, u"Unknown"_s);

  // Each object carries a single wrong field. As an empty object reads without error, the throw
  // must come from that field and not from the missing ones.
  for (const Json& wrong :
       {Json{{"id", "4"}}, Json{{"patient", "Mona"}}, Json{{"triage_level", 1}},
        Json{{"vitals_hr", "80"}}, Json{{"vitals_temp", "warm"}}, Json{{"arrival_time", 9}}}) {
    EXPECT_THROW(erCaseSummaryFromJson(wrong), FormatError) << wrong.dump();
  }

  EXPECT_EQ(wardRoundFromJson({{"id", 3}, {"temperature", "37.5"}, {"pulse_rate", 80}}).id, 3);
  // An id of 3.5 is refused, not cut to 3. Pulse as text is refused even when numeric, while
  // temperature text fails only when it is not a number.
  for (const Json& wrong : {Json{{"id", 3.5}}, Json{{"pulse_rate", "80"}},
                            Json{{"clinical_notes", 5}}, Json{{"temperature", "hot"}}}) {
    EXPECT_THROW(wardRoundFromJson(wrong), FormatError) << wrong.dump();
  }

  // A list keeps the rows that read, in order.
  const Json list = Json::array({{{"id", 1}}, {{"id", "2"}}, 7, {{"id", 3}}});
  // The row with the text id "2" and the bare 7 are dropped without failing the list, so the four
  // entries leave ids 1 and 3.
  const std::vector<Json> rows = readableErCaseRows(list, u"test"_s);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]["id"], 3);
}

TEST(BedRecordsTest, StatisticsAndReplyCheck) {
  // A missing wards list is filled with an empty array and the unknown key "extra" is dropped, so
  // callers get both lists and nothing else.
  EXPECT_EQ(hospitalStatsFrom({{"beds", Json::array({{{"id", 1}}})}, {"extra", 1}}),
            (Json{{"beds", Json::array({{{"id", 1}}})}, {"wards", Json::array()}}));
  // A list that is present with the wrong type is an error, unlike a missing one, which becomes
  // empty.
  EXPECT_THROW(hospitalStatsFrom({{"beds", "none"}}), FormatError);
  EXPECT_THROW(hospitalStatsFrom(Json::array()), FormatError);
  const Json ward{{"name", "ICU"}, {"ward_type", "icu"}, {"total_beds", "8"}, {"occupied_beds", 3}};
  // The row has no display text for its type, so the raw ward_type is shown. The total is read
  // from the text "8".
  EXPECT_EQ(wardSummaryTypeDisplay(ward), u"icu"_s);
  EXPECT_EQ(wardSummaryTotalBeds(ward), 8);
  EXPECT_EQ(wardSummaryOccupied(ward), 3);

  EXPECT_NO_THROW(checkIpdReply({{"status", "success"}}));
  // A refusal without a message gets the fallback text; one with a message passes it on unchanged.
  const struct {
    Json body;
    QString message;
  } refusals[] = {
      {{{"status", "error"}}, u"IPD API Error"_s},
      {{{"status", "error"}, {"message", "Bed is not available."}}, u"Bed is not available."_s},
  };
  for (const auto& r : refusals) {
    try {
      checkIpdReply(r.body);
      // Reached only when the check returns normally; without it a reply wrongly accepted would
      // pass the test unnoticed.
      ADD_FAILURE() << "no error for " << r.body.dump();
    } catch (const ApiReplyError& e) {
      EXPECT_EQ(e.message(), r.message);
    }
  }
}

TEST(BedRecordsTest, CopyKeepsWhatIsNotGivenAndClearsTheError) {
  IpdBoardState state;
  state = state.copyWith({.beds = std::vector<Bed>{Bed{}}, .errorMessage = u"old"_s});
  // Only the success text is given, so the beds and the old error must survive: a new success does
  // not clear an earlier error.
  state = state.copyWith({.successMessage = u"done"_s});
  EXPECT_EQ(state.beds.size(), 1u);
  EXPECT_EQ(state.errorMessage, u"old"_s);
  // An errorMessage left out means "keep", so clearing needs its own flag.
  state = state.copyWith({.errorMessage = u"new"_s, .clearError = true});
  EXPECT_EQ(state.errorMessage, std::nullopt) << "clearError wins over a text given with it";
  EXPECT_EQ(state.successMessage, u"done"_s);
}

}  // namespace
}  // namespace hc
