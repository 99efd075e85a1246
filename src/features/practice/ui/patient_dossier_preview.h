#pragma once
// The selected patient's dossier in brief, beside the patient directory's
// list on a wide window: a gradient header (avatar, name, "ID: ", a button
// to the full dossier), the safety alerts (allergies and chronic conditions;
// special notes are the full dossier's), three demographic lines and the
// first five completed visits.
//
// It reads the same PatientDossierNotifier as the dossier screen (watched
// through patientDossierProvider() for the id), so opening the full dossier
// afterwards shows what is already loaded. It holds no state of its own: a
// new selection builds a new preview.
//
// Pushes "/patients/<dossier's patient_id>" and "/doctor/workspace/<visit
// id>" through the router, so back returns to the directory.

#include "core/bilingual.h"
#include "features/practice/state/patient_dossier_notifier.h"

#include <QPointer>
#include <QWidget>

class QStackedWidget;
class QVBoxLayout;

namespace hc {

class Router;

class PatientDossierPreview : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPastVisitLimit = 5;

  // `arabic` picks the texts. Without a notifier the preview watches
  // patientDossierProvider()'s for `patientId` (which starts its load).
  PatientDossierPreview(QString patientId, bool arabic, Router* router,
                        PatientDossierNotifier* notifier = nullptr, QWidget* parent = nullptr);

  const QString& patientId() const { return patientId_; }

  static const Bilingual& loadFailedText();

 private:
  void render();
  QWidget* buildHeader(const PatientDossier& dossier);
  QWidget* buildBody(const PatientDossier& dossier);
  void push(const QString& location);

  QString patientId_;
  bool arabic_;
  QPointer<Router> router_;
  QPointer<PatientDossierNotifier> notifier_;
  QVBoxLayout* column_;
  QWidget* content_ = nullptr;
};

}  // namespace hc
