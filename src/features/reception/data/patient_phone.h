#pragma once
// The three phone keys of a patient registered at the desk.
//
//   const PatientPhone phone = patientPhone(u" 077-123 456 "_s, u"+967"_s);
//   // number "077123456", code "+967", full "+967077123456"
//   form["phone"] = toStd(phone.full);
//   form["phone_code"] = toStd(phone.code);
//   form["phone_number"] = toStd(phone.number);
//
// The number is what was typed, trimmed, with every blank and every "-"
// removed; a leading 0 stays (the server keeps the number as the patient
// gave it). An empty dial code is Yemen's, "+967".

#include <QString>

namespace hc {

struct PatientPhone {
  QString number;  // "phone_number"
  QString code;    // "phone_code"
  QString full;    // "phone": the code followed by the number

  bool operator==(const PatientPhone&) const = default;
};

PatientPhone patientPhone(const QString& typed, const QString& dialCode);

}  // namespace hc
