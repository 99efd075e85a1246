#pragma once
// The card above the workspace's tabs: who the patient is, whether they carry
// safety alerts, the vitals taken at triage, and the patient actions
// ("Profile", "WhatsApp", "Auth", "Dossier", "Telemed").
//
// The panel keeps no state: the screen builds it again from each workspace
// state, with the patient summary (ClinicalWorkspaceScreen::panelPatient),
// its appointment and the vitals record:
//
//   replaceContent(panelSlot, new WorkspacePatientPanel(screen.panelPatient(), appointmentId,
//                                                        state.vitals, routerOf));
//
// Its handlers reach the visit's ClinicalWorkspaceNotifier through
// clinicalWorkspaceProvider() (the alerts, the reload after new vitals) and
// the doctor dashboard's notifier (the portal password). The patient
// identifier is the summary's "patient_id", else its "id"; the actions that
// need one do nothing without it.

#include "core/json.h"
#include "features/clinical/data/visit_vitals.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;

namespace hc {

class Router;

// What the panel reads from a patient summary.
struct PatientPanelFacts {
  QString name;       // "full_name", else "Unknown Patient"
  QString patientId;  // "patient_id", else "id" (text form), else empty
  QString allergies;
  QString chronicConditions;
  QString specialNote;  // "special_notes"
  QString phone;
  std::optional<QString> dateOfBirth;  // as given
  QString avatarLetter;                // the name's first letter in capitals, else "P"
  bool hasAlerts = false;              // any of the three alert texts not empty

  static PatientPanelFacts of(const Json& patient);
};

// One triage tile: its icon and its text ("37.0°C", "--/-- mmHg").
struct TriageTile {
  QString icon;
  QString text;
  bool operator==(const TriageTile&) const = default;
};

// Temperature, blood pressure, pulse, SpO2 and weight, always; then blood
// glucose and head circumference when either source has them. Each value
// comes from the vitals record, else the summary's "vitals_" key; a decimal
// keeps at least one digit after the point.
std::vector<TriageTile> triageTiles(const Json& patient, const std::optional<VisitVitals>& vitals);

class WorkspacePatientPanel : public QWidget {
  Q_OBJECT
 public:
  // `router`: where "Profile" and "Telemed" push their pages (nothing
  // happens while it answers nullptr).
  WorkspacePatientPanel(Json patient, qint64 appointmentId, std::optional<VisitVitals> vitals,
                        std::function<Router*()> router, QWidget* parent = nullptr);

  const PatientPanelFacts& facts() const { return facts_; }

  // The actions of the chip, the triage "Edit" and the five buttons.
  void openAlertsSheet();
  void editVitals();
  void openProfile();
  void openChat();
  void openPasswordReset();
  QCoro::Task<> printDossier();
  void openTelemedicine();

 private:
  Json patient_;
  qint64 appointmentId_;
  std::function<Router*()> router_;
  PatientPanelFacts facts_;
};

}  // namespace hc
