/*
 * Carries the front desk's reads and writes between the screens, the server, a hub on the local
 * network, the offline outbox and the cache box. Server replies pass checkFrontDeskReply before
 * their "data" is used, and a malformed reply is turned into an exception, so one catch block
 * handles refusals, lost connections and bad shapes alike. What happens next depends on the
 * method: WriteOutcome methods wrap the exception as refused, list and queue reads log it and fall
 * back, and the postOnline group lets it reach the caller. Coroutines take their arguments by
 * value because a suspended frame must own what it uses later.
 */
#include "features/reception/data/reception_repository.h"

#include "core/app_logger.h"
#include "core/background_work.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/hub/local_hub_token.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/http_transport.h"
#include "core/network/path_segment.h"
#include "core/offline/connectivity_watcher.h"
#include "core/storage/encrypted_storage.h"
#include "features/practice/data/doctor_emr_repository.h"
#include "features/reception/data/front_desk_rows.h"

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The trailing slash matters: shiftClosePath appends straight to this text, so id 7 gives
// "hospital/cashier/shifts/7/close/".
const QString kShiftsPath = u"hospital/cashier/shifts/"_s;
const QString kTasksPath = u"queue/tasks/"_s;
const QString kLiveQueuePath = u"queue/live/"_s;
const QString kDoctorsPath = u"catalog/doctors/"_s;
// This class only reads this key. "doctors_list" below is both read and written, by loadDoctors.
const QString kAppointmentsKey = u"appointments"_s;
const QString kDoctorsKey = u"doctors_list"_s;

// Holding the exception_ptr keeps the exception alive after its catch block has ended, so the
// outcome can still be turned into a message later.
WriteOutcome refusedBy(std::exception_ptr failure) {
  WriteOutcome outcome;
  outcome.status = WriteStatus::refused;
  outcome.failure = std::move(failure);
  return outcome;
}

WriteOutcome postedWith(Json reply) {
  WriteOutcome outcome;
  outcome.status = WriteStatus::posted;
  outcome.reply = std::move(reply);
  return outcome;
}

// A queue from the "data" of a hub or server reply; throws for a "data"
// that is no map or holds lists that are no lists.
LiveQueue queueOfData(const Json& data, LiveQueueSource source) {
  // A reply without "data" arrives here as null and throws as well, which is what sends
  // serverQueue to the cache instead of showing an empty queue.
  if (!data.is_object()) throw FormatError("The live queue reply holds no queue map.");
  LiveQueue queue;
  queue.current = queueRowsFromJson(member(data, "current"));
  queue.waiting = queueRowsFromJson(member(data, "waiting"));
  const Json& total = member(data, "total");
  queue.total = total.is_null() ? Json(0) : total;
  queue.source = source;
  return queue;
}

// queueOfData; a long queue is read on the thread pool, so the screen goes
// on painting. `data` must stay as it is until the answer comes.
std::size_t queueLength(const Json& data) {
  std::size_t rows = 0;
  // The two lists are counted together: 3 current and 40 waiting rows make 43. Something that is
  // no list counts as 0 here and is left for queueOfData to reject.
  for (const char* key : {"current", "waiting"}) {
    const Json& list = member(data, key);
    if (list.is_array()) rows += list.size();
  }
  return rows;
}

// The frame stores only the reference, not the JSON. hubQueue and serverQueue therefore await this
// task while the reply sits in their own frame; keeping the task beyond that would leave it
// reading freed memory.
QCoro::Task<LiveQueue> readQueue(const Json& data, LiveQueueSource source) {
  const bool heavy = queueLength(data) >= kManyRows;
  LiveQueue queue =
      co_await offMainThreadIf(heavy, [&data, source] { return queueOfData(data, source); });
  co_return queue;
}

// The queue of the cached appointments.
LiveQueue cachedQueue(const Json& appointments) {
  LiveQueue queue;
  if (appointments.is_array()) {
    for (const Json& row : appointments) {
      // One entry that is no map is skipped, so it does not cost the desk the rest of the cached
      // queue.
      if (!row.is_object()) continue;
      QueueEntry entry = queueEntryFromJson(row);
      if (entry.status == appointment_status::withDoctor) {
        queue.current.push_back(std::move(entry));
      } else if (entry.status == appointment_status::waiting ||
                 entry.status == appointment_status::scheduled) {
        queue.waiting.push_back(std::move(entry));
      }
    }
  }
  // Counted after the sorting, so 2 current and 5 waiting rows give 7 however many rows the cache
  // holds. The cast makes it a signed JSON integer.
  queue.total = static_cast<qint64>(queue.current.size() + queue.waiting.size());
  queue.source = LiveQueueSource::cache;
  return queue;
}

// The map rows of a checked reply's "data" list (none when it has no
// "data"); throws for a "data" that is no list.
std::vector<Json> mapRowsOfData(const Json& body) {
  const Json& data = member(body, "data");
  std::vector<Json> rows;
  if (data.is_null()) return rows;
  if (!data.is_array()) throw FormatError("The reply's \"data\" is not a list.");
  for (const Json& row : data) {
    // Entries that are no maps are dropped silently: [{"id": 1}, 5, {"id": 2}] gives two rows.
    if (row.is_object()) rows.push_back(row);
  }
  return rows;
}

}  // namespace

void checkFrontDeskReply(const Json& body) {
  checkApiReply(body);
}

void checkFrontDeskReply(const Json& body, const QString& fallback) {
  checkApiReply(body, fallback);
}

QString vitalsPath(qint64 appointmentId) {
  return u"appointments/"_s + pathSegment(QString::number(appointmentId)) + u"/vitals/"_s;
}

QString followUpPath(qint64 appointmentId) {
  return u"appointments/"_s + pathSegment(QString::number(appointmentId)) + u"/follow-up/"_s;
}

QString toggleVipPath(qint64 appointmentId) {
  return u"reception/appointments/"_s + pathSegment(QString::number(appointmentId)) +
         u"/toggle-vip/"_s;
}

QString fastCheckinCollectPath(qint64 appointmentId) {
  return u"reception/appointments/"_s + pathSegment(QString::number(appointmentId)) +
         u"/fast-checkin-collect/"_s;
}

QString quickUpdatePath(const QString& patientId) {
  return u"patients/"_s + pathSegment(patientId) + u"/quick-update/"_s;
}

// The list path is spelled out here instead of taken from kTasksPath, so a change to
// "queue/tasks/" has to be made in both places.
QString taskResolvePath(qint64 taskId) {
  return u"queue/tasks/"_s + pathSegment(QString::number(taskId)) + u"/resolve/"_s;
}

QString insuranceVerifyPath(const QString& patientId) {
  return u"reception/insurance/verify/"_s + pathSegment(patientId) + u'/';
}

QString shiftClosePath(qint64 shiftId) {
  return kShiftsPath + pathSegment(QString::number(shiftId)) + u"/close/"_s;
}

QString checkInPath(qint64 appointmentId) {
  return u"check-in-patient-ajax/"_s + pathSegment(QString::number(appointmentId)) + u'/';
}

// hubTransport_ is built from deps_, which works because the class declares deps_ first and
// members are initialised in declaration order. Swapping the two declarations would read deps_
// before it exists.
ReceptionRepository::ReceptionRepository(Dependencies deps)
    : deps_(std::move(deps)),
      hubTransport_(std::make_unique<HttpTransport>(deps_.hub.clock ? *deps_.hub.clock : appClock(),
                                                    CertificateCheck{})) {}

// Defaulted here and not in the header, where HttpTransport is only forward declared: unique_ptr
// needs the complete type to delete it.
ReceptionRepository::~ReceptionRepository() = default;

// The box is looked up on each call and not kept, so a caller that must stay with one box across a
// suspension takes it beforehand, as loadDoctors does.
JsonBox ReceptionRepository::cache() const {
  return deps_.cache ? deps_.cache() : coreBox(core_boxes::emrOfflineCache);
}

bool ReceptionRepository::offline() const {
  return deps_.channel.offline ? deps_.channel.offline() : isOffline();
}

QCoro::Task<Json> ReceptionRepository::postForMap(QString path, Json body) {
  // The local shared_ptr keeps the client alive while the request is suspended.
  const std::shared_ptr<ApiClient> client = deps_.channel.client;
  const ApiReply reply = co_await client->post(std::move(path), std::move(body));
  checkFrontDeskReply(reply.body);
  const Json& data = member(reply.body, "data");
  // Stricter than resolveTask: a successful reply without "data" throws here, so openShift,
  // closeShift and online desk writes report it as refused although the server said "success".
  if (!data.is_object()) throw FormatError("The reply's \"data\" is not a map.");
  co_return data;
}

// offline() is not asked here: the request is tried regardless, and a lost connection comes back
// as an exception from postForMap and so as a refused outcome. closeShift works the same way.
QCoro::Task<WriteOutcome> ReceptionRepository::openShift(double startingCash) {
  std::exception_ptr failure;
  try {
    Json body{{"starting_cash", startingCash}};
    Json shift = co_await postForMap(kShiftsPath, std::move(body));
    co_return postedWith(std::move(shift));
  } catch (...) {
    failure = std::current_exception();
  }
  co_return refusedBy(failure);
}

QCoro::Task<WriteOutcome> ReceptionRepository::closeShift(qint64 shiftId, QString notes,
                                                          double countedCash) {
  std::exception_ptr failure;
  try {
    Json body{{"counted_cash", countedCash}, {"notes", toStd(notes)}};
    Json closed = co_await postForMap(shiftClosePath(shiftId), std::move(body));
    co_return postedWith(std::move(closed));
  } catch (...) {
    failure = std::current_exception();
  }
  co_return refusedBy(failure);
}

QCoro::Task<WriteOutcome> ReceptionRepository::resolveTask(qint64 taskId, Json payload) {
  const std::shared_ptr<ApiClient> client = deps_.channel.client;
  std::exception_ptr failure;
  try {
    const ApiReply reply = co_await client->post(taskResolvePath(taskId), std::move(payload));
    checkFrontDeskReply(reply.body);
    // Does not go through postForMap, because a resolved task may be answered without "data"; the
    // outcome is then posted with a null reply.
    co_return postedWith(member(reply.body, "data"));
  } catch (...) {
    failure = std::current_exception();
  }
  co_return refusedBy(failure);
}

QCoro::Task<ShiftLookup> ReceptionRepository::loadActiveShift() {
  const std::shared_ptr<ApiClient> client = deps_.channel.client;
  std::exception_ptr failure;
  try {
    const ApiReply reply = co_await client->get(kShiftsPath);
    checkFrontDeskReply(reply.body);
    const Json& data = member(reply.body, "data");
    if (data.is_object()) co_return ShiftLookup{true, data};
    // Unlike postForMap, "data" that is no map is no error here: null, or even a list, reads as an
    // answer that no shift is open.
    co_return ShiftLookup{true, std::nullopt};
  } catch (...) {
    failure = std::current_exception();
  }
  // A refusal says there is no shift to show; silence says nothing.
  if (isServerRefusal(failure)) co_return ShiftLookup{true, std::nullopt};
  co_return ShiftLookup{};
}

QCoro::Task<std::vector<Json>> ReceptionRepository::loadPendingTasks() {
  // The caller cannot tell offline, a failure and a desk without tasks apart, since each gives an
  // empty list; only a failure leaves a log line.
  if (offline()) co_return std::vector<Json>{};
  const std::shared_ptr<ApiClient> client = deps_.channel.client;
  try {
    const ApiReply reply = co_await client->get(kTasksPath);
    checkFrontDeskReply(reply.body);
    co_return mapRowsOfData(reply.body);
  } catch (...) {
    logInfo(u"[ReceptionRepository] Pending tasks not loaded: "_s +
            errorTextQ(std::current_exception()));
  }
  co_return std::vector<Json>{};
}

QCoro::Task<std::optional<LiveQueue>> ReceptionRepository::hubQueue() {
  const std::optional<QString> hub = co_await discoverLanHub(deps_.hub);
  if (!hub) co_return std::nullopt;
  // The same choice of clock as in the constructor, so the token's day and the transport's timing
  // follow one clock, including a clock set through the dependencies.
  Clock& clock = deps_.hub.clock ? *deps_.hub.clock : appClock();
  try {
    const std::optional<Json> data = co_await fetchHubQueueData(
        *hubTransport_, *hub, deps_.hub.httpPort, localHubToken(clock), deps_.hubTimeouts);
    // Awaited inside the try, so a hub reply of the wrong shape is logged below and ends in the
    // cache like a hub that gave nothing.
    if (data) co_return co_await readQueue(*data, LiveQueueSource::hub);
  } catch (...) {
    logWarning(u"Local queue fetch error: "_s + errorTextQ(std::current_exception()));
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<LiveQueue>> ReceptionRepository::serverQueue(
    std::optional<qint64> doctorId) {
  const std::shared_ptr<ApiClient> client = deps_.channel.client;
  try {
    QueryParams query;
    if (doctorId) query.emplace_back(u"doctor_id"_s, QString::number(*doctorId));
    const ApiReply reply = co_await client->get(kLiveQueuePath, std::move(query));
    checkFrontDeskReply(reply.body);
    // member() refers into `reply`, which stays in this frame until readQueue has finished, even
    // when the parsing runs on the thread pool.
    co_return co_await readQueue(member(reply.body, "data"), LiveQueueSource::server);
  } catch (...) {
    logInfo(u"[ReceptionRepository] Live queue from the cache: "_s +
            errorTextQ(std::current_exception()));
  }
  co_return std::nullopt;
}

// The connectivity check is read once and picks a single road. A server failure while online goes
// straight to the cache; the hub is not tried.
QCoro::Task<LiveQueue> ReceptionRepository::loadLiveQueue(std::optional<qint64> doctorId) {
  std::optional<LiveQueue> queue;
  if (offline()) {
    queue = co_await hubQueue();
  } else {
    queue = co_await serverQueue(doctorId);
  }
  if (queue) co_return std::move(*queue);
  // When nothing was ever cached, the empty default list gives an empty queue with a total of 0,
  // marked as coming from the cache.
  co_return cachedQueue(cache().get(kAppointmentsKey, Json::array()));
}

// `offlineAnswer` is used on the queued road only. It stands in for the server's "data", so
// callers read the same keys either way, and its "offline" flag tells the two apart.
QCoro::Task<WriteOutcome> ReceptionRepository::deskWrite(QString path, Json body,
                                                         Json offlineAnswer) {
  std::exception_ptr failure;
  if (offline()) {
    const std::shared_ptr<WriteOutbox> outbox = deps_.channel.outbox;
    try {
      WriteOutcome outcome;
      outcome.status = WriteStatus::queued;
      // If the outbox throws, the half-filled outcome is discarded and the caller gets a refusal,
      // never a queued status for a write that was not accepted.
      outcome.queued = co_await outbox->queue(path, u"POST"_s, body, kFrontDeskWritePriority);
      outcome.offlineId = outcome.queued.offlineId;
      outcome.reply = std::move(offlineAnswer);
      co_return outcome;
    } catch (...) {
      failure = std::current_exception();
    }
    co_return refusedBy(failure);
  }
  try {
    co_return postedWith(co_await postForMap(std::move(path), std::move(body)));
  } catch (...) {
    failure = std::current_exception();
  }
  co_return refusedBy(failure);
}

// Not a coroutine itself: it hands on deskWrite's task, whose frame owns the path and both maps,
// so nothing refers back to these locals. The offline queue number is 0 because the real one comes
// with the server's reply.
QCoro::Task<WriteOutcome> ReceptionRepository::checkInPatient(qint64 appointmentId) {
  Json body{{"appointment_id", appointmentId}, {"is_paid", false}};
  Json offlineAnswer{{"queue_number", 0}, {"offline", true}};
  return deskWrite(checkInPath(appointmentId), std::move(body), std::move(offlineAnswer));
}

QCoro::Task<WriteOutcome> ReceptionRepository::updateAppointmentStatus(qint64 appointmentId,
                                                                       QString status) {
  Json body{{"status", toStd(status)}};
  // Echoes the requested status, so the caller has the same value to show whether the change was
  // posted or queued.
  Json offlineAnswer{{"status", toStd(status)}, {"offline", true}};
  return deskWrite(appointmentStatusPath(appointmentId), std::move(body), std::move(offlineAnswer));
}

QCoro::Task<std::vector<Json>> ReceptionRepository::loadDoctors() {
  if (!offline()) {
    const std::shared_ptr<ApiClient> client = deps_.channel.client;
    try {
      // Taken before the request: the reply goes to the facility that asked.
      JsonBox asked = cache();
      const ApiReply reply = co_await client->get(kDoctorsPath);
      checkFrontDeskReply(reply.body);
      std::vector<Json> doctors = mapRowsOfData(reply.body);
      Json list = Json::array();
      for (const Json& doctor : doctors) list.push_back(doctor);
      // An empty list from the server replaces the stored one too. The store happens inside the
      // try, so if it throws, the answer comes from the cache road below.
      asked.put(kDoctorsKey, std::move(list));
      co_return doctors;
    } catch (...) {
      logInfo(u"[ReceptionRepository] Doctors from the cache: "_s +
              errorTextQ(std::current_exception()));
    }
  }
  // Reached when offline and after any failed request. Opening the box can throw as well, so it is
  // done inside the try; the result is then an empty list.
  std::vector<Json> doctors;
  try {
    const Json stored = cache().get(kDoctorsKey, Json::array());
    if (stored.is_array()) {
      for (const Json& doctor : stored) {
        if (doctor.is_object()) doctors.push_back(doctor);
      }
    }
  } catch (...) {
    logWarning(u"[ReceptionRepository] The cached doctors could not be read"_s,
               std::current_exception());
  }
  co_return doctors;
}

// As this is a coroutine, the SocketError is kept in the task and surfaces when the caller awaits
// it, not at the call. The answer is the whole reply body, where postForMap gives only its "data".
QCoro::Task<Json> ReceptionRepository::postOnline(QString path, Json body, QString fallback) {
  if (offline()) throw SocketError("No connection: the write is online only.");
  const std::shared_ptr<ApiClient> client = deps_.channel.client;
  const ApiReply reply = co_await client->post(std::move(path), std::move(body));
  checkFrontDeskReply(reply.body, fallback);
  co_return reply.body;
}

QCoro::Task<Json> ReceptionRepository::saveVitals(qint64 appointmentId, Json body,
                                                  QString fallback) {
  return postOnline(vitalsPath(appointmentId), std::move(body), std::move(fallback));
}

QCoro::Task<Json> ReceptionRepository::postFollowUp(qint64 appointmentId, Json body,
                                                    QString fallback) {
  return postOnline(followUpPath(appointmentId), std::move(body), std::move(fallback));
}

QCoro::Task<Json> ReceptionRepository::toggleVip(qint64 appointmentId, QString fallback) {
  return postOnline(toggleVipPath(appointmentId), Json(), std::move(fallback));
}

QCoro::Task<Json> ReceptionRepository::fastCheckinCollect(qint64 appointmentId, QString fallback) {
  return postOnline(fastCheckinCollectPath(appointmentId), Json(), std::move(fallback));
}

QCoro::Task<Json> ReceptionRepository::postQuickPatientUpdate(QString patientId, Json body,
                                                              QString fallback) {
  // The path is built before the first suspension: a bad identifier throws
  // to the caller without a request.
  QString path = quickUpdatePath(patientId);
  return postOnline(std::move(path), std::move(body), std::move(fallback));
}

QCoro::Task<Json> ReceptionRepository::fetchInsuranceEligibility(QString patientId) {
  if (offline()) throw SocketError("No connection: the insurance check is online only.");
  const std::shared_ptr<ApiClient> client = deps_.channel.client;
  // The path is built inside the coroutine and after the offline check, so a bad identifier shows
  // up on awaiting, unlike in postQuickPatientUpdate.
  const ApiReply reply = co_await client->get(insuranceVerifyPath(patientId));
  checkFrontDeskReply(reply.body);
  co_return member(reply.body, "data");
}

bool ReceptionRepository::isCachedLocalBooking(qint64 appointmentId) const {
  try {
    const Json rows = cache().get(kAppointmentsKey, Json::array());
    if (!rows.is_array()) return false;
    for (const Json& row : rows) {
      // Only the JSON boolean true marks a local booking; the text "true" or the number 1 does not
      // match.
      if (!row.is_object() || member(row, "_is_offline") != true) continue;
      // Either key may carry the number: a marked row {"id": 5, "appointment_id": 42} matches both
      // 5 and 42.
      for (const char* key : {"id", "appointment_id"}) {
        if (readIntegerText(member(row, key)) == appointmentId) return true;
      }
    }
  } catch (...) {
    logWarning(u"[ReceptionRepository] The cached appointments could not be read"_s,
               std::current_exception());
  }
  return false;
}

}  // namespace hc
