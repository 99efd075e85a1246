#pragma once
// The front desk's quick update of one patient: demographics and the
// clinical alerts (allergies, chronic conditions, special notes) in one
// sheet, saved with one request to quickUpdatePath ("patients/<id>/quick-update/").
//
//   openQuickPatientUpdateDialog(this, row.patient);
//
// Registered as the opener "openQuickPatientUpdateDialog" {patientId,
// patient (the patient's map, patientToJson's keys)}.
//
// The fields start from the whole patient record, so a save sends back what
// the desk did not touch (the alerts above all) instead of emptying it. A
// placeholder is no value: a phone "N/A" or "MASKED", a name "Unknown" or
// "Unknown Patient" and an age of 0 start empty. Only "M" and "F" choose a
// gender; anything else starts on "--", and the save asks for a choice.
//
// saveQuickPatientUpdate: the name and phone must not be blank and a gender
// must be chosen ("Required" under each); then POST the ten texts
// ("full_name", "phone", "gender", "age", "national_id", "governorate",
// "address", "allergies", "chronic_conditions", "special_notes", trimmed) -
// online only, never queued (ReceptionRepository::postQuickPatientUpdate).
// A success shows the green confirmation, starts the desk's refresh and the
// doctor's day reload and closes the sheet; a failure shows the mapped
// message in red ("Failed to update." when the server says nothing) and keeps
// the sheet with its input. Replies that come after the sheet closed change
// nothing on screen.

#include "core/json.h"
#include "core/offline/patient_record.h"
#include "shell/widgets/ui/sheet_card.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace hc {

struct DialogArguments;
class DoctorDashboardNotifier;
class ReceptionNotifier;
class ReceptionRepository;

struct QuickPatientUpdateDependencies {
  // The service locator's when none.
  std::shared_ptr<ReceptionRepository> repository = nullptr;
  // Refreshed after a save; receptionProvider()'s when none.
  ReceptionNotifier* desk = nullptr;
  // Its day is loaded again after a save; the one doctorDashboardProvider()
  // holds (none built for it) when none.
  DoctorDashboardNotifier* dashboard = nullptr;
};

class QuickPatientUpdateDialog : public SheetCard {
  Q_OBJECT
 public:
  using Dependencies = QuickPatientUpdateDependencies;

  QuickPatientUpdateDialog(const QString& patientId, const PatientRecord& patient,
                           Dependencies deps = {}, QWidget* parent = nullptr);

  // The save button (above). Ignored while saving. Never fails.
  QCoro::Task<> saveQuickPatientUpdate();

  // The request body now.
  Json updateBody() const;
  bool isSaving() const { return saving_; }

 Q_SIGNALS:
  // A save has ended (saved or not; not for a refused validation), before
  // the sheet closes.
  void saveFinished(bool saved);

 private:
  bool validate();
  void setSaving(bool saving);

  QString patientId_;
  Dependencies deps_;
  bool saving_ = false;
  std::map<std::string, QLineEdit*> fields_;
  QPlainTextEdit* notes_ = nullptr;
  QComboBox* gender_ = nullptr;
  QLabel* nameError_ = nullptr;
  QLabel* phoneError_ = nullptr;
  QLabel* genderError_ = nullptr;
  SheetActionButton* save_ = nullptr;
};

// Shows the sheet over `context` (scroll-controlled, transparent, at most
// 88 % of the window's height) and returns at once.
void openQuickPatientUpdateDialog(QWidget* context, const PatientRecord& patient);
// The same for the registered opener's arguments.
void openQuickPatientUpdateDialog(QWidget* context, const DialogArguments& arguments);

}  // namespace hc
