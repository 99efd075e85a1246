#pragma once
// The admitted patients, the inpatient chart last opened and the admission
// of an emergency case: one notifier for the application, shared by the
// inpatient directory, every chart visit and the bed board.
//
//   InpatientNotifier& inpatients = inpatientProvider();
//   connect(&inpatients, &InpatientNotifier::stateChanged, this, &Directory::render);
//   fireAndForget(inpatients.loadDirectory(search, wardType));
//
// Loads never fail to their caller: a failed or refused read shows the
// cached copy (InpatientDirectoryRepository). A chart load keeps the chart
// shown until it ends, then shows this admission's chart or none, never
// another admission's.
//
// admitFromEr first asks for device authentication with the board's texts
// (ipd_texts::admissionReason): a refusal sends nothing, answers false and
// sets errorMessage. A posted or queued admission answers true and sets
// message ("Patient admitted from ER to Bed.", English in both languages);
// a refused one
// answers false with the server's message in errorMessage. Main thread only.

#include "features/inpatient/data/inpatient_directory_repository.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hc {

struct InpatientState {
  bool isLoading = false;
  std::vector<Json> inpatients;         // the directory's admission rows, as received
  std::optional<Json> chart;            // the chart of the admission last loaded
  std::optional<QString> message;       // the success notice for the bed board
  std::optional<QString> errorMessage;  // why an admission did not go through

  struct Changes {
    std::optional<bool> isLoading = {};
    std::optional<std::vector<Json>> inpatients = {};
    std::optional<Json> chart = {};
    bool clearChart = false;
    std::optional<QString> message = {};
    std::optional<QString> errorMessage = {};
    bool clear = false;  // both messages to none; wins over new ones
  };
  InpatientState copyWith(Changes changes) const;
};

class InpatientNotifier : public QObject {
  Q_OBJECT
 public:
  // "Patient admitted from ER to Bed."
  static QString admittedText();

  // `arabic`: the language of the published texts (isArabicUi when empty).
  explicit InpatientNotifier(std::shared_ptr<InpatientDirectoryRepository> repository,
                             std::function<bool()> arabic = {}, QObject* parent = nullptr);

  const InpatientState& state() const { return state_; }

  QCoro::Task<> loadDirectory(QString search = {}, QString wardType = {});
  QCoro::Task<> loadChart(qint64 admissionId);
  QCoro::Task<bool> admitFromEr(qint64 caseId, qint64 bedId, QString diagnosis);
  // Drops the messages (after a screen has shown them).
  void clearMessage();

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::InpatientState& state);

 private:
  void publish(InpatientState::Changes changes);
  bool arabic() const;

  std::shared_ptr<InpatientDirectoryRepository> repository_;
  std::function<bool()> arabic_;
  InpatientState state_;
  quint64 chartLoads_ = 0;  // counts chart loads: only the last one's answer is shown
};

// The notifier of the application: created on first use with the service
// locator's InpatientDirectoryRepository, loads nothing by itself and lives
// until the application ends.
InpatientNotifier& inpatientProvider();

namespace testing {
// Tests only: deletes the application's notifier.
void releaseInpatientProvider();
}  // namespace testing

}  // namespace hc
