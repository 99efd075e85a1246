/*
 * Reads a doctor's name, specialty and figures from a server row as display text, with a fallback
 * for each missing value.
 */
#include "features/public/data/public_doctor_rows.h"

namespace hc {

using namespace Qt::StringLiterals;

QString publicDoctorName(const Json& row, bool arabic) {
  const Json& arabicName = member(row, "full_name_ar");
  // Anything but a non-empty text here, a number included, falls through to "full_name".
  if (arabic && arabicName.is_string() && !arabicName.get<std::string>().empty())
    return u"Dr. "_s + textFormQ(arabicName);
  const Json& name = member(row, "full_name");
  return u"Dr. "_s + (name.is_null() ? QString() : textFormQ(name));
}

QString publicDoctorSpecialty(const Json& row) {
  const Json& specialty = member(row, "specialization");
  // Returned before the upper-casing below, so the fallback keeps its mixed case, while
  // "general_surgery" becomes "GENERAL SURGERY".
  if (specialty.is_null()) return u"Specialist"_s;
  QString text = textFormQ(specialty);
  text.replace(u'_', u' ');
  return text.toUpper();
}

QString publicDoctorFigure(const Json& row, const char* key, const QString& fallback) {
  const Json& value = member(row, key);
  return value.is_null() ? fallback : textFormQ(value);
}

}  // namespace hc
