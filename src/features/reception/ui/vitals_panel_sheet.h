#pragma once
// The front desk's vitals sheet: one group of vital signs (blood pressure and
// pulse, children's growth, temperature with oxygen and breathing, blood
// glucose, or all four) for one appointment, posted to the appointment's
// vitals endpoint so that the doctor's chart shows them at once.
//
//   openVitalsPanelSheet(this, appointmentId, name, VitalsModuleType::bpPulse);
//
// Registered as the opener "openVitalsPanelSheet" {appointmentId, module
// ("comprehensive", "bpPulse" ... or the module keys), patientName, onSaved};
// the quick-action hub and the clinical workspace open it through that name.
//
// The body starts with "module_type" (vitalsModuleKey) and holds the keys of
// the module's groups in table order; each value is its field's text with
// the blanks at either end removed, an empty field is left out and a field of
// blanks only is sent as "". "blood_glucose" and "glucose_type" go only when
// the glucose field is not empty. Temperature starts at "37.0" and oxygen at
// "98". No field is required and no range is checked.
//
// Saving is online only (ReceptionRepository::saveVitals: never queued). A
// success shows the green confirmation, starts the desk's refresh,
// runs onSaved and then closes the sheet; a failure shows the mapped message
// in red in the interface language and keeps the sheet with its input.
// An appointment that is a booking of this device the server has not taken
// yet (a desk row or a cached appointment carrying "_is_offline") has no
// number on the server: the sheet says it waits for the sync and sends
// nothing. Replies that come after the sheet closed change nothing.

#include "core/json.h"
#include "shell/widgets/ui/sheet_card.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;

namespace hc {

struct DialogArguments;
class ReceptionNotifier;
class ReceptionRepository;

enum class VitalsModuleType { bpPulse, bodyMetrics, tempRespiratory, bloodGlucose, comprehensive };

// "bp_pulse", "body_metrics", "temp_respiratory", "glucose", "all".
QString vitalsModuleKey(VitalsModuleType module);
// An opener's "module": the type's own name ("bpPulse") or its key
// ("bp_pulse"); anything else is comprehensive.
VitalsModuleType vitalsModuleFromText(const QString& text);

struct VitalsPanelSheetDependencies {
  // The service locator's when none.
  std::shared_ptr<ReceptionRepository> repository = nullptr;
  // Refreshed after a save, and its rows tell local bookings;
  // receptionProvider()'s when none.
  ReceptionNotifier* desk = nullptr;
};

class VitalsPanelSheet : public SheetCard {
  Q_OBJECT
 public:
  using Dependencies = VitalsPanelSheetDependencies;

  VitalsPanelSheet(qint64 appointmentId, const QString& patientName, VitalsModuleType module,
                   std::function<void()> onSaved = {}, Dependencies deps = {},
                   QWidget* parent = nullptr);

  // The save button. Ignored while saving and for a booking that waits for
  // the sync. Never fails.
  QCoro::Task<> submitVitalsModule();

  // The request body of a save now.
  Json vitalsBody() const;
  bool isSaving() const { return saving_; }
  // The appointment is a booking of this device the server has not taken.
  bool awaitsSync() const { return awaitsSync_; }

 Q_SIGNALS:
  // A save has ended (saved or not), before the sheet closes.
  void saveFinished(bool saved);

 private:
  void setSaving(bool saving);

  qint64 appointmentId_;
  VitalsModuleType module_;
  std::function<void()> onSaved_;
  Dependencies deps_;
  bool saving_ = false;
  bool awaitsSync_ = false;
  // The fields by payload key.
  std::map<std::string, QLineEdit*> fields_;
  QComboBox* glucoseType_ = nullptr;
  SheetActionButton* save_;
};

// Shows the sheet over `context` (scroll-controlled, transparent) and
// returns at once.
void openVitalsPanelSheet(QWidget* context, qint64 appointmentId, const QString& patientName,
                          VitalsModuleType module, std::function<void()> onSaved = {});
// The same for the registered opener's arguments.
void openVitalsPanelSheet(QWidget* context, const DialogArguments& arguments);

}  // namespace hc
