#pragma once
// The front desk's server and cache access: the live queue, the pending
// collection tasks, the till's cashier shift, check-in and status changes,
// and the doctors catalogue.
//
// One instance serves the application, from the service locator
// (serviceLocator().get<ReceptionRepository>(), registered by the reception
// area); tests build one over a loopback server, a recording outbox and a
// hub on loopback ports.
//
// The live queue road (loadLiveQueue):
//  1. offline (the channel's check): the first hub that answers discovery
//     (discoverLanHub, 3 s) is asked for "/api/queue/live" with the day's
//     token in "X-Local-Token", on a client of its own (2 s to connect, 2 s
//     for the reply; none of the server client's headers, no bearer token);
//  2. online: GET "queue/live/", with "doctor_id" when a doctor filter is
//     set (the only road that filters);
//  3. a road that finds nothing usable (no hub, a refusal such as the hub's
//     401, no answer, a reply that is not "success" or holds no queue map)
//     ends in the cached "appointments" of "emr_offline_cache": "with_doctor"
//     rows are current, "waiting" and "scheduled" rows wait, every other
//     status is left out, and the total counts the rows shown.
//
// Writes answer a WriteOutcome (core/offline/write_outcome.h) and never
// throw: posted (on the server; `reply` holds the reply's "data"), queued
// (offline: in the outbox at priority 90; `reply` holds the synthetic
// answer) or refused (nothing kept; outcome.message(arabic) is the mapper's
// text, the server's own message for a refusal). Check-in and status changes
// are queued only while offline: an online failure of any kind is refused,
// not queued. Opening and closing a shift are online only.
//
// Main thread only.

#include "core/hub/lan_hub_client.h"
#include "core/json.h"
#include "core/network/api_request.h"
#include "core/offline/write_outcome.h"
#include "core/storage/json_box.h"
#include "features/practice/data/queue_entry.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hc {

class HttpTransport;

// The outbox priority of the desk's check-ins and status changes.
inline constexpr int kFrontDeskWritePriority = 90;

// The reply check of the desk: returns when the body's "status" is
// "success", else throws ApiReplyError with its "message" (`fallback`,
// "API Error" unless given, when it has none).
void checkFrontDeskReply(const Json& body);
void checkFrontDeskReply(const Json& body, const QString& fallback);

// "hospital/cashier/shifts/<id>/close/".
QString shiftClosePath(qint64 shiftId);
// "check-in-patient-ajax/<id>/".
QString checkInPath(qint64 appointmentId);
// "appointments/<id>/vitals/" and "appointments/<id>/follow-up/".
QString vitalsPath(qint64 appointmentId);
QString followUpPath(qint64 appointmentId);
// "reception/appointments/<id>/toggle-vip/" and
// "reception/appointments/<id>/fast-checkin-collect/".
QString toggleVipPath(qint64 appointmentId);
QString fastCheckinCollectPath(qint64 appointmentId);
// "patients/<id>/quick-update/"; the identifier is one path segment.
QString quickUpdatePath(const QString& patientId);
// "reception/insurance/verify/<patient id>/"; the identifier is one path
// segment.
QString insuranceVerifyPath(const QString& patientId);
// "queue/tasks/<id>/resolve/".
QString taskResolvePath(qint64 taskId);

// Where a live queue came from.
enum class LiveQueueSource { server, hub, cache };

struct LiveQueue {
  std::vector<QueueEntry> current;  // with a doctor
  std::vector<QueueEntry> waiting;  // waiting or scheduled
  // The day's total as the source gave it (0 when it gave none); the cache
  // gives its row count. Not checked here: the desk refuses a total that is
  // not a JSON integer.
  Json total = 0;
  LiveQueueSource source = LiveQueueSource::cache;
};

// What the server said of the till's open shift.
struct ShiftLookup {
  // False when the server could not be asked (no answer, a time-out, a 5xx
  // or 429 reply): nothing is known, the desk keeps what it showed.
  bool answered = false;
  // The open shift; none when the server answered without one (a success
  // whose "data" is no map, or a refusal).
  std::optional<Json> shift;
};

class ReceptionRepository {
 public:
  struct Dependencies {
    // The server client, the outbox of offline writes and the connectivity
    // check.
    WriteChannel channel;
    // "emr_offline_cache"; coreBox of the application's storage when empty.
    std::function<JsonBox()> cache = {};
    // Discovery and the hub's HTTP port; its clock dates the hub token and
    // times the hub fetch.
    HubClientOptions hub = {};
    Timeouts hubTimeouts{std::chrono::seconds(2), std::chrono::milliseconds(0),
                         std::chrono::seconds(2), std::chrono::seconds(2)};
  };

  explicit ReceptionRepository(Dependencies deps);
  ~ReceptionRepository();
  ReceptionRepository(const ReceptionRepository&) = delete;
  ReceptionRepository& operator=(const ReceptionRepository&) = delete;

  // POST "hospital/cashier/shifts/" {"starting_cash"}: posted with the new
  // shift map, else refused.
  QCoro::Task<WriteOutcome> openShift(double startingCash);
  // POST shiftClosePath {"counted_cash", "notes"}: posted with the reply's
  // "data" map, else refused.
  QCoro::Task<WriteOutcome> closeShift(qint64 shiftId, QString notes, double countedCash);
  // Online only, never queued: POST taskResolvePath with `payload`
  // ({"amount_collected", "reception_note"}), the reply checked by
  // checkFrontDeskReply: posted with the reply's "data" (null when it has
  // none), else refused.
  QCoro::Task<WriteOutcome> resolveTask(qint64 taskId, Json payload);
  // GET "hospital/cashier/shifts/" (whatever the connectivity check says).
  // Never throws.
  QCoro::Task<ShiftLookup> loadActiveShift();
  // Online only: GET "queue/tasks/", the map rows of its "data" (none: no
  // rows). Offline or on any failure, no rows. Never throws.
  QCoro::Task<std::vector<Json>> loadPendingTasks();
  // The road above. Throws only when the cache box cannot be opened.
  QCoro::Task<LiveQueue> loadLiveQueue(std::optional<qint64> doctorId);
  // Online: POST checkInPath {"appointment_id", "is_paid": false}, posted
  // with the reply's "data" map (it carries "queue_number"). Offline: queued,
  // with {"queue_number": 0, "offline": true}.
  QCoro::Task<WriteOutcome> checkInPatient(qint64 appointmentId);
  // Online: POST appointmentStatusPath {"status"}. Offline: queued.
  QCoro::Task<WriteOutcome> updateAppointmentStatus(qint64 appointmentId, QString status);
  // Online: GET "catalog/doctors/"; a checked reply's map rows (a missing
  // "data" counts as none) replace "doctors_list" in "emr_offline_cache" and
  // are the answer. Offline, or when the reply is refused, unanswered or
  // malformed ("data" that is no list), the stored list as it was (none
  // when never stored). Never throws.
  QCoro::Task<std::vector<Json>> loadDoctors();

  // Online only, never queued: POST vitalsPath with `body`; answers the
  // checked reply (`fallback` is the refusal's text when it has no
  // "message"). Offline (the channel's check) nothing is sent and it throws
  // SocketError, which the error mapper tells as the lost connection; any
  // other failure throws as it came.
  QCoro::Task<Json> saveVitals(qint64 appointmentId, Json body,
                               QString fallback = QStringLiteral("Failed to save vitals"));
  // The same for a follow-up action: POST followUpPath.
  QCoro::Task<Json> postFollowUp(qint64 appointmentId, Json body,
                                 QString fallback = QStringLiteral("Action failed."));
  // Online only, never queued: POST toggleVipPath or fastCheckinCollectPath
  // without a body, answering the checked reply (`fallback` when a refusal
  // has no "message"). Offline nothing is sent and it throws SocketError.
  QCoro::Task<Json> toggleVip(qint64 appointmentId, QString fallback);
  QCoro::Task<Json> fastCheckinCollect(qint64 appointmentId, QString fallback);
  // Online only, never queued: POST quickUpdatePath with `body`, answering
  // the checked reply. Offline nothing is sent and it throws SocketError.
  QCoro::Task<Json> postQuickPatientUpdate(QString patientId, Json body,
                                           QString fallback = QStringLiteral("Failed to update."));
  // Online only, never cached: GET insuranceVerifyPath; answers the checked
  // reply's "data" as sent (null when it has none). Offline nothing is sent
  // and it throws SocketError; a refusal throws ApiReplyError.
  QCoro::Task<Json> fetchInsuranceEligibility(QString patientId);

  // True when the cached "appointments" of "emr_offline_cache" hold the
  // appointment ("id", or "appointment_id" as a number) as a booking made on
  // this device that the server has not taken yet ("_is_offline": true): its
  // number exists on this machine only, so nothing may be posted under it.
  // False when the cache cannot be read.
  bool isCachedLocalBooking(qint64 appointmentId) const;

 private:
  JsonBox cache() const;
  bool offline() const;
  // POSTs `body` to `path` and answers its checked "data" map; throws on
  // any failure, a "data" that is no map included.
  QCoro::Task<Json> postForMap(QString path, Json body);
  // The online-only post of saveVitals and postFollowUp.
  QCoro::Task<Json> postOnline(QString path, Json body, QString fallback);
  // The online or queued write of a check-in or a status change.
  QCoro::Task<WriteOutcome> deskWrite(QString path, Json body, Json offlineAnswer);
  QCoro::Task<std::optional<LiveQueue>> hubQueue();
  QCoro::Task<std::optional<LiveQueue>> serverQueue(std::optional<qint64> doctorId);

  Dependencies deps_;
  std::unique_ptr<HttpTransport> hubTransport_;
};

}  // namespace hc
