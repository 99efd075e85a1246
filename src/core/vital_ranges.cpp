/*
 * Turns typed vital signs into empty, accepted or refused entries by checking them against one
 * static table of ranges. The reader looks up the sign's row, parses the text as a whole or
 * decimal number as the row asks, and compares it with the limits. Refusal messages are built from
 * the same row, so the limits a user reads are the limits applied. A blood pressure is split at
 * the slash and each half goes through the single-reading path, after which one message covers
 * both halves.
 */
#include "core/vital_ranges.h"

#include "core/typed_entry.h"

#include <cmath>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// The 'g' format writes no trailing zeros, so a limit of 300 reads "300" and -10 reads "-10" in
// messages.
QString rangeFigure(double value) {
  return QString::number(value, 'g', 10);
}

// The value stays at 0.0 here, which is itself a possible reading, so callers must go by the state
// or by real() and whole(), which give nothing for a refused entry.
VitalEntry refusedVital(VitalSign sign) {
  VitalEntry entry;
  entry.state = VitalEntry::State::refused;
  entry.message = vitalRangeMessage(sign);
  return entry;
}

}  // namespace

// The row order is part of the contract: vitalRange() uses the enum value as an index, so a new
// sign needs its row at the same position as its enumerator. The table is built on the first call
// and lives until the program ends, so references to its rows stay valid.
const std::vector<VitalRange>& vitalRanges() {
  static const std::vector<VitalRange> ranges{
      {VitalSign::systolicBp, {u"الضغط الانقباضي"_s, u"Systolic BP"_s}, u"mmHg"_s, 0, 300, true},
      {VitalSign::diastolicBp, {u"الضغط الانبساطي"_s, u"Diastolic BP"_s}, u"mmHg"_s, 0, 200, true},
      {VitalSign::heartRate, {u"نبض القلب"_s, u"Heart rate"_s}, u"bpm"_s, 0, 300, true},
      {VitalSign::respiratoryRate,
       {u"معدل التنفس"_s, u"Respiratory rate"_s},
       u"/min"_s,
       0,
       80,
       true},
      {VitalSign::spo2, {u"تشبع الأكسجين SpO2"_s, u"SpO2"_s}, u"%"_s, 0, 100, true},
      {VitalSign::temperature, {u"درجة الحرارة"_s, u"Temperature"_s}, u"°C"_s, 25, 45, false},
      {VitalSign::gcs, {u"مقياس غلاسكو GCS"_s, u"GCS"_s}, QString(), 3, 15, true},
      {VitalSign::fio2, {u"نسبة الأكسجين FiO2"_s, u"FiO2"_s}, u"%"_s, 21, 100, true},
      {VitalSign::peep, {u"ضغط نهاية الزفير PEEP"_s, u"PEEP"_s}, u"cmH2O"_s, 0, 30, true},
      {VitalSign::cvp, {u"الضغط الوريدي المركزي CVP"_s, u"CVP"_s}, u"cmH2O"_s, -10, 40, false},
      {VitalSign::noradrenaline,
       {u"جرعة النورأدرينالين"_s, u"Noradrenaline"_s},
       u"mcg/kg/min"_s,
       0,
       10,
       false},
      {VitalSign::ivFluidsIn,
       {u"السوائل الوريدية الداخلة"_s, u"IV fluids in"_s},
       u"mL"_s,
       0,
       5000,
       true},
      {VitalSign::urineOut, {u"إدرار البول"_s, u"Urine out"_s}, u"mL"_s, 0, 5000, true},
      {VitalSign::fetalHeartRate, {u"نبض الجنين"_s, u"Fetal heart rate"_s}, u"bpm"_s, 0, 250, true},
      {VitalSign::cervicalDilatation,
       {u"توسع عنق الرحم"_s, u"Cervical dilatation"_s},
       u"cm"_s,
       0,
       10,
       false},
      {VitalSign::fetalHeadStation, {u"مستوى نزول الرأس"_s, u"Station"_s}, QString(), -5, 5, true},
      {VitalSign::contractions,
       {u"الانقباضات في 10 دقائق"_s, u"Contractions per 10 min"_s},
       QString(),
       0,
       10,
       true},
      {VitalSign::contractionSeconds,
       {u"مدة الانقباضة"_s, u"Contraction duration"_s},
       u"s"_s,
       0,
       300,
       true},
  };
  return ranges;
}

// There is no search and no bounds check: every enumerator must have its row in the table.
const VitalRange& vitalRange(VitalSign sign) {
  return vitalRanges()[static_cast<std::size_t>(sign)];
}

Bilingual vitalRangeMessage(VitalSign sign) {
  const VitalRange& range = vitalRange(sign);
  // The blank belongs to the unit, so a reading without one ends cleanly: "GCS must be a whole
  // number from 3 to 15."
  const QString unit = range.unit.isEmpty() ? QString() : u" "_s + range.unit;
  const QString from = rangeFigure(range.minimum);
  const QString to = rangeFigure(range.maximum);
  return {range.name.ar +
              (range.whole ? u" يجب أن يكون رقماً صحيحاً من "_s : u" يجب أن يكون رقماً من "_s) + from +
              u" إلى "_s + to + unit + u"."_s,
          range.name.en +
              (range.whole ? u" must be a whole number from "_s : u" must be a number from "_s) +
              from + u" to "_s + to + unit + u"."_s};
}

std::optional<double> VitalEntry::real() const {
  if (!isAccepted()) return std::nullopt;
  return value;
}

std::optional<qint64> VitalEntry::whole() const {
  if (!isAccepted()) return std::nullopt;
  // llround takes halves away from zero: 36.5 gives 37 and -2.5 gives -3.
  return static_cast<qint64>(std::llround(value));
}

VitalEntry readVitalEntry(VitalSign sign, const QString& text) {
  // A blank field returns before any parsing, so it counts as absent and not as a refused reading.
  if (isBlankEntry(text)) return {};
  const VitalRange& range = vitalRange(sign);
  std::optional<double> value;
  // The whole-number reader decides what text is acceptable for these signs; nothing is rounded to
  // make a decimal text fit.
  if (range.whole) {
    if (const std::optional<qint64> whole = readWholeEntry(text)) {
      value = static_cast<double>(*whole);
    }
  } else {
    value = readDecimalEntry(text);
  }
  // Unreadable text and an out-of-range number share one message. Both limits are accepted: a
  // temperature of 25 or 45 passes, 45.1 is refused.
  if (!value || *value < range.minimum || *value > range.maximum) return refusedVital(sign);
  VitalEntry entry;
  entry.state = VitalEntry::State::accepted;
  entry.value = *value;
  return entry;
}

BloodPressureEntry readBloodPressureEntry(const QString& text) {
  BloodPressureEntry entry;
  if (isBlankEntry(text)) return entry;
  // Exactly two parts are needed: "120" gives one and "120/80/60" gives three, and both fall
  // through to the refusal below.
  const QStringList parts = latinDigitsEntry(text).split(u'/');
  if (parts.size() == 2) {
    const VitalEntry systolic = readVitalEntry(VitalSign::systolicBp, parts[0]);
    const VitalEntry diastolic = readVitalEntry(VitalSign::diastolicBp, parts[1]);
    // Both halves must be accepted. In "120/" the second half reads as empty, not refused, and
    // still sends the pair to the refusal.
    if (systolic.isAccepted() && diastolic.isAccepted()) {
      entry.state = VitalEntry::State::accepted;
      // The text is rebuilt from the parsed numbers, so blanks typed around the parts are dropped.
      // whole() has a value here because both halves were accepted.
      entry.text = QString::number(*systolic.whole()) + u'/' + QString::number(*diastolic.whole());
      return entry;
    }
  }
  // The limits come from the table, giving "0-300 / 0-200 mmHg", so a changed range shows up in
  // this message too.
  const VitalRange& systolic = vitalRange(VitalSign::systolicBp);
  const VitalRange& diastolic = vitalRange(VitalSign::diastolicBp);
  const QString limits =
      u"%1-%2 / %3-%4 mmHg"_s.arg(rangeFigure(systolic.minimum), rangeFigure(systolic.maximum),
                                  rangeFigure(diastolic.minimum), rangeFigure(diastolic.maximum));
  entry.state = VitalEntry::State::refused;
  entry.message = {
      u"ضغط الدم يُكتب انقباضي/انبساطي مثل 120/80، ضمن "_s + limits + u"."_s,
      u"Blood pressure is written systolic/diastolic, e.g. 120/80, within "_s + limits + u"."_s};
  return entry;
}

}  // namespace hc
