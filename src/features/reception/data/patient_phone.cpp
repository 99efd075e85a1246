/*
 * Strips blanks and hyphens from a typed number and joins it to its dial code; blank input gives
 * the code alone as the full number.
 */
#include "features/reception/data/patient_phone.h"

namespace hc {

PatientPhone patientPhone(const QString& typed, const QString& dialCode) {
  QString number;
  for (const QChar c : typed.trimmed()) {
    if (!c.isSpace() && c != u'-') number.append(c);
  }
  const QString code = dialCode.isEmpty() ? QStringLiteral("+967") : dialCode;
  return PatientPhone{.number = number, .code = code, .full = code + number};
}

}  // namespace hc
