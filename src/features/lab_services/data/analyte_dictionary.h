#pragma once
// What the test dictionary, the catalogue sync and the calculated formulas
// read from and write to the server, apart from the widgets: tube caps, the
// dictionary's filter, the analyte, interval and formula bodies with their
// checks, the formula simulator and the texts built from sync replies.
//
// Analytes and formulas stay the server's JSON maps: the screens keep them
// as they come and read the keys they show.

#include "core/json.h"

#include <QColor>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace hc {

// --- tube caps ------------------------------------------------------------------

// The colour of a tube cap by its name, trimmed and upper-cased, compared as
// a whole word: "SST", "GOLD", "YELLOW" #EAB308; "EDTA", "LAVENDER",
// "PURPLE" #9333EA; "CITRATE", "BLUE", "LIGHT_BLUE" #0088FE; "HEPARIN",
// "GREEN" #16C60C; "FLUORIDE", "GREY" #64748B; "URINE" #F97316; "SWAB"
// #EC4899; anything else slate #475569.
QColor tubeCapColor(const QString& tube);

// One of the seven tube codes the analyte editor offers, with its label (the
// same in both languages).
struct TubeCapChoice {
  const char16_t* code;
  const char16_t* label;
};
const std::vector<TubeCapChoice>& tubeCapChoices();

// --- the dictionary --------------------------------------------------------------

// Whether the lower-cased "name", "name_ar" or "short_code" of `analyte`
// contains `search` lower-cased (a missing value counts as ""); an empty
// search keeps every analyte.
bool analyteMatches(const Json& analyte, const QString& search);

// "name_ar" in Arabic when it is not empty, else "name".
QString analyteDisplayName(const Json& analyte, bool arabic);

// The "reference_intervals" of `analyte` (none when missing or not a list).
std::vector<Json> referenceIntervals(const Json& analyte);

// The chip of one interval: "Normal: <normal_low> - <normal_high> <unit> ",
// then "(Panic > <panic_high>)" when "panic_high" is given (not null).
QString intervalChipText(const Json& interval, const Json& analyte);

// What the analyte editor holds, as typed.
struct AnalyteDraft {
  QString name;
  QString nameAr;
  QString shortCode;
  QString unit;
  QString tube = QStringLiteral("SST");
  QString turnaround = QStringLiteral("60");
  QString loinc;
  QString specimenVolume = QStringLiteral("1.0");

  // The editor's start values for `analyte` (a new one: null): the
  // analyte's texts, "mg/dL", 60 and "SST" where it has none.
  static AnalyteDraft of(const Json& analyte);
};

enum class AnalyteProblem {
  requiredMissing,  // a trimmed name, short code or unit is empty
  invalidVolume,    // the specimen volume is not a number above 0
};

// The analyte body in the server's key order: "name", "name_ar",
// "short_code" (upper-cased), "measurement_unit", "primary_tube_color",
// "turnaround_time_mins" (60 when not a whole number), "loinc_code",
// "specimen_volume_ml" (a real) and "is_active" true; texts trimmed. Or the
// first problem of the draft.
std::variant<Json, AnalyteProblem> analyteBody(const AnalyteDraft& draft);

// What the interval dialog holds, as typed.
struct IntervalDraft {
  QString gender = QStringLiteral("B");
  QString normalLow = QStringLiteral("70");
  QString normalHigh = QStringLiteral("110");
  QString panicLow = QStringLiteral("40");
  QString panicHigh = QStringLiteral("400");
  QString ageMinDays = QStringLiteral("0");
  QString ageMaxDays = QStringLiteral("43800");

  // The dialog's start values: the first interval of `analyte` when it has
  // one (its values as text, "" for a missing one, gender "B" when missing),
  // else the defaults above.
  static IntervalDraft of(const Json& analyte);
};

// The checks of an interval, in the order they run.
enum class IntervalProblem {
  invalidNormal,      // normal low or high is not a number
  normalNotBelow,     // normal low >= normal high
  panicLowNotBelow,   // a panic low >= normal low
  panicHighNotAbove,  // a panic high <= normal high
  invalidAge,         // the ages are not whole days, 0 <= min <= max
};

// {"analyte", "gender", "age_min_days", "age_max_days", "normal_low",
// "normal_high", "panic_low", "panic_high"} with the numbers as reals and a
// blank or unreadable panic value as null; or the first failing check.
std::variant<Json, IntervalProblem> intervalBody(const Json& analyteId, const IntervalDraft& draft);

// {"action_type": "sync_clinic"} and {"action_type": "csv_import",
// "csv_data": <csv trimmed>}.
Json clinicSyncBody();
Json csvImportBody(const QString& csv);

// The CSV text the import field starts with: the header and two rows.
QString csvImportTemplate();

// "✅ Synced: <analytes_synced> Analytes & <fee_schedules_created> Prices.",
// a missing count as "null".
QString catalogSyncedMessage(const Json& reply);
// "✅ Imported: <created_analytes> new, <updated_analytes> updated."
QString csvImportedMessage(const Json& reply);
// "analytes_synced" as a whole number, 0 when missing or the reply is no object.
long long analytesSynced(const Json& reply);

// --- calculated formulas ---------------------------------------------------------

inline constexpr char16_t kDefaultFormulaExpression[] = u"{CHOL} - {HDL} - ({TG} / 5)";

// {"target_analyte", "formula_expression" (trimmed), "is_active": true}, or
// nullopt when no target is chosen or the expression is blank.
std::optional<Json> formulaBody(std::optional<qint64> target, const QString& expression);

// CHOL - HDL - TG / 5 over the three sample texts; an unreadable text counts
// as its start value (200, 50, 150).
double simulateFormula(const QString& chol, const QString& hdl, const QString& tg);

// "<short_code> — <name>"
QString formulaTargetLabel(const Json& analyte);

}  // namespace hc
