#pragma once
// The ready-made texts above the prescription's fields: five rows of chips,
// each chip a label in both languages and the text it writes into one field.
//
// Dose, frequency, duration and PRN-condition chips replace their field's
// text (one text that holds both languages); the last frequency chip also
// turns the as-needed toggle on. Counselling chips append their advice, in
// the composer's language, to the instructions (appendCounsellingAdvice).

#include "core/bilingual.h"

#include <QString>

#include <vector>

namespace hc {

enum class PresetField { dose, frequency, duration, prnCondition, instructions };

struct PrescriptionPreset {
  Bilingual label;  // the chip's own words, in the composer's language
  QString text;     // written (the English advice for counselling)
  QString textAr;   // counselling only: the Arabic advice
  bool turnsPrnOn = false;
};

struct PrescriptionPresetRow {
  PresetField field;
  Bilingual heading;
  std::vector<PrescriptionPreset> chips;
  bool appends = false;  // counselling
};

// The five rows in their order: dose, frequency, duration, PRN conditions,
// counselling.
const std::vector<PrescriptionPresetRow>& prescriptionPresetRows();

// The instructions after a counselling chip: `current` trimmed, then the
// advice, joined by nothing (empty), " " (after a final ".") or ". ".
QString appendCounsellingAdvice(const QString& current, const QString& advice);

}  // namespace hc
