/*
 * Supplies the calculator list, builds the request parameters for a chosen calculator and turns
 * the reply into display lines. The type's text value ties the first two together: the picker's
 * value selects which inputs are sent.
 */
#include "features/acute/data/cds_calculation.h"

namespace hc {

using namespace Qt::StringLiterals;

// Each value here must match a branch in cdsParameters() exactly, or that calculator would send an
// empty map.
const std::vector<CdsCalculationType>& cdsCalculationTypes() {
  static const std::vector<CdsCalculationType> types{
      {u"CHA2DS2_VASC"_s, u"Cardiology: CHA2DS2-VASc Stroke Risk"_s,
       u"القلب: خطر السكتة الدماغية CHA2DS2-VASc"_s},
      {u"CKD_EPI"_s, u"Nephrology: 2021 CKD-EPI eGFR Matrix"_s,
       u"الكلى: معدل الترشيح الكبيبي eGFR بمعادلة CKD-EPI 2021"_s},
      {u"MELD_NA"_s, u"Hepatology: MELD-Na Liver Mortality Score"_s,
       u"الكبد: مؤشر الوفيات الكبدية MELD-Na"_s},
      {u"BSA"_s, u"Oncology / Hemodynamics: Mosteller BSA m\u00B2"_s,
       u"الأورام / الدورة الدموية: مساحة سطح الجسم BSA (Mosteller) م\u00B2"_s},
  };
  return types;
}

Json cdsParameters(const QString& calculationType, const CdsInputs& inputs) {
  Json parameters = Json::object();
  // Only the chosen calculator's inputs are copied; the rest of the shared form is left out.
  // Numbers typed by the user go out as JSON text, so "1.2" stays "1.2", while the conditions go
  // out as booleans.
  if (calculationType == u"CHA2DS2_VASC") {
    parameters["age"] = toStd(inputs.age);
    // The form's sex field travels under the key "gender", here and for CKD_EPI.
    parameters["gender"] = toStd(inputs.sex);
    parameters["chf"] = inputs.congestiveHeartFailure;
    parameters["hypertension"] = inputs.hypertension;
    parameters["stroke_tia"] = inputs.strokeTia;
    parameters["vascular_disease"] = inputs.vascularDisease;
    parameters["diabetes"] = inputs.diabetes;
  } else if (calculationType == u"CKD_EPI") {
    parameters["creatinine"] = toStd(inputs.creatinine);
    parameters["age"] = toStd(inputs.age);
    parameters["gender"] = toStd(inputs.sex);
  } else if (calculationType == u"MELD_NA") {
    parameters["bilirubin"] = toStd(inputs.bilirubin);
    parameters["inr"] = toStd(inputs.inr);
    parameters["creatinine"] = toStd(inputs.creatinine);
    parameters["sodium"] = toStd(inputs.sodium);
  } else if (calculationType == u"BSA") {
    parameters["weight_kg"] = toStd(inputs.weight);
    parameters["height_cm"] = toStd(inputs.height);
  }
  return parameters;
}

QStringList cdsResultLines(const Json& result) {
  QStringList lines;
  // A reply that is not a map, null included, gives no lines.
  if (!result.is_object()) return lines;
  for (const auto& [key, value] : result.items()) {
    // Only the key is changed: "egfr_value" with 58 becomes "EGFR VALUE: 58", and the value keeps
    // its own letter case.
    lines.append(fromStd(key).replace(u'_', u' ').toUpper() + u": "_s + textFormQ(value));
  }
  return lines;
}

}  // namespace hc
