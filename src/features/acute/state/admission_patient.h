#pragma once
// The patient of an inpatient admission as the ward board names them, for
// the acute screens and sheets of an admission (ICU flowsheet, partogram,
// hourly telemetry) that are opened with its number alone:
//
//   QString name = admissionPatientName(admissionId);   // "" while unknown
//   connect(admissionPatientNames(), &IpdNotifier::stateChanged, this, ...);

#include <QString>

namespace hc {

class IpdNotifier;

// The name on the bed whose active admission is `admissionId`; empty when no
// bed of the board holds it (or the board's repository is not registered,
// as in tests of a single sheet).
QString admissionPatientName(qint64 admissionId);

// The board the names come from (it loads on first use), or nullptr where
// its repository is not registered; its stateChanged tells a screen to ask
// again.
IpdNotifier* admissionPatientNames();

}  // namespace hc
