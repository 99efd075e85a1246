// The dictionary's readers and bodies apart from the widgets: tube caps, the
// laboratory flag and instant readers, the filter, the analyte and interval
// bodies with their checks, the sync texts and the formula simulator.

#include "features/lab_services/data/analyte_dictionary.h"
#include "features/lab/data/specimen_tube.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// The name must match as a whole after trimming and upper-casing. LIGHT_BLUE with its underscore
// has a colour, while LIGHT BLUE, SST-2 and the empty name all get the fallback 0x475569.
TEST(TubeCapColor, ComparesTheWholeTrimmedUpperCasedName) {
  const struct {
    QString tube;
    QColor colour;
  } cases[] = {
      {u" lavender "_s, QColor(0x93, 0x33, 0xEA)}, {u"gold"_s, QColor(0xEA, 0xB3, 0x08)},
      {u"LIGHT_BLUE"_s, QColor(0x00, 0x88, 0xFE)}, {u"LIGHT BLUE"_s, QColor(0x47, 0x55, 0x69)},
      {u""_s, QColor(0x47, 0x55, 0x69)},           {u"heparin"_s, QColor(0x16, 0xC6, 0x0C)},
      {u"Grey"_s, QColor(0x64, 0x74, 0x8B)},       {u"URINE"_s, QColor(0xF9, 0x73, 0x16)},
      {u"swab"_s, QColor(0xEC, 0x48, 0x99)},       {u"SST-2"_s, QColor(0x47, 0x55, 0x69)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tubeCapColor(c.tube), c.colour) << c.tube.toStdString();
  }
  // Every code the editor offers has a cap colour of its own.
  for (const TubeCapChoice& choice : tubeCapChoices()) {
    // 0x475569 is what unknown names get, so a choice added to the editor without a colour fails
    // here.
    EXPECT_NE(tubeCapColor(QString::fromUtf16(choice.code)), QColor(0x47, 0x55, 0x69));
  }
}

// Nothing is converted to a truth value: the number 1 and the text "true" both read as false, just
// like null and a missing key.
TEST(LabRecordReaders, AFlagIsTrueOnlyForTheJsonTrue) {
  const Json record{{"t", true}, {"one", 1}, {"text", "true"}, {"f", false}, {"null", nullptr}};
  EXPECT_TRUE(labFlag(record, "t"));
  for (const char* key : {"one", "text", "f", "null", "missing"}) {
    EXPECT_FALSE(labFlag(record, key)) << key;
  }
  // A record that is not an object must also read as false rather than throw.
  EXPECT_FALSE(labFlag(Json::array(), "t"));
}

TEST(LabRecordReaders, AnInstantIsReadFromIsoText) {
  const Json record{{"z", "2026-03-02T08:15:00Z"},
                    {"ms", "2026-03-02T08:15:00.250+03:00"},
                    {"bad", "yesterday"},
                    {"number", 1767225600}};
  // The assert comes first because the next line dereferences the result, which must not be done
  // when it is empty.
  ASSERT_TRUE(labInstant(record, "z"));
  EXPECT_EQ(labInstant(record, "z")->toUTC(), QDateTime(QDate(2026, 3, 2), QTime(8, 15), Qt::UTC));
  ASSERT_TRUE(labInstant(record, "ms"));
  // The offset is applied and the milliseconds survive: 08:15:00.250 at +03:00 is 05:15:00.250
  // UTC.
  EXPECT_EQ(labInstant(record, "ms")->toUTC(),
            QDateTime(QDate(2026, 3, 2), QTime(5, 15, 0, 250), Qt::UTC));
  // The number is refused although it could pass for epoch seconds; only text is read as an
  // instant.
  for (const char* key : {"bad", "number", "missing"}) EXPECT_FALSE(labInstant(record, key)) << key;
}

TEST(AnalyteFilter, MatchesNamesAndCodeWhateverTheCase) {
  const Json glucose{{"name", "glucose"}, {"name_ar", "سكر الدم"}, {"short_code", "GLU"}};
  const Json bare{{"id", 3}};
  EXPECT_TRUE(analyteMatches(glucose, u"GLUCO"_s));
  EXPECT_TRUE(analyteMatches(glucose, u"سكر"_s));
  EXPECT_TRUE(analyteMatches(glucose, u"glu"_s));
  EXPECT_FALSE(analyteMatches(glucose, u"urea"_s));
  // An empty filter lets through even a record without names or code, whereas any letter rules it
  // out, because missing fields match nothing.
  EXPECT_TRUE(analyteMatches(bare, QString()));
  EXPECT_FALSE(analyteMatches(bare, u"a"_s));
  // An empty Arabic name counts as absent, so the English one is shown even when Arabic is asked
  // for.
  EXPECT_EQ(analyteDisplayName({{"name", "Urea"}, {"name_ar", ""}}, true), u"Urea"_s);
  EXPECT_EQ(analyteDisplayName(glucose, true), u"سكر الدم"_s);
  EXPECT_EQ(analyteDisplayName(glucose, false), u"glucose"_s);
}

TEST(AnalyteBody, IsSentTrimmedInTheServersKeyOrder) {
  // A null record stands for a new analyte and yields the defaults checked below.
  AnalyteDraft draft = AnalyteDraft::of(nullptr);
  EXPECT_EQ(draft.unit, u"mg/dL"_s);
  EXPECT_EQ(draft.turnaround, u"60"_s);
  EXPECT_EQ(draft.tube, u"SST"_s);
  EXPECT_EQ(draft.specimenVolume, u"1.0"_s);
  draft.name = u" Complete Blood Count "_s;
  draft.shortCode = u" cbc "_s;
  // Unreadable minutes are not an error: the body falls back to 60. An unreadable volume, by
  // contrast, is refused further down.
  draft.turnaround = u"abc"_s;
  draft.tube = u"Mint"_s;  // a code outside the seven goes back unchanged
  const auto body = analyteBody(draft);
  ASSERT_TRUE(std::holds_alternative<Json>(body));
  // Comparing the dumped text fixes the key order and the number forms as well as the values. The
  // code is trimmed and upper-cased, from " cbc " to CBC, and the volume goes out as the real 1.0.
  EXPECT_EQ(
      dumpCompact(std::get<Json>(body)),
      R"({"name":"Complete Blood Count","name_ar":"","short_code":"CBC",)"
      R"("measurement_unit":"mg/dL","primary_tube_color":"Mint",)"
      R"("turnaround_time_mins":60,"loinc_code":"","specimen_volume_ml":1.0,"is_active":true})");

  draft.turnaround = u" 45 "_s;
  draft.specimenVolume = u"2.5"_s;
  const Json sent = std::get<Json>(analyteBody(draft));
  EXPECT_EQ(sent["turnaround_time_mins"], 45);
  EXPECT_EQ(sent["specimen_volume_ml"], 2.5);

  // Each row spoils one field of a draft that is otherwise valid, so the reported problem can only
  // come from that field. Blank text counts as missing, and a volume of 0 is refused just like one
  // that is not a number.
  const struct {
    void (*change)(AnalyteDraft&);
    AnalyteProblem problem;
  } refusals[] = {
      {[](AnalyteDraft& d) { d.unit = u"  "_s; }, AnalyteProblem::requiredMissing},
      {[](AnalyteDraft& d) { d.name.clear(); }, AnalyteProblem::requiredMissing},
      {[](AnalyteDraft& d) { d.shortCode = u" "_s; }, AnalyteProblem::requiredMissing},
      {[](AnalyteDraft& d) { d.specimenVolume = u"0"_s; }, AnalyteProblem::invalidVolume},
      {[](AnalyteDraft& d) { d.specimenVolume = u"ml"_s; }, AnalyteProblem::invalidVolume},
  };
  for (const auto& refusal : refusals) {
    // Works on a copy, so that one row's damage does not carry over into the next.
    AnalyteDraft changed = draft;
    refusal.change(changed);
    const auto result = analyteBody(changed);
    // std::get throws when the variant holds the other type, so the kind of result is asserted
    // first.
    ASSERT_TRUE(std::holds_alternative<AnalyteProblem>(result));
    EXPECT_EQ(std::get<AnalyteProblem>(result), refusal.problem);
  }
}

// Rows that break several rules at once prove the order. In the third, 110 is not below 110, panic
// low 120 is above the normal low and panic high 100 is under the normal high, yet only
// normalNotBelow is reported. In the fourth both panic bounds equal the normal ones, and the low
// one is named. Equality therefore fails every comparison.
TEST(IntervalBody, ChecksRunInOrderAndTheFirstFailingOneIsReported) {
  const struct {
    const char16_t* low;
    const char16_t* high;
    const char16_t* panicLow;
    const char16_t* panicHigh;
    // Empty for a row whose draft must be accepted.
    std::optional<IntervalProblem> problem;
  } cases[] = {
      {u"7o", u"110", u"40", u"400", IntervalProblem::invalidNormal},
      {u"70", u"", u"40", u"400", IntervalProblem::invalidNormal},
      {u"110", u"110", u"120", u"100", IntervalProblem::normalNotBelow},
      {u"70", u"110", u"70", u"110", IntervalProblem::panicLowNotBelow},
      {u"70", u"110", u"40", u"110", IntervalProblem::panicHighNotAbove},
      {u" 70 ", u"110.5", u"", u"abc", std::nullopt},
  };
  for (const auto& c : cases) {
    IntervalDraft draft;
    draft.normalLow = QString::fromUtf16(c.low);
    draft.normalHigh = QString::fromUtf16(c.high);
    draft.panicLow = QString::fromUtf16(c.panicLow);
    draft.panicHigh = QString::fromUtf16(c.panicHigh);
    const auto result = intervalBody(Json(9), draft);
    if (c.problem) {
      ASSERT_TRUE(std::holds_alternative<IntervalProblem>(result));
      EXPECT_EQ(std::get<IntervalProblem>(result), *c.problem);
    } else {
      // A panic bound that is blank or unreadable, such as "abc", is sent as null instead of being
      // refused, unlike a normal bound. The gender and the ages come from the untouched draft.
      ASSERT_TRUE(std::holds_alternative<Json>(result));
      EXPECT_EQ(dumpCompact(std::get<Json>(result)),
                R"({"analyte":9,"gender":"B","age_min_days":0,"age_max_days":43800,)"
                R"("normal_low":70.0,"normal_high":110.5,"panic_low":null,"panic_high":null})");
    }
  }
  IntervalDraft ages;
  // Refused are a negative minimum, a maximum below the minimum (29 under 30) and an empty field,
  // which is not taken as 0.
  for (const auto& [min, max] :
       {std::pair{u"-1"_s, u"10"_s}, {u"30"_s, u"29"_s}, {u""_s, u"9"_s}}) {
    ages.ageMinDays = min;
    ages.ageMaxDays = max;
    const auto result = intervalBody(Json(9), ages);
    ASSERT_TRUE(std::holds_alternative<IntervalProblem>(result));
    EXPECT_EQ(std::get<IntervalProblem>(result), IntervalProblem::invalidAge);
  }
}

TEST(IntervalDraft, StartsFromTheFirstIntervalOrTheDefaults) {
  // An empty list of intervals counts as having none, so the defaults apply.
  const IntervalDraft defaults = IntervalDraft::of({{"reference_intervals", Json::array()}});
  EXPECT_EQ(defaults.normalLow, u"70"_s);
  EXPECT_EQ(defaults.normalHigh, u"110"_s);
  EXPECT_EQ(defaults.panicLow, u"40"_s);
  EXPECT_EQ(defaults.panicHigh, u"400"_s);
  EXPECT_EQ(defaults.gender, u"B"_s);
  const Json analyte{{"reference_intervals",
                      {{{"normal_low", 3.5}, {"normal_high", 5}, {"panic_low", nullptr}},
                       {{"gender", "F"}, {"normal_low", 1}}}}};
  // Only the first interval is read; the second, with gender F, must leave no trace. The missing
  // gender becomes B, but a null or missing panic bound stays empty and does not pick up the
  // defaults 40 and 400. A whole number is shown as 5, not 5.0.
  const IntervalDraft first = IntervalDraft::of(analyte);
  EXPECT_EQ(first.gender, u"B"_s);
  EXPECT_EQ(first.normalLow, u"3.5"_s);
  EXPECT_EQ(first.normalHigh, u"5"_s);
  EXPECT_EQ(first.panicLow, QString());
  EXPECT_EQ(first.panicHigh, QString());
  // The space after the unit stays even when no panic bound follows it. With just an upper bound,
  // only that part is written in the brackets.
  EXPECT_EQ(intervalChipText(analyte["reference_intervals"][0], {{"measurement_unit", "mmol/L"}}),
            u"Normal: 3.5 - 5 mmol/L "_s);
  EXPECT_EQ(intervalChipText({{"normal_low", 1}, {"normal_high", 2}, {"panic_high", 9.5}},
                             {{"measurement_unit", "g"}}),
            u"Normal: 1 - 2 g (Panic > 9.5)"_s);
}

// The message shows null for a count the reply lacks, while analytesSynced returns a number in
// every case here and gives 0 for a reply that is not an object.
TEST(CatalogSyncTexts, ShowTheRepliesCountsAndNullForAMissingOne) {
  EXPECT_EQ(catalogSyncedMessage({{"analytes_synced", 5}}),
            u"✅ Synced: 5 Analytes & null Prices."_s);
  EXPECT_EQ(csvImportedMessage({{"created_analytes", 2}, {"updated_analytes", 0}}),
            u"✅ Imported: 2 new, 0 updated."_s);
  EXPECT_EQ(analytesSynced({{"analytes_synced", 7}}), 7);
  EXPECT_EQ(analytesSynced(Json::array()), 0);
  EXPECT_EQ(dumpCompact(csvImportBody(u"  a,b\n  "_s)),
            R"({"action_type":"csv_import","csv_data":"a,b"})");
  // Two line breaks and none at the end make three lines: the header and two rows.
  EXPECT_EQ(csvImportTemplate().count(u'\n'), 2);
  EXPECT_FALSE(csvImportTemplate().endsWith(u'\n'));
}

TEST(CalculatedFormula, SimulatesTheFixedExampleAndBuildsTheBody) {
  // Blank or unreadable samples are replaced by built-in ones rather than read as 0.
  EXPECT_EQ(realText(simulateFormula({}, u" "_s, u"x"_s)), "120.0");
  // The sum is CHOL - HDL - TG / 5: 250 - 40 - 200 / 5 = 170.
  EXPECT_EQ(realText(simulateFormula(u"250"_s, u"40"_s, u"200"_s)), "170.0");
  // Without a target, or with an expression that is only spaces, there is no body to send.
  // Otherwise just the outer spaces are trimmed.
  EXPECT_FALSE(formulaBody(std::nullopt, u"{A}"_s));
  EXPECT_FALSE(formulaBody(6, u"   "_s));
  EXPECT_EQ(dumpCompact(*formulaBody(6, u" {CHOL} - {HDL} "_s)),
            R"({"target_analyte":6,"formula_expression":"{CHOL} - {HDL}","is_active":true})");
  EXPECT_EQ(formulaTargetLabel({{"short_code", "LDL"}, {"name", "LDL Cholesterol"}}),
            u"LDL — LDL Cholesterol"_s);
}

}  // namespace
}  // namespace hc
