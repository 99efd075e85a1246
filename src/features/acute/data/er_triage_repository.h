#pragma once
// The data access of the emergency room: the triage list, registrations,
// admissions from the emergency room to a ward bed, and the two emergency
// alarms.
//
// The list is read from "hospital/er/triage/" unless the device is offline
// and kept, in written form (triage_case.h), in the cache box
// "er_triage_offline_cache" under "active_triage_cases" of the tenant that
// asked; the notifier also writes every local change there. An entry of a
// reply or of the cache that is not a map is skipped (and logged); it does
// not fail the read.
//
// Registrations and admissions carry an "offline_id" and go through
// sendOrQueue (core/offline/write_outcome.h): posted, queued in the outbox
// only when the server did not answer or said "try later", or refused
// (nothing queued; the request's rollback runs). The alarms are online only:
// they are sent now or fail, and are never queued.
//
// Created once by the service locator (registerAcuteRepositories). Main
// thread only; calls may overlap.

#include "core/clock.h"
#include "core/json.h"
#include "core/offline/write_outcome.h"
#include "features/acute/data/triage_case.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace hc {

namespace er_cache {
inline const QString box = QStringLiteral("er_triage_offline_cache");
inline const QString casesKey = QStringLiteral("active_triage_cases");
}  // namespace er_cache

// Endpoints, relative to the API base.
namespace er_paths {
inline const QString triage = QStringLiteral("hospital/er/triage/");
inline const QString calculate = QStringLiteral("hospital/er/triage/calculate/");
inline const QString codeBlue = QStringLiteral("hospital/emergency/code-blue/");
// "hospital/er/triage/<case id>/admit/".
QString admit(qint64 caseId);
// "hospital/beds/<bed id>/code-blue/".
QString bedCodeBlue(qint64 bedId);
}  // namespace er_paths

class ErTriageRepository {
 public:
  // `channel`: the server client, the outbox, the offline check and the
  // "offline_id" generator; `clock`: the time of reading for cases without
  // an arrival time.
  explicit ErTriageRepository(WriteChannel channel, Clock& clock = appClock());

  bool offline() const;
  QString newOfflineId() const;
  Clock& clock() const { return clock_; }
  // The tenant whose cache a call started with (none without a session).
  static std::optional<QString> activeTenant();

  // GET "hospital/er/triage/": the cases, also stored in the cache of the
  // tenant that asked. Throws on any failure: no answer, a refusal, a status
  // other than "success" (ApiReplyError with the reply's message) or "data"
  // that is not a list.
  QCoro::Task<std::vector<TriageCase>> fetchTriageCases();

  // The cached list (empty when none); never throws.
  std::vector<TriageCase> cachedCases(const std::optional<QString>& tenant) const;
  // Replaces the cached list; a failure is logged and ignored.
  void storeCases(const std::optional<QString>& tenant, const std::vector<TriageCase>& cases) const;
  // Changes the cached case `caseId` through `change` (which answers false to
  // remove it); nothing happens when it is not cached.
  void updateCachedCase(const std::optional<QString>& tenant, qint64 caseId,
                        const std::function<bool(TriageCase&)>& change) const;

  // POST "hospital/er/triage/calculate/" with `body` at `priority`.
  QCoro::Task<WriteOutcome> submitTriage(Json body, int priority, std::function<void()> rollback);
  // POST "hospital/er/triage/<case id>/admit/" at priority 100.
  QCoro::Task<WriteOutcome> admitToIpd(qint64 caseId, Json body, std::function<void()> rollback);

  // POST "hospital/emergency/code-blue/" {"emergency_type", "location"}.
  // Answers the reply body when its "status" is "success"; throws otherwise
  // (ApiReplyError with the server's message for another status).
  QCoro::Task<Json> broadcastCodeBlue(QString emergencyType, QString location);
  // POST "hospital/beds/<bed id>/code-blue/" without a body; the same
  // answers as broadcastCodeBlue.
  QCoro::Task<Json> dispatchBedCodeBlue(qint64 bedId);

 private:
  WriteChannel channel_;
  Clock& clock_;
};

}  // namespace hc
