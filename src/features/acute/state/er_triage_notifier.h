#pragma once
// The emergency board: one notifier for the whole application, so that the
// board's list, tab, level filter and search survive between visits, and the
// triage intake and the admission to a ward bed change the list the board
// shows.
//
//   ErTriageNotifier& er = erTriageProvider();   // created and loading on first use
//   connect(&er, &ErTriageNotifier::stateChanged, this, &Board::render);
//   if (co_await er.calculateAndSubmitTriage(intake)) ...  // posted or queued
//
// loadTriageCases reads the server unless the device is offline, and falls
// back to the cached list (its failure sets errorMessage through the shared
// error mapper and keeps lastSyncedAt).
//
// Both writes first change the list and the cache (a registration puts the
// new case first, marked as made on this device; an admission marks its case
// "admitted"), then post or queue through the repository. They answer true
// when the write was posted (after the reload it starts) or queued, with
// successMessage set (the write's text once posted, the shared queued text
// write_texts::queued while it waits in the outbox); false when the server refused it or the outbox
// could not keep it: errorMessage is set and the local change is taken back (the new case leaves
// list and cache; the admitted case gets its previous status). isSubmitting covers the whole write.
//
// Messages are in the interface's language at the time they are published.
// Nothing serialises the operations: of two overlapping loads, the later to
// finish publishes its list. Main thread only.

#include "core/bilingual.h"
#include "features/acute/data/er_triage_repository.h"
#include "features/acute/state/er_board_state.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace hc {

// A new arrival as the intake sheet reads it: texts trimmed, numbers none
// when their text did not read.
struct TriageIntake {
  QString chiefComplaint;
  QString age;  // sent as typed
  QString name;
  QString phone;
  QString bloodPressure;
  std::optional<int> heartRate;
  std::optional<int> respiratoryRate;
  std::optional<int> spo2;
  std::optional<double> temperature;
  QString gender = QStringLiteral("M");
  std::optional<int> gcsScore = 15;
};

namespace er_texts {
// "Triage Acuity [RED] registered successfully." for `level`.
Bilingual registered(TriageAcuityLevel level);
const Bilingual& admitted();  // "Patient admitted from ER and queued for IPD transfer."
}  // namespace er_texts

class ErTriageNotifier : public QObject {
  Q_OBJECT
 public:
  // `arabic`: the language of the published texts (isArabicUi when empty).
  explicit ErTriageNotifier(std::shared_ptr<ErTriageRepository> repository,
                            std::function<bool()> arabic = {}, QObject* parent = nullptr);

  const ErBoardState& state() const { return state_; }

  QCoro::Task<> loadTriageCases();
  // Computes the level from the vital signs (a heavy haptic for red) and
  // registers the arrival: POST "hospital/er/triage/calculate/", queued at
  // priority 100 for red and 90 otherwise.
  QCoro::Task<bool> calculateAndSubmitTriage(TriageIntake intake);
  // POST "hospital/er/triage/<case id>/admit/" {"bed_id",
  // "admitting_diagnosis", "admitting_doctor_id": null, "offline_id"},
  // queued at priority 100.
  QCoro::Task<bool> admitPatientToIPD(QString diagnosis, qint64 bedId, qint64 caseId);

  // The board's filters.
  void setTab(ERFilterTab tab);
  // None shows every level.
  void setLevelFilter(std::optional<TriageAcuityLevel> level);
  // Kept trimmed.
  void setSearchQuery(const QString& query);
  // Drops both messages (after a screen has shown them).
  void clearMessages();

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::ErBoardState& state);

 private:
  void publish(ErBoardState::Changes changes);
  bool arabic() const;
  // Changes the case `caseId` in the list and in the cache of `tenant`
  // through `change` (false removes it).
  void changeCase(const std::optional<QString>& tenant, qint64 caseId,
                  const std::function<bool(TriageCase&)>& change);
  void failWrite(const QString& context, const std::exception_ptr& failure);

  std::shared_ptr<ErTriageRepository> repository_;
  std::function<bool()> arabic_;
  ErBoardState state_;
};

// The notifier of the application: created on first use with the
// ErTriageRepository of the service locator, starts loadTriageCases at once
// and lives until the application ends.
ErTriageNotifier& erTriageProvider();

namespace testing {
// Tests only: deletes the application's notifier (and the repository and
// client it holds); the next erTriageProvider() makes a new one.
void releaseErTriageProvider();
}  // namespace testing

}  // namespace hc
