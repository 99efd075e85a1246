/*
 * Converts between the server's JSON for laboratory analytes and the text fields of the editors.
 * The draft types take their start values from a record with of, hold what is typed as plain text,
 * and are checked only when analyteBody or intervalBody builds a request. Those two return either
 * a finished body or the first problem found, so a caller must test which one it got. Nothing here
 * keeps state between calls or talks to the server.
 */
#include "features/lab_services/data/analyte_dictionary.h"

#include <cmath>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// A decimal number typed into a field, blanks around it allowed; nullopt
// for anything else (infinities and NaN included).
std::optional<double> typedDecimal(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A field's start value from a record: its text form, "" when missing or null.
QString fieldText(const Json& object, std::string_view key) {
  const Json& value = member(object, key);
  return value.is_null() ? QString() : textFormQ(value);
}

}  // namespace

QColor tubeCapColor(const QString& tube) {
  // " light_blue " becomes "LIGHT_BLUE" and gives blue, while "Light Blue" with a space matches no
  // name and falls to slate.
  const QString name = tube.toUpper().trimmed();
  const auto is = [&name](std::initializer_list<QLatin1StringView> names) {
    for (QLatin1StringView candidate : names) {
      if (name == candidate) return true;
    }
    return false;
  };
  if (is({"SST"_L1, "GOLD"_L1, "YELLOW"_L1})) return QColor(0xEA, 0xB3, 0x08);
  if (is({"EDTA"_L1, "LAVENDER"_L1, "PURPLE"_L1})) return QColor(0x93, 0x33, 0xEA);
  if (is({"CITRATE"_L1, "BLUE"_L1, "LIGHT_BLUE"_L1})) return QColor(0x00, 0x88, 0xFE);
  if (is({"HEPARIN"_L1, "GREEN"_L1})) return QColor(0x16, 0xC6, 0x0C);
  if (is({"FLUORIDE"_L1, "GREY"_L1})) return QColor(0x64, 0x74, 0x8B);
  if (is({"URINE"_L1})) return QColor(0xF9, 0x73, 0x16);
  if (is({"SWAB"_L1})) return QColor(0xEC, 0x48, 0x99);
  return QColor(0x47, 0x55, 0x69);
}

const std::vector<TubeCapChoice>& tubeCapChoices() {
  // Each code is also a name that tubeCapColor knows, so no choice falls to the slate default. A
  // new code needs an entry there as well.
  static const std::vector<TubeCapChoice> choices{
      {u"SST", u"🟡 Serum / SST (Gold)"},
      {u"EDTA", u"🟣 EDTA (Purple/Lavender)"},
      {u"CITRATE", u"🔵 Citrate (Light Blue)"},
      {u"HEPARIN", u"🟢 Heparin (Green)"},
      {u"FLUORIDE", u"⚪ Fluoride (Grey)"},
      {u"URINE", u"🟠 Urine Cup"},
      {u"SWAB", u"🌸 Swab"},
  };
  return choices;
}

bool analyteMatches(const Json& analyte, const QString& search) {
  // The search is not trimmed, so a single blank keeps only analytes with a blank in one of the
  // three texts.
  const QString needle = search.toLower();
  if (needle.isEmpty()) return true;
  for (const char* key : {"name", "name_ar", "short_code"}) {
    if (textOr(analyte, key).toLower().contains(needle)) return true;
  }
  return false;
}

QString analyteDisplayName(const Json& analyte, bool arabic) {
  const QString arabicName = textOr(analyte, "name_ar");
  return arabic && !arabicName.isEmpty() ? arabicName : textOr(analyte, "name");
}

std::vector<Json> referenceIntervals(const Json& analyte) {
  const Json& list = member(analyte, "reference_intervals");
  if (!list.is_array()) return {};
  // Copies the entries, so the result stays valid after the analyte is changed or dropped.
  return std::vector<Json>(list.begin(), list.end());
}

QString intervalChipText(const Json& interval, const Json& analyte) {
  // The three values are filled in by one arg call, so a "%1" inside a value is not replaced in
  // turn. With 70, 110, mg/dL and a panic high of 400 the chip reads "Normal: 70 - 110 mg/dL
  // (Panic > 400)". The panic low is not part of it.
  QString text = u"Normal: %1 - %2 %3 "_s.arg(textFormQ(member(interval, "normal_low")),
                                              textFormQ(member(interval, "normal_high")),
                                              textFormQ(member(analyte, "measurement_unit")));
  const Json& panicHigh = member(interval, "panic_high");
  if (!panicHigh.is_null()) text += u"(Panic > %1)"_s.arg(textFormQ(panicHigh));
  return text;
}

AnalyteDraft AnalyteDraft::of(const Json& analyte) {
  AnalyteDraft draft;
  draft.name = textOr(analyte, "name");
  draft.nameAr = textOr(analyte, "name_ar");
  draft.shortCode = textOr(analyte, "short_code");
  draft.unit = textOr(analyte, "measurement_unit", u"mg/dL"_s);
  draft.tube = textOr(analyte, "primary_tube_color", u"SST"_s);
  draft.turnaround = textOr(analyte, "turnaround_time_mins", u"60"_s);
  draft.loinc = textOr(analyte, "loinc_code");
  return draft;
}

std::variant<Json, AnalyteProblem> analyteBody(const AnalyteDraft& draft) {
  const QString name = draft.name.trimmed();
  const QString shortCode = draft.shortCode.trimmed().toUpper();
  const QString unit = draft.unit.trimmed();
  // Checked after trimming, so a field of blanks counts as empty. This runs before the volume
  // check, so a draft with both problems reports requiredMissing.
  if (name.isEmpty() || shortCode.isEmpty() || unit.isEmpty()) {
    return AnalyteProblem::requiredMissing;
  }
  const std::optional<double> volume = typedDecimal(draft.specimenVolume);
  // "0.5" passes, while "0", a negative number or an empty field is refused.
  if (!volume || *volume <= 0) return AnalyteProblem::invalidVolume;
  bool whole = false;
  const int turnaround = draft.turnaround.trimmed().toInt(&whole);
  Json body = Json::object();
  body["name"] = toStd(name);
  body["name_ar"] = toStd(draft.nameAr.trimmed());
  body["short_code"] = toStd(shortCode);
  body["measurement_unit"] = toStd(unit);
  body["primary_tube_color"] = toStd(draft.tube);
  // A turnaround that cannot be read is no error: "90" sends 90, but "1.5" or an empty field sends
  // 60.
  body["turnaround_time_mins"] = whole ? turnaround : 60;
  body["loinc_code"] = toStd(draft.loinc.trimmed());
  body["specimen_volume_ml"] = *volume;
  body["is_active"] = true;
  return body;
}

IntervalDraft IntervalDraft::of(const Json& analyte) {
  IntervalDraft draft;
  const std::vector<Json> intervals = referenceIntervals(analyte);
  // The defaults 70, 110, 40 and 400 serve only an analyte without intervals. Once there is one, a
  // missing panic limit becomes empty text, which intervalBody sends as null, so no default limit
  // slips into an existing record.
  if (intervals.empty()) return draft;
  const Json& first = intervals.front();
  draft.gender = textOr(first, "gender", u"B"_s);
  draft.normalLow = fieldText(first, "normal_low");
  draft.normalHigh = fieldText(first, "normal_high");
  draft.panicLow = fieldText(first, "panic_low");
  draft.panicHigh = fieldText(first, "panic_high");
  return draft;
}

std::variant<Json, IntervalProblem> intervalBody(const Json& analyteId,
                                                 const IntervalDraft& draft) {
  // The default draft passes: 70 < 110, 40 < 70, 400 > 110 and 0 <= 43800. The limits must differ
  // strictly, so a panic low of 70 beside a normal low of 70 gives panicLowNotBelow.
  const std::optional<double> low = typedDecimal(draft.normalLow);
  const std::optional<double> high = typedDecimal(draft.normalHigh);
  const std::optional<double> panicLow = typedDecimal(draft.panicLow);
  const std::optional<double> panicHigh = typedDecimal(draft.panicHigh);
  if (!low || !high) return IntervalProblem::invalidNormal;
  if (*low >= *high) return IntervalProblem::normalNotBelow;
  if (panicLow && *panicLow >= *low) return IntervalProblem::panicLowNotBelow;
  if (panicHigh && *panicHigh <= *high) return IntervalProblem::panicHighNotAbove;
  bool minWhole = false;
  bool maxWhole = false;
  const qint64 ageMin = draft.ageMinDays.trimmed().toLongLong(&minWhole);
  const qint64 ageMax = draft.ageMaxDays.trimmed().toLongLong(&maxWhole);
  // The flags are needed because a failed conversion returns 0, which would let an empty field
  // pass as day 0. Equal ages are allowed and describe a single day.
  if (!minWhole || !maxWhole || ageMin < 0 || ageMin > ageMax) return IntervalProblem::invalidAge;
  // Tests whether a value is present and not its size, so a panic limit of 0 is sent as 0 and not
  // as null.
  const auto optionalNumber = [](const std::optional<double>& value) {
    return value ? Json(*value) : Json(nullptr);
  };
  return Json{{"analyte", analyteId},
              {"gender", toStd(draft.gender)},
              {"age_min_days", ageMin},
              {"age_max_days", ageMax},
              {"normal_low", *low},
              {"normal_high", *high},
              {"panic_low", optionalNumber(panicLow)},
              {"panic_high", optionalNumber(panicHigh)}};
}

Json clinicSyncBody() {
  // The double braces make an object with one key. With single braces the two strings would become
  // a JSON array.
  return Json{{"action_type", "sync_clinic"}};
}

Json csvImportBody(const QString& csv) {
  // Only the ends are trimmed; line breaks and commas between the rows go out as typed.
  return Json{{"action_type", "csv_import"}, {"csv_data", toStd(csv.trimmed())}};
}

QString csvImportTemplate() {
  // Each row fills the ten columns of the header in order, and a changed column must be changed in
  // all three lines. The sample limits also satisfy the order that intervalBody demands: 2.0 < 3.5
  // < 7.2 < 12.0 for uric acid.
  return u"Name,Name_AR,ShortCode,Unit,TubeColor,NormalLow,NormalHigh,PanicLow,PanicHigh,Price\n"
         u"Uric Acid,حمض اليوريك,URIC,mg/dL,SST,3.5,7.2,2.0,12.0,1500\n"
         u"Creatinine,الكرياتينين,CREAT,mg/dL,SST,0.7,1.3,0.3,5.0,2000"_s;
}

QString catalogSyncedMessage(const Json& reply) {
  return u"✅ Synced: %1 Analytes & %2 Prices."_s.arg(
      textFormQ(member(reply, "analytes_synced")),
      textFormQ(member(reply, "fee_schedules_created")));
}

QString csvImportedMessage(const Json& reply) {
  return u"✅ Imported: %1 new, %2 updated."_s.arg(textFormQ(member(reply, "created_analytes")),
                                                  textFormQ(member(reply, "updated_analytes")));
}

long long analytesSynced(const Json& reply) {
  return wholeNumberOr(reply, "analytes_synced", 0);
}

std::optional<Json> formulaBody(std::optional<qint64> target, const QString& expression) {
  const QString trimmed = expression.trimmed();
  // Only a missing target or blank text is refused. The expression is not parsed, so placeholders
  // such as {CHOL} are sent as they stand.
  if (!target || trimmed.isEmpty()) return std::nullopt;
  return Json{
      {"target_analyte", *target}, {"formula_expression", toStd(trimmed)}, {"is_active", true}};
}

double simulateFormula(const QString& chol, const QString& hdl, const QString& tg) {
  // Each text falls back on its own. The defaults give 200 - 50 - 150 / 5 = 120, and "200", "abc",
  // "100" gives 200 - 50 - 20 = 130. The values are doubles, so the division keeps its fraction.
  const double c = typedDecimal(chol).value_or(200.0);
  const double h = typedDecimal(hdl).value_or(50.0);
  const double t = typedDecimal(tg).value_or(150.0);
  return c - h - t / 5;
}

QString formulaTargetLabel(const Json& analyte) {
  return textOr(analyte, "short_code") + u" — "_s + textOr(analyte, "name");
}

}  // namespace hc
