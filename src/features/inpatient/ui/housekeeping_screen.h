#pragma once
// The housekeeping board (route "/hospital/housekeeping"): the beds waiting
// for sanitation, one card each (ward, bed, the local time the cleaning was
// asked for), and "MARK CLEAN", which takes the task off the board at once
// through HospitalOperationsNotifier::completeHousekeepingTask.
//
// After its first frame, and on the refresh action, the screen loads the
// tasks; while they load it shows a progress ring, with none "All beds are
// clean.". Each notice of the shared operations state (the bed marked clean,
// or kept in the outbox) shows in green for 4 s and is then dropped; a
// refusal brings the task back and shows the server's message in red.

#include "core/json.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace hc {

class HospitalOperationsNotifier;
struct HospitalOperationsState;

// "08:30": the local hours and minutes of a task's "requested_at"; when it
// does not read as an instant, the five characters after its "T"; "--"
// without one.
QString housekeepingRequestedTime(const Json& task);

class HousekeepingScreen : public QWidget {
  Q_OBJECT
 public:
  // `operations` must outlive the screen.
  explicit HousekeepingScreen(HospitalOperationsNotifier& operations, QWidget* parent = nullptr);

  void markClean(qint64 taskId);

 private:
  void render();
  void retranslate();
  QCoro::Task<> runMarkClean(qint64 taskId);

  HospitalOperationsNotifier& operations_;
  std::vector<Json> shownTasks_;
  QString language_;
  bool built_ = false;
  QToolButton* menu_;
  QLabel* title_;
  QToolButton* refresh_;
  QStackedWidget* body_;
  QWidget* loading_;
  QLabel* emptyText_;
  QWidget* list_;
  QVBoxLayout* column_;
};

}  // namespace hc
