/*
 * Holds the fixed table of preset chips and joins counselling advice to instructions already
 * written. The table is built once and handed out by reference, one row per target field with its
 * heading and chips. Rows that replace a field carry a single text per chip; the counselling row
 * is flagged as appending and keeps its English and Arabic advice apart, which is the form
 * appendCounsellingAdvice takes one of.
 */
#include "features/clinical/state/prescription_presets.h"

namespace hc {

using namespace Qt::StringLiterals;

// The entries are filled by position: a chip is label, text, textAr, turnsPrnOn, and a row is
// field, heading, chips, appends. That is why chips without Arabic advice still write {}: in the
// PRN chip it holds the place of textAr so that the true after it reaches turnsPrnOn. Labels and
// headings give Arabic first, then English. A member added in the middle of either struct would
// shift these values.
const std::vector<PrescriptionPresetRow>& prescriptionPresetRows() {
  // Built on the first call and constant afterwards, so references to its rows and chips stay
  // valid for later callers.
  static const std::vector<PrescriptionPresetRow> rows{
      {PresetField::dose,
       {u"الجرعات السريعة المعتادة:"_s, u"Quick Dose Presets:"_s},
       {
           {{u"1 Tab (قرص)"_s, u"1 Tab"_s}, u"1 Tablet / قرص واحد"_s, {}},
           {{u"2 Tabs (قرصين)"_s, u"2 Tabs"_s}, u"2 Tablets / قرصين"_s, {}},
           {{u"1 Cap (كبسولة)"_s, u"1 Cap"_s}, u"1 Capsule / كبسولة واحدة"_s, {}},
           {{u"5 مل (ملعقة صغيرة)"_s, u"5 ml (tsp)"_s}, u"5 ml (ملعقة صغيرة)"_s, {}},
           {{u"10 مل (ملعقة كبيرة)"_s, u"10 ml (tbsp)"_s}, u"10 ml (ملعقة كبيرة)"_s, {}},
           {{u"أمبولة واحدة"_s, u"1 Ampoule"_s}, u"1 Ampoule / أمبولة واحدة"_s, {}},
           {{u"فيال واحد"_s, u"1 Vial"_s}, u"1 Vial / فيال واحد"_s, {}},
           {{u"2 Puffs (بختين)"_s, u"2 Puffs"_s}, u"2 Puffs / بختين"_s, {}},
           {{u"2 Drops (نقطتين)"_s, u"2 Drops"_s}, u"2 Drops / نقطتين"_s, {}},
       }},
      {PresetField::frequency,
       {u"التكرار ومعدل الاستخدام:"_s, u"Quick Frequency Presets:"_s},
       {
           {{u"مرة يومياً (OD)"_s, u"Once daily (OD)"_s}, u"Once daily / مرة يومياً"_s, {}},
           {{u"مرتين يومياً (BID)"_s, u"Twice daily (BID)"_s},
            u"Twice daily (q12h) / كل 12 ساعة"_s,
            {}},
           {{u"3 مرات يومياً (TID)"_s, u"3 times daily (TID)"_s},
            u"Three times daily (q8h) / كل 8 ساعات"_s,
            {}},
           {{u"4 مرات يومياً (QID)"_s, u"4 times daily (QID)"_s},
            u"Four times daily (q6h) / كل 6 ساعات"_s,
            {}},
           {{u"قبل النوم (HS)"_s, u"At bedtime (HS)"_s}, u"At bedtime / قبل النوم"_s, {}},
           {{u"عند اللزوم (PRN)"_s, u"As needed (PRN)"_s},
            u"PRN as needed / عند اللزوم"_s,
            {},
            true},
       }},
      {PresetField::duration,
       {u"مدة العلاج:"_s, u"Duration Presets:"_s},
       {
           {{u"3 أيام"_s, u"3 days"_s}, u"3 Days / ثلاثة أيام"_s, {}},
           {{u"5 أيام"_s, u"5 days"_s}, u"5 Days / خمسة أيام"_s, {}},
           {{u"7 أيام (أسبوع)"_s, u"7 days (1 week)"_s}, u"7 Days / أسبوع"_s, {}},
           {{u"10 أيام"_s, u"10 days"_s}, u"10 Days / عشرة أيام"_s, {}},
           {{u"14 يوم (أسبوعين)"_s, u"14 days (2 weeks)"_s}, u"14 Days / أسبوعين"_s, {}},
           {{u"شهر كامل"_s, u"1 month"_s}, u"1 Month / شهر كامل"_s, {}},
           {{u"علاج مستمر"_s, u"Continuous"_s}, u"Continuous / علاج مستمر"_s, {}},
       }},
      {PresetField::prnCondition,
       {u"حالات الاستخدام عند اللزوم (PRN Triggers):"_s, u"Common PRN Conditions:"_s},
       {
           {{u"ألم شديد"_s, u"Severe pain"_s}, u"عند الشعور بالألم الشديد / For severe pain"_s, {}},
           {{u"حرارة > 38.5°C"_s, u"Fever > 38.5°C"_s},
            u"عند ارتفاع الحرارة فوق 38.5°C / Fever > 38.5C"_s,
            {}},
           {{u"غثيان أو قيء"_s, u"Nausea or vomiting"_s},
            u"عند حدوث غثيان أو قيء / If nausea/vomiting occurs"_s,
            {}},
           {{u"ضيق تنفس"_s, u"Shortness of breath"_s},
            u"عند نوبات ضيق التنفس / In acute dyspnea"_s,
            {}},
           {{u"صداع"_s, u"Headache"_s}, u"عند الصداع / For headache"_s, {}},
       }},
      {PresetField::instructions,
       {u"نصائح وإرشادات الاستخدام المعتادة:"_s, u"Patient Counseling Advice:"_s},
       {
           {{u"شرب ماء كافٍ"_s, u"Plenty of water"_s},
            u"Take with a full glass of water."_s,
            u"شرب كميات وافرة من الماء مع الدواء."_s},
           {{u"إكمال الكورس كاملاً"_s, u"Complete the course"_s},
            u"Complete the full course as prescribed."_s,
            u"إكمال الكورس العلاجي بالكامل حتى لو زالت الأعراض."_s},
           {{u"يمنع السحق أو المضغ"_s, u"Do not crush or chew"_s},
            u"Do not crush or chew."_s,
            u"يمنع سحق أو كسر أو مضغ القرص."_s},
           {{u"يسبب النعاس"_s, u"Causes drowsiness"_s},
            u"May cause drowsiness. Avoid driving."_s,
            u"تجنب قيادة السيارة لاحتمال الشعور بالنعاس."_s},
           {{u"رج العبوة جيداً"_s, u"Shake well"_s},
            u"Shake well before use."_s,
            u"رج العبوة جيداً قبل الاستعمال."_s},
       },
       true},
  };
  return rows;
}

// "Rest" with the advice "Shake well before use." becomes "Rest. Shake well before use."; "Rest."
// gives the same result, without a doubled full stop. Advice that is already in the text is added
// again, since the two are not compared.
QString appendCounsellingAdvice(const QString& current, const QString& advice) {
  // Trimming comes before both tests: text of blanks alone then counts as empty, and "Rest. " is
  // seen to end in a full stop. Line breaks inside the text are kept.
  const QString kept = current.trimmed();
  // The advice is returned as it came, with no separator in front.
  if (kept.isEmpty()) return advice;
  if (kept.endsWith(u'.')) return kept + u' ' + advice;
  return kept + u". "_s + advice;
}

}  // namespace hc
