#pragma once
// Doctors' names as servers send them.

#include <QString>
#include <QStringView>

namespace hc {

// A doctor's name as a server may send it, "Dr. Huda Saleh" or "د. هدى",
// without its leading title, for screens that put the title themselves.
QString withoutDoctorTitle(QStringView name);

}  // namespace hc
