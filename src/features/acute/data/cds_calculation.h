#pragma once
// The inputs of the decision-support calculators and what they send and
// show. The server computes every score: the client holds no formula and
// checks no input, and each text goes out exactly as typed.
//
//   const Json parameters = cdsParameters(u"CKD_EPI"_s, inputs);
//   const Json result = co_await repository->calculateScore(u"CKD_EPI"_s, parameters);
//   for (const QString& line : cdsResultLines(result)) ...

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace hc {

// One calculator of the type picker.
struct CdsCalculationType {
  QString value;    // "CHA2DS2_VASC"
  QString label;    // "Cardiology: CHA2DS2-VASc Stroke Risk"
  QString labelAr;  // the same in Arabic
};

// The four calculators in the picker's order: CHA2DS2-VASc, CKD-EPI,
// MELD-Na, BSA.
const std::vector<CdsCalculationType>& cdsCalculationTypes();

// What the calculators' forms hold, with the values a new sheet starts from.
// Age is shared by CHA2DS2-VASc and CKD-EPI, creatinine by CKD-EPI and
// MELD-Na, the sex by CHA2DS2-VASc and CKD-EPI.
struct CdsInputs {
  QString age = QStringLiteral("68");
  QString creatinine = QStringLiteral("1.2");
  QString bilirubin = QStringLiteral("1.5");
  QString inr = QStringLiteral("1.2");
  QString sodium = QStringLiteral("136");
  QString weight = QStringLiteral("75");
  QString height = QStringLiteral("172");
  QString sex = QStringLiteral("M");  // "M" or "F"
  bool congestiveHeartFailure = true;
  bool hypertension = true;
  bool strokeTia = false;
  bool vascularDisease = false;
  bool diabetes = true;
};

// The "parameters" of a calculation, keys in the server's order:
//   CHA2DS2_VASC  age, gender, chf, hypertension, stroke_tia, vascular_disease, diabetes
//   CKD_EPI       creatinine, age, gender
//   MELD_NA       bilirubin, inr, creatinine, sodium
//   BSA           weight_kg, height_cm
// Texts as typed (an empty field is ""), flags as true or false; an unknown
// type gives an empty map.
Json cdsParameters(const QString& calculationType, const CdsInputs& inputs);

// One line per entry of a result map, in its order: the key with each "_"
// a blank, upper-cased, then ": " and the value's text form
// ("score_band": 4 gives "SCORE BAND: 4").
QStringList cdsResultLines(const Json& result);

}  // namespace hc
