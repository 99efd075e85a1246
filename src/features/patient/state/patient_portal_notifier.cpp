/*
 * Runs the patient portal's reads and its report upload as coroutines and publishes each result
 * through one state object. An operation first raises its busy flag, if it has one, then awaits
 * the server or the cache box, and ends in update(), which swaps the state and emits stateChanged.
 * Exceptions are caught inside the operation and carried past the handler, where a fallback or an
 * error text is chosen. Since the notifier may be destroyed during an await, a QPointer is tested
 * before its members are used again.
 */
#include "features/patient/state/patient_portal_notifier.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/error_reporter.h"
#include "core/errors.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/notifier_holders.h"
#include "core/offline/connectivity_watcher.h"
#include "core/storage/encrypted_storage.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace hc {

using namespace Qt::StringLiterals;

namespace patient_portal_texts {
const Bilingual uploaded{u"تم رفع التقرير وربطه بملفك الطبي بنجاح!"_s,
                         u"Report uploaded and linked to your EMR successfully!"_s};
const Bilingual savedOffline{u"حُفظ التقرير على هذا الجهاز، وسيُرسل عند عودة الاتصال."_s,
                             u"Report saved offline. Will sync when connected."_s};
const Bilingual savedAndQueued{u"حُفظ التقرير على هذا الجهاز وهو في قائمة الإرسال."_s,
                               u"Report saved offline and queued."_s};
}  // namespace patient_portal_texts

namespace {

constexpr int kPortalUploadPriority = 90;

// Called afresh at the start of each load; the notifier holds no box between loads.
JsonBox portalBox() {
  return openCacheBox(patient_portal_cache::box);
}

// The record kept in `box`, or none (also for a kept value that does not
// read, which is logged).
std::optional<MyHealthRecord> portalKeptRecord(const JsonBox& box) {
  try {
    const std::optional<Json> kept = box.find(patient_portal_cache::healthRecord.toString());
    if (kept) return MyHealthRecord::fromJson(*kept);
  } catch (...) {
    logWarning(u"The kept health record does not read"_s, std::current_exception());
  }
  return std::nullopt;
}

// Takes an optional because opening the box may itself have failed. No box, nothing kept and an
// unreadable value all give an empty list.
std::vector<BookingDoctor> portalKeptDoctors(const std::optional<JsonBox>& box) {
  if (!box) return {};
  try {
    return bookingDoctorsFromJson(
        box->get(patient_portal_cache::bookingDoctors.toString(), Json::array()));
  } catch (...) {
    logWarning(u"The kept booking doctors do not read"_s, std::current_exception());
  }
  return {};
}

}  // namespace

PatientPortalNotifier::PatientPortalNotifier(WriteChannel channel, QObject* parent)
    : QObject(parent), channel_(std::move(channel)) {}

// An empty std::function tests false, so the channel's own check is called only when one was
// supplied.
bool PatientPortalNotifier::offline() const {
  return channel_.offline ? channel_.offline() : isOffline();
}

// The state is replaced before the signal goes out, so a slot that reads state() instead of the
// argument sees the same new values.
void PatientPortalNotifier::update(PatientPortalState::Changes changes) {
  state_ = state_.copyWith(std::move(changes));
  Q_EMIT stateChanged(state_);
}

QCoro::Task<> PatientPortalNotifier::loadMyHealthRecord() {
  return loadRecord(true);
}

// The flag lets the upload reload the record without wiping the message it has just set;
// loadMyHealthRecord passes true and starts with a clear message.
QCoro::Task<> PatientPortalNotifier::loadRecord(bool clearMessage) {
  QPointer<PatientPortalNotifier> self(this);
  update({.isLoading = true, .clearMessage = clearMessage});
  std::optional<JsonBox> box;
  std::optional<MyHealthRecord> record;
  std::exception_ptr failure;
  try {
    // Opened before the request, so the reply lands in the box of the
    // facility it was asked for.
    box = portalBox();
    if (offline()) record = portalKeptRecord(*box);
    if (!record) {
      const ApiReply reply = co_await channel_.client->get(u"patient/my-health-record/"_s);
      // A reply without data becomes a null Json here and is then turned down by the type check
      // below.
      const ApiResponse<Json> envelope =
          parseApiEnvelope(reply.body, [](const Json* data) { return data ? *data : Json(); });
      if (!envelope.data.is_object()) throw FormatError("The health record is not a map.");
      // Parsed before it is put in the box, so a reply that fromJson rejects does not replace the
      // kept copy.
      record = MyHealthRecord::fromJson(envelope.data);
      box->put(patient_portal_cache::healthRecord.toString(), envelope.data);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    fireAndForget(reportError(u"loadMyHealthRecord offline fallback triggered"_s, failure));
    // The box is empty here if opening it was what failed; then there is no record to fall back
    // on.
    record = box ? portalKeptRecord(*box) : std::nullopt;
  }
  // Tested only after the cache write, which needs just the local box, so a reply can still be
  // kept when the notifier is gone.
  if (!self) co_return;
  // With no record found the optional is empty, and copyWith then leaves the record already in the
  // state in place.
  update({.isLoading = false, .healthRecord = std::move(record)});
}

QCoro::Task<bool> PatientPortalNotifier::uploadExternalReport(QString notes, QString kind,
                                                              std::optional<QString> file,
                                                              QString customName) {
  QPointer<PatientPortalNotifier> self(this);
  update({.isUploading = true, .clearMessage = true, .clearUploadError = true});
  Json fields{{"inv_type", toStd(kind)}, {"custom_name", toStd(customName.trimmed())}};
  if (kind == u"lab") fields["result_value"] = toStd(notes.trimmed());
  if (kind == u"radiology") fields["radiologist_notes"] = toStd(notes.trimmed());
  FormFiles files;
  // Without a file the form still goes out as multipart, with its text fields alone.
  if (file && !file->isEmpty()) files.emplace_back(u"report_file"_s, *file);
  WriteRequest request{.endpoint = u"patients/upload-external/"_s,
                       .payload = std::move(fields),
                       .priority = kPortalUploadPriority,
                       .files = std::move(files),
                       .multipart = true};
  std::optional<WriteOutcome> outcome;
  std::exception_ptr failure;
  try {
    outcome = co_await sendOrQueue(channel_, std::move(request));
  } catch (...) {
    failure = std::current_exception();
  }
  // Once the notifier is gone no state can be set, but the caller still gets the right answer: a
  // thrown failure left the outcome empty, which gives false.
  if (!self) co_return outcome && !outcome->isRefused();
  const bool arabic = isArabicUi();
  if (failure) {
    // The outbox kept nothing: never told as saved.
    logWarning(u"uploadExternalReport: the report was not kept"_s, failure);
    update({.isUploading = false, .uploadError = netErrorMessage(failure, arabic)});
    co_return false;
  }
  // Posted and queued return from their own cases; refused leaves the switch and is handled below
  // it.
  switch (outcome->status) {
    case WriteStatus::posted:
      update({.isUploading = false, .message = patient_portal_texts::uploaded.pick(arabic)});
      // The upload flag is already down and the message set, so screens can show the success while
      // the record reloads. No member is touched after this await.
      co_await loadRecord(false);
      co_return true;
    case WriteStatus::queued: {
      // A failure stored in a queued outcome means sending was tried and got no answer; none means
      // the device was offline.
      const Bilingual& told = outcome->failure ? patient_portal_texts::savedAndQueued
                                               : patient_portal_texts::savedOffline;
      update({.isUploading = false, .message = told.pick(arabic)});
      co_return true;
    }
    case WriteStatus::refused: break;
  }
  update({.isUploading = false, .uploadError = outcome->message(arabic)});
  co_return false;
}

QCoro::Task<> PatientPortalNotifier::fetchDoctors() {
  QPointer<PatientPortalNotifier> self(this);
  update({.isLoadingDoctors = true});
  std::optional<JsonBox> box;
  std::optional<std::vector<BookingDoctor>> doctors;
  std::exception_ptr failure;
  try {
    box = portalBox();
    if (offline()) {
      doctors = portalKeptDoctors(box);
    } else {
      const ApiReply reply = co_await channel_.client->get(u"catalog/network-doctors/"_s);
      const ApiResponse<Json> envelope =
          parseApiEnvelope(reply.body, [](const Json* data) { return data ? *data : Json(); });
      // Needed because bookingDoctorsFromJson takes a non-list for an empty one; without this
      // check such a reply would overwrite the kept doctors.
      if (!envelope.data.is_array()) throw FormatError("The doctors reply is not a list.");
      doctors = bookingDoctorsFromJson(envelope.data);
      box->put(patient_portal_cache::bookingDoctors.toString(), envelope.data);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    fireAndForget(reportError(u"fetchDoctors offline fallback"_s, failure));
    // This always yields a list, so with nothing kept the state's doctors become empty, whereas a
    // failed record load leaves the old record.
    doctors = portalKeptDoctors(box);
  }
  if (!self) co_return;
  update({.isLoadingDoctors = false, .doctors = std::move(doctors)});
}

QCoro::Task<> PatientPortalNotifier::fetchSlots(qint64 doctorId, QString date) {
  QPointer<PatientPortalNotifier> self(this);
  // Numbered before the await so that late replies can be told apart. If request 1 is pending when
  // request 2 starts, the counter is 2, and the reply to 1 is dropped because 1 != 2.
  const quint64 request = ++slotRequests_;
  QStringList times;
  bool read = false;
  if (!offline()) {
    try {
      const ApiReply reply = co_await channel_.client->get(bookingSlotsPath(doctorId, date));
      const ApiResponse<Json> envelope =
          parseApiEnvelope(reply.body, [](const Json* data) { return data ? *data : Json(); });
      if (!envelope.data.is_array()) throw FormatError("The free times are not a list.");
      for (const Json& slot : envelope.data) times << textFormQ(slot);
      // Set only after the last slot was read, so a slot that throws midway discards the partial
      // list in favour of the standard times.
      read = true;
    } catch (...) {
      logInfo(u"fetchSlots: the standard times stand in: "_s +
              errorTextQ(std::current_exception()));
    }
  }
  // The pointer is tested first, because the counter is a member and must not be read once the
  // notifier is gone.
  if (!self || request != slotRequests_) co_return;
  update({.availableSlots = read ? times : standardBookingTimes()});
}

namespace {

std::function<std::unique_ptr<PatientPortalNotifier>()>& portalFactory() {
  static std::function<std::unique_ptr<PatientPortalNotifier>()> factory;
  return factory;
}

std::unique_ptr<LifelongNotifierHolder<PatientPortalNotifier>>& portalHolder() {
  static std::unique_ptr<LifelongNotifierHolder<PatientPortalNotifier>> holder;
  return holder;
}

}  // namespace

LifelongNotifierHolder<PatientPortalNotifier>& patientPortalProvider() {
  std::unique_ptr<LifelongNotifierHolder<PatientPortalNotifier>>& holder = portalHolder();
  if (!holder) {
    holder = std::make_unique<LifelongNotifierHolder<PatientPortalNotifier>>([] {
      // The factory is consulted when the holder builds its notifier, not when the holder is made.
      if (portalFactory()) return portalFactory()();
      return std::make_unique<PatientPortalNotifier>(applicationWriteChannel());
    });
  }
  return *holder;
}

namespace testing {
void installPatientPortalFactory(std::function<std::unique_ptr<PatientPortalNotifier>()> factory) {
  portalFactory() = std::move(factory);
  // Destroys the holder, so a reference taken earlier from patientPortalProvider() is no longer
  // valid and must be fetched again.
  portalHolder().reset();
}
}  // namespace testing

}  // namespace hc
