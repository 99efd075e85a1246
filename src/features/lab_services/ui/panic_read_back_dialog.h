#pragma once
// The read-back of a critical value: the technician names the clinician who
// was told and confirms the closed-loop read-back; "RESOLVE & COMMIT AUDIT"
// posts "lis/critical-alerts/<id>/resolve/" {"notified_clinician_name",
// "read_back_confirmed": true}.
//
//   openPanicReadBackDialog(screen, repository, alert, isArabicUi(), reload);
//
// The action is enabled while the box is ticked and the name field is not
// empty; a name of blanks only is refused in red and nothing is sent. While
// the request runs the action is disabled with a spinner. Success closes the
// dialog and runs `resolved`; a failure keeps the dialog and shows
// netErrorMessage in the dialog's language. A tap outside does not close
// it; "Cancel" does.

#include "features/lab_services/data/panic_alert.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace hc {

class LabServicesRepository;
class ProgressSpinner;

class PanicReadBackDialog : public QWidget {
  Q_OBJECT
 public:
  PanicReadBackDialog(std::shared_ptr<LabServicesRepository> repository, PanicAlert alert,
                      bool arabic, std::function<void()> resolved, QWidget* parent = nullptr);

  bool isResolving() const { return resolving_; }

  // "RESOLVE & COMMIT AUDIT".
  void resolve();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void updateAction();
  bool stillShown() const;

  std::shared_ptr<LabServicesRepository> repository_;
  PanicAlert alert_;
  bool arabic_;
  std::function<void()> resolved_;
  QLineEdit* clinician_;
  QCheckBox* confirmed_;
  QPushButton* action_;
  ProgressSpinner* spinner_;
  bool resolving_ = false;
};

void openPanicReadBackDialog(QWidget* context, std::shared_ptr<LabServicesRepository> repository,
                             const PanicAlert& alert, bool arabic, std::function<void()> resolved);

}  // namespace hc
