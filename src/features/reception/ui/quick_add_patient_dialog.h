#pragma once
// The walk-in registration of the front desk (featureDialogRegistry()'s
// "QuickAddPatientDialog", opened by the desk's fast action and the
// quick-action hub): a name, a phone, gender, age and an optional chief
// complaint; with "Auto-Queue for Today Visit" on (the default) the visit of
// today is booked in the same step.
//
//   presentFeatureSheet(this, u"QuickAddPatientDialog"_s);
//
// quickAddPatientSubmit():
//  1. the name and the phone are required: a value of blanks shows
//     "هذا الحقل مطلوب" (Arabic in both languages) under its field and
//     nothing is sent;
//  2. the patient is registered local-first (ReceptionNotifier::
//     registerPatient: local store and outbox) with "full_name", "phone"
//     (the code followed by the number), "phone_code" ("+967"),
//     "phone_number" (patientPhone: digits as typed, blanks and dashes
//     removed, a leading 0 kept), "gender" and "age" (trimmed text);
//  3. 300 ms later (on the injected clock) the desk's search looks for the
//     number, so that the Register & Book tab lists the patient;
//  4. with auto-queue on, the visit of today is booked local-first for the
//     patient just registered (its id from the registration, never from a
//     search: another patient may share the phone) through
//     DoctorDashboardNotifier::bookAppointment: "date" today, "time" now as
//     "HH:mm:00", "chief_complaint" the trimmed text or "General OPD Visit" /
//     "معاينة بالعيادة" by the dialog's language;
//  5. the sheet closes with the green "Patient registered & queued"
//     confirmation. A registration that was not kept, or a booking that was
//     not kept, shows its message in red and keeps the sheet with its input
//     (a patient already registered stays registered).
// The steps after the registration run to their end even when the sheet is
// closed meanwhile; only what is shown is left out then. The button is
// disabled while a submit runs, so a second press starts nothing.

#include "core/json.h"
#include "shell/widgets/ui/sheet_card.h"

#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace hc {

class Clock;
class DoctorDashboardNotifier;
class ReceptionNotifier;

struct QuickAddPatientDependencies {
  // receptionProvider()'s when none.
  ReceptionNotifier* desk = nullptr;
  // doctorDashboardProvider()'s (at the moment of booking) when none.
  DoctorDashboardNotifier* dashboard = nullptr;
  // Times the wait before the search and dates the visit; appClock() when none.
  Clock* clock = nullptr;
};

class QuickAddPatientDialog : public SheetCard {
  Q_OBJECT
 public:
  using Dependencies = QuickAddPatientDependencies;

  explicit QuickAddPatientDialog(Dependencies deps = {}, QWidget* parent = nullptr);

  // The register button. Ignored while a submit runs. Never fails.
  QCoro::Task<> quickAddPatientSubmit();

  bool isSubmitting() const { return submitting_; }
  // The patient map of the form now (step 2 above).
  Json patientMap() const;

 Q_SIGNALS:
  // A submit has ended (kept or not), before the sheet closes.
  void submitFinished();

 private:
  // Shows or hides the required lines; true when both fields hold text.
  bool validate();
  void setSubmitting(bool submitting);

  Dependencies deps_;
  bool submitting_ = false;
  QLineEdit* name_;
  QLabel* nameError_;
  QLineEdit* phone_;
  QLabel* phoneError_;
  QComboBox* gender_;
  QLineEdit* age_;
  QPlainTextEdit* complaint_;
  QCheckBox* autoQueue_;
  SheetActionButton* submit_;
};

}  // namespace hc
