#pragma once
// The patient portal's one notifier for the whole run
// (patientPortalProvider()): the dashboard, the booking wizard and the
// external-report sheet read its state and call its operations. It loads
// nothing by itself; each screen starts what it needs.
//
//   PatientPortalNotifier& portal = patientPortalProvider().get();
//   connect(&portal, &PatientPortalNotifier::stateChanged, this, &Screen::render);
//   fireAndForget(portal.loadMyHealthRecord());
//
// Reads go to the server and their replies are kept in the encrypted cache
// box "patient_portal_offline_cache"; offline, or when a read fails, the kept
// copy answers. The record is also asked for offline when nothing is kept.
// Failed reads are reported (reportError) and never reach the caller.
//
// The upload goes through sendOrQueue (a multipart form, "report_file" the
// chosen file under its own file name, priority 90):
//   posted   message "Report uploaded and linked to your EMR successfully!",
//            the record is loaded again before the call ends (that load
//            keeps the message), true;
//   queued   offline: "Report saved offline. Will sync when connected.";
//            no answer (time-out, 5xx, 429): "Report saved offline and
//            queued."; true;
//   refused  (a 4xx, or a reply whose "status" is not "success"): nothing is
//            kept, the message stays cleared, uploadError is the server's
//            message through the shared mapper, false. An outbox that keeps
//            nothing gives false with its own message.
//
// Free times: the reply of a request that a newer one has replaced is
// dropped, so the times shown always belong to the doctor and day chosen
// last. Main thread only.

#include "core/bilingual.h"
#include "core/offline/write_outcome.h"
#include "features/patient/state/patient_portal_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace hc {

template <typename N>
class LifelongNotifierHolder;

namespace patient_portal_texts {
extern const Bilingual uploaded;
extern const Bilingual savedOffline;
extern const Bilingual savedAndQueued;
}  // namespace patient_portal_texts

class PatientPortalNotifier : public QObject {
  Q_OBJECT
 public:
  // The channel's client carries the reads too; its `offline` check (the
  // connectivity watcher's when empty) decides when the kept copies answer.
  explicit PatientPortalNotifier(WriteChannel channel, QObject* parent = nullptr);

  const PatientPortalState& state() const { return state_; }

  QCoro::Task<> loadMyHealthRecord();
  // kind "lab" sends the notes as "result_value", "radiology" as
  // "radiologist_notes", any other kind neither; texts are sent trimmed.
  QCoro::Task<bool> uploadExternalReport(QString notes, QString kind, std::optional<QString> file,
                                         QString customName);
  QCoro::Task<> fetchDoctors();
  // `date` is "yyyy-MM-dd". Offline or on a failed read: the twelve
  // standard times; an empty list from the server stays empty.
  QCoro::Task<> fetchSlots(qint64 doctorId, QString date);

 Q_SIGNALS:
  // Fires after every change, with the new state.
  void stateChanged(const hc::PatientPortalState& state);

 private:
  QCoro::Task<> loadRecord(bool clearMessage);
  void update(PatientPortalState::Changes changes);
  bool offline() const;

  WriteChannel channel_;
  PatientPortalState state_;
  quint64 slotRequests_ = 0;
};

// The application's notifier: created on first use over
// applicationWriteChannel(), kept until the application ends.
LifelongNotifierHolder<PatientPortalNotifier>& patientPortalProvider();

namespace testing {
// Makes the next patientPortalProvider().get() build its notifier with
// `factory` (an empty one restores the application's); the one in use goes.
void installPatientPortalFactory(std::function<std::unique_ptr<PatientPortalNotifier>()> factory);
}  // namespace testing

}  // namespace hc
