#pragma once
// The bed board (route "/ipd/bed-board"): the hospital's beds ward by ward
// with their occupancy ("Bed Board", BedGridTab), the emergency cases waiting
// for a ward bed ("ER Triage", ErTriageTab) and the direct admission of a
// registered patient ("Admit Patient", DirectAdmissionTab).
//
// Everything shown comes from the application's IpdNotifier and every write
// goes through it or, for an emergency case, through InpatientNotifier. After
// its first frame, and on the refresh action, the screen loads the board and
// the emergency cases; while the board loads without any bed it shows a
// progress ring in place of the tabs.
//
// A tapped bed opens BedActionSheet: a transfer goes on to BedTransferSheet,
// a discharge to DischargeDialog, "Admit Patient to this Bed" to the
// admission tab with that bed chosen. The outcome of the board's own loads,
// admissions and transfers shows in the message bar (success green, error
// red, 4 s; the discharge dialog tells its own), and each new notice of the
// inpatient notifier (an emergency admission) shows in green; both notifiers'
// messages are dropped once shown. The tab and the admission form live as
// long as the screen; the notifiers outlive it.

#include "core/json.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace hc {

class BedGridTab;
class DirectAdmissionTab;
class ErTriageTab;
class InpatientNotifier;
class IpdNotifier;
struct Bed;

class BedBoardScreen : public QWidget {
  Q_OBJECT
 public:
  // "Hospital Bed Board" (English in both languages).
  static QString titleText();

  // `board` and `inpatients` must outlive the screen.
  BedBoardScreen(IpdNotifier& board, InpatientNotifier& inpatients, QWidget* parent = nullptr);

  // Loads the board and the emergency cases, then reports the board's
  // messages.
  QCoro::Task<> refreshBoard();
  void openBedActions(const Bed& bed);
  void openTransfer(qint64 admissionId);

  QTabWidget* tabs() const { return tabs_; }
  BedGridTab* gridTab() const { return grid_; }
  ErTriageTab* triageTab() const { return triage_; }
  DirectAdmissionTab* admissionTab() const { return admission_; }

 private:
  void render();
  void renderInpatientNotice();
  void retranslate();
  QCoro::Task<> runTransfer(qint64 admissionId, qint64 targetBedId);

  IpdNotifier& board_;
  InpatientNotifier& inpatients_;
  std::optional<QString> lastNotice_;
  QToolButton* menu_;
  QLabel* title_;
  QToolButton* refresh_;
  QStackedWidget* body_;
  QWidget* loading_;
  QTabWidget* tabs_;
  BedGridTab* grid_;
  ErTriageTab* triage_;
  DirectAdmissionTab* admission_;
};

}  // namespace hc
