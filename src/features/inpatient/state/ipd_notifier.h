#pragma once
// The inpatient board: one notifier for the whole application, so that the
// bed board, the ward map, quick admission, the discharge dialogs, the
// nursing station, the command centre, the role home and the emergency
// area's admission to a ward all share one list of beds and wards.
//
//   IpdNotifier& board = ipdProvider();         // created and loading on first use
//   connect(&board, &IpdNotifier::stateChanged, this, &WardMap::render);
//   if (co_await board.admitPatient(patientId, bedId, reason)) ... // successMessage
//   else ...                                                      // errorMessage
//   board.clearMessages();                       // once a screen has shown them
//
// Loads never fail to their caller: loadHospitalStats falls back to the
// cached layout (its failure sets errorMessage "Operating offline with cached
// ward layout."; beds and wards stay as they were), and loadErTriage and
// loadWardRounds leave the state as it was on failure.
//
// The clinical writes (admission, transfer, bedside vitals, discharge) first
// ask for device authentication (authenticateWithBiometrics); a refusal stops
// the write before anything is changed or sent. Each answers true when the
// write was posted or queued in the outbox (successMessage set: the write's
// text once posted, the shared queued text write_texts::queued while it
// waits in the outbox; the board, or the ward's rounds, reloaded before it
// returns), and false when it was not
// confirmed, was refused by the server or could not be kept (errorMessage
// set, nothing queued, the optimistic cache change taken back). Messages are
// in the interface's language at the time they are published.
//
// isLoading is raised by loadHospitalStats, admitPatient and logBedsideVitals;
// transfers and discharges show loading only through their reload. Nothing
// serialises the operations: of two overlapping loads, the later to finish
// publishes its lists. Main thread only.

#include "core/bilingual.h"
#include "features/inpatient/data/ipd_repository.h"
#include "features/inpatient/state/ipd_board_state.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>

namespace hc {

// The board's texts: device authentication reasons, refusals and successes.
namespace ipd_texts {
const Bilingual& cachedLayout();  // "Operating offline with cached ward layout."
const Bilingual& admissionReason();
const Bilingual& admissionRefused();
const Bilingual& admitted();  // "Patient admitted to bed and queued for sync."
const Bilingual& transferReason();
const Bilingual& transferRefused();
const Bilingual& transferred();  // "Patient transfer requested."
const Bilingual& vitalsReason();
const Bilingual& vitalsRefused();
const Bilingual& vitalsLogged();  // "Vitals logged to patient chart."
const Bilingual& dischargeReason();
const Bilingual& dischargeRefused();
const Bilingual& discharged();  // "Patient discharge requested."
}  // namespace ipd_texts

class IpdNotifier : public QObject {
  Q_OBJECT
 public:
  // `arabic`: the language of the published texts (isArabicUi when empty).
  explicit IpdNotifier(std::shared_ptr<IpdRepository> repository, std::function<bool()> arabic = {},
                       QObject* parent = nullptr);

  const IpdBoardState& state() const { return state_; }

  // Beds and wards from the server, else from the cache.
  QCoro::Task<> loadHospitalStats();
  // The emergency cases (erCases).
  QCoro::Task<> loadErTriage();
  // The rounds of one ward (wardRounds).
  QCoro::Task<> loadWardRounds(qint64 wardId);

  // `patientId` is sent as text; the reason as given.
  QCoro::Task<bool> admitPatient(QString patientId, qint64 bedId, QString reason);
  QCoro::Task<bool> transferPatient(qint64 admissionId, qint64 targetBedId);
  QCoro::Task<bool> logBedsideVitals(BedsideVitals vitals);
  QCoro::Task<bool> dischargePatient(qint64 admissionId, QString notes);

  // Drops errorMessage and successMessage (after a screen has shown them).
  void clearMessages();

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::IpdBoardState& state);

 private:
  struct WriteTexts {
    const Bilingual& reason;
    const Bilingual& refused;
    const Bilingual& success;
    QString context;  // "admitPatient failed" ...
    bool showsLoading;
  };

  using SendWrite =
      std::function<QCoro::Task<WriteOutcome>(const std::shared_ptr<IpdRepository>& repository)>;

  void publish(IpdBoardState::Changes changes);
  bool arabic() const;
  // Asks for device authentication; publishes the refusal and answers false
  // when it is not given.
  QCoro::Task<bool> confirmWrite(const WriteTexts& texts);
  // Publishes what became of the write; true when it was posted or queued.
  bool finishWrite(const WriteTexts& texts, const WriteOutcome& outcome);
  void failWrite(const WriteTexts& texts, const std::exception_ptr& failure);
  // Device authentication, then `send` (started only once confirmed), then
  // the outcome published; true when the write was posted or queued. Callers
  // build both arguments as named locals first: GCC 12 destroys temporaries
  // made inside a co_await expression twice.
  QCoro::Task<bool> runWrite(WriteTexts texts, SendWrite send);

  std::shared_ptr<IpdRepository> repository_;
  std::function<bool()> arabic_;
  IpdBoardState state_;
};

// The notifier of the application: created on first use with the
// IpdRepository of the service locator, starts loadHospitalStats at once and
// lives until the application ends.
IpdNotifier& ipdProvider();

namespace testing {
// Tests only: deletes the application's notifier (and the repository and
// client it holds); the next ipdProvider() makes a new one.
void releaseIpdProvider();
}  // namespace testing

}  // namespace hc
