#pragma once
// A patient's multi-cycle care regimens
// ("/specialties/patient/:patientId/protocols"): one card per regimen (type
// badge, "Cycle n / m", name, goal, progress bar, the scheduled cycles with
// their ANC and platelet counts) and the floating "Deploy Protocol" button
// that opens DeployProtocolSheet.
//
// It holds no state of its own: it watches careProtocolsProvider() for its
// patient and shows its phase (loading, error with retry, empty, the list).
// Texts follow the language.

#include "features/acute/ui/specialty_patient_screen.h"

#include <optional>

namespace hc {

struct CareProtocol;

class CareProtocolsScreen : public SpecialtyPatientScreen {
  Q_OBJECT
 public:
  // `router` must outlive the screen; see SpecialtyPatientScreen for `visitId`.
  CareProtocolsScreen(Router& router, const QString& patientId, const QString& patientName,
                      std::optional<qint64> visitId = std::nullopt, QWidget* parent = nullptr);

  // The start sheet for this screen's patient.
  void openDeploySheet();

 private:
  void render();
  void retranslate();
  QWidget* protocolCard(const CareProtocol& protocol, QWidget* parent);

  QPushButton* retry_;
};

}  // namespace hc
