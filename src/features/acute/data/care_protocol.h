#pragma once
// A care protocol: one multi-cycle treatment regimen of a patient
// (chemotherapy, heart-failure or lung-disease regimens) with its scheduled
// cycles. Read from the server's list and from the cache box
// "specialty_protocols_ssot" ("protocols_<patient id>"), newest first.

#include "core/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct CareProtocolCycle {
  qint64 id = 0;
  qint64 cycleNumber = 1;
  QString scheduledDate;
  std::optional<double> ancCount;   // "pre_cycle_anc_count"
  std::optional<qint64> platelets;  // "pre_cycle_platelets"
  QString status = QStringLiteral("scheduled");

  bool administered() const { return status == u"administered"; }
  bool operator==(const CareProtocolCycle&) const = default;
};

struct CareProtocol {
  qint64 id = 0;
  QString protocolType = QStringLiteral("chemotherapy");
  QString regimenName;
  qint64 plannedCyclesCount = 1;
  qint64 currentCycle = 1;
  QString targetCurativeGoal;
  std::vector<CareProtocolCycle> cycles;

  // current ÷ planned, limited to 0..1; 0 when fewer than one cycle is planned.
  double progress() const;
  bool operator==(const CareProtocol&) const = default;
};

// `row` must be a map; entries of "cycles" that are not maps are skipped.
CareProtocol careProtocolFromJson(const Json& row);
CareProtocolCycle careProtocolCycleFromJson(const Json& row);

}  // namespace hc
