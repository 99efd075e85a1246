#pragma once
// The possible ranges of vital signs and bedside readings, shared by every
// screen where they are typed (the emergency intake, the ICU sheets, the
// partogram, the desk's vitals). A range is wide enough never to refuse a
// real extreme reading (a heart rate of 0 in arrest is a reading) and narrow
// enough to catch a slip of the keyboard (a systolic of 1200).
//
//   const VitalEntry sbp = readVitalEntry(VitalSign::systolicBp, field->text());
//   if (sbp.isRefused()) { showFieldError(sbp.message.pick(arabic)); return; }
//   if (sbp.isAccepted()) body["arterial_line_sbp"] = *sbp.whole();
//   // empty: the key stays out of the body; nothing is made up for it
//
// A reading is empty (nothing typed: it is absent, never a default),
// accepted (inside its range, limits included) or refused (unreadable, or
// outside its range), with a message in both languages that names the
// reading and its range. Whole-number readings refuse a decimal text ("98.0").

#include "core/bilingual.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

enum class VitalSign {
  systolicBp,          // mmHg, 0-300
  diastolicBp,         // mmHg, 0-200
  heartRate,           // beats/min, 0-300
  respiratoryRate,     // breaths/min, 0-80
  spo2,                // %, 0-100
  temperature,         // °C, 25-45, decimal
  gcs,                 // 3-15
  fio2,                // %, 21-100
  peep,                // cmH2O, 0-30
  cvp,                 // cmH2O, -10-40, decimal
  noradrenaline,       // mcg/kg/min, 0-10, decimal
  ivFluidsIn,          // mL in the hour, 0-5000
  urineOut,            // mL in the hour, 0-5000
  fetalHeartRate,      // beats/min, 0-250
  cervicalDilatation,  // cm, 0-10, decimal
  fetalHeadStation,    // -5 to +5
  contractions,        // per 10 minutes, 0-10
  contractionSeconds,  // s, 0-300
};

struct VitalRange {
  VitalSign sign;
  Bilingual name;  // "Systolic BP" / "الضغط الانقباضي"
  QString unit;    // "mmHg"; empty for a score
  double minimum;
  double maximum;
  bool whole;  // whole numbers only
};

// Every range, in the order of VitalSign.
const std::vector<VitalRange>& vitalRanges();
const VitalRange& vitalRange(VitalSign sign);

// "Systolic BP must be a whole number from 0 to 300 mmHg." and its Arabic.
Bilingual vitalRangeMessage(VitalSign sign);

struct VitalEntry {
  enum class State { empty, accepted, refused };
  State state = State::empty;
  double value = 0.0;  // when accepted
  Bilingual message;   // when refused

  bool isEmpty() const { return state == State::empty; }
  bool isAccepted() const { return state == State::accepted; }
  bool isRefused() const { return state == State::refused; }
  // The accepted value; none when empty or refused.
  std::optional<double> real() const;
  std::optional<qint64> whole() const;  // rounded for a decimal reading
};

VitalEntry readVitalEntry(VitalSign sign, const QString& text);

// A blood pressure typed as "<systolic>/<diastolic>" ("120/80", blanks
// allowed around the parts): empty, accepted (both parts whole numbers in
// their ranges; `text` the normalised "120/80") or refused with a message
// that names the form and both ranges.
struct BloodPressureEntry {
  VitalEntry::State state = VitalEntry::State::empty;
  QString text;
  Bilingual message;

  bool isEmpty() const { return state == VitalEntry::State::empty; }
  bool isAccepted() const { return state == VitalEntry::State::accepted; }
  bool isRefused() const { return state == VitalEntry::State::refused; }
};

BloodPressureEntry readBloodPressureEntry(const QString& text);

}  // namespace hc
