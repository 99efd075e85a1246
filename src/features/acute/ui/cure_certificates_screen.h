#pragma once
// A patient's verifiable cure certificates
// ("/specialties/patient/:patientId/cure-certificates"): one dark card per
// certificate (classification, condition, evidence, date, print and copy of
// the verification hash), the issue sheet from the app bar, the floating
// button and the empty page.
//
// It holds no state of its own: it watches cureCertificatesProvider() for
// its patient and shows its phase (loading, error with retry and offline
// issue, empty, the list with pull to refresh). A certificate issued on
// this device and not yet sealed by the server shows "Pending sync" and
// can be neither printed nor copied. Texts follow the language.

#include "features/acute/ui/specialty_patient_screen.h"

#include <optional>

namespace hc {

struct CureCertificate;

class CureCertificatesScreen : public SpecialtyPatientScreen {
  Q_OBJECT
 public:
  // `router` must outlive the screen; see SpecialtyPatientScreen for `visitId`.
  CureCertificatesScreen(Router& router, const QString& patientId, const QString& patientName,
                         std::optional<qint64> visitId = std::nullopt, QWidget* parent = nullptr);

  // The issue sheet for this screen's patient.
  void openIssueSheet();

 private:
  void render();
  void retranslate();
  QWidget* certificateCard(const CureCertificate& certificate, QWidget* parent);

  QPushButton* newCertificate_;
  QPushButton* retry_;
  QPushButton* issueOffline_;
  QPushButton* issueNow_;
};

}  // namespace hc
