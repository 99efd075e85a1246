/*
 * Strips at most one leading title from a doctor's name, in Latin or Arabic script, ignoring
 * letter case.
 */
#include "core/i18n/doctor_name.h"

namespace hc {

QString withoutDoctorTitle(QStringView name) {
  QStringView rest = name.trimmed();
  for (const QStringView title : {u"Dr.", u"Dr ", u"د.", u"د "}) {
    if (rest.startsWith(title, Qt::CaseInsensitive))
      return rest.mid(title.size()).trimmed().toString();
  }
  return rest.toString();
}

}  // namespace hc
