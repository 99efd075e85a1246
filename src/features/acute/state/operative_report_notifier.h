#pragma once
// OperativeReportNotifier: the operative report of one surgical case, read
// and published through SurgeryRepository (online only, nothing queued).
//
//   OperativeReportNotifier& report = operativeReports().watch(caseId, this);
//   connect(&report, &OperativeReportNotifier::stateChanged, this, &Screen::render);
//
// operativeReports() creates one notifier per case while a screen shows it
// and starts loadReport; it goes when the screen closes, so every opening
// reads the report again and implants added but not published are lost.
//
//   loadReport       isLoading, messages dropped. A "success" reply: report
//                    = its "data" map, implants = the maps of its
//                    "implants_used". Any answer of the server (another
//                    status, a 4xx) marks the read answered and keeps the
//                    rest; a read with no answer (offline, time-out, 5xx, a
//                    reply that is not an envelope) sets loadError and
//                    leaves hasAnswered as it was. Never throws.
//   addImplant       appends a map; removeImplantAt removes one (an index
//                    out of range changes nothing). Nothing is sent.
//   submitReport     the payload plus "implants" (the current list) is
//                    posted; "success": report = the reply's "data" (a map
//                    or none), successMessage "Operative Report finalized
//                    successfully.", answers true. Anything else is
//                    reported ("Submit Operative Report failed"), sets
//                    errorMessage (the shared mapper's text; the reply's
//                    "message" or "Failed to submit report" for a refusal)
//                    and answers false. A second call while one runs
//                    answers false and sends nothing.
//
// Error texts are the shared error mapper's, in Arabic. Main thread only;
// coroutines stop touching the notifier once it is gone.

#include "core/notifier_holders.h"
#include "features/acute/state/operative_report_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class SurgeryRepository;

namespace operative_report_messages {
inline const QString finalized = QStringLiteral("Operative Report finalized successfully.");
inline const QString submitFailed = QStringLiteral("Failed to submit report");
}  // namespace operative_report_messages

class OperativeReportNotifier : public QObject {
  Q_OBJECT
 public:
  OperativeReportNotifier(std::shared_ptr<SurgeryRepository> repository, qint64 caseId,
                          QObject* parent = nullptr);
  ~OperativeReportNotifier() override;

  qint64 caseId() const { return caseId_; }
  const OperativeReportState& state() const { return state_; }

  QCoro::Task<> loadReport();
  void addImplant(const Json& implant);
  void removeImplantAt(int index);
  QCoro::Task<bool> submitReport(Json payload);

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::OperativeReportState& state);

 private:
  void setState(OperativeReportState next);

  std::shared_ptr<SurgeryRepository> repository_;
  qint64 caseId_;
  OperativeReportState state_;
};

// One notifier per surgical case while a screen watches it; each starts
// loadReport when created. Repository from the service locator.
KeyedNotifierHolder<qint64, OperativeReportNotifier>& operativeReports();

}  // namespace hc
