#pragma once
// The doctor's consultation screen for one visit: the patient panel, the
// "Clinical Notes", "Orders & Referrals" and "Timeline" tabs, and "SAVE &
// COMPLETE VISIT", which saves the consultation, marks the appointment
// completed in the doctor's day and closes the screen.
//
// The screen watches the visit's ClinicalWorkspaceNotifier
// (clinicalWorkspaceProvider()) and owns the consultation form's 27 fields
// (kConsultationKeys); the form is filled once per opening, from the first
// record the state holds. A record built from a cached appointment (the
// local read before the server answered) is the one exception: the form is
// filled again once from the server's record, as long as the doctor has not
// typed, so that the cached complaint never overwrites the server's
// consultation.
//
// The notifier's messages show in the message bar (red or green, 4 s) and
// are then cleared. The screen works on its route and inside another screen
// (the video consultation): without a router of its own it uses the one of
// the page it is shown in.

#include "core/json.h"
#include "features/clinical/state/clinical_workspace_state.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>
#include <string_view>

class QGraphicsOpacityEffect;
class QLabel;
class QPlainTextEdit;
class QPropertyAnimation;
class QPushButton;
class QTabBar;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace hc {

class ClinicalNotesTab;
class ClinicalWorkspaceNotifier;
class ProgressSpinner;
class Router;

class ClinicalWorkspaceScreen : public QWidget {
  Q_OBJECT
 public:
  // The save bar's height, its margin and the time it takes to fade.
  static constexpr int kSaveBarHeight = 58;
  static constexpr int kSaveBarMargin = 24;
  static constexpr int kSaveBarFadeMs = 250;

  // `router` must outlive the screen; nullptr: the router of the enclosing
  // page, found when needed.
  explicit ClinicalWorkspaceScreen(qint64 appointmentId, Router* router = nullptr,
                                   QWidget* parent = nullptr);

  qint64 appointmentId() const { return appointmentId_; }
  ClinicalWorkspaceNotifier& notifier() const { return *notifier_; }
  ClinicalNotesTab& notesTab() const { return *notesTab_; }

  // The form's field of `key` (one of kConsultationKeys), nullptr for others.
  QPlainTextEdit* field(std::string_view key) const;
  bool isFormFilled() const { return filled_; }

  // What the patient panel is given: the state's patient, or one named
  // "Patient #<appointment>" while there is none.
  Json panelPatient() const;
  // The consultation record's "id" when it is an integer, else the
  // appointment (the orders tab's print pages).
  qint64 recordId() const;

  // "SAVE & COMPLETE VISIT". Acts only on the "Clinical Notes" tab and when
  // no save runs.
  QCoro::Task<> saveAndComplete();
  bool isCompleting() const { return completing_; }

  // The router used for the viewers, earlier visits and closing.
  Router* router() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onStateChanged(const ClinicalWorkspaceState& state);
  void render(const ClinicalWorkspaceState& state);
  void fillFormFromRecord(const ClinicalWorkspaceState& state);
  void selectTab(int index);
  void placeSaveBar();
  void updateSaveButton();
  void retranslate();

  qint64 appointmentId_;
  QPointer<Router> router_;
  QPointer<ClinicalWorkspaceNotifier> notifier_;
  ClinicalWorkspaceState shown_;
  std::array<QPlainTextEdit*, 27> fields_{};
  bool filled_ = false;
  // The form was filled from a record made from a cached appointment.
  bool filledFromCachedRow_ = false;
  bool completing_ = false;
  bool errorWhileCompleting_ = false;

  QLabel* title_;
  QToolButton* refresh_;
  QTabBar* tabs_;
  QWidget* panelSlot_;
  QVBoxLayout* panelLayout_;
  ClinicalNotesTab* notesTab_;
  QStackedWidget* pages_;
  QVBoxLayout* ordersPage_;
  QVBoxLayout* timelinePage_;
  QWidget* saveBar_;
  QGraphicsOpacityEffect* saveBarOpacity_;
  QPropertyAnimation* saveBarFade_;
  QPushButton* saveButton_;
  ProgressSpinner* saveSpinner_;
};

}  // namespace hc
