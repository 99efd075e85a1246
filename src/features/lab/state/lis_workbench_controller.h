#pragma once
// The requisition dossier's controller: loads one requisition's dossier and
// holds it in one of four states.
//
// The route "/lis/dossier/:id" creates one controller for its screen, starts
// the first load and closes it with the screen; results that arrive after
// close() are dropped. Every load passes through the loading state, so the
// dossier leaves the screen while it reloads, and a failed reload does not
// keep the dossier it replaced. Loads are neither queued nor cancelled:
// overlapping loads each set their outcome, and the last to end decides.
// Main thread only.

#include "features/lab/data/lis_report_repository.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <variant>

namespace hc {

// Nothing loaded yet (the state a controller starts in).
struct WorkbenchInitial {};
// A dossier load is under way.
struct WorkbenchLoading {};
// The dossier of the load that ended last.
struct WorkbenchLoaded {
  RequisitionDossier dossier;
};
// The load that ended last failed: the failure's own text.
struct WorkbenchError {
  QString message;
};

using WorkbenchState =
    std::variant<WorkbenchInitial, WorkbenchLoading, WorkbenchLoaded, WorkbenchError>;

class LisWorkbenchController : public QObject {
  Q_OBJECT
 public:
  explicit LisWorkbenchController(std::shared_ptr<LisReportRepository> repository,
                                  QObject* parent = nullptr);

  const WorkbenchState& state() const { return state_; }

  // Loading, then the requisition's dossier or the failure's text. Callers
  // need not wait for it: they follow the state. Never throws.
  QCoro::Task<> loadDossier(qint64 requisitionId);

  // Ends the controller: no state is set after it.
  void close() { closed_ = true; }
  bool isClosed() const { return closed_; }

 Q_SIGNALS:
  // Fires for every state set, also one equal to the previous.
  void stateChanged();

 private:
  void setState(WorkbenchState state);

  std::shared_ptr<LisReportRepository> repository_;
  WorkbenchState state_;
  bool closed_ = false;
};

}  // namespace hc
